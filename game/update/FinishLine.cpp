// The finish line: the time taken, the best times, the ghost, the cheer and the fireworks,
// the goals turned into stars, and the end of an editor test ride.
#include <box2d/box2d.h>

#include <cmath>
#include <cstdint>

#include "game/state/EditorLevels.h"
#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/update/MenuActions.h"
#include "game/update/RaceResults.h"
#include "game/update/RidingPhases.h"
#include "game/world/Animations.h"
#include "game/world/Checkpoints.h"
#include "game/world/LevelState.h"
#include "game/world/Particles.h"
#include "game/world/RaceTeardown.h"
#include "game/world/Replay.h"
#include "game/world/ReplayFile.h"
#include "game/world/WorldResources.h"
#include "game/world/WorldServices.h"
#include "xt/base/Log.h"

namespace {

constexpr std::int32_t kFireworkCount = 30;
constexpr float kFireworkStep = 0.20943951606750488f;  // a thirtieth of a turn
constexpr std::int32_t kFireworkTexture = 94;

// The finish coordinate runs along the physics world's -y axis.
bool pastFinish(const b2Body* body, float finishX) { return body != nullptr && -body->GetPosition().y > finishX; }

// Best times, checkpoint splits and the ghost, or the creator time of an editor level.
void recordTimes(GameData& gd, const WorldResources& resources, float time, std::int32_t oldBest) {
  const std::int32_t ms = static_cast<std::int32_t>(time);
  if (isEditorLevelLuid(gd.actual_luid())) {
    gd.setSaveSlotCreatorBestTime(gd.actual_les(), time);
    return;
  }
  gd.addBestTime(ms);
  if (static_cast<float>(oldBest) > time) flushCheckpointTimesQueue(gd);
  if (gd.save_ghost_replay() || static_cast<float>(gd.ghost_replay_time()) >= time) {
    // The ghost in memory follows the file: a run that could not be stored does not
    // become the ghost either, and the stored ghost's time stays.
    if (!saveReplay(gd, resources, gd.actual_luid())) {
      gameLog("[ERROR] The replay of this run could not be saved; the ghost stays as it was.");
      return;
    }
    gd.setSave_ghost_replay(true);
    resetReplay(gd);
    gd.setSave_ghost_replay(false);
    gd.setGhost_replay_time(ms);
    gameLog("[INFO] Saved replay.");
  }
}

void cheer(GameData& gd, SoundSink& sound) {
  const std::int32_t character = gd.player_character();
  if (character == 2 || character == 4) {
    sayRiderLine(gd, sound, 21 + gd.rand_Int() % 2);
  } else {
    const std::int32_t pick = gd.rand_Int() % 3;
    if (character == 0 || character == 1 || character == 3) sayRiderLine(gd, sound, 26 + pick);
  }
}

void launchFireworks(GameData& gd) {
  const GamePoint finish = gd.level_finish();
  const GameVec3 position{finish.x, -finish.y, -1.0f};
  float angle = 0.0f;
  for (std::int32_t i = 0; i < kFireworkCount; ++i, angle += kFireworkStep) {
    const GameVec3 direction{std::cos(angle), std::sin(angle), -0.01532f};
    const float speed = gd.rand_FloatRange(0.15f, 0.35f);
    const float growth = gd.rand_FloatRange(0.002f, 0.004f);
    const float size = gd.rand_FloatRange(0.02f, 0.05f);
    addParticle(gd, position, direction, 1.0f, speed, growth, size, kFireworkTexture, 1);
    addParticleReplayFrame(gd, gd.game_frame_count(), position, direction, 1.0f, speed, growth, size, kFireworkTexture,
                           1);
  }
}

void stopRiding(GameData& gd, SoundSink& sound) {
  gd.setIsFinished(true);
  gd.setTotal_times_finished(countUp(gd.total_times_finished(), 1));
  gd.setControls_enabled(false);
  gd.setRace_finished(true);
  gd.setAcc_down(false);
  gd.setBrake_down(false);
  gd.setLeft_down(false);
  gd.setRight_down(false);
  sound.playEngineDownSound(true, gd.sfx_volume());
}

// A test ride that reached the finish approves the edited level and goes back to the
// editor with its elements as they were before the ride.
void endTestRide(GameData& gd, const WorldServices& world) {
  world.sound().stopEngineSound();
  gd.setLevelApproved(gd.actual_les(), true);
  gameLog("[INFO] Test ride finished: save slot %d approved.", gd.actual_les());
  gd.setTest_rides_approved(gd.test_rides_approved() + 1);
  gd.setLe_testing_level(false);
  gd.setLe_sharing_menu_on(true);

  tearDownRider(gd, world.sound(), true);
  // The props go too, and whatever else is left in the world: the editor's level comes back.
  destroyRaceWorld(gd);
  restoreLevelState(gd);
  gd.setGame_frame_count(0);
  gd.setNitro_fuel_amount(0.0f);
  gd.setCamera_mode(false);
  gd.setLe_cam_type(gd.le_prev_cam());
  gd.setLe_locations_counter(1);
  world.resources().loadLevelEditorAtlas();
  gd.setGame_state(kStateEditorMenu);
  if (gd.animator()) gd.animator()->initAnimations();
}

bool goalWon(const GameData& gd, std::int32_t type, float value) {
  switch (type) {
    case 1:
      return std::trunc(value) >= gd.race_finished_time();
    case 2:
      return gd.race_coins_count() + gd.race_coins_queued_count() >= gd.race_all_coins_count();
    case 3:
      return static_cast<float>(gd.race_backflip_count() + gd.race_backflip_queued_count()) >= std::trunc(value);
    case 4:
      return static_cast<float>(gd.race_frontflip_count() + gd.race_frontflip_queued_count()) >= std::trunc(value);
    case 5:
      return gd.race_retry_count() == 0;
    case 6:
      return true;
    case 8:
      return gd.race_pumpkins_count() + gd.race_pumpkins_queued_count() >= gd.race_all_pumpkins_count();
    default:
      return false;
  }
}

void awardStars(GameData& gd, std::int32_t mode) {
  gd.setNew_stars(0);
  level_info info = gd.getActualLevelInfo();  // holds the time just added
  for (std::int32_t j = 0; j < 3; ++j) {
    if (info.goal_unlocked[mode][j] || !goalWon(gd, info.goal_type[mode][j], info.goal_value[mode][j])) continue;
    info.goal_unlocked[mode][j] = true;
    switch (gd.new_stars()) {
      case 0:
        gd.setNew_star1_id(j);
        break;
      case 1:
        gd.setNew_star2_id(j);
        break;
      default:
        gd.setNew_star3_id(j);
        break;
    }
    gd.setNew_stars(gd.new_stars() + 1);
  }
  if (gd.new_stars() > 0) {
    gd.setStars_bank(gd.stars_bank() + gd.new_stars());
    gd.setStars_unlocked(gd.stars_unlocked() + gd.new_stars());
    gd.setActualLevelInfo(info);
  }
}

}  // namespace

