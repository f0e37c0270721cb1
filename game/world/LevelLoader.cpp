/*
 * Loads a level into a fresh physics world and leaves it ready to ride. The old elements,
 * particles and every body go first, then the boundary body is built and the level file is read. A
 * built-in level must also match its compiled-in hash. After that come the level info, theme and
 * gravity, the theme and tutorial resources, and the prop bodies. The player and bike are placed
 * at the start, every race counter is reset, and the ghost and the restart snapshot are taken.
 * Each failing step returns its code at once, leaving every later step undone.
 */
#include "game/world/LevelLoader.h"

#include <box2d/box2d.h>

#include <cmath>
#include <memory>

#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/world/Animations.h"
#include "game/world/ElementStore.h"
#include "game/world/HudMessages.h"
#include "game/world/LevelFile.h"
#include "game/world/LevelHashes.h"
#include "game/world/LevelState.h"
#include "game/world/Motorbike.h"
#include "game/world/Particles.h"
#include "game/world/PhysicsDebugDraw.h"
#include "game/world/Player.h"
#include "game/world/PropFixtures.h"
#include "game/world/RaceTeardown.h"
#include "game/world/Replay.h"
#include "game/world/ReplayFile.h"
#include "game/world/WorldServices.h"
#include "game/world/physics/Physics.h"
#include "xt/base/Angles.h"
#include "xt/base/Log.h"

namespace {

using xt::kPi;
// Levels with this many elements are drawn with theme 2's lighter resources.
constexpr std::int32_t kHeavyLevelElements = 1001;
constexpr std::int32_t kMoonTheme = 5;

// A value read from a level file that Box2D would refuse (it asserts on non-finite
// positions and angles) counts as 0.
float finiteOrZero(float v) { return std::isfinite(v) ? v : 0.0f; }

// Clears every per-race flag, timer and counter so that nothing carries over from the previous
// ride. The start flags are set the other way: race_starting and race_countdown are true. The
// ghost time becomes kNoTime, and the games-played total goes up by one through countUp.
void resetRaceState(GameData& gd) {
  gd.setWas_impact_strong(0);
  gd.setWas_destructible_pickup(false);
  gd.setLe_can_edit(false);
  gd.setPhysics_debug_menu_on(false);
  gd.setIngame_debug_menu_on(false);
  gd.setLe_cam_type(0);
  gd.setIsFinished(false);
  gd.setIsCrashed(false);
  gd.setJump_angle_previous(0.0f);
  gd.setJump_angle_start(0.0f);
  gd.setJump_angle_total(0.0f);
  gd.setControls_enabled(false);
  gd.setWas_nitro_pickup(false);
  gd.setWas_impact(false);
  gd.setAcc_down(false);
  gd.setBrake_down(false);
  gd.setLeft_down(false);
  gd.setRight_down(false);
  gd.setRace_starting(true);
  gd.setRace_finished(false);
  gd.setRace_countdown(true);
  gd.setNew_stars(0);
  gd.setCamera_mode(false);
  gd.setGame_frame_count(0);
  gd.setGame_fade_timer(0);
  gd.setGame_finished_timer(0);
  gd.setGame_crash_timer(0);
  gd.setNitro_fuel_amount(0.0f);
  gd.removed_coins_clear();
  gd.removed_coins_queue_clear();
  gd.setSave_ghost_replay(false);
  gd.setRace_backflip_count(0);
  gd.setRace_backflip_queued_count(0);
  gd.setRace_frontflip_count(0);
  gd.setRace_frontflip_queued_count(0);
  gd.setRace_retry_count(0);
  gd.setRace_coins_count(0);
  gd.setRace_coins_queued_count(0);
  gd.setRace_pumpkins_count(0);
  gd.setRace_pumpkins_queued_count(0);
  gd.setGhost_replay_time(kNoTime);
  gd.setTotal_games_played(countUp(gd.total_games_played(), 1));
}

}  // namespace

void loadLevelTheme(GameData& gd, WorldResources& resources) {
  // A refused theme is replaced by theme 0 in the level data itself, so later readers of
  // level_theme see the theme that was really loaded.
  if (resources.loadThemeResources(gd.level_theme(), gd.player_character())) return;
  gameLog("[ERROR] Level theme %d cannot be shown: the level takes theme 0.", gd.level_theme());
  gd.setLevel_theme(0);
  if (!resources.loadThemeResources(0, gd.player_character())) gameLog("[ERROR] Theme 0 did not load either.");
}

bool isTutorialLevel(std::int32_t luid) { return (luid >= 1 && luid <= 3) || luid == 29; }

