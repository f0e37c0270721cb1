/*
 * Computes the seeded CRC-32 of level files and builds the text of the built-in hash table:
 * builtInLevelFileName turns a table index into a file name by walking four difficulty groups,
 * levelHashTableText hashes each of those files in order, and writeLevelHashes writes that text
 * into the documents folder.
 */
#include "game/world/LevelHashText.h"

#include <cstdio>

#include "platform/Files.h"
#include "platform/Paths.h"

#include "xt/base/DataStream.h"
#include "xt/base/FileIO.h"
#include "xt/base/LcgRandom.h"
#include "xt/base/Log.h"

std::uint32_t levelFileHashOfBytes(const std::uint8_t* bytes, std::size_t n) {
  std::uint32_t crc = kLevelFileHashSeed;
  // crc32Update takes 32-bit lengths; longer buffers go through in pieces.
  constexpr std::size_t kPiece = 1u << 30;
  // A do loop, so with n of 0 it still makes one call, with a length of 0.
  do {
    const std::size_t piece = n < kPiece ? n : kPiece;
    crc32Update(bytes, static_cast<std::uint32_t>(piece), &crc);
    bytes += piece;
    n -= piece;
  } while (n > 0);
  return crc;
}

std::uint32_t levelFileHashOfFile(const std::string& path) {
  DataReader r(path.c_str());
  // A failed read or a size of zero or less hashes zero bytes, so r.data is not read then.
  return levelFileHashOfBytes(r.data, r.ok && r.size > 0 ? static_cast<std::size_t>(r.size) : 0);
}

std::string builtInLevelFileName(int index) {
  static constexpr struct {
    const char* prefix;
    int count;
  } kGroups[4] = {{"easy", 48}, {"medium", 45}, {"hard", 36}, {"extreme", 10}};
  if (index < 0) return {};
  for (const auto& g : kGroups) {
    // Example: index 50 passes the 48 easy names, leaving 2, which falls inside medium and gives
    // medium_03.dat.
    if (index < g.count) {
      char name[32];
      std::snprintf(name, sizeof name, "%s_%02d.dat", g.prefix, index + 1);
      return name;
    }
    index -= g.count;
  }
  // Any index of 139 or more runs past all four groups (48+45+36+10).
  return {};
}

std::string levelHashTableText(const std::string& levelsDir, int* missing) {
  std::string text;
  int absent = 0;
  for (int i = 0; i < kBuiltInLevelFiles; ++i) {
    DataReader r((levelsDir + builtInLevelFileName(i)).c_str());
    if (!r.ok) {
      ++absent;
      text += "kMissingLevelHash,\n";
      continue;
    }
    // Sixteen bytes hold the ten digits of the largest 32-bit value plus the comma, newline and
    // terminator.
    char line[16];
    std::snprintf(line, sizeof line, "%u,\n",
                  levelFileHashOfBytes(r.data, r.size > 0 ? static_cast<std::size_t>(r.size) : 0));
    text += line;
  }
  if (missing) *missing = absent;
  return text;
}

bool writeLevelHashes(const std::string& dataPath) {
  const std::string levels = dataPath + "Levels/";
  int missing = 0;
  const std::string text = levelHashTableText(levels, &missing);
  if (missing > 0) gameLog("[ERROR] %d built-in level files missing in %s", missing, levels.c_str());
  const std::string folder = platform::documentsDir();
  const std::string out = folder + "/level_hashes.txt";
  if (!platform::makeDirectories(folder) || !writeFileAtomic(out, text.data(), text.size())) {
    gameLog("[ERROR] could not write %s", out.c_str());
    return false;
  }
  std::printf("Wrote level_hashes.txt.\n");
  std::fflush(stdout);
  return true;
}
