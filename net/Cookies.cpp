/*
 * Turns "Set-Cookie" fields into cookies and keeps them in a jar guarded by one mutex.
 * cookiesFromResponseHeaders runs each field through parseSetCookie, which splits it at ';', takes
 * the name and value from the first part and applies the known attributes over defaults drawn from
 * the URL. setCookies stores the results keyed by name, domain and path. cookiesForURL later
 * filters the jar with cookieMatches and orders what matches.
 */
#include "net/Cookies.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace net {

namespace {

// The folder of the URL's path, as a cookie without Path is scoped.
std::string defaultPath(const Url& url) {
  // The query is cut off before the last slash is sought: "/a/b/c?x" gives "/a/b", while "/a"
  // gives "/".
  std::string path = url.path.substr(0, url.path.find('?'));
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return path.substr(0, slash);
}

bool domainMatches(const std::string& host, const std::string& domain) {
  if (host == domain) return true;
  return host.size() > domain.size() && host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
         host[host.size() - domain.size() - 1] == '.';
}

bool pathMatches(const std::string& requestPath, const std::string& cookiePath) {
  const std::string path = requestPath.substr(0, requestPath.find('?'));
  if (path.compare(0, cookiePath.size(), cookiePath) != 0) return false;
  // A prefix only counts when it ends on a path segment: cookie path "/a" matches "/a" and "/a/b"
  // but not "/ab".
  return path.size() == cookiePath.size() || cookiePath.back() == '/' || path[cookiePath.size()] == '/';
}

}  // namespace

std::optional<HTTPCookie> parseSetCookie(const std::string& field, const Url& url) {
  if (field.size() > kMaxCookieFieldBytes) return std::nullopt;
  std::vector<std::string> parts;
  std::size_t start = 0;
  // Using <= means an empty field still yields one part, so parts[0] always exists, and a trailing
  // ';' adds an empty part that matches no attribute.
  while (start <= field.size()) {
    std::size_t semi = field.find(';', start);
    if (semi == std::string::npos) semi = field.size();
    parts.push_back(field.substr(start, semi - start));
    start = semi + 1;
  }
  const std::size_t eq = parts[0].find('=');
  if (eq == std::string::npos) return std::nullopt;
  HTTPCookie cookie;
  cookie.name = trimWhitespace(parts[0].substr(0, eq));
  cookie.value = trimWhitespace(parts[0].substr(eq + 1));
  if (cookie.name.empty()) return std::nullopt;
  const std::string host = lowercaseASCII(url.host);
  cookie.domain = host;
  cookie.path = defaultPath(url);
  std::optional<SystemTime> maxAgeExpiry;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    // A part with no '=' makes the whole part the key with an empty value, which is how "Secure"
    // and "HttpOnly" are recognised.
    const std::size_t e = parts[i].find('=');
    const std::string key = lowercaseASCII(trimWhitespace(parts[i].substr(0, e)));
    const std::string value = e == std::string::npos ? std::string() : trimWhitespace(parts[i].substr(e + 1));
    if (key == "domain" && !value.empty()) {
      std::string domain = lowercaseASCII(value);
      // One leading dot is dropped, and a Domain that is neither the host nor a parent of it
      // rejects the whole cookie, not just the attribute.
      if (domain[0] == '.') domain.erase(0, 1);
      if (domain.empty() || !domainMatches(host, domain)) return std::nullopt;
      cookie.domain = domain;
      cookie.host_only = false;
    } else if (key == "path" && !value.empty() && value[0] == '/') {
      cookie.path = value;
    } else if (key == "expires") {
      if (auto when = dateFromRFC1123String(value)) cookie.expires = when;
    } else if (key == "max-age" && !value.empty()) {
      const bool negative = value[0] == '-';
      const std::string digits = negative ? value.substr(1) : value;
      // At most 12 digits keeps atoll within range; a malformed Max-Age is skipped and leaves any
      // earlier one.
      if (digits.empty() || digits.size() > 12 || !std::all_of(digits.begin(), digits.end(), ::isdigit)) continue;
      const long long seconds = negative ? -std::atoll(digits.c_str()) : std::atoll(digits.c_str());
      // Zero or negative ages become one second in the past, so the cookie arrives expired and
      // setCookies deletes its namesake.
      maxAgeExpiry = std::chrono::system_clock::now() + std::chrono::seconds(seconds <= 0 ? -1 : seconds);
    } else if (key == "secure") {
      cookie.secure = true;
    } else if (key == "httponly") {
      cookie.http_only = true;
    }
  }
  // Max-Age overrides Expires whatever their order in the field.
  if (maxAgeExpiry) cookie.expires = maxAgeExpiry;
  return cookie;
}

std::vector<HTTPCookie> cookiesFromResponseHeaders(const HeaderList& headers, const Url& url) {
  std::vector<HTTPCookie> cookies;
  for (const std::string& field : headers.getAll("Set-Cookie")) {
    if (auto cookie = parseSetCookie(field, url)) cookies.push_back(std::move(*cookie));
  }
  return cookies;
}

bool cookieMatches(const HTTPCookie& cookie, const Url& url, SystemTime now) {
  const std::string host = lowercaseASCII(url.host);
  if (cookie.host_only ? host != cookie.domain : !domainMatches(host, cookie.domain)) return false;
  if (cookie.secure && url.scheme != "https") return false;
  if (cookie.expires && *cookie.expires <= now) return false;
  return pathMatches(url.path, cookie.path);
}

void CookieJar::setCookies(const std::vector<HTTPCookie>& cookies) {
  std::lock_guard<std::mutex> lock(mutex_);
  const SystemTime now = std::chrono::system_clock::now();
  for (const HTTPCookie& cookie : cookies) {
    auto same = std::find_if(cookies_.begin(), cookies_.end(), [&](const HTTPCookie& c) {
      return c.name == cookie.name && c.domain == cookie.domain && c.path == cookie.path;
    });
    // An expired cookie is never stored; it only removes an existing match.
    const bool expired = cookie.expires && *cookie.expires <= now;
    if (same != cookies_.end()) {
      if (expired) {
        cookies_.erase(same);
      } else {
        *same = cookie;
      }
    } else if (!expired) {
      cookies_.push_back(cookie);
    }
  }
}

std::vector<HTTPCookie> CookieJar::cookiesForURL(const Url& url) {
  std::lock_guard<std::mutex> lock(mutex_);
  const SystemTime now = std::chrono::system_clock::now();
  std::vector<HTTPCookie> found;
  for (const HTTPCookie& cookie : cookies_) {
    if (cookieMatches(cookie, url, now)) found.push_back(cookie);
  }
  // Stable sorting keeps the jar's insertion order among paths of equal length.
  std::stable_sort(found.begin(), found.end(),
                   [](const HTTPCookie& a, const HTTPCookie& b) { return a.path.size() > b.path.size(); });
  return found;
}

std::vector<HTTPCookie> CookieJar::allCookies() {
  std::lock_guard<std::mutex> lock(mutex_);
  return cookies_;
}

void CookieJar::deleteCookie(const HTTPCookie& cookie) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::erase_if(cookies_, [&](const HTTPCookie& c) {
    return c.name == cookie.name && c.domain == cookie.domain && c.path == cookie.path;
  });
}

void CookieJar::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  cookies_.clear();
}

}  // namespace net
