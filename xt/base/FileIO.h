#pragma once
// The game's two whole-file operations: read a file into memory, and replace a file
// atomically. Every file the game saves goes through writeFileAtomic, and every file it
// reads whole goes through readWholeFile; nothing here throws.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The most any whole-file read takes unless its caller asks for less: far more than any file
// of ours (levels, saves, cached downloads, resources), far less than memory.
inline constexpr std::size_t kWholeFileLimit = std::size_t{256} << 20;

// Reads a whole regular file; false (and out emptied) when it cannot be opened or read,
// when a folder stands at the path, or when the file holds more than maxBytes (refused
// before it is read, with a line on standard error naming it).
[[nodiscard]] bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& out,
                                 std::size_t maxBytes = kWholeFileLimit);

// Writes a whole file so that the target holds either its old contents or all of the new
// ones, never a mixture: the bytes go to a temporary file in the same folder, every write
// is checked, the file is flushed to disk, renamed over the target and the folder is
// flushed. On any failure the temporary file is removed and the target left as it was.
// Only a regular file is ever replaced: a folder, device or socket at the path is an error.
// The new file has the permissions `mode` (0600 for what only the user may read: it has them
// from its creation, never more).
[[nodiscard]] bool writeFileAtomic(const std::string& path, const void* data, std::size_t size, unsigned mode = 0644);
