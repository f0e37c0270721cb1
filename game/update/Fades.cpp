// The fade between screens: once the screen is fully covered the action the fade was
// started for runs behind it, then the fade turns round and uncovers the screen.
#include <cstdint>

#include "game/state/GameData.h"
#include "game/update/GamePhases.h"
#include "game/update/MenuActions.h"
#include "game/world/LevelFile.h"
#include "game/world/LevelLoader.h"
#include "game/world/Motorbike.h"
#include "game/world/WorldResources.h"

namespace {

// Ticks until the screen is covered, and until it is uncovered again.
constexpr std::int32_t kFadeInTicks = 6;
constexpr std::int32_t kFadeOutTicks = 5;

constexpr std::int32_t kLeaveRace = 1;
constexpr std::int32_t kLoadLevel = 2;
constexpr std::int32_t kEditLevel = 3;

void runFadeAction(GameData& gd, GameTick& tick) {
  const WorldServices& world = tick.services.world;
  std::int32_t result = 0;
  switch (gd.fade_function()) {
    case kLeaveRace:
      gd.postOverallScore();
      gd.syncAchievements();
      gd.countStarsUnlocked(gd.player_checkpoints());
      leaveRace(gd, world);
      return;
    case kLoadLevel:
      world.resources().unloadCardsAtlas();
      world.resources().unloadThemeResources(gd.level_theme());
      result = loadLevel(gd, world, gd.loadlevel_a_file_path(), gd.loadlevel_a_init_pos(),
                         gd.loadlevel_a_add_dynamic_elements());
      break;
    case kEditLevel:
      world.resources().unloadCardsAtlas();
      result = levelEditor(tick).editLevel(gd, world, gd.editlevel_slot_id());
      break;
    default:
      return;  // a fade with no action just covers and uncovers the screen
  }
  if (result != 0) processLevelFileError(gd, world.resources(), result);
}

}  // namespace

void runFades(GameData& gd, GameTick& tick) {
  if (gd.fade_in() || gd.fade_out()) gd.setFade_timer(gd.fade_timer() + 1);
  if (gd.fade_in() && gd.fade_timer() >= kFadeInTicks) {
    runFadeAction(gd, tick);
    // Whatever the action did (a failed load included), the progress is kept and the
    // screen uncovered.
    gd.saveUserPrefs();
    gd.fadeOut();
  }
  if (gd.fade_out() && gd.fade_timer() >= kFadeOutTicks) {
    gd.setFade_in(false);
    gd.setFade_out(false);
    gd.setFade_timer(0);
  }
}
