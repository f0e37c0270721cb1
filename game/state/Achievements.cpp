// The achievement table: its five records, restoring them from the preferences file and
// clearing them on a progress reset.
#include <cstdint>

#include "game/state/GameData.h"
#include "platform/GameService.h"
#include "xt/base/Log.h"

namespace {

// Their order here is the order initAchievements gives the table.
constexpr const char* kAchievementIds[5] = {
    "achievement.mac.all_stars",      "achievement.mac.build_a_level",   "achievement.mac.collect_5000_coins",
    "achievement.mac.all_easy_stars", "achievement.mac.zadodiz_restart",
};

}  // namespace

// A linear search for an exact identifier match that hands back a pointer into the table itself,
// so callers change the stored record; nullptr when no record has that identifier.
achievement* GameData::findAchievement(const std::string& identifier) {
  for (std::int32_t i = 0; i < achievements_size(); ++i) {
    if (achievements_at(i)->identifier == identifier) return achievements_at(i);
  }
  return nullptr;
}

// Clearing first means each call leaves exactly these five records at zero percent, locked and
// unsubmitted.
void GameData::initAchievements() {
  achievements_clear();
  for (const char* id : kAchievementIds) addAchievement(id, 0.0f, false, false);
}

// A known identifier is updated in place through setAchievement instead of being stored twice.
void GameData::addAchievement(const std::string& identifier, float percent, bool unlocked, bool submitted) {
  if (findAchievement(identifier)) {
    setAchievement(identifier, percent, unlocked, submitted);
    return;
  }
  // A full table refuses the record with a log line.
  achievements_append(achievement{identifier, false, false, percent});
}

void GameData::setAchievement(const std::string& identifier, float percent, bool unlocked, bool submitted) {
  achievement* a = findAchievement(identifier);
  if (!a) return;
  a->percent = percent;
  a->unlocked = unlocked;
  a->submitted = submitted;
}

// The local records are zeroed whatever happens next; a failed reset on the game service is only
// logged and leaves the local reset standing.
void GameData::resetAchievements() {
  for (std::int32_t i = 0; i < achievements_size(); ++i) {
    achievement& a = *achievements_at(i);
    a.percent = 0.0f;
    a.unlocked = false;
    a.submitted = false;
  }
  if (gc_available() && gc_authenticated() && game_service_) {
    game_service_->resetAchievements([](const platform::GameServiceResult& error) {
      if (error) gameLog("Error reseting achievements");
    });
  }
}
