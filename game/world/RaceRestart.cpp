// Restarting a race and leaving one.
#include <cmath>
#include <memory>

#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/world/Animations.h"
#include "game/world/Checkpoints.h"
#include "game/world/ElementStore.h"
#include "game/world/HudMessages.h"
#include "game/world/LevelState.h"
#include "game/world/Motorbike.h"
#include "game/world/Particles.h"
#include "game/world/Player.h"
#include "game/world/PropFixtures.h"
#include "game/world/RaceTeardown.h"
#include "game/world/Replay.h"
#include "game/world/WorldServices.h"
#include "game/world/physics/Physics.h"
#include "xt/base/Log.h"

namespace {

// Element type that resetGame removes when the golden figure is unlocked for the level.
constexpr std::int32_t kGoldenFigureType = 59;
// A checkpoint restart puts the bike this far above the gate, along the gate's up.
constexpr float kCheckpointLift = 0.65f;

// Degrees into -180..180, then radians.
float startAngleRadians(const GameData& gd, float degrees) {
  // The normalised angle is folded once more so anything above 180 turns negative: a normalised
  // 270 becomes -90, which is -pi/2 radians.
  float a = gd.normalizeAngleDeg(degrees);
  if (a > 180.0f) {
    a -= 360.0f;
  } else if (a < -180.0f) {
    a += 360.0f;
  }
  return a / 180.0f * b2_pi;
}

void resetControls(GameData& gd) {
  gd.setAcc_down(false);
  gd.setBrake_down(false);
  gd.setLeft_down(false);
  gd.setRight_down(false);
}

// Keeps an existing animator and only reinitialises it; one is created first when there is none.
void initAnimator(GameData& gd) {
  if (!gd.animator()) gd.setAnimator(std::make_shared<Animations>());
  gd.animator()->initAnimations();
}

// What both ways out of a race share: every physics object goes, the engine winds down.
void tearDownRace(GameData& gd, SoundSink& sound, bool engineDownSample) {
  destroyRaceWorld(gd);
  gd.setDriver_offset(GamePoint{});
  gd.setIsCrashed(false);
  gd.setDriverCreated(false);
  gd.setLe_cam_change_timer(0.0f);
  resetControls(gd);
  sound.stopEngineSound();
  // engineDownSample picks which wind-down sound plays: leaveRace passes false and
  // leaveRaceToEditor passes true.
  sound.playEngineDownSound(engineDownSample, gd.sfx_volume());
}

void clearEditorSelection(GameData& gd) {
  gd.setLe_move_down(false);
  gd.setLe_selected_element(-1);
  gd.setElement_selected_timer(0);
  gd.setPhysics_debug_menu_on(false);
  gd.setIngame_debug_menu_on(false);
}

// Material of the boundary boxes: high friction, zero density and no bounce.
b2FixtureDef edgeFixture() {
  b2FixtureDef def;
  def.friction = 7.0f;
  def.density = 0.0f;
  def.restitution = 0.0f;
  return def;
}

}  // namespace

// Both the counted and the queued value of each race tally go to zero, along with both
// removed-coin lists, so nothing from one race carries into the next.
void zeroRaceCounters(GameData& gd) {
  gd.setRace_retry_count(0);
  gd.setNew_stars(0);
  gd.removed_coins_clear();
  gd.removed_coins_queue_clear();
  gd.setRace_coins_count(0);
  gd.setRace_coins_queued_count(0);
  gd.setRace_pumpkins_count(0);
  gd.setRace_pumpkins_queued_count(0);
  gd.setRace_backflip_count(0);
  gd.setRace_backflip_queued_count(0);
  gd.setRace_frontflip_count(0);
  gd.setRace_frontflip_queued_count(0);
}

// Replaces any earlier boundary body. With no world the field is still cleared and nothing is
// built. A box that makeBoxShape rejects is skipped, so the body can end up with fewer than three
// fixtures.
void createEdgeBody(GameData& gd) {
  b2World* world = gd.myWorld();
  if (b2Body* old = gd.edgeBody(); old && world) world->DestroyBody(old);
  gd.setEdgeBody(nullptr);
  if (world == nullptr) return;
  b2BodyDef def;
  physics::setBodyTag(def, physics::BodyKind::Edge);
  b2Body* edge = world->CreateBody(&def);
  struct Box {
    float hx, hy;
    b2Vec2 center;
  };
  // The ground slab from level x -1000 to 3000 m with its top at y 0, and a wall at each
  // end, 2400 m out.
  const Box boxes[3] = {
      {1.0f, 2000.0f, {-1.0f, -1000.0f}}, {50.0f, 3.0f, {-1.0f, 2400.0f}}, {50.0f, 3.0f, {-1.0f, -2400.0f}}};
  for (const Box& box : boxes) {
    b2PolygonShape shape;
    if (!physics::makeBoxShape(box.hx, box.hy, box.center, 0.0f, shape)) continue;
    b2FixtureDef fixture = edgeFixture();
    fixture.shape = &shape;
    physics::setFixtureCode(fixture, physics::kFixtureEdge);
    physics::createFixture(edge, fixture);
  }
  gd.setEdgeBody(edge);
}

