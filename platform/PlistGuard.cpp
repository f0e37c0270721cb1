// The look a property list gets before libplist sees it. libplist builds and frees its tree
// by recursion, so a file of a few kilobytes that nests a hundred thousand arrays would
// exhaust the stack long before the depth check on the finished tree could run. This pass
// streams the bytes through expat, which keeps its open elements on the heap, and stops at
// the first element past the depth our values may have: linear in the size, whatever the
// nesting.
#include <cstring>
#include <string>

#include "platform/PlistFile.h"
#include "platform/Xml.h"

namespace platform {

namespace {

// Nothing to do with the events: the parser counts the depth itself.
struct NoEvents : XmlHandler {};

constexpr char kBinaryMagic[] = "bplist";

}  // namespace

bool plistShapeAccepted(const void* data, std::size_t size, std::size_t maxBytes, std::string* why) {
  auto refuse = [why](std::string reason) {
    if (why) *why = std::move(reason);
    return false;
  };
  if (!data || size == 0) return refuse("empty");
  if (size > maxBytes) {
    return refuse(std::to_string(size) + " bytes, more than the " + std::to_string(maxBytes) + " allowed");
  }
  // Nothing of ours writes the binary form; the reader takes XML only, and says so.
  const std::size_t magic = sizeof kBinaryMagic - 1;
  if (size >= magic && std::memcmp(data, kBinaryMagic, magic) == 0) {
    return refuse("binary property lists are not read");
  }
  // The <plist> element holds the top value: one element more than the values' depth.
  NoEvents events;
  XmlParser parser(events, kMaxPlistDepth + 1);
  if (!parser.parse(data, size)) return refuse(parser.error().message);
  return true;
}

}  // namespace platform
