/*
 * Builds and reads HTTP/1.x message heads. HeaderList keeps fields in arrival order with their
 * names' case, while every lookup goes through equalsIgnoringCase. ResponseHeadParser buffers
 * bytes across feed calls until the first empty line. Then parse splits that buffer into lines and
 * fills a ResponseHead. Its state leaves NeedMore only once, and feed takes nothing more until
 * reset.
 */
#include "net/HttpHead.h"

#include <algorithm>
#include <cctype>

namespace net {

namespace {

// Name bytes must be visible ASCII and not one of the separators, so a name such as "Content Type"
// or "X;Y" is refused.
bool isHeadTokenChar(unsigned char c) {
  if (c <= 0x20 || c >= 0x7f) return false;
  return std::string_view("()<>@,;:\\\"/[]?={}").find(static_cast<char>(c)) == std::string_view::npos;
}

std::string trim(std::string_view s) {
  std::size_t a = 0;
  std::size_t b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
  return std::string(s.substr(a, b - a));
}

}  // namespace

// Lengths are compared first, so std::equal never reads past the end of b. Bytes go through
// unsigned char so std::tolower gets no negative values.
bool equalsIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

bool listHasToken(const std::string& value, const std::string& token) {
  std::size_t start = 0;
  // The loop also runs when start equals the size, so an empty last item is still compared. For
  // "keep-alive, Close" and token "close", the first item is "keep-alive" and start moves to 11.
  // Then " Close" trims to "Close", which matches.
  while (start <= value.size()) {
    std::size_t comma = value.find(',', start);
    if (comma == std::string::npos) comma = value.size();
    if (equalsIgnoringCase(trim(std::string_view(value).substr(start, comma - start)), token)) return true;
    start = comma + 1;
  }
  return false;
}

void HeaderList::set(const std::string& name, const std::string& value) {
  remove(name);
  fields_.emplace_back(name, value);
}

void HeaderList::add(const std::string& name, const std::string& value) {
  if (equalsIgnoringCase(name, "Set-Cookie")) {
    fields_.emplace_back(name, value);
    return;
  }
  // Only the first field of that name grows. "Accept: a" followed by add("accept", "b") gives one
  // field, "Accept: a, b", which keeps the first spelling of the name.
  for (auto& field : fields_) {
    if (equalsIgnoringCase(field.first, name)) {
      field.second += ", " + value;
      return;
    }
  }
  fields_.emplace_back(name, value);
}

void HeaderList::remove(const std::string& name) {
  std::erase_if(fields_, [&](const auto& field) { return equalsIgnoringCase(field.first, name); });
}

std::optional<std::string> HeaderList::get(const std::string& name) const {
  for (const auto& field : fields_) {
    if (equalsIgnoringCase(field.first, name)) return field.second;
  }
  return std::nullopt;
}

std::vector<std::string> HeaderList::getAll(const std::string& name) const {
  std::vector<std::string> values;
  for (const auto& field : fields_) {
    if (equalsIgnoringCase(field.first, name)) values.push_back(field.second);
  }
  return values;
}

std::string HttpMessage::serializeHead() const {
  std::string head;
  head.reserve(256);
  head += method;
  head += ' ';
  if (absolute_form) head += url.scheme + "://" + url.hostHeader();
  head += url.path;
  head += http10 ? " HTTP/1.0\r\n" : " HTTP/1.1\r\n";
  // Host goes before every other field, and only when the caller set none.
  if (!headers.has("Host")) head += "Host: " + url.hostHeader() + "\r\n";
  for (const auto& [name, value] : headers.fields()) {
    head += name;
    head += ": ";
    // A line end inside a value would let it smuggle fields of its own.
    for (char c : value) head += (c == '\r' || c == '\n') ? ' ' : c;
    head += "\r\n";
  }
  head += "\r\n";
  return head;
}

void ResponseHeadParser::reset() {
  state_ = State::NeedMore;
  buffer_.clear();
  head_ = ResponseHead{};
  problem_.clear();
}

std::size_t ResponseHeadParser::feed(const std::uint8_t* bytes, std::size_t size) {
  if (state_ != State::NeedMore) return 0;
  const std::size_t before = buffer_.size();
  const std::size_t room = kMaxResponseHeadBytes - before;
  const std::size_t take = std::min(size, room);
  buffer_.append(reinterpret_cast<const char*>(bytes), take);
  // The end of the head is the first empty line; the search starts a little before the new
  // bytes so an end split across two reads is found.
  const std::size_t from = before >= 3 ? before - 3 : 0;
  std::size_t end = std::string::npos;
  for (std::size_t i = from; i < buffer_.size(); ++i) {
    if (buffer_[i] != '\n') continue;
    if (i + 1 < buffer_.size() && buffer_[i + 1] == '\n') {
      end = i + 2;
      break;
    }
    if (i + 2 < buffer_.size() && buffer_[i + 1] == '\r' && buffer_[i + 2] == '\n') {
      end = i + 3;
      break;
    }
  }
  if (end == std::string::npos) {
    // If the buffer is full and still has no empty line, the head can never complete. take is
    // returned so the caller counts those bytes as consumed and then sees Invalid.
    if (buffer_.size() >= kMaxResponseHeadBytes) {
      state_ = State::Invalid;
      problem_ = "response head too large";
    }
    return take;
  }
  // Only this call's bytes up to the terminator count as used. With 10 bytes already buffered and
  // end at 14, four bytes are taken, and any body bytes after them are cut off by the resize and
  // stay with the caller.
  const std::size_t used = end - before;
  buffer_.resize(end);
  parse();
  return used;
}

void ResponseHeadParser::parse() {
  auto invalid = [&](const char* why) {
    state_ = State::Invalid;
    problem_ = why;
  };
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < buffer_.size()) {
    std::size_t nl = buffer_.find('\n', start);
    if (nl == std::string::npos) nl = buffer_.size();
    std::size_t stop = nl;
    if (stop > start && buffer_[stop - 1] == '\r') --stop;
    lines.emplace_back(buffer_.substr(start, stop - start));
    start = nl + 1;
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  if (lines.empty()) return invalid("empty response head");
  // The status line must be "HTTP/", a digit, ".", a digit, a space and three digits, then nothing
  // or a space. "HTTP/1.1 200 OK" and "HTTP/1.1 204" pass; "HTTP/1.1 20" and "HTTP/10.1 200" do
  // not.
  const std::string& status = lines[0];
  // "HTTP/d.d SSS reason"
  if (status.size() < 12 || status.compare(0, 5, "HTTP/") != 0 || !std::isdigit((unsigned char)status[5]) ||
      status[6] != '.' || !std::isdigit((unsigned char)status[7]) || status[8] != ' ' ||
      !std::isdigit((unsigned char)status[9]) || !std::isdigit((unsigned char)status[10]) ||
      !std::isdigit((unsigned char)status[11]) || (status.size() > 12 && status[12] != ' ')) {
    return invalid("bad status line");
  }
  head_.http_major = status[5] - '0';
  head_.http_minor = status[7] - '0';
  head_.status = (status[9] - '0') * 100 + (status[10] - '0') * 10 + (status[11] - '0');
  if (head_.status < 100) return invalid("bad status code");
  head_.status_line = status;
  std::string name;
  std::string value;
  std::size_t count = 0;
  // flush hands the finished field to HeaderList::add, so repeated names are joined with ", "
  // (Set-Cookie excepted). The whole value, continuation text included, is trimmed once.
  auto flush = [&]() {
    if (!name.empty()) head_.headers.add(name, trim(value));
    name.clear();
    value.clear();
  };
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line[0] == ' ' || line[0] == '\t') {
      // An old-style continuation line belongs to the field before it.
      if (name.empty()) return invalid("continuation without a field");
      // "X-A: one" followed by "\t two" becomes the value "one two".
      value += ' ' + trim(line);
      continue;
    }
    flush();
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0) return invalid("header line without a name");
    for (std::size_t k = 0; k < colon; ++k) {
      if (!isHeadTokenChar(static_cast<unsigned char>(line[k]))) return invalid("bad header name");
    }
    if (++count > kMaxResponseHeaderFields) return invalid("too many header fields");
    name = line.substr(0, colon);
    value = line.substr(colon + 1);
  }
  flush();
  state_ = State::Done;
}

// The whole text goes in one feed, and bytes after the head are ignored. Text with no empty line,
// or over kMaxResponseHeadBytes without one, answers nullopt.
std::optional<ResponseHead> parseResponseHead(const std::string& text) {
  ResponseHeadParser parser;
  parser.feed(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  if (parser.state() != ResponseHeadParser::State::Done) return std::nullopt;
  return parser.takeHead();
}

}  // namespace net
