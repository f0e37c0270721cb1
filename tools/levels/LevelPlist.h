#pragma once
// A level source as the level file the editor's save writes: an XML property list with the
// elements (start and finish first, then the source's elements in order) and the level keys.
#include <string>

#include "platform/Plist.h"
#include "tools/levels/LevelSource.h"

namespace levels {

// The creator and editor names the built-in levels carry.
inline constexpr const char* kBuiltInCreator = "Rallyvane";

platform::PlistValue levelPlist(const LevelSource& level);
// Writes it atomically; false (with a log line) when it could not.
bool writeLevelFile(const std::string& path, const LevelSource& level);

}  // namespace levels
