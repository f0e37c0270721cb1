#pragma once
// Files of the resource tree are replaced only when their bytes change, so that running
// the generator again over an unchanged tree touches nothing.
#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

// The file's bytes; empty when it cannot be read.
std::vector<std::uint8_t> readFile(const std::string& path);
// Writes through a temporary file and a rename; false when the file already held these
// bytes. Throws when the file cannot be written.
bool writeIfChanged(const std::string& path, const std::vector<std::uint8_t>& bytes);
// Puts `temporary` in place of `path` unless both hold the same bytes, in which case the
// temporary file is removed; false when nothing changed.
bool replaceIfChanged(const std::string& temporary, const std::string& path);

}  // namespace assetgen
