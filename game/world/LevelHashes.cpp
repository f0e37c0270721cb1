#include "game/world/LevelHashes.h"

#include <filesystem>
#include <system_error>

#include "game/world/LevelHashText.h"

namespace {

// Larger than every 32-bit value: the entry of a level file that was missing at build time.
constexpr std::uint64_t kMissingLevelHash = std::uint64_t{1} << 32;

// Entry 0 is never used; entries 1..139 come from the build.
constexpr std::uint64_t kBuiltInLevelHashes[1 + kBuiltInLevelFiles] = {
    kMissingLevelHash,
#include "game/world/BuiltInLevelHashes.inc"
};

std::filesystem::path normalFolder(const std::filesystem::path& p) {
  std::error_code ec;
  std::filesystem::path n = std::filesystem::weakly_canonical(p, ec);
  if (ec) n = p.lexically_normal();
  // "a/b/" and "a/b" name the same folder.
  if (!n.has_filename()) n = n.parent_path();
  return n;
}

}  // namespace

int builtInLevelHashEntry(std::int32_t luid) {
  if (luid >= 1 && luid <= 48) return luid;
  if (luid >= 101 && luid <= 145) return luid - 52;
  if (luid >= 201 && luid <= 236) return luid - 107;
  if (luid >= 301 && luid <= 310) return luid - 171;
  return 0;
}

std::uint64_t builtInLevelHash(int entry) {
  return entry >= 1 && entry <= kBuiltInLevelFiles ? kBuiltInLevelHashes[entry] : kMissingLevelHash;
}

bool isBuiltInLevelFile(std::int32_t luid, const std::string& path, const std::string& dataPath) {
  if (builtInLevelHashEntry(luid) == 0) return false;
  const std::filesystem::path levels = normalFolder(dataPath + "Levels");
  return normalFolder(std::filesystem::path(path).parent_path()) == levels;
}

bool builtInLevelHashMatches(std::int32_t luid, const std::string& path, std::uint32_t hash,
                             const std::string& dataPath) {
  if (!isBuiltInLevelFile(luid, path, dataPath)) return true;
  return builtInLevelHash(builtInLevelHashEntry(luid)) == hash;
}
