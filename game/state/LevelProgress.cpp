// Level progress: the table of level records, their best times and their goals.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "game/state/GameData.h"
#include "game/state/GameLog.h"
#include "platform/Paths.h"

namespace {

bool validMode(std::int32_t mode) { return mode >= 0 && mode < kCheckpointModeCount; }

}  // namespace

level_info GameData::freshLevelInfo(std::int32_t luid) {
  level_info info;
  info.luid = luid;
  for (auto& row : info.best_time) std::fill(std::begin(row), std::end(row), kNoTime);
  return info;
}

int GameData::levelsInUse() const {
  return entriesInUse(levels_count, levels);
}

int GameData::findLevelIndex(std::int32_t luid) const {
  const int n = levelsInUse();
  for (int i = 0; i < n; ++i) {
    if (levels[i].luid == luid) return i;
  }
  return -1;
}

int GameData::findOrAppendLevel(std::int32_t luid) {
  const int found = findLevelIndex(luid);
  if (found >= 0) return found;
  const int n = levelsInUse();
  if (n >= static_cast<int>(std::size(levels))) {
    gameLog("[ERROR] level table full (%d levels), level %d not added", n, luid);
    return -1;
  }
  levels[n] = freshLevelInfo(luid);
  levels_count = n + 1;
  return n;
}

void GameData::addBestTime(std::int32_t milliseconds) {
  if (actual_luid() < 0) return;
  const std::int32_t mode = player_checkpoints();
  if (!validMode(mode)) {
    gameLog("[ERROR] addBestTime: no checkpoint mode %d", mode);
    return;
  }
  const int index = findOrAppendLevel(actual_luid());
  if (index < 0) return;
  std::int32_t* row = levels[index].best_time[mode];
  int p = 0;
  while (p < 5 && row[p] <= milliseconds) ++p;
  if (p == 5) return;  // not better than any of the five kept
  for (int i = 4; i > p; --i) row[i] = row[i - 1];
  row[p] = milliseconds;
}

void GameData::addLevelGoal(std::int32_t mode, std::int32_t luid, std::int32_t goal, std::int32_t type, float value) {
  if (luid < 0) return;
  if (!validMode(mode) || goal < 0 || goal > 2) {
    gameLog("[ERROR] addLevelGoal: no goal %d in checkpoint mode %d", goal, mode);
    return;
  }
  const int index = findOrAppendLevel(luid);
  if (index < 0) return;
  levels[index].goal_type[mode][goal] = type;
  levels[index].goal_value[mode][goal] = value;
}

void GameData::unlockLevel(std::int32_t luid) {
  if (luid < 0) return;
  const int index = findOrAppendLevel(luid);
  if (index >= 0) levels[index].unlocked = true;
}

level_info GameData::getActualLevelInfo() {
  const int index = findOrAppendLevel(actual_luid());
  // With the table full the caller still gets a fresh record to read.
  return index >= 0 ? levels[index] : freshLevelInfo(actual_luid());
}

void GameData::setActualLevelInfo(const level_info& info) {
  const int index = findLevelIndex(actual_luid());
  if (index < 0) {
    gameLog("[ERROR] could not find level with actual id - something really bad happened");
    return;
  }
  levels[index] = info;
}

level_info GameData::getLevelInfo(std::int32_t luid) const {
  const int index = findLevelIndex(luid);
  return index >= 0 ? levels[index] : freshLevelInfo(luid);
}

void GameData::setLevelInfo(std::int32_t luid, const level_info& info) {
  const int index = findLevelIndex(luid);
  if (index < 0) {
    gameLog("[ERROR] could not find level with id - something really bad happened");
    return;
  }
  levels[index] = info;
}

void GameData::resetLevelInfos() {
  gameLog("resetLevelInfos begin");
  const int n = levelsInUse();
  for (int i = 0; i < n; ++i) {
    level_info& info = levels[i];

    char name[64];
    std::snprintf(name, sizeof name, "level_replay_%d.dat", info.luid);
    const std::string path = platform::documentsDir() + "/" + name;
    gameLog("deleting file: %s", path.c_str());
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
      if (!std::filesystem::remove(path, ec) || ec) {
        gameLog("Unable to delete file: %s", ec ? ec.message().c_str() : "not removed");
      }
    }

    info.unlocked = false;
    for (auto& row : info.best_time) std::fill(std::begin(row), std::end(row), kNoTime);
    for (auto& row : info.goal_unlocked) std::fill(std::begin(row), std::end(row), false);
    for (int r = 0; r < 2; ++r) {
      const int used = entriesInUse(info.checkpoint_count[r], info.checkpoint_times[r]);
      std::fill(info.checkpoint_times[r], info.checkpoint_times[r] + used, 0);
      info.checkpoint_count[r] = 0;
    }
    info.played = false;
  }
  levels_count = 0;
  gameLog("resetLevelInfos end");
}
