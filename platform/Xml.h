#pragma once
// XML read as a stream of events (SAX) on expat, for the answers of servers and the
// listings of the storage services. Whatever arrives is hostile: no namespace processing,
// no external entities and no entity declarations at all (a document that declares one is
// refused, so nothing can make it expand), and the nesting depth is bounded.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

using XmlAttributes = std::vector<std::pair<std::string, std::string>>;

// What a parser tells as it reads. Element names come as written, prefixes included.
class XmlHandler {
 public:
  virtual ~XmlHandler() = default;
  virtual void xmlStartElement(const std::string& name, const XmlAttributes& attributes) {
    (void)name;
    (void)attributes;
  }
  // Text inside elements, possibly in several pieces.
  virtual void xmlCharacters(std::string_view text) { (void)text; }
  virtual void xmlEndElement(const std::string& name) { (void)name; }
};

struct XmlError {
  int code = 0;  // expat's error code; kXmlRefused for what we refuse ourselves
  std::string message;
  long line = 0;
  long column = 0;
};

inline constexpr int kXmlRefused = 1000;
inline constexpr int kXmlMaxDepth = 256;

class XmlParser {
 public:
  explicit XmlParser(XmlHandler& handler) : handler_(handler) {}
  // A reader whose documents nest their elements deeper: `maxDepth` elements at most.
  XmlParser(XmlHandler& handler, int maxDepth) : handler_(handler), max_depth_(maxDepth) {}
  // Reads a whole document; false when it is not well formed or was refused (see error()).
  // A parser reads one document: call it once.
  [[nodiscard]] bool parse(const void* data, std::size_t size);
  [[nodiscard]] bool parse(std::string_view text) { return parse(text.data(), text.size()); }
  const XmlError& error() const { return error_; }
  // Called from a handler: stops the reading; parse then answers true with nothing more told.
  void stop() { stop_requested_ = true; }
  bool stopped() const { return stop_requested_; }

 private:
  struct Callbacks;
  friend struct Callbacks;
  void checkStop();
  XmlHandler& handler_;
  XmlError error_;
  void* parser_ = nullptr;
  int depth_ = 0;
  int max_depth_ = kXmlMaxDepth;
  bool stop_requested_ = false;
  bool refused_ = false;
};

}  // namespace platform
