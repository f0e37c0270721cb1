#pragma once
// Property-list files: PlistValue to and from the XML property-list format, through
// libplist. The user defaults and the local game service keep their files this way.
//
// What a file keeps: integers as 64-bit signed values, reals as the doubles they are
// (exactly: a float widened to double reads back as the same double), booleans as
// booleans, strings, data, dates (to the whole second, as the XML form writes them),
// arrays, and dictionaries with their keys. A none value has no form in a property list:
// it may stand as a dictionary member only in the sense that it removes the key, and
// anywhere else it makes the value unstorable.
#include <cstddef>
#include <string>

#include "platform/Plist.h"

namespace platform {

// Deeper nesting than this is refused in both directions: no file the game writes comes
// near it, and a hostile file must not exhaust the stack.
inline constexpr int kMaxPlistDepth = 256;

// The largest property list read, by kind: a level file (the level server keeps none larger,
// and the editor writes a few hundred kilobytes), and everything else (user defaults, the
// game service's files, the download cache's notes).
inline constexpr std::size_t kMaxLevelPlistBytes = 8u << 20;
inline constexpr std::size_t kMaxPlistBytes = 32u << 20;

// Whether bytes from outside may go to the property-list reader at all: at most maxBytes of
// well-formed XML, no entity declarations, elements nested no deeper than kMaxPlistDepth
// values allow, and not the binary form. One streaming pass, linear in the size and without
// recursion, so no nesting can exhaust the stack; false, with the reason in why (when given),
// for anything refused.
bool plistShapeAccepted(const void* data, std::size_t size, std::size_t maxBytes, std::string* why = nullptr);

// True when value can be written to a property list: it is not none, holds no none
// member in an array, and is nested no deeper than kMaxPlistDepth.
bool isStorablePlist(const PlistValue& value);

// The value as a UTF-8 XML property list; false (and xml emptied) when it is not storable.
[[nodiscard]] bool plistToXml(const PlistValue& value, std::string& xml);

// Reads an XML property list; false (and out made none) when the bytes are not one or
// hold something our values cannot carry, and before any parsing when plistShapeAccepted
// refuses them. Never reads past size.
[[nodiscard]] bool plistFromXml(const void* data, std::size_t size, PlistValue& out,
                                std::size_t maxBytes = kMaxPlistBytes);

enum class [[nodiscard]] PlistReadStatus{Ok, Missing, Unreadable, Corrupt};

// Reads a property-list file. Anything but Ok leaves out none; Unreadable and Corrupt
// also write an "[ERROR] " log line naming the file; a file larger than maxBytes is Corrupt
// without being read.
PlistReadStatus readPlistFile(const std::string& path, PlistValue& out, std::size_t maxBytes = kMaxPlistBytes);

// Writes value as an XML property list, atomically (the old file stays whole until the
// new one is complete). False, with a log line, when the value is not storable or the
// file could not be written.
[[nodiscard]] bool writePlistFile(const std::string& path, const PlistValue& value);

}  // namespace platform
