#pragma once
// File operations the game needs, on std::filesystem. Nothing here throws: every
// operation answers whether it worked.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

bool fileExists(const std::string& path);       // a regular file (or a link to one)
bool directoryExists(const std::string& path);
bool pathExists(const std::string& path);       // anything at all
// Creates the folder and every missing parent; true when it exists afterwards.
bool makeDirectories(const std::string& path);
// Removes a file or an empty folder; true when nothing is there afterwards.
bool removePath(const std::string& path);
// Removes a file or a folder with everything in it; true when nothing is there afterwards.
bool removeAll(const std::string& path);
// Copies a file over any existing target, atomically (the target is never half written).
bool copyFile(const std::string& from, const std::string& to);
// Reads a whole file; false (and out emptied) when it cannot be opened or read.
bool readFile(const std::string& path, std::vector<std::uint8_t>& out);
// Lists the names (not paths) of the entries of a folder, sorted; empty when unreadable.
std::vector<std::string> listDirectory(const std::string& path);

// Writes a whole file so that the target holds either its old contents or all of the new
// ones, never a mixture: the bytes go to a temporary file in the same folder, every write
// is checked, the file is flushed to disk, renamed over the target and the folder is
// flushed. On any failure the temporary file is removed and the target left as it was.
bool writeFileAtomic(const std::string& path, const void* data, std::size_t size);

}  // namespace platform
