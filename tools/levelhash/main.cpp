// levelhash: the built-in level hash table.
//
//   levelhash                         hashes the build's built-in levels into
//                                     "level_hashes.txt" in the game's documents folder
//                                     and prints "Wrote level_hashes.txt."
//   levelhash <levels folder> <file>  what the build runs after the resource generator:
//                                     the table the game is compiled with, into <file>
//
// Either way 139 lines "%u,\n" in the order easy_01 .. extreme_10, a missing level giving a
// "kMissingLevelHash," line that no file can match.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "game/world/LevelHashText.h"

int main(int argc, char** argv) {
  if (argc == 1) return writeLevelHashes(RV_BUILT_IN_DATA_DIR) ? 0 : 1;
  if (argc != 3) {
    std::fprintf(stderr, "usage: levelhash [<levels folder> <output file>]\n");
    return 2;
  }
  std::string levels = argv[1];
  if (!levels.empty() && levels.back() != '/') levels += '/';
  int missing = 0;
  const std::string text = levelHashTableText(levels, &missing);
  // A table that did not change is left as it is, so what compiles it in is not built again.
  std::ifstream old(argv[2], std::ios::binary);
  if (old && std::string(std::istreambuf_iterator<char>(old), std::istreambuf_iterator<char>()) == text) {
    std::printf("levelhash: the table is unchanged\n");
    return 0;
  }
  old.close();
  FILE* out = std::fopen(argv[2], "wb");
  if (!out) {
    std::perror(argv[2]);
    return 1;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  if (std::fclose(out) != 0 || !written) {
    std::fprintf(stderr, "levelhash: could not write %s\n", argv[2]);
    return 1;
  }
  std::printf("levelhash: %d of %d built-in levels hashed, %d missing\n", kBuiltInLevelFiles - missing,
              kBuiltInLevelFiles, missing);
  return 0;
}
