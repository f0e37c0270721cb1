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

// True when value can be written to a property list: it is not none, holds no none
// member in an array, and is nested no deeper than kMaxPlistDepth.
bool isStorablePlist(const PlistValue& value);

// The value as a UTF-8 XML property list; false (and xml emptied) when it is not storable.
bool plistToXml(const PlistValue& value, std::string& xml);

// Reads an XML property list; false (and out made none) when the bytes are not one or
// hold something our values cannot carry. Never reads past size.
bool plistFromXml(const void* data, std::size_t size, PlistValue& out);

enum class PlistReadStatus { Ok, Missing, Unreadable, Corrupt };

// Reads a property-list file. Anything but Ok leaves out none; Unreadable and Corrupt
// also write an "[ERROR] " log line naming the file.
PlistReadStatus readPlistFile(const std::string& path, PlistValue& out);

// Writes value as an XML property list, atomically (the old file stays whole until the
// new one is complete). False, with a log line, when the value is not storable or the
// file could not be written.
bool writePlistFile(const std::string& path, const PlistValue& value);

}  // namespace platform
