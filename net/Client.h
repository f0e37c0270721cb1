#pragma once
// The HTTP client as one object its owner holds: the queue of requests and the network
// thread they run on, the persistent-connection pool, the cookie jar and the session
// cookies, the session and permanent credential stores, the TLS trust, the name lookup, the
// proxy settings, the bandwidth budget, the default cache and time-out, the game thread's
// queue and the storage services' accounts. Nothing of it is shared with another client
// (but the permanent store's file, which is there to outlive it, when two name the same):
// the game's shell makes one, the level server makes its own for its storage calls, each
// test makes its own. Every request is made for one client and reaches only its state.
//
// A client outlives the work of its requests: its owner stops it (or lets it go, which
// stops it) before the main-thread queue it was given goes. A request still held after
// that may be read, not started.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/Cookies.h"
#include "net/Credentials.h"
#include "net/Proxies.h"
#include "net/Transport.h"
#include "platform/MainQueue.h"

namespace net {

struct ClientCore;
struct ConnectionRecord;
class BandwidthMeter;
class CacheDelegate;

class Client {
 public:
  Client();
  // Stops the client and ends its network thread.
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // Cancels every request (waiting, running, or waiting for a delegate's answer), waits a
  // generous while for the running ones to end, and delivers nothing more to the game
  // thread until a main queue is set again. True when every request ended in that time.
  bool stop();

  // ---- the game thread ----
  // The game thread's queue; the thread calling this is the game thread from then on.
  // (`stop` lets it go, and nothing is delivered until one is set again.)
  void setMainQueue(platform::MainQueue* queue);
  platform::MainQueue* mainQueue() const;
  bool isMainThread() const;

  // ---- requests ----
  double defaultTimeOutSeconds() const;
  void setDefaultTimeOutSeconds(double seconds);
  // How many requests of the client's queue run now, and how many wait.
  int runningRequestCount();
  int waitingRequestCount();
  // How many may run at once now: 4, and one more while a proxy script is fetched for a
  // request that holds a place.
  int concurrentRequestLimit();
  bool isNetworkInUse();
  // The "User-Agent" of requests that set none: the game's name and version, the system and
  // the locale; built once. nullopt when it cannot be built (no header is sent then).
  std::optional<std::string> defaultUserAgentString();
  void setDefaultUserAgentString(const std::string& text);
  // The cache requests use when they name none (none at first).
  void setDefaultCache(std::shared_ptr<CacheDelegate> cache);
  std::shared_ptr<CacheDelegate> defaultCache() const;

  // ---- cookies ----
  CookieJar& cookieJar();
  // Cookies kept for the life of the client, beside the jar every request reads.
  std::vector<HTTPCookie> sessionCookies();
  void setSessionCookies(std::vector<HTTPCookie> cookies);
  void addSessionCookie(const HTTPCookie& cookie);
  // Forgets the session's cookies (and the jar's), its credentials and what the default
  // cache kept for the session.
  void clearSession();

  // ---- connections ----
  // The persistent-connection pool, as copies of its records in pool order.
  std::vector<ConnectionRecord> persistentConnectionPool();
  // Removes the idle records whose time is up, closing their connections.
  void expirePersistentConnections();
  // Replaces the name lookup of every later stream; nullptr puts the system's back.
  void setResolver(Resolver resolver);
  // PEM files of certificates trusted beside the system's store, for every later
  // connection (a test's own certificate authority). Empty puts the system's store back.
  void setExtraTrustAnchors(std::vector<std::string> pemFiles);
  // The proxy settings: the source (the environment unless set) and the script bounds.
  ProxyConfiguration& proxies();
  // The connections, lookup and trust the client's streams share.
  StreamShared& streams();

  // ---- credentials ----
  std::vector<SessionCredentialEntry> sessionCredentialsStore();
  std::vector<SessionCredentialEntry> sessionProxyCredentialsStore();
  void storeAuthenticationCredentialsInSessionStore(SessionCredentialEntry entry);
  void storeProxyAuthenticationCredentialsInSessionStore(SessionCredentialEntry entry);
  void removeAuthenticationCredentialsFromSessionStore(const CredentialsPtr& credentials);
  void removeProxyAuthenticationCredentialsFromSessionStore(const CredentialsPtr& credentials);
  // The permanent store, one credential per protection space, kept in a file that outlives
  // the client and the process: by default "HTTPCredentials.plist" in the game's folder
  // under application support. "" keeps it in memory, for the life of the client. A save
  // answers whether the credential was kept (CredentialStorage::setDefaultCredential).
  void setCredentialStoragePath(const std::string& path);
  std::string credentialStoragePath() const;
  [[nodiscard]] bool saveCredentials(const Credentials& credentials, const std::string& host, int port,
                                     const std::string& protocol, const std::string& realm);
  [[nodiscard]] bool saveCredentialsForProxy(const Credentials& credentials, const std::string& host, int port,
                                             const std::string& realm);
  std::optional<Credentials> savedCredentialsForHost(const std::string& host, int port, const std::string& protocol,
                                                     const std::string& realm);
  std::optional<Credentials> savedCredentialsForProxy(const std::string& host, int port, const std::string& protocol,
                                                      const std::string& realm);
  void removeCredentialsForHost(const std::string& host, int port, const std::string& protocol,
                                const std::string& realm);
  void removeCredentialsForProxy(const std::string& host, int port, const std::string& realm);

  // ---- bandwidth ----
  // The budget every request of the client counts against; 0 bytes a second throttles
  // nothing.
  BandwidthMeter& bandwidth();
  bool isBandwidthThrottled();
  unsigned long maxBandwidthPerSecond();
  void setMaxBandwidthPerSecond(unsigned long bytes);
  unsigned long averageBandwidthUsedPerSecond();

  // ---- storage accounts ----
  // What S3 requests sign with when they name no keys, and the service's host.
  std::string s3AccessKey() const;
  void setS3AccessKey(const std::string& key);
  std::string s3SecretAccessKey() const;
  void setS3SecretAccessKey(const std::string& key);
  std::string s3Host() const;
  void setS3Host(const std::string& host);

  // What the client's requests share (the request code's own business).
  const std::shared_ptr<ClientCore>& core() const { return core_; }

 private:
  std::shared_ptr<ClientCore> core_;
};

}  // namespace net
