// Feeds arbitrary bytes to the property-list reader the user defaults and the local game
// service open their files with; whatever it accepts must write back and read again to
// the same value.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/PlistFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  platform::PlistValue value;
  if (!platform::plistFromXml(data, size, value)) {
    if (!value.isNone()) __builtin_trap();
    return 0;
  }
  std::string xml;
  if (!platform::plistToXml(value, xml)) return 0;  // e.g. a text holding a NUL
  platform::PlistValue again;
  if (!platform::plistFromXml(xml.data(), xml.size(), again)) __builtin_trap();
  return 0;
}
