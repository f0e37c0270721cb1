#pragma once
// Which proxy a request takes. The system's settings come from one injectable source; on
// Linux the default reads the environment as curl and most tools do: "http_proxy" for http
// URLs, "https_proxy" for https ones, "all_proxy" for either when those are not set, each
// also in upper case (the lower-case name wins), and "no_proxy" listing hosts that go
// direct. A value may name its type ("http://", "https://" for a proxy reached over TLS,
// "socks5://", "socks5h://", "socks://", "socks4://", "socks4a://") and carry credentials
// ("http://user:pass@host:3128"); without a port a proxy is on 1080 for SOCKS, 443 over
// TLS and 80 otherwise. "auto_proxy" names a proxy script (PAC) by URL.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "net/Url.h"

namespace net {

// The platform's proxy type names, as a request keeps them in `proxyType`.
inline constexpr const char* kProxyTypeNone = "kCFProxyTypeNone";
inline constexpr const char* kProxyTypeHTTP = "kCFProxyTypeHTTP";
inline constexpr const char* kProxyTypeHTTPS = "kCFProxyTypeHTTPS";
inline constexpr const char* kProxyTypeSOCKS = "kCFProxyTypeSOCKS";
// Beyond the platform's names: the SOCKS versions before 5 (the platform's SOCKS is 5).
inline constexpr const char* kProxyTypeSOCKS4 = "kCFProxyTypeSOCKS4";
inline constexpr const char* kProxyTypeSOCKS4a = "kCFProxyTypeSOCKS4a";
inline constexpr const char* kProxyTypeAutoConfigurationURL = "kCFProxyTypeAutoConfigurationURL";

// One proxy, in order of preference: a type, a host and port, and for a script its URL.
struct ProxyDescription {
  std::string type = kProxyTypeNone;
  std::string host;
  int port = 0;
  std::string script_url;  // kProxyTypeAutoConfigurationURL only
  std::string username, password;
  bool operator==(const ProxyDescription&) const = default;
};

// The proxies for a URL; nullopt when the settings cannot be read (the request then fails
// with code 6); an empty list means direct.
using ProxySource = std::function<std::optional<std::vector<ProxyDescription>>(const Url&)>;

// The source that sends every request direct, whatever the environment says: what a test
// talking to its own servers on 127.0.0.1 sets, so a machine's own proxy cannot reach it.
ProxySource directProxySource();

// The bounds of one run of a proxy script: wall-clock seconds and bytes of the engine's
// memory.
struct ProxyScriptLimits {
  double seconds = 5.0;
  std::size_t bytes = 16u << 20;
};

// One client's proxy settings: where they come from (the environment unless the program
// chose a source) and the bounds of its proxy scripts.
class ProxyConfiguration {
 public:
  // Replaces the source for every later request; nullptr puts the environment back.
  void setSource(ProxySource source);
  std::optional<std::vector<ProxyDescription>> proxiesForURL(const Url& url);
  // The environment's proxy variables are read once, at the first request that asks the
  // default source; this reads them again (after the player's settings changed, say).
  void refreshEnvironment();
  void setScriptLimits(ProxyScriptLimits limits);
  ProxyScriptLimits scriptLimits();

 private:
  std::mutex mutex_;
  ProxySource source_;
  // A request holds its own reference while it reads, so a refresh on another thread never
  // pulls the text from under it.
  std::shared_ptr<const std::map<std::string, std::string>> environment_;
  ProxyScriptLimits limits_;
};

using EnvironmentLookup = std::function<const char*(const char*)>;
// The environment's answer for `url` (through `lookup`, getenv by default). A proxy value
// that cannot be read gives nullopt.
std::optional<std::vector<ProxyDescription>> environmentProxiesForURL(const Url& url,
                                                                      const EnvironmentLookup& lookup = nullptr);
// Whether `no_proxy`'s list sends this host and port direct: "*" matches every host; an
// entry matches the host itself and the names under it (a leading dot is allowed); an
// entry with ":port" only that port.
bool noProxyMatches(const std::string& list, const std::string& host, std::uint16_t port);
// One proxy value ("host:port", "socks5://user:pw@host:1080", ...); nullopt when unreadable.
std::optional<ProxyDescription> parseProxyValue(const std::string& value);

}  // namespace net
