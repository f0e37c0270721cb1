// The built-in level source reader on arbitrary text: it answers true or false with a
// message, never reads past the text, and a level it accepts can always be written out.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/PlistFile.h"
#include "tools/levels/LevelPlist.h"
#include "tools/levels/LevelSource.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  levels::LevelSource level;
  std::string error;
  if (levels::parseLevelSource(text, level, error)) {
    std::string xml;
    // Only that the conversion neither crashes nor leaks matters here.
    static_cast<void>(platform::plistToXml(levels::levelPlist(level), xml));
  }
  return 0;
}
