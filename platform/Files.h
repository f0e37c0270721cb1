#pragma once
// File operations the game needs, on std::filesystem. Nothing here throws: every
// operation answers whether it worked. Reading a whole file and the atomic write are
// readWholeFile and writeFileAtomic of xt/base/FileIO.h.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

bool fileExists(const std::string& path);  // a regular file (or a link to one)
bool directoryExists(const std::string& path);
bool pathExists(const std::string& path);  // anything at all
// Creates the folder and every missing parent; true when it exists afterwards.
[[nodiscard]] bool makeDirectories(const std::string& path);
// Removes a file or an empty folder; true when nothing is there afterwards.
bool removePath(const std::string& path);
// Removes a file or a folder with everything in it; true when nothing is there afterwards.
bool removeAll(const std::string& path);
// Copies a file over any existing target, atomically (the target is never half written).
[[nodiscard]] bool copyFile(const std::string& from, const std::string& to);
// Lists the names (not paths) of the entries of a folder, sorted; empty when unreadable.
std::vector<std::string> listDirectory(const std::string& path);

}  // namespace platform
