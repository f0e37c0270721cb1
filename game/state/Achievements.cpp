// The achievement table: its five records, restoring them from the preferences file and
// clearing them on a progress reset.
#include <algorithm>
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

void GameData::initAchievements() {
  setAchievements_count(0);
  for (const char* id : kAchievementIds) addAchievement(id, 0.0f, false, false);
}

void GameData::addAchievement(const std::string& identifier, float percent, bool unlocked, bool submitted) {
  const std::int32_t n = std::clamp<std::int32_t>(achievements_count(), 0, static_cast<std::int32_t>(std::size(achievements)));
  for (std::int32_t i = 0; i < n; ++i) {
    if (achievements[i].identifier == identifier) {
      achievements[i].percent = percent;
      achievements[i].unlocked = unlocked;
      achievements[i].submitted = submitted;
      return;
    }
  }
  if (n >= static_cast<std::int32_t>(std::size(achievements))) {
    gameLog("[ERROR] achievement table full, %s not added", identifier.c_str());
    return;
  }
  achievements[n] = achievement{identifier, false, false, percent};
  setAchievements_count(n + 1);
}

void GameData::setAchievement(const std::string& identifier, float percent, bool unlocked, bool submitted) {
  const std::int32_t n = std::clamp<std::int32_t>(achievements_count(), 0, static_cast<std::int32_t>(std::size(achievements)));
  for (std::int32_t i = 0; i < n; ++i) {
    if (achievements[i].identifier == identifier) {
      achievements[i].percent = percent;
      achievements[i].unlocked = unlocked;
      achievements[i].submitted = submitted;
      return;
    }
  }
}

void GameData::resetAchievements() {
  const std::int32_t n = std::clamp<std::int32_t>(achievements_count(), 0, static_cast<std::int32_t>(std::size(achievements)));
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
