// Feeds arbitrary bytes as an answer's head to everything the client reads out of one: the
// status line and fields, the Keep-Alive rule, the charset of the Content-Type, the cookies
// of "Set-Cookie" and the target of "Location". Whatever it reads must hold together: a
// cookie belongs to the host that answered or a parent of it, a redirect target is a URL a
// request can be made from, a reuse time comes only with a reusable connection.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "net/Cookies.h"
#include "net/HttpFields.h"
#include "net/HttpHead.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const net::Url base = *net::Url::parse("http://levels.example.test:8080/share/up?x=1");
  net::ResponseHeadParser parser;
  parser.feed(data, size);
  if (parser.state() != net::ResponseHeadParser::State::Done) return 0;
  const net::ResponseHead& head = parser.head();

  const net::ConnectionReuse reuse = net::connectionReuseFor(head);
  if (reuse.seconds && !reuse.reusable) std::abort();

  std::string mime;
  int encoding = 0;
  net::parseMimeType(head.headers.get("Content-Type"), &mime, &encoding);
  if (encoding != 0 && !head.headers.get("Content-Type")) std::abort();

  for (const net::HTTPCookie& cookie : net::cookiesFromResponseHeaders(head.headers, base)) {
    if (cookie.name.empty()) std::abort();
    const std::string& host = base.host;
    const bool ownHost = cookie.domain == host;
    const bool parent = host.size() > cookie.domain.size() &&
                        host.compare(host.size() - cookie.domain.size(), std::string::npos, cookie.domain) == 0 &&
                        host[host.size() - cookie.domain.size() - 1] == '.';
    if (!ownHost && !parent) std::abort();
    if (cookie.host_only && !ownHost) std::abort();
    if (cookie.path.empty() || cookie.path[0] != '/') std::abort();
  }

  if (const auto location = head.headers.get("Location")) {
    if (const auto target = net::resolveLocation(base, *location)) {
      const auto again = net::Url::parse(target->text);
      if (!again || again->host != target->host || again->path != target->path) std::abort();
      if (target->path.empty() || target->path[0] != '/') std::abort();
    }
  }
  for (const char* field : {"Date", "Expires", "Last-Modified"}) {
    if (const auto text = head.headers.get(field)) net::dateFromRFC1123String(*text);
  }
  return 0;
}
