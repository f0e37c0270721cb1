/*
 * Decides which proxies a URL goes through. A ProxyConfiguration asks the source set with
 * setSource when it has one. Otherwise it reads the proxy environment variables once into a shared
 * snapshot, which holds until refreshEnvironment replaces it, and resolves from that through
 * environmentProxiesForURL. That resolution checks no_proxy first, then auto_proxy, then the
 * scheme's own variable and last all_proxy, with parseProxyValue and noProxyMatches doing the text
 * work. An empty list means a direct connection; no value at all means the chosen variable could
 * not be parsed.
 */
#include "net/Proxies.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

namespace net {

namespace {

// The proxy variables as they stood when last read, by name; only these are ever asked for.
using EnvironmentCopy = std::map<std::string, std::string>;
// Both the lowercase name and its uppercase form are copied, so the snapshot answers either
// spelling lookUp asks for.
constexpr const char* kProxyVariables[] = {"http_proxy", "https_proxy", "all_proxy", "no_proxy", "auto_proxy"};

std::shared_ptr<const EnvironmentCopy> readProxyEnvironment() {
  auto copy = std::make_shared<EnvironmentCopy>();
  for (const char* name : kProxyVariables) {
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const std::string& n : {std::string(name), upper}) {
      // Unset variables leave no key. A variable that is set but empty is kept, and lookUp treats
      // it as unset.
      if (const char* value = std::getenv(n.c_str())) copy->emplace(n, value);
    }
  }
  return copy;
}

std::string lowerProxyText(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

const char* lookUp(const EnvironmentLookup& lookup, const char* lowerName) {
  const char* value = lookup(lowerName);
  // The lowercase spelling wins; the uppercase one is tried only when the lowercase one is unset
  // or empty.
  if (value && *value) return value;
  const std::string upper = [&] {
    std::string u = lowerName;
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
  }();
  value = lookup(upper.c_str());
  return value && *value ? value : nullptr;
}

bool endsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

void ProxyConfiguration::setSource(ProxySource source) {
  std::lock_guard<std::mutex> lock(mutex_);
  source_ = std::move(source);
}

std::optional<std::vector<ProxyDescription>> ProxyConfiguration::proxiesForURL(const Url& url) {
  ProxySource source;
  std::shared_ptr<const EnvironmentCopy> env;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The source is copied so it runs below without the mutex held, and a concurrent setSource
    // does not change it mid-call.
    source = source_;
    if (!source) {
      // getenv on every request would race a setenv elsewhere in the process and let the
      // proxy change half-way through a queue; one reading holds until it is refreshed.
      if (!environment_) environment_ = readProxyEnvironment();
      // Holding the shared pointer keeps this snapshot alive even if refreshEnvironment swaps in
      // another while the lookup runs.
      env = environment_;
    }
  }
  if (source) return source(url);
  return environmentProxiesForURL(url, [&env](const char* name) -> const char* {
    const auto it = env->find(name);
    return it == env->end() ? nullptr : it->second.c_str();
  });
}

ProxySource directProxySource() {
  // Returns an empty list, the same answer the environment gives when no proxy applies, so every
  // URL goes direct.
  return [](const Url&) { return std::optional<std::vector<ProxyDescription>>(std::vector<ProxyDescription>{}); };
}

void ProxyConfiguration::refreshEnvironment() {
  // The environment is read before taking the lock, which then covers only the swap.
  auto fresh = readProxyEnvironment();
  std::lock_guard<std::mutex> lock(mutex_);
  environment_ = std::move(fresh);
}

void ProxyConfiguration::setScriptLimits(ProxyScriptLimits limits) {
  std::lock_guard<std::mutex> lock(mutex_);
  limits_ = limits;
}

ProxyScriptLimits ProxyConfiguration::scriptLimits() {
  std::lock_guard<std::mutex> lock(mutex_);
  return limits_;
}

std::optional<ProxyDescription> parseProxyValue(const std::string& value) {
  std::string text = value;
  text.erase(0, text.find_first_not_of(" \t"));
  // An all-blank value is emptied by the first erase, and the second then has nothing left to
  // trim.
  text.erase(text.find_last_not_of(" \t") + 1);
  if (text.empty()) return std::nullopt;
  ProxyDescription d;
  d.type = kProxyTypeHTTP;
  int defaultPort = 80;
  if (const std::size_t scheme = text.find("://"); scheme != std::string::npos) {
    const std::string name = lowerProxyText(text.substr(0, scheme));
    if (name == "socks5" || name == "socks5h" || name == "socks") {
      d.type = kProxyTypeSOCKS;
      defaultPort = 1080;
    } else if (name == "socks4" || name == "socks4a") {
      d.type = name == "socks4" ? kProxyTypeSOCKS4 : kProxyTypeSOCKS4a;
      defaultPort = 1080;
    } else if (name == "https") {
      d.type = kProxyTypeHTTPS;
      defaultPort = 443;
    } else if (name != "http") {
      return std::nullopt;
    }
    text.erase(0, scheme + 3);
  }
  // Anything from the first slash on is dropped, so a trailing path in the value does not reach
  // the parse.
  if (const std::size_t slash = text.find('/'); slash != std::string::npos) text.erase(slash);
  // Parsed as an http URL for its user, host and port.
  const std::optional<Url> url = Url::parse("http://" + text);
  if (!url) return std::nullopt;
  d.host = url->host;
  // An explicit port in the value overrides the scheme's default.
  d.port = url->port_given ? url->port : defaultPort;
  d.username = url->user;
  d.password = url->password;
  return d;
}

bool noProxyMatches(const std::string& list, const std::string& host, std::uint16_t port) {
  const std::string h = lowerProxyText(host);
  std::size_t start = 0;
  while (start < list.size()) {
    // Entries are separated by commas, spaces or tabs. Runs of separators give empty entries,
    // which are skipped.
    std::size_t end = list.find_first_of(", \t", start);
    if (end == std::string::npos) end = list.size();
    std::string entry = lowerProxyText(list.substr(start, end - start));
    start = end + 1;
    if (entry.empty()) continue;
    if (entry == "*") return true;
    // "host:port" (an IPv6 entry is written in brackets to carry a port).
    std::optional<int> entryPort;
    if (entry[0] == '[') {
      const std::size_t close = entry.find(']');
      if (close == std::string::npos) continue;
      if (close + 1 < entry.size() && entry[close + 1] == ':') {
        const std::string digits = entry.substr(close + 2);
        if (digits.empty() || digits.size() > 5 || !std::all_of(digits.begin(), digits.end(), ::isdigit)) continue;
        entryPort = std::stoi(digits);
      }
      entry = entry.substr(1, close - 1);
    } else if (const std::size_t colon = entry.rfind(':'); colon != std::string::npos && entry.find(':') == colon) {
      const std::string digits = entry.substr(colon + 1);
      // If a port is empty, longer than five digits or not all digits, the entry is ignored. A
      // port above 65535 parses but can never equal the URL's port.
      if (digits.empty() || digits.size() > 5 || !std::all_of(digits.begin(), digits.end(), ::isdigit)) continue;
      entryPort = std::stoi(digits);
      entry.erase(colon);
    }
    if (entryPort && *entryPort != port) continue;
    if (entry[0] == '.') entry.erase(0, 1);
    if (entry.empty()) continue;
    // A leading dot was dropped above, so ".lan" and "lan" both match the host lan and box.lan,
    // but not plan.
    if (h == entry || endsWith(h, "." + entry)) return true;
  }
  return false;
}

std::optional<std::vector<ProxyDescription>> environmentProxiesForURL(const Url& url, const EnvironmentLookup& lookup) {
  // A null lookup reads the live environment on each call.
  const EnvironmentLookup env = lookup ? lookup : [](const char* name) -> const char* { return std::getenv(name); };
  // A no_proxy match answers direct before any proxy variable is consulted.
  if (const char* noProxy = lookUp(env, "no_proxy"); noProxy && noProxyMatches(noProxy, url.host, url.port)) {
    return std::vector<ProxyDescription>{};
  }
  if (const char* script = lookUp(env, "auto_proxy")) {
    ProxyDescription d;
    d.type = kProxyTypeAutoConfigurationURL;
    d.script_url = script;
    return std::vector<ProxyDescription>{d};
  }
  // Only an https URL uses https_proxy; every other scheme uses http_proxy, and all_proxy backs up
  // either.
  const char* value = lookUp(env, url.scheme == "https" ? "https_proxy" : "http_proxy");
  if (!value) value = lookUp(env, "all_proxy");
  if (!value) return std::vector<ProxyDescription>{};
  std::optional<ProxyDescription> d = parseProxyValue(value);
  // A proxy that is set but cannot be parsed gives no answer at all, which differs from the empty
  // list of a direct connection.
  if (!d) return std::nullopt;
  return std::vector<ProxyDescription>{*d};
}

}  // namespace net
