// Golden figures and the overall score posted to the leaderboards.
#include <algorithm>
#include <cstdint>

#include "game/state/GameData.h"
#include "xt/base/Log.h"

namespace {

// The levels that hide a golden figure, in table order.
constexpr std::int32_t kGoldenLevels[7] = {6, 28, 123, 135, 218, 303, 305};

constexpr std::int64_t kLevelWorth = 3600000;
constexpr std::int64_t kSlowestTime = 2400000;  // an empty best time counts as this
constexpr std::int64_t kGoalWorth = 300000;
constexpr std::int64_t kFigureWorth = 300000;

}  // namespace

void GameData::initGoldenPellinos() {
  for (int i = 0; i < 7; ++i) goldenpellinos[i] = goldenpellino{kGoldenLevels[i], false};
}

void GameData::setGoldenPellino(std::int32_t index, std::int32_t luid, bool unlocked) {
  if (index < 0 || index >= static_cast<std::int32_t>(std::size(goldenpellinos))) {
    gameLog("[ERROR] no golden figure %d", index);
    return;
  }
  goldenpellinos[index] = goldenpellino{luid, unlocked};
}

void GameData::setGoldenPellino(std::int32_t luid, bool unlocked) {
  for (goldenpellino& figure : goldenpellinos) {
    if (figure.luid == luid) {
      figure.unlocked = unlocked;
      return;
    }
  }
}

bool GameData::isGoldenPellinoUnlocked(std::int32_t luid) const {
  for (const goldenpellino& figure : goldenpellinos) {
    if (figure.luid == luid) return figure.unlocked;
  }
  return false;
}

std::int32_t GameData::getUnlockedGoldenPellinoCount() const {
  return static_cast<std::int32_t>(std::count_if(std::begin(goldenpellinos), std::end(goldenpellinos),
                                                 [](const goldenpellino& f) { return f.unlocked; }));
}

void GameData::resetGoldenPellinos() {
  for (goldenpellino& figure : goldenpellinos) figure.unlocked = false;
}

std::int32_t GameData::calculateOverallScore(std::int32_t mode) const {
  if (mode < 0 || mode >= kCheckpointModeCount) {
    gameLog("[ERROR] calculateOverallScore: no checkpoint mode %d", mode);
    return 0;
  }
  std::int64_t score = 0;
  for (int d = 0; d < 4; ++d) {
    for (int n = 1; n <= levelCountOfDifficulty(d); ++n) {
      const level_info info = getLevelInfo(100 * d + n);
      if (!info.unlocked) continue;  // a locked level loses all it is worth
      // A time below zero is no time a race can give; it must not lift the score.
      std::int64_t penalty = std::clamp<std::int64_t>(info.best_time[mode][0], 0, kSlowestTime);
      for (bool won : info.goal_unlocked[mode]) {
        if (!won) penalty += kGoalWorth;
      }
      score += kLevelWorth - penalty;
    }
  }
  score += kFigureWorth * getUnlockedGoldenPellinoCount();
  return static_cast<std::int32_t>(score);  // at most 502,500,000
}
