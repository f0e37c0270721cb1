#pragma once
// What the request code shares between its files (HTTPRequest, RequestShared, RequestBody,
// RequestDelivery, ...): a client's state as its requests reach it, and the temporary files.
// Nothing here is for callers.
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/Bandwidth.h"
#include "net/Client.h"
#include "net/HTTPRequest.h"

namespace net {

// A client's operation queue: at most four requests run at once; a request counts as
// running from its start until it is finished.
class RequestQueue {
 public:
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

// The persistent-connection pool's records and their counters, under one recursive lock.
struct PoolState {
  std::recursive_mutex lock;
  std::vector<std::shared_ptr<ConnectionRecord>> records;
  int next_connection_number = 0;
  unsigned next_request_id = 0;
};

// The storage service accounts a client's requests sign with.
struct StorageAccounts {
  mutable std::mutex s3_lock;
  std::string s3_access_key, s3_secret_key, s3_host = kS3DefaultHost;
  // The Cloud Files account and what one authentication gave, under one lock that the whole
  // exchange holds: callers that come meanwhile wait and then see the new token.
  std::recursive_mutex cloud_lock;
  std::string cloud_username, cloud_api_key, cloud_auth_host = kCloudFilesDefaultAuthenticationHost;
  std::string cloud_token, cloud_storage_url, cloud_cdn_url;
  static constexpr const char* kS3DefaultHost = "s3.amazonaws.com";
  static constexpr const char* kCloudFilesDefaultAuthenticationHost = "https://auth.api.rackspacecloud.com";
};

// One client's state. Its requests hold it, so what a request still touches when it goes
// (its pool record) outlives the client object itself.
struct ClientCore {
  ClientCore() = default;
  ClientCore(const ClientCore&) = delete;
  ClientCore& operator=(const ClientCore&) = delete;

  // The game thread and its queue.
  std::atomic<platform::MainQueue*> main_queue{nullptr};
  std::atomic<std::thread::id> main_thread{};
  // The client was stopped: events still on their way are let go without a word.
  std::atomic<bool> delivery_stopped{false};
  bool isMainThread() const { return std::this_thread::get_id() == main_thread.load(); }

  // The one network thread of the client: made on first use, ended with the client object.
  RunLoop& networkLoop();
  void endNetworkThread();
  std::mutex thread_lock;
  std::shared_ptr<RunLoop> loop;
  std::thread thread;
  std::shared_ptr<std::atomic<bool>> quitting = std::make_shared<std::atomic<bool>>(false);
  // Set by the network thread as it ends its last turn.
  std::shared_ptr<std::atomic<bool>> thread_ended = std::make_shared<std::atomic<bool>>(false);

  RequestQueue queue;
  // The requests started and not yet finished, for stopping them all.
  std::mutex live_lock;
  std::vector<std::weak_ptr<HTTPRequest>> live;
  void registerLiveRequest(const RequestPtr& request);
  void forgetLiveRequest(const HTTPRequest* request);

  PoolState pool;
  // Removes the idle records whose time is up, closing their connections.
  void expirePersistentConnections();
  StreamShared streams;
  ProxyConfiguration proxies;
  BandwidthMeter bandwidth;
  CookieJar jar;
  std::mutex session_cookie_lock;
  std::vector<HTTPCookie> session_cookies;
  // A cookie of the same name, domain and path replaces the one kept before.
  void addSessionCookie(const HTTPCookie& cookie);
  std::mutex user_agent_lock;
  std::optional<std::string> user_agent;
  // The one set, or the game's name and version, the system and the locale (built once).
  std::optional<std::string> defaultUserAgent();
  std::atomic<double> default_time_out{10.0};
  mutable std::mutex cache_lock;
  std::shared_ptr<CacheDelegate> default_cache;
  std::shared_ptr<CacheDelegate> defaultCache() const {
    std::lock_guard<std::mutex> lock(cache_lock);
    return default_cache;
  }
  // Both session stores share one lock; lookups that walk a store hold it.
  std::recursive_mutex session_credential_lock;
  SessionCredentialStore server_credentials{session_credential_lock};
  SessionCredentialStore proxy_credentials{session_credential_lock};
  CredentialStorage saved_credentials;
  // Requests look up and ask for credentials one at a time, so that one can use what an
  // earlier one obtained.
  std::recursive_mutex credential_prompt_lock;
  // Progress updates of every request are set up one at a time, like the bars they move.
  std::recursive_mutex progress_lock;
  StorageAccounts accounts;
};

namespace request_internal {

std::string temporaryFolder();
// A new empty file of a unique name in the temporary folder; its path, or empty.
std::string makeTemporaryFile(const char* stem, int* fd);
ErrorPtr posixFileError(const std::string& description, int code);

}  // namespace request_internal
}  // namespace net
