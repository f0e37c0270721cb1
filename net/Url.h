#pragma once
// An absolute http or https URL as the client needs it: scheme, host, port and the path
// with its query. Parsing refuses what no request can be made from (no scheme, no host,
// a bad port, control characters or spaces); the request then fails with code 5.
#include <cstdint>
#include <optional>
#include <string>

namespace net {

struct Url {
  std::string scheme;  // lower case: "http" or "https"
  std::string host;    // without brackets for IPv6 literals
  std::uint16_t port = 0;
  bool port_given = false;
  std::string path;  // "/" at least, with the query
  std::string text;  // the URL as given
  // The user name and password written into the URL ("http://user:pass@host/"), decoded;
  // empty when it carries none.
  std::string user;
  std::string password;

  static std::optional<Url> parse(const std::string& text);

  // "host" or "host:port" as the Host header writes it.
  std::string hostHeader() const;
  bool operator==(const Url& other) const { return text == other.text; }
};

}  // namespace net
