// How far the player has come with each achievement, and sending that to the game service.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

#include "game/state/GameData.h"
#include "platform/GameService.h"
#include "xt/base/Log.h"

namespace {

constexpr const char* kAllStars = "achievement.mac.all_stars";
constexpr const char* kAllEasyStars = "achievement.mac.all_easy_stars";
// Every star of the 48 easy levels.
constexpr std::int32_t kEasyStars = 144;

}  // namespace

void GameData::setAchievementSubmitted(const std::string& identifier) {
  if (achievement* a = findAchievement(identifier)) a->submitted = true;
}

void GameData::updateAchievement(const std::string& identifier, float percent) {
  for (std::int32_t i = 0; i < achievements_size(); ++i) {
    achievement& a = *achievements_at(i);
    if (a.identifier != identifier || !(a.percent < percent)) continue;
    a.percent = percent;
    a.submitted = false;
    if (percent >= 100.0f) a.unlocked = true;
  }
}

std::int32_t GameData::countAchievementsUnlocked() const {
  std::int32_t unlocked = 0;
  for (std::int32_t i = 0; i < achievements_size(); ++i) unlocked += achievements_at(i)->percent >= 100.0f;
  return unlocked;
}

achievement GameData::getAchievement(std::int32_t index) const {
  const achievement* a = achievements_at(index);
  return a ? *a : achievement{};
}

void GameData::syncAchievements() {
  // With no star total known yet every count would pass; nothing is complete then.
  if (stars_total() > 0) {
    for (std::int32_t mode = 0; mode < kCheckpointModeCount; ++mode) {
      if (getUnlockedStarsCount(mode) >= stars_total()) {
        updateAchievement(kAllStars, 100.0f);
        break;
      }
    }
  }

  // The easy stars are judged in the extra-checkpoints mode; the caller recounts the
  // player's own mode afterwards.
  countStarsUnlocked(1);
  if (stars_unlocked_easy() >= kEasyStars) updateAchievement(kAllEasyStars, 100.0f);

  platform::GameService* service = gameService();
  if (gc_available() && gc_authenticated() && service) {
    for (std::int32_t i = 0; i < achievements_size(); ++i) {
      const achievement& a = *achievements_at(i);
      if (a.submitted) continue;
      const std::string identifier = a.identifier;
      const float percent = a.percent;
      service->reportAchievement(identifier, static_cast<double>(percent),
                                 [this, identifier, percent](const platform::GameServiceResult& error) {
                                   if (error) {
                                     gameLog("Error submitting achievement %s", identifier.c_str());
                                     return;
                                   }
                                   gameLog("Submitted achievement value of %f for %s", static_cast<double>(percent),
                                           identifier.c_str());
                                   // A percent that rose while this one was on its way has not been sent yet: it
                                   // stays unconfirmed so that the next synchronisation sends it.
                                   achievement* sent = findAchievement(identifier);
                                   if (sent && sent->percent == percent) sent->submitted = true;
                                 });
    }
  }

  gameLog("[INFO] syncAchievements");
}
