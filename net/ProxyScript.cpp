#include "net/ProxyScript.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace net {

namespace {

std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The script without its comments; string literals are left as they are.
std::optional<std::string> withoutComments(const std::string& script) {
  std::string out;
  out.reserve(script.size());
  for (std::size_t i = 0; i < script.size(); ++i) {
    const char c = script[i];
    if (c == '"' || c == '\'') {
      const std::size_t end = script.find(c, i + 1);
      if (end == std::string::npos) return std::nullopt;
      out.append(script, i, end - i + 1);
      i = end;
    } else if (c == '/' && i + 1 < script.size() && script[i + 1] == '/') {
      i = script.find('\n', i);
      if (i == std::string::npos) break;
      out += '\n';
    } else if (c == '/' && i + 1 < script.size() && script[i + 1] == '*') {
      const std::size_t end = script.find("*/", i + 2);
      if (end == std::string::npos) return std::nullopt;
      out += ' ';
      i = end + 1;
    } else {
      out += c;
    }
  }
  return out;
}

class Reader {
 public:
  explicit Reader(const std::string& s) : s_(s) {}
  void spaces() {
    while (p_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[p_]))) ++p_;
  }
  bool atEnd() {
    spaces();
    return p_ >= s_.size();
  }
  bool literal(const std::string& word) {
    spaces();
    if (s_.compare(p_, word.size(), word) != 0) return false;
    p_ += word.size();
    return true;
  }
  std::optional<std::string> identifier() {
    spaces();
    const std::size_t start = p_;
    while (p_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[p_])) || s_[p_] == '_' || s_[p_] == '$')) {
      ++p_;
    }
    if (p_ == start) return std::nullopt;
    return s_.substr(start, p_ - start);
  }
  // A string literal, or several joined with "+"; no escapes beyond the plain ones.
  std::optional<std::string> constant() {
    std::string value;
    for (;;) {
      spaces();
      if (p_ >= s_.size() || (s_[p_] != '"' && s_[p_] != '\'')) return std::nullopt;
      const char quote = s_[p_];
      const std::size_t end = s_.find(quote, p_ + 1);
      if (end == std::string::npos) return std::nullopt;
      const std::string piece = s_.substr(p_ + 1, end - p_ - 1);
      if (piece.find('\\') != std::string::npos) return std::nullopt;
      value += piece;
      p_ = end + 1;
      if (!literal("+")) return value;
    }
  }

 private:
  const std::string& s_;
  std::size_t p_ = 0;
};

}  // namespace

std::optional<ProxyList> parseProxyAnswer(const std::string& answer) {
  ProxyList list;
  std::size_t start = 0;
  while (start <= answer.size()) {
    std::size_t end = answer.find(';', start);
    if (end == std::string::npos) end = answer.size();
    const std::string entry = trimmed(answer.substr(start, end - start));
    start = end + 1;
    if (entry.empty()) continue;
    const std::size_t gap = entry.find_first_of(" \t");
    const std::string kind = upper(entry.substr(0, gap));
    if (kind == "DIRECT" && gap == std::string::npos) {
      list.push_back(ProxyDescription{});
      continue;
    }
    if (gap == std::string::npos) return std::nullopt;
    const std::string where = trimmed(entry.substr(gap));
    const std::size_t colon = where.rfind(':');
    if (colon == std::string::npos || colon == 0) return std::nullopt;
    const std::string digits = where.substr(colon + 1);
    if (digits.empty() || digits.size() > 5 || !std::all_of(digits.begin(), digits.end(), ::isdigit)) {
      return std::nullopt;
    }
    const int port = std::stoi(digits);
    if (port <= 0 || port > 65535) return std::nullopt;
    ProxyDescription d;
    if (kind == "PROXY" || kind == "HTTP") {
      d.type = kProxyTypeHTTP;
    } else if (kind == "HTTPS") {
      d.type = kProxyTypeHTTPS;
    } else if (kind == "SOCKS" || kind == "SOCKS5") {
      d.type = kProxyTypeSOCKS;
    } else if (kind == "SOCKS4") {
      d.type = kProxyTypeSOCKS4;
    } else {
      return std::nullopt;
    }
    std::string host = where.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (host.empty() || host.find_first_of(" \t/@") != std::string::npos) return std::nullopt;
    d.host = host;
    d.port = port;
    list.push_back(d);
    if (list.size() > 64) return std::nullopt;
  }
  if (list.empty()) return std::nullopt;
  return list;
}

ProxyScriptReading readProxyScript(const std::string& script) {
  if (script.size() > kMaxProxyScriptBytes) return {};
  const std::optional<std::string> code = withoutComments(script);
  if (!code) return {};
  const std::string body = trimmed(*code);
  if (body.empty()) return {};
  // A bare answer, quoted or not.
  if (body.front() == '"' || body.front() == '\'') {
    Reader r(body);
    std::optional<std::string> value = r.constant();
    r.literal(";");
    if (!value || !r.atEnd()) return {};
    return {false, parseProxyAnswer(*value)};
  }
  if (body.find("function") == std::string::npos) return {false, parseProxyAnswer(body)};
  return {true, std::nullopt};
}

ProxyScriptEvaluation::ProxyScriptEvaluation(RunLoop& loop, const std::string& script, const Url& url,
                                             const ProxyScriptLimits& limits, Done done)
    : loop_(loop), done_(std::move(done)) {
  ProxyScriptReading reading = readProxyScript(script);
  if (reading.run && startChild(script, url, limits)) return;
  // Answered already (or not at all): told on the next turn, like an answer that was run.
  timer_ = loop_.after(0, [this, proxies = std::move(reading.proxies)]() mutable {
    timer_ = 0;
    finish(std::move(proxies));
  });
}

void ProxyScriptEvaluation::finish(std::optional<ProxyList> proxies) {
  stopChild();
  // The caller may let this evaluation go from `done`: nothing of it is touched after.
  Done done = std::move(done_);
  done_ = nullptr;
  if (done) done(std::move(proxies));
}

std::optional<ProxyList> evaluateProxyScript(const std::string& script, const Url& url,
                                             const ProxyScriptLimits& limits) {
  RunLoop loop;
  bool answered = false;
  std::optional<ProxyList> proxies;
  ProxyScriptEvaluation evaluation(loop, script, url, limits, [&](std::optional<ProxyList> answer) {
    proxies = std::move(answer);
    answered = true;
  });
  loop.runUntil([&] { return answered; });
  return proxies;
}

}  // namespace net
