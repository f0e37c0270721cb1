#include "net/RequestShared.h"

#include <fcntl.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "net/Cookies.h"
#include "net/Credentials.h"

// The class-wide side of requests: the network thread, the queue and the requests running,
// stopping them all and putting the class back to a fresh process's state, the default
// time-out and user agent, the session cookies and the persistent-connection pool.
namespace net {

namespace {

constexpr double kDefaultTimeOutSeconds = 10.0;
std::atomic<double> g_default_time_out{kDefaultTimeOutSeconds};

// The requests started and not yet finished, for stopping them all.
struct LiveRequests {
  std::mutex lock;
  std::vector<std::weak_ptr<HTTPRequest>> list;
};

LiveRequests& liveRequests() {
  static LiveRequests* live = new LiveRequests;  // lives as long as the process
  return *live;
}

std::mutex& sessionCookieLock() {
  static std::mutex lock;
  return lock;
}

std::vector<HTTPCookie>& sessionCookieList() {
  static std::vector<HTTPCookie> list;
  return list;
}

std::mutex& userAgentLock() {
  static std::mutex lock;
  return lock;
}

std::optional<std::string>& storedUserAgent() {
  static std::optional<std::string> text;
  return text;
}

// The game's name and version as the user agent tells them.
constexpr const char* kGameName = "Rallyvane";
constexpr const char* kGameShortVersion = "1.0";
constexpr const char* kGameBuildVersion = "1.0";

}  // namespace

namespace request_internal {

RunLoop& networkLoop() {
  static RunLoop* loop = [] {
    auto* made = new RunLoop;
    std::thread([made] {
      for (;;) made->runOnce();
    }).detach();
    return made;
  }();
  return *loop;
}

void registerLiveRequest(const RequestPtr& request) {
  LiveRequests& live = liveRequests();
  std::lock_guard<std::mutex> lock(live.lock);
  live.list.push_back(request);
}

void forgetLiveRequest(const HTTPRequest* request) {
  LiveRequests& live = liveRequests();
  std::lock_guard<std::mutex> lock(live.lock);
  std::erase_if(live.list, [&](const std::weak_ptr<HTTPRequest>& w) {
    RequestPtr r = w.lock();
    return !r || r.get() == request;
  });
}

PoolState& pool() {
  static PoolState* state = new PoolState;  // lives as long as the process
  return *state;
}

std::string temporaryFolder() {
  const char* folder = std::getenv("TMPDIR");
  return folder && *folder ? folder : "/tmp";
}

std::string makeTemporaryFile(const char* stem, int* fd) {
  std::string path = temporaryFolder() + "/" + stem + "-XXXXXX";
  *fd = ::mkostemp(path.data(), O_CLOEXEC);
  return *fd >= 0 ? path : std::string();
}

ErrorPtr posixFileError(const std::string& description, int code) {
  return requestError(kFileManagementError, description, makeError(kPOSIXErrorDomain, code, std::strerror(code)));
}

}  // namespace request_internal

using namespace request_internal;

bool HTTPRequest::stopEveryRequest(double seconds) {
  // Nothing more reaches the game thread, whose queue may go as soon as this returns.
  stopDelivery();
  for (RequestPtr& waiting : RequestQueue::shared().takeWaiting()) waiting->queued_ = false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  std::vector<RequestPtr> asked;
  for (;;) {
    std::vector<RequestPtr> running;
    {
      LiveRequests& live = liveRequests();
      std::lock_guard<std::mutex> lock(live.lock);
      for (const auto& w : live.list) {
        if (RequestPtr r = w.lock()) running.push_back(std::move(r));
      }
    }
    if (running.empty()) return true;
    if (std::chrono::steady_clock::now() > end) {
      std::fprintf(stderr, "[ERROR] HTTP client stopped with %zu requests still running\n", running.size());
      return false;
    }
    for (const RequestPtr& r : running) {
      // A request a queue started meanwhile is stopped too; each is asked once.
      if (std::find(asked.begin(), asked.end(), r) != asked.end()) continue;
      asked.push_back(r);
      r->postToRequestThread([](HTTPRequest& request) { request.stopOnRequestThread(); });
    }
    running.clear();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

void HTTPRequest::stopOnRequestThread() {
  std::lock_guard<std::recursive_mutex> lock(cancelled_lock_);
  if (finished_) return;
  cancelOnRequestThread();
  // Waiting for a delegate's confirmation or credentials: cancelled all the same.
  cancelLoad();
  complete_ = true;
  cancelled_ = true;
  markAsFinished();
}

void HTTPRequest::resetClassState() {
  RequestQueue::shared().resetPlaces();
  {
    PoolState& p = pool();
    std::lock_guard<std::recursive_mutex> lock(p.lock);
    p.records.clear();
    p.next_connection_number = 0;
    p.next_request_id = 0;
  }
  {
    std::lock_guard<std::mutex> lock(sessionCookieLock());
    sessionCookieList().clear();
  }
  {
    std::lock_guard<std::mutex> lock(userAgentLock());
    storedUserAgent().reset();
  }
  g_default_time_out = kDefaultTimeOutSeconds;
  setDefaultCache(nullptr);
}

double HTTPRequest::defaultTimeOutSeconds() { return g_default_time_out; }

void HTTPRequest::setDefaultTimeOutSeconds(double seconds) { g_default_time_out = seconds; }

int HTTPRequest::runningRequestCount() { return RequestQueue::shared().running(); }

int HTTPRequest::waitingRequestCount() { return RequestQueue::shared().waiting(); }

int HTTPRequest::concurrentRequestLimit() { return RequestQueue::shared().limit(); }

void HTTPRequest::startFirstWithExtraPlace(const RequestPtr& request) {
  request->queued_ = true;
  RequestQueue::shared().addFirstWithExtraPlace(request);
}

void HTTPRequest::releaseExtraPlace() { RequestQueue::shared().removeExtraPlace(); }

std::optional<std::string> HTTPRequest::defaultUserAgentString() {
  std::lock_guard<std::mutex> lock(userAgentLock());
  if (storedUserAgent()) return storedUserAgent();
  utsname system{};
  if (::uname(&system) != 0) return std::nullopt;
  const std::optional<std::string> version = threePartVersion(system.release);
  if (!version) return std::nullopt;
  // The locale as the environment names it, without its encoding ("en_US.UTF-8" -> "en_US").
  std::string locale = "C";
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) {
      locale = value;
      break;
    }
  }
  locale = locale.substr(0, locale.find_first_of(".@"));
  storedUserAgent() =
      userAgentText(kGameName, kGameShortVersion, kGameBuildVersion, "X11", system.sysname, *version, locale);
  return storedUserAgent();
}

void HTTPRequest::setDefaultUserAgentString(const std::string& text) {
  std::lock_guard<std::mutex> lock(userAgentLock());
  storedUserAgent() = text;
}

std::vector<HTTPCookie> HTTPRequest::sessionCookies() {
  std::lock_guard<std::mutex> lock(sessionCookieLock());
  return sessionCookieList();
}

void HTTPRequest::setSessionCookies(std::vector<HTTPCookie> cookies) {
  std::lock_guard<std::mutex> lock(sessionCookieLock());
  // The old list's cookies leave the jar with it.
  for (const HTTPCookie& old : sessionCookieList()) CookieJar::shared().deleteCookie(old);
  sessionCookieList() = std::move(cookies);
}

void HTTPRequest::addSessionCookie(const HTTPCookie& cookie) {
  std::lock_guard<std::mutex> lock(sessionCookieLock());
  std::vector<HTTPCookie>& list = sessionCookieList();
  // A cookie of the same name, domain and path replaces the one kept before.
  std::erase_if(list, [&](const HTTPCookie& c) {
    return c.name == cookie.name && c.domain == cookie.domain && c.path == cookie.path;
  });
  list.push_back(cookie);
}

void HTTPRequest::clearSession() {
  {
    std::lock_guard<std::mutex> lock(sessionCookieLock());
    sessionCookieList().clear();
  }
  CookieJar::shared().clear();
  SessionCredentialStore::servers().clear();
  SessionCredentialStore::proxies().clear();
  // What the default cache kept for this session goes with it.
  if (std::shared_ptr<CacheDelegate> cache = defaultCache()) {
    cache->clearCachedResponsesForStoragePolicy(kCacheForSessionDurationCacheStoragePolicy);
  }
}

std::vector<ConnectionRecord> HTTPRequest::persistentConnectionPool() {
  PoolState& p = pool();
  std::lock_guard<std::recursive_mutex> lock(p.lock);
  std::vector<ConnectionRecord> copies;
  for (const auto& record : p.records) copies.push_back(*record);
  return copies;
}

void HTTPRequest::expirePersistentConnections() {
  PoolState& p = pool();
  std::lock_guard<std::recursive_mutex> lock(p.lock);
  const auto now = std::chrono::steady_clock::now();
  std::erase_if(p.records, [&](const std::shared_ptr<ConnectionRecord>& record) {
    if (record->request || record->expires > now) return false;
    ConnectionPool::shared().drop(std::to_string(record->id));
    return true;
  });
}

void HTTPRequest::takeConnectionRecord() {
  PoolState& p = pool();
  std::lock_guard<std::recursive_mutex> lock(p.lock);
  const auto now = std::chrono::steady_clock::now();
  const int port = url_->port_given ? url_->port : 0;
  auto matches = [&](const ConnectionRecord& r) {
    return r.host == url_->host && r.scheme == url_->scheme && r.port == port;
  };
  if (connection_info_) {
    const bool expired = connection_info_->expires <= now && !connection_info_->request;
    if (expired) std::erase(p.records, connection_info_);
    if (expired || !matches(*connection_info_) || connection_info_->request) connection_info_.reset();
  }
  if (!connection_info_) {
    for (const auto& record : p.records) {
      if (!record->request && matches(*record)) connection_info_ = record;  // the last one wins
    }
  }
  if (!connection_info_) {
    connection_info_ = std::make_shared<ConnectionRecord>();
    connection_info_->id = ++p.next_connection_number;
    connection_info_->host = url_->host;
    connection_info_->port = port;
    connection_info_->scheme = url_->scheme;
    p.records.push_back(connection_info_);
  }
  if (request_id_ == 0) request_id_ = ++p.next_request_id;
  connection_info_->request = request_id_;
}

void HTTPRequest::releaseConnectionRecord(bool keep) {
  PoolState& p = pool();
  std::lock_guard<std::recursive_mutex> lock(p.lock);
  if (!connection_info_) return;
  connection_info_->request.reset();
  if (keep) {
    const auto seconds = std::chrono::duration<double>(persistentConnectionTimeoutSeconds.load());
    connection_info_->expires =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(seconds);
    return;
  }
  std::erase(p.records, connection_info_);
  ConnectionPool::shared().drop(std::to_string(connection_info_->id));
  connection_info_.reset();
}

}  // namespace net
