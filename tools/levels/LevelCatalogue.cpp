#include "tools/levels/LevelCatalogue.h"

#include "game/state/GameData.h"

namespace levels {

namespace {

// Card kinds: 1 joker with the golden-figure cover, 2 joker with the hero cover, 8 contest
// winner, 9 featured user level, 0 for every level not listed.
struct KindRange {
  std::int32_t difficulty, first, last, kind;
};
constexpr KindRange kKinds[] = {
    {0, 7, 7, 1},   {0, 14, 14, 2}, {0, 19, 28, 9}, {0, 34, 41, 9}, {0, 47, 48, 9}, {1, 7, 7, 1},
    {1, 15, 15, 2}, {1, 19, 22, 9}, {1, 41, 45, 9}, {2, 6, 6, 1},   {2, 12, 12, 2}, {2, 19, 21, 8},
    {2, 15, 18, 9}, {2, 34, 36, 9}, {3, 3, 3, 2},   {3, 4, 5, 9},   {3, 9, 10, 9},
};

bool valid(std::int32_t difficulty, std::int32_t number) { return number >= 1 && number <= levelCount(difficulty); }

}  // namespace

std::int32_t levelCount(std::int32_t difficulty) { return levelCountOfDifficulty(difficulty); }

// The game's own table: a title written in two places drifts apart.
std::string catalogueTitle(std::int32_t difficulty, std::int32_t number) {
  return builtInLevelTitle(difficulty, number);
}

std::int32_t catalogueKind(std::int32_t difficulty, std::int32_t number) {
  if (!valid(difficulty, number)) return -1;
  for (const KindRange& k : kKinds)
    if (k.difficulty == difficulty && number >= k.first && number <= k.last) return k.kind;
  return 0;
}

std::int32_t catalogueMenuPosition(std::int32_t difficulty, std::int32_t number) {
  if (!valid(difficulty, number)) return -1;
  const std::int32_t* order = levelMenuOrder(difficulty);
  for (std::int32_t p = 0; p < levelCount(difficulty); ++p)
    if (order[p] == number) return p;
  return -1;
}

std::int32_t catalogueLuid(std::int32_t difficulty, std::int32_t number) { return 100 * difficulty + number; }

}  // namespace levels
