// Stars: counting them, the order in which levels are offered, the special levels that
// open when every star before them is won, and the search for the next level to offer.
#include <algorithm>
#include <cmath>

#include "game/state/GameData.h"

namespace {

// Each table lists one difficulty's level numbers in the order the menu offers them; a level's id
// is 100 times the difficulty plus the number here, and each table's length must match
// levelCountOfDifficulty.
const std::int32_t kEasyOrder[48] = {1,  2,  3,  29, 44, 30, 40, 5,  6,  27, 21, 22, 26, 31, 28, 39,
                                     4,  7,  8,  15, 24, 9,  47, 11, 45, 25, 23, 43, 19, 33, 12, 16,
                                     35, 20, 38, 13, 10, 18, 36, 17, 48, 32, 46, 34, 41, 37, 42, 14};
const std::int32_t kMediumOrder[45] = {1,  2,  3,  4,  43, 38, 5,  41, 6,  37, 18, 7,  8,  9,  10,
                                       20, 11, 12, 23, 39, 16, 19, 42, 13, 17, 44, 14, 22, 45, 24,
                                       25, 27, 36, 21, 35, 26, 40, 15, 28, 29, 30, 31, 32, 33, 34};
const std::int32_t kHardOrder[36] = {1,  2,  28, 17, 3,  35, 4,  26, 5,  6,  7,  29, 8,  9,  10, 16, 20, 30,
                                     25, 13, 14, 11, 15, 18, 31, 36, 21, 19, 34, 32, 27, 33, 12, 22, 23, 24};
const std::int32_t kExtremeOrder[10] = {4, 1, 10, 9, 2, 5, 7, 6, 8, 3};

// Counts the goals won in one checkpoint mode; an invalid mode counts none, so every star total
// and progress check built on this reads zero for it.
int goalsWon(const level_info& info, std::int32_t mode) {
  if (!validCheckpointMode(mode)) return 0;
  return static_cast<int>(std::count(std::begin(info.goal_unlocked[mode]), std::end(info.goal_unlocked[mode]), true));
}

}  // namespace

int levelCountOfDifficulty(int difficulty) {
  switch (difficulty) {
    case 0:
      return 48;
    case 1:
      return 45;
    case 2:
      return 36;
    case 3:
      return 10;
    default:
      return 0;
  }
}

// Null for any difficulty outside 0..3; callers check before indexing, except walkDifficulty,
// which is only handed 0..3.
const std::int32_t* levelMenuOrder(int difficulty) {
  switch (difficulty) {
    case 0:
      return kEasyOrder;
    case 1:
      return kMediumOrder;
    case 2:
      return kHardOrder;
    case 3:
      return kExtremeOrder;
    default:
      return nullptr;
  }
}

// The 1-based menu slot of a level number, or 0 when the difficulty or number is unknown:
// difficulty 3, number 4 is the first entry of its table, so 1.
std::int32_t levelMenuPosition(int difficulty, std::int32_t number) {
  const std::int32_t* order = levelMenuOrder(difficulty);
  if (!order) return 0;
  const int count = levelCountOfDifficulty(difficulty);
  const std::int32_t* at = std::find(order, order + count, number);
  return at == order + count ? 0 : static_cast<std::int32_t>(at - order) + 1;
}

// Sums every stored record, whatever its id and whether or not it is unlocked.
std::int32_t GameData::getUnlockedStarsCount(std::int32_t mode) const {
  std::int32_t stars = 0;
  for (int i = 0; i < levels_size(); ++i) stars += goalsWon(*levels_at(i), mode);
  return stars;
}

// Walks numbers 1..count of each tab, so a record whose id lies outside those ranges never adds to
// these totals.
void GameData::countStarsUnlocked(std::int32_t mode) {
  std::int32_t perDifficulty[4] = {};
  for (int d = 0; d < 4; ++d) {
    for (int n = 1; n <= levelCountOfDifficulty(d); ++n) {
      const level_info info = getLevelInfo(100 * d + n);
      // Stars won while a level was still locked do not count.
      if (info.unlocked) perDifficulty[d] += goalsWon(info, mode);
    }
  }
  setStars_unlocked_easy(perDifficulty[0]);
  setStars_unlocked_medium(perDifficulty[1]);
  setStars_unlocked_hard(perDifficulty[2]);
  setStars_unlocked_extreme(perDifficulty[3]);
  setStars_unlocked(perDifficulty[0] + perDifficulty[1] + perDifficulty[2] + perDifficulty[3]);
}

bool isSpecialLevel(std::int32_t luid, std::int32_t difficulty) {
  switch (difficulty) {
    case 0:
      return luid == 7 || luid == 14;
    case 1:
      return luid == 107 || luid == 115;
    case 2:
      return luid == 206 || luid == 212;
    case 3:
      return luid == 303;
    default:
      return false;
  }
}

