// The riding tick: its fixed order, the race counters and the position frames of the replay.
#include <algorithm>

#include "game/state/GameData.h"
#include "game/update/GamePhases.h"
#include "game/update/RidingPhases.h"
#include "game/world/HudMessages.h"
#include "game/world/Replay.h"
#include "game/world/WorldServices.h"
#include "xt/base/Log.h"

namespace {

// A replay_step below 1 would divide by zero; such a value records every tick.
bool isReplayTick(const GameData& gd) {
  const std::int32_t step = std::max(1, gd.replay_step());
  const std::int32_t t = gd.game_frame_count();
  return t % step == 0 || t == 1;
}

// Whoever drives the game from outside (the whole-game scripts through their counts, a
// player's bug report through the log) can tell that a ride took its first key and is under
// way, and when the rider came off, rather than guess it from how long a loaded machine has
// been running.
void logRideProgress(GameData& gd) {
  if (!gd.isCrashed() && gd.controls_enabled() && !gd.camera_mode() && gd.game_frame_count() == 1) {
    gameLog("[INFO] Ride: under way");
    gd.setRides_under_way(gd.rides_under_way() + 1);
  } else if (gd.isCrashed() && gd.game_crash_timer() == 1) {
    gameLog("[INFO] Ride: crashed%s", gd.isFinished() ? " past the finish" : "");
    if (!gd.isFinished()) gd.setRides_crashed(gd.rides_crashed() + 1);
  }
}

}  // namespace

bool countRaceTicks(GameData& gd) {
  updateHudMessages(gd);
  updateBubbles(gd);
  if (!gd.isCrashed() && gd.controls_enabled() && !gd.camera_mode()) {
    gd.setGame_frame_count(gd.game_frame_count() + 1);
    gd.setGame_fade_timer(gd.game_fade_timer() + 1);
  }
  if (gd.isCrashed()) gd.setGame_crash_timer(gd.game_crash_timer() + 1);
  if (gd.isFinished()) gd.setGame_finished_timer(gd.game_finished_timer() + 1);
  logRideProgress(gd);
  return gd.mainBody() != nullptr;
}

void recordReplayFrame(GameData& gd) {
  if (gd.mainBody() == nullptr || gd.isCrashed() || !gd.controls_enabled() || gd.camera_mode()) return;
  if (isReplayTick(gd)) addReplayFrame(gd, gd.game_frame_count());
}

void runRidingTick(GameData& gd, const WorldServices& world) {
  SoundSink& sound = world.sound();
  if (!countRaceTicks(gd)) return;
  if (!gd.isCrashed() && !handleFinishLine(gd, world)) return;
  recordReplayFrame(gd);

  breakUpBikeOnCrash(gd, sound);
  driveMotors(gd, sound);
  stepPhysicsWorld(gd);
  playImpactSounds(gd, sound);

  processPickupContacts(gd, sound);
  updateNitroFlame(gd);

  updateRemovedElements(gd, sound);
  explodeAndSpawnDynamicProps(gd, sound);

  updatePlayerMotion(gd);
  applyLeanControls(gd);
  poseDriver(gd);
}

void updateRidingTick(GameData& gd, GameTick& tick) { runRidingTick(gd, tick.services.world); }