bool handleFinishLine(GameData& gd, const WorldServices& world) {
  if (gd.isFinished()) return true;
  const float finishX = gd.level_finish().x;
  if (!pastFinish(gd.mainBody(), finishX) && !pastFinish(gd.frontWheelBody(), finishX) &&
      !pastFinish(gd.backWheelBody(), finishX)) {
    return true;
  }

  const std::int32_t frame = gd.animator() ? gd.animator()->getFrame() : 0;
  const float speed = gd.mainBody() ? gd.mainBody()->GetLinearVelocity().Length() : 0.0f;
  const float time = raceTimeMs(frame, speed);
  gd.setRace_finished_frame(frame);
  gd.setRace_finished_time(time);

  // Every row of the level record below is indexed by the mode: one outside them would
  // read and write past the record.
  const std::int32_t mode = gd.player_checkpoints();
  const bool validMode = isCheckpointMode(mode);
  if (!validMode) gameLog("[ERROR] handleFinishLine: no checkpoint mode %d, the time is not kept", mode);
  const std::int32_t oldBest = validMode ? gd.getActualLevelInfo().best_time[mode][0] : kNoTime;
  if (validMode) recordTimes(gd, world.resources(), time, oldBest);

  // A new record or a tie with the best time before this run.
  if (validMode && time <= static_cast<float>(oldBest)) cheer(gd, world.sound());

  world.sound().playFinishSound(gd.sfx_volume());
  gd.setRandom_number(gd.rand_FloatRange(0.0f, 0.99f));
  launchFireworks(gd);
  stopRiding(gd, world.sound());

  if (gd.le_testing_level()) {
    endTestRide(gd, world);
    return false;
  }
  // The editor's help says "finish it once to share it": a ride of the edited level that
  // reached the finish proves it, whichever button started it (the editor's TEST as much as
  // the sharing panel's TEST LEVEL).
  const save_slot_info* edited = gd.le_can_edit() ? gd.save_slots_at(gd.actual_les()) : nullptr;
  if (edited && !edited->approved) {
    gd.setLevelApproved(gd.actual_les(), true);
    gameLog("[INFO] Ride of the edited level finished: save slot %d approved.", gd.actual_les());
  }
  if (validMode) {
    awardStars(gd, mode);
  } else {
    gd.setNew_stars(0);
  }
  return true;
}
