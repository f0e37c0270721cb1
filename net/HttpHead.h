#pragma once
// HTTP message heads: the header list (names keep their case, lookups ignore it), the
// request message the transport sends, and the response head it reads. The response head
// parser takes bytes as they arrive and refuses heads that are too large, have too many
// fields or break the grammar, so a hostile server cannot make it grow without bound.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "net/Url.h"

namespace net {

class HeaderList {
 public:
  // Replaces every field of that name (in any case) by one.
  void set(const std::string& name, const std::string& value);
  // Adds a field; a repeated name joins the earlier value with ", ", except "Set-Cookie",
  // whose values hold commas of their own (in dates) and so stay separate fields.
  void add(const std::string& name, const std::string& value);
  void remove(const std::string& name);
  std::optional<std::string> get(const std::string& name) const;
  // Every value of that name, in the order they came.
  std::vector<std::string> getAll(const std::string& name) const;
  bool has(const std::string& name) const { return get(name).has_value(); }
  const std::vector<std::pair<std::string, std::string>>& fields() const { return fields_; }
  std::size_t size() const { return fields_.size(); }

 private:
  std::vector<std::pair<std::string, std::string>> fields_;
};

bool equalsIgnoringCase(const std::string& a, const std::string& b);
// Whether the comma-separated list `value` holds `token` (case ignored).
bool listHasToken(const std::string& value, const std::string& token);

struct HttpMessage {
  std::string method = "GET";
  Url url;
  bool http10 = false;
  HeaderList headers;
  // The request line names the whole URL, as a forwarding proxy needs it.
  bool absolute_form = false;

  // "METHOD /path HTTP/1.x\r\n" + fields + "\r\n"; adds Host when missing.
  std::string serializeHead() const;
};

struct ResponseHead {
  int http_major = 1;
  int http_minor = 1;
  int status = 0;
  std::string status_line;  // the whole first line, without its line end
  HeaderList headers;

  std::string version() const { return "HTTP/" + std::to_string(http_major) + "." + std::to_string(http_minor); }
};

inline constexpr std::size_t kMaxResponseHeadBytes = 65536;
inline constexpr std::size_t kMaxResponseHeaderFields = 128;

class ResponseHeadParser {
 public:
  enum class State { NeedMore, Done, Invalid };

  // Feeds bytes; answers how many were taken. Taking stops at the end of the head, so what
  // follows (the body) stays with the caller.
  std::size_t feed(const std::uint8_t* bytes, std::size_t size);
  State state() const { return state_; }
  const ResponseHead& head() const { return head_; }
  ResponseHead takeHead() { return std::move(head_); }
  const std::string& problem() const { return problem_; }
  void reset();

 private:
  void parse();

  State state_ = State::NeedMore;
  std::string buffer_;
  ResponseHead head_;
  std::string problem_;
};

// Parses a whole head at once (for tests and the fuzzer): nullopt when it is incomplete or bad.
std::optional<ResponseHead> parseResponseHead(const std::string& text);

}  // namespace net