// Sums the stars of the first count levels in menu order and is true only when all three of each
// are won. Example: count 3 with 7 stars gives all 9 and percent floor(77.8) = 77. A count of 0
// makes all 0, so it reads complete at 100.
bool difficultyStarProgress(const GameData& data, std::int32_t base, std::int32_t count, std::int32_t* percent) {
  const int difficulty = base / 100;
  // base must be a tab's own id (100 times the difficulty); anything else reports 0 percent and
  // false.
  const std::int32_t* order = (base % 100 == 0) ? levelMenuOrder(difficulty) : nullptr;
  if (!order) {
    if (percent) *percent = 0;
    return false;
  }
  // Clamping keeps the walk inside the table.
  const int levels = std::clamp(count, 0, levelCountOfDifficulty(difficulty));
  const std::int32_t mode = data.player_checkpoints();
  int sum = 0;
  for (int p = 0; p < levels; ++p) sum += goalsWon(data.getLevelInfo(base + order[p]), mode);
  const int all = 3 * levels;
  if (sum >= all) {
    if (percent) *percent = 100;
    return true;
  }
  if (percent) {
    *percent = static_cast<std::int32_t>(std::floor(static_cast<float>(sum) / static_cast<float>(all) * 100.0f));
  }
  return false;
}

bool difficultyStarProgress(std::int32_t base, std::int32_t count, std::int32_t* percent) {
  return difficultyStarProgress(GameData::instance(), base, count, percent);
}

// A level's requirement is every star of the levels ahead of it in its tab: its 0-based slot is
// the count passed on, so the first level of a tab is always satisfied.
bool hiddenLevelStarsWon(const GameData& data, std::int32_t tab, std::int32_t level, std::int32_t* percent) {
  const std::int32_t* order = levelMenuOrder(tab);
  const int count = levelCountOfDifficulty(tab);
  const std::int32_t* at = order ? std::find(order, order + count, level) : nullptr;
  if (!at || at == order + count) {
    if (percent) *percent = 0;
    return false;
  }
  return difficultyStarProgress(data, 100 * tab, static_cast<std::int32_t>(at - order), percent);
}

namespace {

// Walks the menu order of difficulty d from position `start`; true with the answer filled
// in when a level to offer is found.
bool walkDifficulty(const GameData& data, int d, int start, bool includeCompleted, std::int32_t* nextLuid,
                    std::int32_t* nextDifficulty, bool* playable) {
  const std::int32_t* order = levelMenuOrder(d);
  const int count = levelCountOfDifficulty(d);
  const std::int32_t mode = data.player_checkpoints();
  for (int p = start; p < count; ++p) {
    const std::int32_t candidate = 100 * d + order[p];
    const level_info info = data.getLevelInfo(candidate);
    const bool allWon = goalsWon(info, mode) >= 3;
    bool answer = false;
    bool canRide = false;
    // The special check comes first, so a special level's stored unlocked flag never matters here.
    if (isSpecialLevel(candidate, d)) {
      // Open once every star of the levels before it is won, whatever its flag says.
      std::int32_t ignored = 0;
      if (difficultyStarProgress(data, 100 * d, p, &ignored) && (includeCompleted || !allWon)) {
        answer = true;
        canRide = true;
      }
    } else if (info.unlocked) {
      if (includeCompleted || !allWon) {
        answer = true;
        canRide = true;
      }
    } else if (data.stars_bank() > 0) {
      answer = true;  // locked, but the bank can buy it
      canRide = false;
    }
    if (answer) {
      if (nextLuid) *nextLuid = candidate;
      if (nextDifficulty) *nextDifficulty = d;
      if (playable) *playable = canRide;
      return true;
    }
  }
  return false;
}

}  // namespace

// The outputs are cleared first, so a false return leaves 0, 0 and false. A luid equal to the
// tab's own id walks from the tab's first slot; otherwise the walk starts just after the level's
// slot.
bool findNextLevel(const GameData& data, std::int32_t luid, std::int32_t difficulty, std::int32_t* nextLuid,
                   std::int32_t* nextDifficulty, bool* playable, bool includeCompleted) {
  if (nextLuid) *nextLuid = 0;
  if (nextDifficulty) *nextDifficulty = 0;
  if (playable) *playable = false;
  const std::int32_t* order = levelMenuOrder(difficulty);
  if (!order) return false;

  int start = 0;
  if (luid != 100 * difficulty) {
    const std::int32_t n = luid - 100 * difficulty;
    const int count = levelCountOfDifficulty(difficulty);
    const auto it = std::find(order, order + count, n);
    // A level missing from the order walks the difficulty from its start.
    if (it != order + count) start = static_cast<int>(it - order) + 1;
  }
  if (walkDifficulty(data, difficulty, start, includeCompleted, nextLuid, nextDifficulty, playable)) return true;

  // Then on into the harder tabs, from their start: easy goes on to medium and hard,
  // medium to hard. Extreme is never reached this way.
  for (int d = difficulty + 1; d <= 2; ++d) {
    if (walkDifficulty(data, d, 0, includeCompleted, nextLuid, nextDifficulty, playable)) return true;
  }
  return false;
}

bool findNextLevel(std::int32_t luid, std::int32_t difficulty, std::int32_t* nextLuid, std::int32_t* nextDifficulty,
                   bool* playable, bool includeCompleted) {
  return findNextLevel(GameData::instance(), luid, difficulty, nextLuid, nextDifficulty, playable, includeCompleted);
}
