#pragma once
// What the request code shares between its files (HTTPRequest, RequestShared, RequestBody,
// RequestDelivery): the network thread's loop, the shared queue, the requests running, the
// persistent-connection pool and the temporary files. Nothing here is for callers.
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "net/HTTPRequest.h"

namespace net {

// The shared operation queue: at most four requests run at once; a request counts as
// running from its start until it is finished.
class RequestQueue {
 public:
  static RequestQueue& shared() {
    static RequestQueue* queue = new RequestQueue;
    return *queue;
  }
  void add(RequestPtr request) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      waiting_.push_back(std::move(request));
    }
    pump();
  }
  void finished() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      --running_;
    }
    pump();
  }
  int running() {
    std::lock_guard<std::mutex> lock(mutex_);
    return running_;
  }
  int waiting() {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(waiting_.size());
  }
  // A proxy script request goes first and gets a place of its own, so that the request
  // waiting for it never blocks it by holding the last place.
  void addFirstWithExtraPlace(RequestPtr request) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++extra_places_;
      waiting_.push_front(std::move(request));
    }
    pump();
  }
  void removeExtraPlace() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      --extra_places_;
    }
    pump();
  }
  int limit() {
    std::lock_guard<std::mutex> lock(mutex_);
    return HTTPRequest::kMaxConcurrentRequests + extra_places_;
  }
  // The requests that have not started: they never will.
  std::deque<RequestPtr> takeWaiting() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(waiting_, {});
  }
  // No place is held once every request has ended.
  void resetPlaces() {
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = 0;
    extra_places_ = 0;
  }

 private:
  void pump() {
    std::vector<RequestPtr> starting;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      while (running_ < HTTPRequest::kMaxConcurrentRequests + extra_places_ && !waiting_.empty()) {
        ++running_;
        starting.push_back(std::move(waiting_.front()));
        waiting_.pop_front();
      }
    }
    for (RequestPtr& request : starting) request->start();
  }

  std::mutex mutex_;
  std::deque<RequestPtr> waiting_;
  int running_ = 0;
  int extra_places_ = 0;
};

namespace request_internal {

// The one network thread: made on first use, never ended, its loop carrying every
// asynchronous request.
RunLoop& networkLoop();
// The requests started and not yet finished, for stopping them all.
void registerLiveRequest(const RequestPtr& request);
void forgetLiveRequest(const HTTPRequest* request);

// The persistent-connection pool and its counters, under one recursive lock.
struct PoolState {
  std::recursive_mutex lock;
  std::vector<std::shared_ptr<ConnectionRecord>> records;
  int next_connection_number = 0;
  unsigned next_request_id = 0;
};
PoolState& pool();

std::string temporaryFolder();
// A new empty file of a unique name in the temporary folder; its path, or empty.
std::string makeTemporaryFile(const char* stem, int* fd);
ErrorPtr posixFileError(const std::string& description, int code);

}  // namespace request_internal
}  // namespace net
