/*
 * Gives the owner one object over a shared ClientCore: each public method forwards to one part of
 * the core, such as the request queue, cookie jar, credential stores, connection pool, bandwidth
 * meter or storage accounts, under that part's own lock. stop ends the client's work in order: it
 * cuts delivery to the game thread, drops waiting requests, then asks running ones to stop and
 * polls until they are gone or kStopSeconds passes. The destructor runs stop before ending the
 * network thread.
 */
#include "net/Client.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "net/Bandwidth.h"
#include "net/DownloadCache.h"
#include "net/HTTPRequest.h"
#include "net/RequestShared.h"
#include "platform/Paths.h"

namespace net {

namespace {
// Long enough for a loaded machine to let every cancelled request go; a request that has
// not ended by then is reported, not waited for.
constexpr double kStopSeconds = 30.0;
}  // namespace

Client::Client() : core_(std::make_shared<ClientCore>()) {
  // Credentials saved for good sit beside the game's other files.
  const std::string support = platform::applicationSupportDir();
  // Without an application support folder the store keeps whatever path it started with.
  if (!support.empty()) {
    core_->saved_credentials.setPath(support + "/" + platform::kBundleFolder + "/HTTPCredentials.plist");
  }
}

Client::~Client() {
  stop();
  // stop comes first, so the network thread ends only after every running request was asked to
  // stop, whether or not all ended in time.
  core_->endNetworkThread();
}

bool Client::stop() {
  ClientCore& core = *core_;
  // Nothing more reaches the game thread, whose queue may go as soon as this returns.
  core.delivery_stopped = true;
  core.main_queue = nullptr;
  // Waiting requests leave the queue unstarted and are marked as no longer queued, so only running
  // ones remain to wait for.
  for (RequestPtr& waiting : core.queue.takeWaiting()) waiting->queued_ = false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(kStopSeconds);
  std::vector<RequestPtr> asked;
  for (;;) {
    std::vector<RequestPtr> running;
    {
      // live holds weak references; strong ones are taken under live_lock and used after it is
      // released, so requests ending meanwhile are not held up by this loop.
      std::lock_guard<std::mutex> lock(core.live_lock);
      for (const auto& w : core.live) {
        if (RequestPtr r = w.lock()) running.push_back(std::move(r));
      }
    }
    if (running.empty()) {
      // No place is held once every request has ended.
      core.queue.resetPlaces();
      return true;
    }
    if (std::chrono::steady_clock::now() > end) {
      // After kStopSeconds the remaining requests are reported on stderr and left running; false
      // tells the caller.
      std::fprintf(stderr, "[ERROR] HTTP client stopped with %zu requests still running\n", running.size());
      return false;
    }
    for (const RequestPtr& r : running) {
      // A request a queue started meanwhile is stopped too; each is asked once.
      if (std::find(asked.begin(), asked.end(), r) != asked.end()) continue;
      asked.push_back(r);
      // The stop itself runs on the request's own thread, not on this one.
      r->postToRequestThread([](HTTPRequest& request) { request.stopOnRequestThread(); });
    }
    // Dropping the strong references before sleeping lets finished requests be destroyed, so their
    // weak entries in live expire and the next pass sees them gone.
    running.clear();
    // Polls every 2 ms until the list is empty or the deadline passes.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// ---- the game thread ----

void Client::setMainQueue(platform::MainQueue* queue) {
  core_->main_queue = queue;
  // Records the calling thread as the game thread, the one isMainThread compares against.
  core_->main_thread = std::this_thread::get_id();
  // A null queue leaves delivery as it was, so after stop it stays off until a real queue is set.
  if (queue) core_->delivery_stopped = false;
}

platform::MainQueue* Client::mainQueue() const { return core_->main_queue.load(); }

bool Client::isMainThread() const { return core_->isMainThread(); }

// ---- requests ----

double Client::defaultTimeOutSeconds() const { return core_->default_time_out; }

void Client::setDefaultTimeOutSeconds(double seconds) { core_->default_time_out = seconds; }

int Client::runningRequestCount() { return core_->queue.running(); }

int Client::waitingRequestCount() { return core_->queue.waiting(); }

int Client::concurrentRequestLimit() { return core_->queue.limit(); }

// Only running requests count; waiting ones do not.
bool Client::isNetworkInUse() { return runningRequestCount() > 0; }

std::optional<std::string> Client::defaultUserAgentString() { return core_->defaultUserAgent(); }

void Client::setDefaultUserAgentString(const std::string& text) {
  std::lock_guard<std::mutex> lock(core_->user_agent_lock);
  core_->user_agent = text;
}

void Client::setDefaultCache(std::shared_ptr<CacheDelegate> cache) {
  std::lock_guard<std::mutex> lock(core_->cache_lock);
  core_->default_cache = std::move(cache);
}

std::shared_ptr<CacheDelegate> Client::defaultCache() const { return core_->defaultCache(); }

// ---- cookies ----

CookieJar& Client::cookieJar() { return core_->jar; }

std::vector<HTTPCookie> Client::sessionCookies() {
  std::lock_guard<std::mutex> lock(core_->session_cookie_lock);
  return core_->session_cookies;
}

void Client::setSessionCookies(std::vector<HTTPCookie> cookies) {
  std::lock_guard<std::mutex> lock(core_->session_cookie_lock);
  // The old list's cookies leave the jar with it.
  for (const HTTPCookie& old : core_->session_cookies) core_->jar.deleteCookie(old);
  core_->session_cookies = std::move(cookies);
}

void Client::addSessionCookie(const HTTPCookie& cookie) { core_->addSessionCookie(cookie); }

void Client::clearSession() {
  {
    std::lock_guard<std::mutex> lock(core_->session_cookie_lock);
    core_->session_cookies.clear();
  }
  // The session cookie lock is already released when the jar and the credential stores are
  // cleared.
  core_->jar.clear();
  core_->server_credentials.clear();
  core_->proxy_credentials.clear();
  // What the default cache kept for this session goes with it.
  if (std::shared_ptr<CacheDelegate> cache = defaultCache()) {
    cache->clearCachedResponsesForStoragePolicy(kCacheForSessionDurationCacheStoragePolicy);
  }
}

// ---- connections ----

std::vector<ConnectionRecord> Client::persistentConnectionPool() {
  PoolState& p = core_->pool;
  std::lock_guard<std::recursive_mutex> lock(p.lock);
  std::vector<ConnectionRecord> copies;
  // Copies under the pool's lock, so the caller gets a snapshot that later pool changes do not
  // touch.
  for (const auto& record : p.records) copies.push_back(*record);
  return copies;
}

void Client::expirePersistentConnections() { core_->expirePersistentConnections(); }

void Client::setResolver(Resolver resolver) { core_->streams.setResolver(std::move(resolver)); }

void Client::setExtraTrustAnchors(std::vector<std::string> pemFiles) {
  core_->streams.trust.setExtraAnchors(std::move(pemFiles));
}

ProxyConfiguration& Client::proxies() { return core_->proxies; }

StreamShared& Client::streams() { return core_->streams; }

// ---- credentials ----

std::vector<SessionCredentialEntry> Client::sessionCredentialsStore() { return core_->server_credentials.entries(); }
std::vector<SessionCredentialEntry> Client::sessionProxyCredentialsStore() {
  return core_->proxy_credentials.entries();
}
void Client::storeAuthenticationCredentialsInSessionStore(SessionCredentialEntry entry) {
  core_->server_credentials.store(std::move(entry));
}
void Client::storeProxyAuthenticationCredentialsInSessionStore(SessionCredentialEntry entry) {
  core_->proxy_credentials.store(std::move(entry));
}
void Client::removeAuthenticationCredentialsFromSessionStore(const CredentialsPtr& credentials) {
  core_->server_credentials.remove(credentials);
}
void Client::removeProxyAuthenticationCredentialsFromSessionStore(const CredentialsPtr& credentials) {
  core_->proxy_credentials.remove(credentials);
}

void Client::setCredentialStoragePath(const std::string& path) { core_->saved_credentials.setPath(path); }
std::string Client::credentialStoragePath() const { return core_->saved_credentials.path(); }

bool Client::saveCredentials(const Credentials& credentials, const std::string& host, int port,
                             const std::string& protocol, const std::string& realm) {
  // A host's space is keyed by host, port, protocol and realm, with the proxy flag false.
  return core_->saved_credentials.setDefaultCredential(ProtectionSpace{false, host, port, protocol, realm},
                                                       credentials);
}
bool Client::saveCredentialsForProxy(const Credentials& credentials, const std::string& host, int port,
                                     const std::string& realm) {
  // Proxy spaces carry an empty protocol, and the lookup and removal below build the same key.
  return core_->saved_credentials.setDefaultCredential(ProtectionSpace{true, host, port, "", realm}, credentials);
}
std::optional<Credentials> Client::savedCredentialsForHost(const std::string& host, int port,
                                                           const std::string& protocol, const std::string& realm) {
  return core_->saved_credentials.defaultCredential(ProtectionSpace{false, host, port, protocol, realm});
}
// The protocol argument is not used, so a lookup matches what saveCredentialsForProxy stored
// whatever protocol is passed.
std::optional<Credentials> Client::savedCredentialsForProxy(const std::string& host, int port, const std::string&,
                                                            const std::string& realm) {
  return core_->saved_credentials.defaultCredential(ProtectionSpace{true, host, port, "", realm});
}
void Client::removeCredentialsForHost(const std::string& host, int port, const std::string& protocol,
                                      const std::string& realm) {
  core_->saved_credentials.removeDefaultCredential(ProtectionSpace{false, host, port, protocol, realm});
}
void Client::removeCredentialsForProxy(const std::string& host, int port, const std::string& realm) {
  core_->saved_credentials.removeDefaultCredential(ProtectionSpace{true, host, port, "", realm});
}

// ---- bandwidth ----

BandwidthMeter& Client::bandwidth() { return core_->bandwidth; }
// These forward to the meter the core owns, so they and bandwidth() act on the same budget.
bool Client::isBandwidthThrottled() { return core_->bandwidth.isBandwidthThrottled(); }
unsigned long Client::maxBandwidthPerSecond() { return core_->bandwidth.maxBandwidthPerSecond(); }
void Client::setMaxBandwidthPerSecond(unsigned long bytes) { core_->bandwidth.setMaxBandwidthPerSecond(bytes); }
unsigned long Client::averageBandwidthUsedPerSecond() { return core_->bandwidth.averageBandwidthUsedPerSecond(); }

// ---- storage accounts ----

std::string Client::s3AccessKey() const {
  // Each field is read and written under s3_lock and returned as a copy, so a caller never sees a
  // string while another thread writes it.
  std::lock_guard<std::mutex> lock(core_->accounts.s3_lock);
  return core_->accounts.s3_access_key;
}
void Client::setS3AccessKey(const std::string& key) {
  std::lock_guard<std::mutex> lock(core_->accounts.s3_lock);
  core_->accounts.s3_access_key = key;
}
std::string Client::s3SecretAccessKey() const {
  std::lock_guard<std::mutex> lock(core_->accounts.s3_lock);
  return core_->accounts.s3_secret_key;
}
void Client::setS3SecretAccessKey(const std::string& key) {
  std::lock_guard<std::mutex> lock(core_->accounts.s3_lock);
  core_->accounts.s3_secret_key = key;
}
std::string Client::s3Host() const {
  std::lock_guard<std::mutex> lock(core_->accounts.s3_lock);
  return core_->accounts.s3_host;
}
void Client::setS3Host(const std::string& host) {
  std::lock_guard<std::mutex> lock(core_->accounts.s3_lock);
  core_->accounts.s3_host = host;
}

}  // namespace net
