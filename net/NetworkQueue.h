#pragma once
// A queue of requests that starts suspended (requests pile up until `go`), runs at most
// four at once, tells one delegate of every request's start, headers, end and failure
// through operations of its choosing and once more when the queue has drained, sums the
// progress of all its requests for one upload and one download bar, and cancels the rest
// when one fails. The game itself puts no request on one.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "net/HTTPRequest.h"
#include "net/Progress.h"
#include "platform/Plist.h"

namespace net {

class NetworkQueue;

// What a queue's delegate may hear besides a request's own events.
class NetworkQueueDelegate : public HTTPRequestDelegate {
 public:
  virtual void queueFinished(NetworkQueue&) {}
};
using QueueRequestSelector = void (NetworkQueueDelegate::*)(HTTPRequest&);
using QueueHeadersSelector = void (NetworkQueueDelegate::*)(HTTPRequest&, const HeaderList&);
using QueueRedirectSelector = void (NetworkQueueDelegate::*)(HTTPRequest&, const Url&);
using QueueSelector = void (NetworkQueueDelegate::*)(NetworkQueue&);
// A delegate's own operation as a selector of the queue: `queueSelector(&Mine::done)`.
template <class D>
QueueRequestSelector queueSelector(void (D::*op)(HTTPRequest&)) {
  return static_cast<QueueRequestSelector>(op);
}
template <class D>
QueueHeadersSelector queueSelector(void (D::*op)(HTTPRequest&, const HeaderList&)) {
  return static_cast<QueueHeadersSelector>(op);
}
template <class D>
QueueRedirectSelector queueSelector(void (D::*op)(HTTPRequest&, const Url&)) {
  return static_cast<QueueRedirectSelector>(op);
}
template <class D>
QueueSelector queueSelector(void (D::*op)(NetworkQueue&)) {
  return static_cast<QueueSelector>(op);
}

// Anything else a plain operation queue could run. A network queue takes requests only.
class QueueOperation {
 public:
  virtual ~QueueOperation() = default;
};

// Raised when a queue is handed something that is not a request: a programming error of
// the caller's, never a network failure.
class NetworkQueueException : public std::logic_error {
 public:
  NetworkQueueException(std::string name, const std::string& reason)
      : std::logic_error(reason), name(std::move(name)) {}
  std::string name;
};

class NetworkQueue : public std::enable_shared_from_this<NetworkQueue> {
 public:
  static std::shared_ptr<NetworkQueue> queue();
  virtual ~NetworkQueue();
  NetworkQueue(const NetworkQueue&) = delete;
  NetworkQueue& operator=(const NetworkQueue&) = delete;

  void go() { setSuspended(false); }
  void setSuspended(bool suspended);
  bool isSuspended() const;
  // Cancels everything, forgets the delegate, the bars and the selectors (all but the
  // redirect one) and suspends the queue again.
  void reset();
  // Zeroes the sums and cancels every request, waiting or running.
  void cancelAllOperations();
  void addOperation(const RequestPtr& request);
  // Raises "AttemptToAddInvalidRequest": only requests go on this queue.
  void addOperation(const std::shared_ptr<QueueOperation>& operation);
  // A HEAD request measuring for another: priority 10, accurate progress, this queue.
  void addHEADOperation(const RequestPtr& request);
  // A new queue with the same delegate, selectors, bars and settings (not the requests).
  std::shared_ptr<NetworkQueue> copy() const;

  // How many requests were added and have not yet finished or failed.
  int requestsCount() const { return requests_count_; }
  // Requests waiting to run and running now.
  int operationCount() const;
  int maxConcurrentOperationCount = HTTPRequest::kMaxConcurrentRequests;

  NetworkQueueDelegate* delegate = nullptr;
  QueueRequestSelector requestDidStartSelector = nullptr;
  QueueHeadersSelector requestDidReceiveResponseHeadersSelector = nullptr;
  QueueRedirectSelector requestWillRedirectSelector = nullptr;
  QueueRequestSelector requestDidFinishSelector = nullptr;
  QueueRequestSelector requestDidFailSelector = nullptr;
  QueueSelector queueDidFinishSelector = nullptr;
  bool shouldCancelAllRequestsOnFailure = true;
  // Off, every request counts as one byte each way.
  bool showAccurateProgress = false;
  platform::PlistValue userInfo;

  ProgressDelegate* uploadProgressDelegate() const { return upload_progress_delegate_; }
  ProgressDelegate* downloadProgressDelegate() const { return download_progress_delegate_; }
  void setUploadProgressDelegate(ProgressDelegate* delegate);
  void setDownloadProgressDelegate(ProgressDelegate* delegate);

  std::uint64_t bytesUploadedSoFar() const { return bytes_uploaded_; }
  std::uint64_t totalBytesToUpload() const { return total_to_upload_; }
  std::uint64_t bytesDownloadedSoFar() const { return bytes_downloaded_; }
  std::uint64_t totalBytesToDownload() const { return total_to_download_; }

  // What the queue's requests tell it, on the game thread.
  void requestStarted(HTTPRequest& request);
  void requestDidReceiveResponseHeaders(HTTPRequest& request, const HeaderList& headers);
  void requestWillRedirectToURL(HTTPRequest& request, const Url& url);
  void requestFinished(HTTPRequest& request);
  void requestFailed(HTTPRequest& request);
  void requestDidReceiveBytes(HTTPRequest& request, std::int64_t amount);
  void requestDidSendBytes(HTTPRequest& request, std::int64_t amount);
  void requestIncrementDownloadSizeBy(HTTPRequest& request, std::int64_t amount);
  void requestIncrementUploadSizeBy(HTTPRequest& request, std::int64_t amount);
  // A redirect waits for the delegate's word when it has a redirect selector; a request
  // asking for credentials is passed on to a delegate that answers such questions.
  bool respondsToWillRedirect() const;
  bool respondsToAuthenticationNeeded() const;
  bool respondsToProxyAuthenticationNeeded() const;
  void authenticationNeededForRequest(HTTPRequest& request);
  void proxyAuthenticationNeededForRequest(HTTPRequest& request);

 protected:
  NetworkQueue();

 private:
  class Relay;
  struct Entry {
    RequestPtr request;
    std::vector<std::weak_ptr<HTTPRequest>> dependencies;
    int priority = 0;
  };

  void add(const RequestPtr& request, std::vector<std::weak_ptr<HTTPRequest>> dependencies);
  void addToPlatformQueue(const RequestPtr& request, std::vector<std::weak_ptr<HTTPRequest>> dependencies);
  void resetProgressDelegate(ProgressDelegate* delegate);
  void operationFinished(HTTPRequest& request);
  void pump();

  mutable std::mutex mutex_;
  bool suspended_ = true;
  std::vector<Entry> waiting_;
  std::vector<RequestPtr> running_;
  std::shared_ptr<Relay> relay_;

  ProgressDelegate* upload_progress_delegate_ = nullptr;
  ProgressDelegate* download_progress_delegate_ = nullptr;
  std::atomic<std::uint64_t> bytes_uploaded_{0}, total_to_upload_{0};
  std::atomic<std::uint64_t> bytes_downloaded_{0}, total_to_download_{0};
  std::atomic<int> requests_count_{0};
};

}  // namespace net
