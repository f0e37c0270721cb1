// The keyboard's share of the race screens' buttons: restart, pause and resume, and on the
// pause and level-completed screens the riding keys as menu keys.
#include <algorithm>
#include <cstdint>

#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/update/GamePhases.h"
#include "game/update/InputRecording.h"
#include "game/update/MenuActions.h"
#include "game/update/RaceTransitions.h"
#include "game/world/Animations.h"
#include "game/world/Checkpoints.h"
#include "game/world/LevelFile.h"
#include "game/world/LevelState.h"
#include "game/world/Motorbike.h"
#include "game/world/RaceTeardown.h"
#include "game/world/Replay.h"
#include "game/world/WorldResources.h"
#include "game/world/WorldServices.h"
#include "xt/base/Log.h"

namespace {

constexpr std::uint16_t kPauseKey = 'p';
// The level-completed screen ignores keys for its first ticks, so a key still held from
// the ride does not act on it.
constexpr std::int32_t kCompletedScreenFirstTick = 16;

// A key and a binding match in either case, as the held set counts them.
bool isKey(std::uint16_t k, std::uint16_t binding) { return binding != 0 && heldKeyForm(k) == heldKeyForm(binding); }

void downClick(GameData& gd, GameTick& tick) { tick.services.world.sound().playMenuClick(gd.sfx_volume(), false); }

bool debugOverlayOn(const GameData& gd) { return gd.physics_debug_menu_on() || gd.ingame_debug_menu_on(); }

bool riding(const GameData& gd) {
  return gd.game_state() == kStateRiding && gd.controls_enabled() && !gd.camera_mode();
}
bool paused(const GameData& gd) { return gd.game_state() == kStatePaused; }
bool levelCompleted(const GameData& gd) {
  return gd.game_state() == kStateRiding && gd.isFinished() && !gd.camera_mode() &&
         gd.game_finished_timer() >= kCompletedScreenFirstTick;
}
bool testRide(const GameData& gd) { return gd.le_can_edit(); }
bool builtInLevel(const GameData& gd) { return gd.online_level() == 0 && !testRide(gd); }

void nextLevel(GameData& gd, GameTick& tick, bool fromPause) {
  downClick(gd, tick);
  goToNextLevel(gd, tick.services.world, fromPause);
}

void restartKey(GameData& gd, GameTick& tick) {
  if (riding(gd) && !gd.isFinished()) {
    releaseRidingControls(gd);
    retryRace(gd, tick.services.world);
  } else if (paused(gd)) {
    downClick(gd, tick);
    closeDebugOverlays(gd);
    retryRace(gd, tick.services.world);
  }
}

void pauseKey(GameData& gd, GameTick& tick) {
  if (riding(gd) && !gd.isFinished()) {
    pauseRace(gd, tick.services.world, true);
  } else if (paused(gd)) {
    resumeRace(gd, tick.services.world, true);
  }
}

void leanForwardKey(GameData& gd, GameTick& tick) {
  if (levelCompleted(gd)) {
    if (testRide(gd)) {
      downClick(gd, tick);
      leaveRaceForEditor(gd, tick);
    } else if (builtInLevel(gd)) {
      nextLevel(gd, tick, false);
    }
  } else if (paused(gd) && !debugOverlayOn(gd)) {
    if (testRide(gd)) {
      leaveRaceForEditor(gd, tick);
    } else if (builtInLevel(gd)) {
      nextLevel(gd, tick, true);
    } else {
      resumeRace(gd, tick.services.world, false);
    }
  }
}

void accelerateKey(GameData& gd, GameTick& tick) {
  if (levelCompleted(gd)) {
    // The same level again, from its start.
    downClick(gd, tick);
    rideFinishedRaceAgain(gd, tick.services.world);
  } else if (paused(gd) && !debugOverlayOn(gd)) {
    downClick(gd, tick);
    restartRaceFromStart(gd, tick.services.world);
  }
}

void leanBackwardKey(GameData& gd, GameTick& tick) {
  if (levelCompleted(gd)) {
    downClick(gd, tick);
    leaveRaceToLevelList(gd, tick);
  } else if (paused(gd)) {
    // The way back from a test ride stays open whatever overlay is up.
    if (testRide(gd)) {
      downClick(gd, tick);
      leaveTestRideToUserLevels(gd, tick);
    } else if (!debugOverlayOn(gd)) {
      downClick(gd, tick);
      gd.fadeIn(1);
    }
  }
}

}  // namespace

void handleHotKeys(GameData& gd, GameTick& tick) {
  // Each key meets every rule in turn; a rule that changes the state changes what the later
  // rules, and the later keys, see.
  for (std::int32_t i = 0; i < gd.key_down_count(); ++i) {
    const std::uint16_t k = getKeyDown(gd, i);
    if (k == 0) continue;
    const bool freshPress = gd.previous_key_down_count() == 0;
    const bool releasedPress = gd.key_prev_held_count() == 0;
    if (isKey(k, gd.key_restart()) && freshPress) restartKey(gd, tick);
    if (isKey(k, kPauseKey)) pauseKey(gd, tick);
    if (isKey(k, gd.key_lean_forward()) && releasedPress) leanForwardKey(gd, tick);
    if (isKey(k, gd.key_accelerate()) && releasedPress) accelerateKey(gd, tick);
    if (isKey(k, gd.key_lean_backward()) && releasedPress) leanBackwardKey(gd, tick);
  }
}
