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

// A client's side of its requests: the network thread, the requests running, the queue's
// extra place and the persistent-connection pool's records.
namespace net {

namespace {

// The game's name and version as the user agent tells them.
constexpr const char* kGameName = "Rallyvane";
constexpr const char* kGameShortVersion = "1.0";
constexpr const char* kGameBuildVersion = "1.0";

// How long the end of the client waits for its network thread's last turn (generous: on a
// loaded machine a turn may wait long for the processor).
constexpr double kEndThreadSeconds = 60.0;

}  // namespace

std::optional<std::string> ClientCore::defaultUserAgent() {
  std::lock_guard<std::mutex> lock(user_agent_lock);
  std::optional<std::string>& stored = user_agent;
  if (stored) return stored;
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
  stored = userAgentText(kGameName, kGameShortVersion, kGameBuildVersion, "X11", system.sysname, *version, locale);
  return stored;
}

void ClientCore::expirePersistentConnections() {
  PoolState& p = pool;
  std::lock_guard<std::recursive_mutex> lock(p.lock);
  const auto now = std::chrono::steady_clock::now();
  std::erase_if(p.records, [&](const std::shared_ptr<ConnectionRecord>& record) {
    if (record->request || record->expires > now) return false;
    streams.pool.drop(std::to_string(record->id));
    return true;
  });
}

void ClientCore::addSessionCookie(const HTTPCookie& cookie) {
  std::lock_guard<std::mutex> lock(session_cookie_lock);
  std::vector<HTTPCookie>& list = session_cookies;
  std::erase_if(list, [&](const HTTPCookie& c) {
    return c.name == cookie.name && c.domain == cookie.domain && c.path == cookie.path;
  });
  list.push_back(cookie);
}

RunLoop& ClientCore::networkLoop() {
  std::lock_guard<std::mutex> lock(thread_lock);
  if (!loop) {
    loop = std::make_shared<RunLoop>();
    // The thread holds the loop and its stop flag itself, not the client's state.
    thread = std::thread([made = loop, stop = quitting, ended = thread_ended] {
      while (!*stop) made->runOnce(100);
      *ended = true;
    });
  }
  return *loop;
}

void ClientCore::endNetworkThread() {
  std::lock_guard<std::mutex> lock(thread_lock);
  if (!thread.joinable()) return;
  *quitting = true;
  loop->post([] {});
  if (thread.get_id() == std::this_thread::get_id()) {
    thread.detach();  // let go on its own thread: it ends after this turn
    return;
  }
  // A turn ends within its 100 ms unless something the loop runs never returns: that is
  // waited for generously, then reported and let go rather than waited for without end
  // (the thread holds the loop and its flags itself, not the client's state).
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(kEndThreadSeconds);
  while (!*thread_ended && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (!*thread_ended) {
    std::fprintf(stderr, "[ERROR] HTTP client's network thread did not end within %.0f s: let go\n", kEndThreadSeconds);
    thread.detach();
    return;
  }
  thread.join();
  // What was posted after the last turn still runs, here, so no request waits in the loop
  // holding the client's state for ever.
  for (int turn = 0; turn < 8; ++turn) loop->runOnce(0);
}

void ClientCore::registerLiveRequest(const RequestPtr& request) {
  std::lock_guard<std::mutex> lock(live_lock);
  live.push_back(request);
}

void ClientCore::forgetLiveRequest(const HTTPRequest* request) {
  std::lock_guard<std::mutex> lock(live_lock);
  std::erase_if(live, [&](const std::weak_ptr<HTTPRequest>& w) {
    RequestPtr r = w.lock();
    return !r || r.get() == request;
  });
}

namespace request_internal {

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

void HTTPRequest::startFirstWithExtraPlace(const RequestPtr& request) {
  request->queued_ = true;
  client_->queue.addFirstWithExtraPlace(request);
}

void HTTPRequest::releaseExtraPlace() { client_->queue.removeExtraPlace(); }

void HTTPRequest::takeConnectionRecord() {
  PoolState& p = client_->pool;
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
  PoolState& p = client_->pool;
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
  client_->streams.pool.drop(std::to_string(connection_info_->id));
  connection_info_.reset();
}

}  // namespace net
