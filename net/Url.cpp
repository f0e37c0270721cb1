#include "net/Url.h"

#include <algorithm>
#include <cctype>

namespace net {

namespace {

std::string percentDecoded(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

std::optional<Url> Url::parse(const std::string& text) {
  if (text.empty() || text.size() > 8192) return std::nullopt;
  for (unsigned char c : text) {
    if (c <= 0x20 || c == 0x7f) return std::nullopt;
  }
  const std::size_t colon = text.find("://");
  if (colon == std::string::npos || colon == 0) return std::nullopt;
  Url url;
  url.text = text;
  url.scheme = text.substr(0, colon);
  std::transform(url.scheme.begin(), url.scheme.end(), url.scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (url.scheme != "http" && url.scheme != "https") return std::nullopt;
  const std::size_t authorityStart = colon + 3;
  std::size_t authorityEnd = text.find_first_of("/?#", authorityStart);
  if (authorityEnd == std::string::npos) authorityEnd = text.size();
  std::string authority = text.substr(authorityStart, authorityEnd - authorityStart);
  if (const std::size_t at = authority.rfind('@'); at != std::string::npos) {
    const std::string userInfo = authority.substr(0, at);
    const std::size_t split = userInfo.find(':');
    url.user = percentDecoded(userInfo.substr(0, split));
    if (split != std::string::npos) url.password = percentDecoded(userInfo.substr(split + 1));
    authority.erase(0, at + 1);
  }
  std::string portText;
  if (!authority.empty() && authority[0] == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string::npos) return std::nullopt;
    url.host = authority.substr(1, close - 1);
    const std::string rest = authority.substr(close + 1);
    if (!rest.empty()) {
      if (rest[0] != ':') return std::nullopt;
      portText = rest.substr(1);
    }
  } else {
    const std::size_t portColon = authority.rfind(':');
    url.host = authority.substr(0, portColon);
    if (portColon != std::string::npos) portText = authority.substr(portColon + 1);
  }
  if (url.host.empty()) return std::nullopt;
  url.port = url.scheme == "https" ? 443 : 80;
  if (!portText.empty()) {
    if (portText.size() > 5 || !std::all_of(portText.begin(), portText.end(), ::isdigit)) return std::nullopt;
    const int port = std::stoi(portText);
    if (port <= 0 || port > 65535) return std::nullopt;
    url.port = static_cast<std::uint16_t>(port);
    url.port_given = true;
  }
  std::string path = text.substr(authorityEnd);
  if (const std::size_t hash = path.find('#'); hash != std::string::npos) path.erase(hash);
  // Built by appending: GCC 12 at -O3 misreads an insert at the front as an overlapping copy
  // and stops a warnings-as-errors build.
  if (path.empty() || path[0] != '/') {
    url.path.reserve(path.size() + 1);
    url.path += '/';
  }
  url.path += path;
  return url;
}

std::string Url::hostHeader() const {
  // An IPv6 address goes in brackets. Appended piece by piece, as in parse.
  std::string host;
  if (this->host.find(':') != std::string::npos) {
    host.reserve(this->host.size() + 2);
    host += '[';
    host += this->host;
    host += ']';
  } else {
    host = this->host;
  }
  if (port_given) {
    host += ':';
    host += std::to_string(port);
  }
  return host;
}

}  // namespace net
