// Level progress: the table of level records, their best times and their goals.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "game/state/GameData.h"
#include "platform/Paths.h"
#include "xt/base/Log.h"

level_info GameData::freshLevelInfo(std::int32_t luid) {
  level_info info;
  info.luid = luid;
  for (auto& row : info.best_time) std::fill(std::begin(row), std::end(row), kNoTime);
  return info;
}

int GameData::findLevelIndex(std::int32_t luid) const {
  for (int i = 0; i < levels_size(); ++i) {
    if (levels_at(i)->luid == luid) return i;
  }
  return -1;
}

int GameData::findOrAppendLevel(std::int32_t luid) {
  const int found = findLevelIndex(luid);
  if (found >= 0) return found;
  if (!levels_append(freshLevelInfo(luid))) {
    gameLog("[ERROR] level table full (%d levels), level %d not added", levels_capacity, luid);
    return -1;
  }
  return levels_size() - 1;
}

void GameData::addBestTime(std::int32_t milliseconds) {
  if (actual_luid() < 0) return;
  const std::int32_t mode = player_checkpoints();
  if (!validCheckpointMode(mode)) {
    gameLog("[ERROR] addBestTime: no checkpoint mode %d", mode);
    return;
  }
  const int index = findOrAppendLevel(actual_luid());
  if (index < 0) return;
  std::int32_t* row = levels_at(index)->best_time[mode];
  int p = 0;
  while (p < 5 && row[p] <= milliseconds) ++p;
  if (p == 5) return;  // not better than any of the five kept
  for (int i = 4; i > p; --i) row[i] = row[i - 1];
  row[p] = milliseconds;
}

void GameData::addLevelGoal(std::int32_t mode, std::int32_t luid, std::int32_t goal, std::int32_t type, float value) {
  if (luid < 0) return;
  if (!validCheckpointMode(mode) || goal < 0 || goal > 2) {
    gameLog("[ERROR] addLevelGoal: no goal %d in checkpoint mode %d", goal, mode);
    return;
  }
  const int index = findOrAppendLevel(luid);
  if (index < 0) return;
  levels_at(index)->goal_type[mode][goal] = type;
  levels_at(index)->goal_value[mode][goal] = value;
}

void GameData::unlockLevel(std::int32_t luid) {
  if (luid < 0) return;
  const int index = findOrAppendLevel(luid);
  if (index >= 0) levels_at(index)->unlocked = true;
}

level_info GameData::getActualLevelInfo() {
  const int index = findOrAppendLevel(actual_luid());
  // With the table full the caller still gets a fresh record to read.
  return index >= 0 ? *levels_at(index) : freshLevelInfo(actual_luid());
}

void GameData::setActualLevelInfo(const level_info& info) {
  const int index = findLevelIndex(actual_luid());
  if (index < 0) {
    gameLog("[ERROR] could not find level with actual id - something really bad happened");
    return;
  }
  *levels_at(index) = info;
}

level_info GameData::getLevelInfo(std::int32_t luid) const {
  const int index = findLevelIndex(luid);
  return index >= 0 ? *levels_at(index) : freshLevelInfo(luid);
}

void GameData::setLevelInfo(std::int32_t luid, const level_info& info) {
  const int index = findLevelIndex(luid);
  if (index < 0) {
    gameLog("[ERROR] could not find level with id - something really bad happened");
    return;
  }
  *levels_at(index) = info;
}

void GameData::resetLevelInfos() {
  gameLog("resetLevelInfos begin");
  for (int i = 0; i < levels_size(); ++i) {
    const level_info& info = *levels_at(i);

    char name[64];
    std::snprintf(name, sizeof name, "level_replay_%d.dat", info.luid);
    // Replays are saved beside the preferences; installs from before that kept them in
    // Documents, so both places are cleared or the old ghosts would ride on after a reset.
    for (const std::string& path : {userPrefsFolder() + name, platform::documentsDir() + "/" + name}) {
      gameLog("deleting file: %s", path.c_str());
      std::error_code ec;
      if (std::filesystem::exists(path, ec)) {
        if (!std::filesystem::remove(path, ec) || ec) {
          gameLog("Unable to delete file: %s", ec ? ec.message().c_str() : "not removed");
        }
      }
    }
  }
  // Every record goes, times, goals and checkpoint times with it.
  levels_clear();
  gameLog("resetLevelInfos end");
}
