#include "editor/LevelTest.h"

#include <cstdint>
#include <memory>

#include "editor/EditLevel.h"
#include "editor/LevelSave.h"
#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/update/RaceTransitions.h"
#include "game/world/Animations.h"
#include "game/world/Checkpoints.h"
#include "game/world/ElementStore.h"
#include "game/world/HudMessages.h"
#include "game/world/LevelFile.h"
#include "game/world/LevelState.h"
#include "game/world/Motorbike.h"
#include "game/world/Particles.h"
#include "game/world/PhysicsDebugDraw.h"
#include "game/world/Player.h"
#include "game/world/PropFixtures.h"
#include "game/world/RaceTeardown.h"
#include "game/world/Replay.h"
#include "game/world/WorldResources.h"
#include "game/world/WorldServices.h"
#include "xt/base/Log.h"

namespace editor {

namespace {

constexpr float kPi = 3.14159265358979323846f;

// The start angle in degrees as radians between -pi and pi.
float startAngleRadians(GameData& gd) {
  float a = gd.normalizeAngleDeg(gd.level_start_angle());
  if (a > 180.0f) {
    a -= 360.0f;
  } else if (a < -180.0f) {
    a += 360.0f;
  }
  return a * kPi / 180.0f;
}

std::int32_t countInPlay(const GameData& gd, std::int32_t type) {
  std::int32_t n = 0;
  for (std::int32_t i = 0; i < gd.propCount(); ++i) {
    const std::shared_ptr<myElement> e = getElement(gd, i);
    if (e && e->type == type && !e->removed) ++n;
  }
  return n;
}

void resetRaceFields(GameData& gd) {
  clearContactFlags(gd);
  gd.setLe_prev_cam(gd.le_cam_type());
  gd.setLe_cam_type(0);
  closeDebugOverlays(gd);
  gd.setIsFinished(false);
  // A ride that ended in a crash or at the finish must not start the next one there.
  gd.setIsCrashed(false);
  gd.setGame_crash_timer(0);
  gd.setGame_finished_timer(0);
  gd.setLe_can_edit(true);
  gd.setJump_angle_start(0.0f);
  gd.setJump_angle_total(0.0f);
  gd.setJump_angle_previous(gd.jump_angle_start());
  gd.setControls_enabled(false);
  gd.setRace_starting(true);
  gd.setRace_finished(false);
  gd.setRace_countdown(true);
  gd.setGame_frame_count(0);
  gd.setNitro_fuel_amount(0.0f);
  clearParticles(gd);
  zeroRaceCounters(gd);
}

}  // namespace

void startLevelTest(GameData& gd, const WorldServices& world) {
  // The ride runs on the level in memory; a save that failed is logged and the editor saves
  // again on its next edit.
  static_cast<void>(saveLevel(gd, world, false, false));
  gd.saveUserPrefs();
  saveLevelState(gd);
  if (const ElementShadowLink* link = world.shadowLink(); link && link->stencilShadows()) {
    world.resources().prepareLevelShadows(gd);
  }
  // Bodies of an earlier ride may still be in the world.
  destroyRaceWorld(gd);

  gd.setLe_selected_element(-1);
  gd.setElement_selected_timer(0);
  gameLog("move down false 1");
  gd.setLe_move_down(false);
  gd.setLe_rotate_down(false);
  gd.setLe_drag_down(false);
  gd.setGame_frame_count(0);
  gd.setRace_retry_count(0);

  // The physics frame is the level frame turned: physics (x, y) = (level y, -level x).
  const GamePoint start = gd.level_start();
  auto player = std::make_shared<Player>();
  player->pos_x = start.y;
  player->pos_y = -start.x;
  player->prev_pos_x = player->pos_x;
  player->prev_pos_y = player->pos_y;
  player->angle = startAngleRadians(gd);
  gd.setPlayer(player);
  gd.setActual_cam_pos(start);
  // The level menu may have changed the theme since the level was opened.
  applyLevelGravity(gd);
  createMotorbike(gd, player->pos_x, player->pos_y, player->angle);
  gd.setDriver_offset({0.0f, 0.0f});
  createEdgeBody(gd);

  gd.setRace_all_coins_count(countInPlay(gd, kElementCoin));
  gd.setRace_all_pumpkins_count(countInPlay(gd, kElementPumpkin));

  initHudMessages(gd);
  addPropEdges(gd, true);
  clearCheckpoints(gd);
  addCheckpointsOfElements(gd);
  recalculateCheckpointsEndPoints(gd, true);

  // Shapes and joints, when the debug overlay asks for them.
  attachTestRideDebugDraw(gd, world, kDebugDrawShapes | kDebugDrawJoints);

  resetRaceFields(gd);

  gd.setGame_state(kStateRiding);
  if (!gd.animator()) gd.setAnimator(std::make_shared<Animations>());
  gd.animator()->initAnimations();
  resetReplay(gd);
  gd.setGame_state_start(gd.animator()->getFrame());

  SoundSink& sound = world.sound();
  sound.startEngineSound(gd.sfx_volume());
  sound.playEngineDownSound(false, gd.sfx_volume());
}

}  // namespace editor
