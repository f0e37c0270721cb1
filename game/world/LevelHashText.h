#pragma once
// The level-file hash and the text of the built-in level hash table. Kept free of the rest
// of the world so that the build's hash tool (tools/levelhash) compiles the very same code
// that the game checks its levels with.
#include <cstddef>
#include <cstdint>
#include <string>

// The hash of a level file: CRC-32 of all its bytes, continued from this value.
inline constexpr std::uint32_t kLevelFileHashSeed = 0x3D7B92E4u;

inline constexpr int kBuiltInLevelFiles = 139;

std::uint32_t levelFileHashOfBytes(const std::uint8_t* bytes, std::size_t n);
// The hash of the file at path; an unreadable file hashes as an empty one (the seed itself).
std::uint32_t levelFileHashOfFile(const std::string& path);

// The built-in level file names in table order: "easy_01.dat" .. "easy_48.dat",
// "medium_01.dat" .. "medium_45.dat", "hard_01.dat" .. "hard_36.dat",
// "extreme_01.dat" .. "extreme_10.dat". Index 0 .. 138; "" outside.
std::string builtInLevelFileName(int index);

// The hash table's text: one line per built-in level, in table order, "%u,\n" with the
// hash of levelsDir + name. A file that cannot be read gives "kMissingLevelHash,\n"
// instead, a value outside every 32-bit hash, so the table entry never matches a file.
// `missing` (optional) receives the number of such lines.
std::string levelHashTableText(const std::string& levelsDir, int* missing);

// The developer's table: the hash of every built-in level file (dataPath + "Levels/" + name,
// dataPath ending in "/") written into the documents folder as "level_hashes.txt", the text
// above, replacing any earlier file; then "Wrote level_hashes.txt." on standard output. A
// missing level gives its "kMissingLevelHash," line and an error log; false (and no line on
// standard output) when the file could not be written.
[[nodiscard]] bool writeLevelHashes(const std::string& dataPath);
