#pragma once
// Cookies: what a "Set-Cookie" field says, and the jar that keeps them for the life of the
// process (the game keeps no cookies on disk). The jar hands a URL only the cookies whose
// domain, path and security match it and that have not expired.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "net/HttpFields.h"
#include "net/HttpHead.h"
#include "net/Url.h"

namespace net {

struct HTTPCookie {
  std::string name;
  std::string value;
  std::string domain;  // lower case, no leading dot
  std::string path = "/";
  bool host_only = true;  // no Domain attribute: only the host that set it
  bool secure = false;
  bool http_only = false;
  std::optional<SystemTime> expires;  // nullopt: a session cookie

  // A cookie set by hand: a name and a value, for whatever request carries it.
  static HTTPCookie make(std::string name, std::string value) {
    HTTPCookie cookie;
    cookie.name = std::move(name);
    cookie.value = std::move(value);
    return cookie;
  }

  bool operator==(const HTTPCookie& o) const {
    return name == o.name && value == o.value && domain == o.domain && path == o.path;
  }
};

// Longest accepted "Set-Cookie" value; longer ones are ignored.
inline constexpr std::size_t kMaxCookieFieldBytes = 8192;

// The cookie of one "Set-Cookie" value sent by `url`; nullopt when it is malformed or its
// Domain is not the URL's host or a parent of it.
std::optional<HTTPCookie> parseSetCookie(const std::string& field, const Url& url);
// Every cookie the answer's "Set-Cookie" fields set, in order.
std::vector<HTTPCookie> cookiesFromResponseHeaders(const HeaderList& headers, const Url& url);
// Whether the cookie goes with a request to `url` at `now`.
bool cookieMatches(const HTTPCookie& cookie, const Url& url, SystemTime now);

class CookieJar {
 public:
  // Keeps each cookie, replacing one of the same name, domain and path; an expired cookie
  // removes its namesake instead.
  void setCookies(const std::vector<HTTPCookie>& cookies);
  // The cookies for `url`: longer paths first, then in the order they were set.
  std::vector<HTTPCookie> cookiesForURL(const Url& url);
  std::vector<HTTPCookie> allCookies();
  // Removes the cookie of the same name, domain and path, whatever its value.
  void deleteCookie(const HTTPCookie& cookie);
  void clear();

 private:
  std::mutex mutex_;
  std::vector<HTTPCookie> cookies_;
};

}  // namespace net
