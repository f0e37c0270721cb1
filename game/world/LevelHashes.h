#pragma once
// The hashes of the built-in level files, compiled into the game by the build (the
// levelhash tool runs after the resource generator has written the levels), and the check
// the level loader makes with them.
#include <cstdint>
#include <string>

// Entry of the built-in hash table for a luid: 1..48 for easy levels 1-48, 49..93 for
// medium 101-145, 94..129 for hard 201-236, 130..139 for extreme 301-310; 0 for every
// other luid (not a built-in level).
int builtInLevelHashEntry(std::int32_t luid);

// The compiled-in hash of table entry 1..139. Entries whose file did not exist when the
// game was built hold a value no 32-bit hash equals; entry 0 and others answer the same.
std::uint64_t builtInLevelHash(int entry);

// Whether a level file must pass the built-in check: its luid is one of the 139 built-in
// levels and the file lies in the game's own "Levels/" folder. Downloaded and user levels
// live elsewhere and are never compared, whatever luid they carry. `dataPath` is the
// resources' data folder (WorldResources::dataPath, ending in "/").
bool isBuiltInLevelFile(std::int32_t luid, const std::string& path, const std::string& dataPath);

// True when the file is not a built-in level, or when its hash equals the compiled one.
bool builtInLevelHashMatches(std::int32_t luid, const std::string& path, std::uint32_t hash,
                             const std::string& dataPath);