// Order matters here. The world is emptied before the level state is restored and collected coins
// are removed. The boundary and the props, dynamic ones included, are built before the bike. Only
// after that are the controls, sound, jump tracking and race flags reset.
void resetGame(GameData& gd, SoundSink& sound) {
  gd.setTotal_games_played(countUp(gd.total_games_played(), 1));
  gameLog("reseting game");
  gd.setGame_resets(gd.game_resets() + 1);

  // Where the bike starts: the level start, or just above the last checked gate.
  const std::int32_t last = gd.last_checked_checkpoint();
  // A gate index past the gates in use (a stale index after the level changed) is no gate.
  const bool atCheckpoint = last >= 0 && last < gd.checkpoints_size();
  b2Vec2 start;
  float angle = 0.0f;
  if (!atCheckpoint) {
    // Level coordinates go to physics as (y, -x), so a level start of (10, 2) becomes physics (2,
    // -10). The camera below maps it back with (-y, x).
    start = b2Vec2(gd.level_start().y, -gd.level_start().x);
    angle = startAngleRadians(gd, gd.level_start_angle());
    // Only a full restart rewinds the frame counter and the retry count; a checkpoint restart
    // keeps both.
    gd.setGame_frame_count(0);
    gd.setRace_retry_count(0);
  } else {
    const checkpoint cp = getCheckpoint(gd, last);
    angle = startAngleRadians(gd, cp.angle);
    // The gate gets the same level-to-physics swap and is then moved kCheckpointLift along the
    // start angle. At angle 0 the bike starts 0.65 m further along physics x, with y equal to
    // minus the gate's level x.
    start =
        b2Vec2(cp.position.y + kCheckpointLift * std::cos(angle), kCheckpointLift * std::sin(angle) - cp.position.x);
    if (gd.player_character() == 2 && gd.player_checkpoints() == 1) {
      gd.updateAchievement("achievement.mac.zadodiz_restart", 100.0f);
    }
  }

  gd.setGame_fade_timer(0);
  gd.setGame_crash_timer(0);
  gd.setGame_finished_timer(0);
  // The player is created on first use. Current and previous position both get the start, so no
  // previous position from before the jump survives.
  if (!gd.player()) gd.setPlayer(std::make_shared<Player>());
  Player& player = *gd.player();
  player.pos_x = player.prev_pos_x = start.x;
  player.pos_y = player.prev_pos_y = start.y;
  gd.setActual_cam_pos(GamePoint{-start.y, start.x});

  // Every body and every element's body pointer, saved copies included, are cleared before
  // restoreLevelState. The restored elements therefore get fresh bodies from addPropEdges below.
  destroyRaceWorld(gd);

  restoreLevelState(gd);
  removeCollectedCoins(gd);
  // Each element of the golden figure's type is marked removed, and addPropEdges then gives it no
  // body.
  if (gd.isGoldenPellinoUnlocked(gd.actual_luid())) {
    for (std::int32_t i = 0; i < gd.elements_size(); ++i) {
      const auto& element = *gd.elements_at(i);
      if (element && element->type == kGoldenFigureType) markElementRemovedById(gd, element->uid);
    }
  }

  createEdgeBody(gd);
  addPropEdges(gd, true);
  createMotorbike(gd, start.x, start.y, angle);
  // The player's heading is read back from the frame, as the level loader does, so a
  // restart and a fresh start agree on its sign.
  player.angle = -physics::bodyAngle(gd.mainBody());

  gd.setDriver_offset(GamePoint{});
  resetControls(gd);
  sound.playEngineDownSound(false, gd.sfx_volume());
  sound.startEngineSound(gd.sfx_volume());

  // Jump rotation tracking restarts from the new heading, with no rotation accumulated yet.
  gd.setJump_angle_start(player.angle);
  gd.setJump_angle_previous(player.angle);
  gd.setJump_angle_total(0.0f);

  // A full restart reinitialises the animator and the replay and zeroes the flip tallies. A
  // checkpoint restart after a crash instead puts the animator at race_finished_frame. A
  // checkpoint restart without a crash leaves the clock as it was.
  if (!atCheckpoint) {
    initAnimator(gd);
    resetReplay(gd);
    gd.setRace_backflip_count(0);
    gd.setRace_frontflip_count(0);
  } else if (gd.isCrashed()) {
    if (!gd.animator()) gd.setAnimator(std::make_shared<Animations>());
    gd.animator()->setFrame(gd.race_finished_frame());
  }

  gd.setIsCrashed(false);
  gd.setIsFinished(false);
  gd.setDriverCreated(false);
  gd.setLe_cam_change_timer(0.0f);
  gd.setMainMenuTimer(20.0f);
  gd.setControls_enabled(false);
  gd.setRace_starting(true);
  gd.setRace_finished(false);
  gd.setRace_countdown(true);
  gd.setCamera_mode(false);
  // Only the queued tallies are dropped here; the counted ones survive a checkpoint restart.
  gd.removed_coins_queue_clear();
  gd.setRace_coins_queued_count(0);
  gd.setRace_pumpkins_queued_count(0);
  gd.setRace_backflip_queued_count(0);
  gd.setRace_frontflip_queued_count(0);
  clearParticles(gd);
  initHudMessages(gd);
  gd.setNitro_fuel_amount(0.0f);
}