std::int32_t loadLevel(GameData& gd, const WorldServices& world, const std::string& path, bool init_pos,
                       bool add_dynamic_elements) {
  gameLog("[INFO] loadLevel::: %s", path.c_str());
  clearElements(gd);
  clearParticles(gd);
  // One teardown for every body: each pointer GameData holds is cleared with its body.
  destroyRaceWorld(gd);
  createEdgeBody(gd);

  const std::int32_t read = loadLevelFile(gd, world, path);
  // Any code other than kLevelFileOk is the file reader's own, and it is passed straight back to
  // the caller.
  if (read != kLevelFileOk) return read;

  // Only the game's own copies of its built-in levels are compared; downloaded levels may
  // carry any luid.
  const std::string dataPath = world.resources().dataPath();
  if (isBuiltInLevelFile(gd.actual_luid(), path, dataPath) &&
      !builtInLevelHashMatches(gd.actual_luid(), path, getLevelFileHash(path), dataPath)) {
    gameLog("[ERROR] built-in level %d was altered: %s", gd.actual_luid(), path.c_str());
    return kLevelBuiltInAltered;
  }

  level_info info = gd.getActualLevelInfo();
  const std::int32_t mode = gd.player_checkpoints();
  // Only player_checkpoints modes 0 and 1 index checkpoint_count; any other value records the
  // level as played and leaves the counts alone.
  if (mode >= 0 && mode < 2) info.checkpoint_count[mode] = gd.checkpoint_count();
  info.played = true;
  gd.setLevelInfo(gd.actual_luid(), info);

  // This runs before loadLevelTheme, so a level with 1001 or more elements loads theme 2's
  // resources. The moon theme keeps its own resources and its weaker gravity.
  if (gd.propCount() >= kHeavyLevelElements && gd.level_theme() != kMoonTheme) gd.setLevel_theme(2);
  if (b2World* world = gd.myWorld()) {
    // Gravity is along negative x because the physics frame is the level's frame turned a quarter:
    // a level point (x, y) becomes body position (y, -x).
    world->SetGravity(b2Vec2(gd.level_theme() == kMoonTheme ? -3.0f : -9.81f, 0.0f));
  }

  WorldResources& resources = world.resources();
  loadLevelTheme(gd, resources);
  // The tutorial atlas is only kept while a tutorial level is ridden.
  if (isTutorialLevel(gd.actual_luid())) {
    resources.loadTutorialAtlas();
  } else {
    resources.unloadTutorialAtlas();
  }

  // Props get their bodies only after the theme is settled, and the dynamic ones only when
  // add_dynamic_elements is set.
  addPropEdges(gd, add_dynamic_elements);

  gd.setLe_selected_element(-1);
  gd.setElement_selected_timer(0);
  gd.setLe_move_down(false);
  gd.setLe_rotate_down(false);
  gd.setLe_drag_down(false);

  // The value is folded into -180..180 degrees before conversion, so a normalized 270 becomes -90
  // and gives a start angle of -π/2.
  float a = gd.normalizeAngleDeg(finiteOrZero(gd.level_start_angle()));
  if (a > 180.0f) {
    a -= 360.0f;
  } else if (a < -180.0f) {
    a += 360.0f;
  }
  const float startAngle = a / 180.0f * kPi;

  std::shared_ptr<Player> player = gd.player();
  if (init_pos || !player) {
    player = std::make_shared<Player>();
    const GamePoint start = gd.level_start();
    // Example: a start point of (3, 5) in the level gives pos_x 5 and pos_y -3. The camera line
    // below maps that back to (3, 5).
    player->pos_x = finiteOrZero(start.y);
    player->pos_y = -finiteOrZero(start.x);
    player->angle = startAngle;
    gd.setPlayer(player);
  }
  player->prev_pos_x = player->pos_x;
  player->prev_pos_y = player->pos_y;
  gd.setActual_cam_pos({-player->pos_y, player->pos_x});

  createMotorbike(gd, player->pos_x, player->pos_y, player->angle);
  // The player's angle is read back from the frame body once it exists. atan2 gives the body's
  // rotation in -π..π, and its sign is flipped to the player's convention.
  if (const b2Body* frame = gd.mainBody()) {
    const b2Rot& rot = frame->GetTransform().q;
    player->angle = -std::atan2(rot.s, rot.c);
  }
  gd.setDriver_offset({0.0f, 0.0f});

  // The context's one debug drawer: every load points the new world at it again.
  attachTestRideDebugDraw(gd, world, b2Draw::e_shapeBit | b2Draw::e_jointBit | b2Draw::e_pairBit);

  resetRaceState(gd);
  initHudMessages(gd);
  // The snapshot is taken only after the ghost is loaded and the props have bodies, so a restart
  // returns to exactly this freshly loaded state.
  loadLevelGhost(gd, world.resources());
  saveLevelState(gd);

  gd.setGame_state(kStateRiding);
  // The animator is made once and reused by later loads; each load only reinitialises it.
  if (!gd.animator()) gd.setAnimator(std::make_shared<Animations>());
  gd.animator()->initAnimations();
  resetReplay(gd);

  static constexpr std::int32_t kTabSounds[4] = {65, 64, 63, 62};
  const std::int32_t tab = gd.menu_levels_tab();
  SoundSink& sound = world.sound();
  // Only level-menu tabs 0 to 3 have a start sound; any other tab starts the race silently.
  if (tab >= 0 && tab < 4) sound.playSfx(kTabSounds[tab], gd.sfx_volume() / 1.85f, false);

  // The state's start frame is read after initAnimations, so it counts from the reset animator.
  gd.setGame_state_start(gd.animator()->getFrame());
  sound.startEngineSound(gd.sfx_volume());
  sound.playEngineDownSound(false, gd.sfx_volume());

  gameLog("[INFO] loadLevel::: finished.");
  gd.setLevels_loaded(gd.levels_loaded() + 1);
  return kLevelLoaded;
}
