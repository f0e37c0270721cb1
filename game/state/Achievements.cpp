// The achievement table: its five records, restoring them from the preferences file and
// clearing them on a progress reset.
#include <cstdint>

#include "game/state/GameData.h"
#include "game/state/GameLog.h"
#include "platform/GameService.h"

namespace {

constexpr const char* kAchievementIds[5] = {
    "achievement.mac.all_stars",
    "achievement.mac.build_a_level",
    "achievement.mac.collect_5000_coins",
    "achievement.mac.all_easy_stars",
    "achievement.mac.zadodiz_restart",
};

}  // namespace

achievement* GameData::findAchievement(const std::string& identifier) {
  const std::int32_t n = entriesInUse(achievements_count(), achievements);
  for (std::int32_t i = 0; i < n; ++i) {
    if (achievements[i].identifier == identifier) return &achievements[i];
  }
  return nullptr;
}

void GameData::initAchievements() {
  setAchievements_count(0);
  for (const char* id : kAchievementIds) addAchievement(id, 0.0f, false, false);
}

void GameData::addAchievement(const std::string& identifier, float percent, bool unlocked, bool submitted) {
  if (findAchievement(identifier)) {
    setAchievement(identifier, percent, unlocked, submitted);
    return;
  }
  const std::int32_t n = entriesInUse(achievements_count(), achievements);
  if (n >= static_cast<std::int32_t>(std::size(achievements))) {
    gameLog("[ERROR] achievement table full, %s not added", identifier.c_str());
    return;
  }
  achievements[n] = achievement{identifier, false, false, percent};
  setAchievements_count(n + 1);
}

void GameData::setAchievement(const std::string& identifier, float percent, bool unlocked, bool submitted) {
  achievement* a = findAchievement(identifier);
  if (!a) return;
  a->percent = percent;
  a->unlocked = unlocked;
  a->submitted = submitted;
}

void GameData::resetAchievements() {
  const std::int32_t n = entriesInUse(achievements_count(), achievements);
  for (std::int32_t i = 0; i < n; ++i) {
    achievements[i].percent = 0.0f;
    achievements[i].unlocked = false;
    achievements[i].submitted = false;
  }
  if (gc_available() && gc_authenticated() && game_service_) {
    game_service_->resetAchievements([](const platform::GameServiceResult& error) {
      if (error) gameLog("Error reseting achievements");
    });
  }
}