// Goes from the race back to the level list, or to the user-levels screen for an unofficial online
// level. It releases the theme resources, and also the tutorial atlas when the level's luid is 1
// to 3 or 29.
void leaveRace(GameData& gd, const WorldServices& world) {
  tearDownRace(gd, world.sound(), false);
  zeroRaceCounters(gd);
  clearEditorSelection(gd);
  resetReplay(gd);
  clearParticles(gd);
  gd.setLe_cam_type(0);
  gd.setLe_cam_pos(gd.menu_pod_center());

  WorldResources& resources = world.resources();
  resources.refillRandomTables(gd);
  resources.unloadThemeResources(gd.level_theme());
  const std::int32_t luid = gd.actual_luid();
  if ((luid >= 1 && luid <= 3) || luid == 29) resources.unloadTutorialAtlas();
  resources.loadCardsAtlas();

  // Scroll the level list back to the level just left.
  const bool unofficial = gd.online_unofficial_level() != 0;
  const float width = gd.polaroid_width();
  const std::int32_t tab = gd.menu_levels_tab();
  if (tab >= 0 && tab <= 3) {
    static constexpr float kOnlineSlots[4] = {-45.75f, -42.75f, -33.75f, -7.75f};
    // Online levels use a fixed slot per tab. Other levels scroll so their slot sits 2.25 widths
    // from the edge: slot 5 at width 100 gives -(5 - 2.25) * 100 = -275.
    const float offset = gd.online_level() != 0 ? width * kOnlineSlots[tab]
                                                : -(static_cast<float>(gd.menu_levels_slot_orderd()) - 2.25f) * width;
    setLevelTabOffset(gd, tab, offset);
  } else if (tab == 4) {
    // Editor tab: slot 3 at width 100 gives -(3 - 0.25) * 100 = -275. For an unofficial level the
    // tab scrolls back to the start.
    gd.setLe_slots_offset(unofficial ? 0.0f : -(static_cast<float>(gd.editlevel_slot_id()) - 0.25f) * width);
  }
  gd.setGame_state(unofficial ? kStateUserLevels : kStateLevelSelect);
  if (!gd.user_music_on()) resources.startMenuMusic();
  initAnimator(gd);
}

// Goes from a test race back to the editor. The level's saved state is restored and the
// checkpoints unchecked, the editor camera comes back from le_prev_cam, and the online flags are
// cleared. The element shadows are marked stale for the editor to redo.
void leaveRaceToEditor(GameData& gd, const WorldServices& world) {
  tearDownRace(gd, world.sound(), true);
  restoreLevelState(gd);
  uncheckCheckpoints(gd);
  clearEditorSelection(gd);
  gd.setLe_cam_type(gd.le_prev_cam());
  gd.setLe_locations_counter(1);
  gd.setLe_testing_level(false);
  gd.setOnline_level(0);
  gd.setOnline_unofficial_level(0);
  zeroRaceCounters(gd);
  world.resources().loadLevelEditorAtlas();
  gd.setGame_state(kStateEditor);
  initAnimator(gd);
  resetReplay(gd);
  world.resources().markElementShadowsStale();
}
