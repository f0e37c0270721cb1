// The race's multi-field transitions, each in one place: the hot keys and the race screens'
// buttons call the same ones.
#include "game/update/RaceTransitions.h"

#include <algorithm>
#include <memory>
#include <string>

#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/update/GamePhases.h"
#include "game/update/MenuActions.h"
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

// The level bought with a star.
constexpr int kBuyLevelSound = 57;

// Plays the menu click at the effect volume, for pausing and resuming.
void upClick(GameData& gd, SoundSink& sound) { sound.playMenuClick(gd.sfx_volume(), true); }

}  // namespace

// These flags are cleared on resume, so impacts or pickups raised before the pause are not handled
// after it.
void clearContactFlags(GameData& gd) {
  gd.setWas_impact(false);
  gd.setWas_impact_strong(0);
  gd.setWas_impact_ragdoll(false);
  gd.setWas_impact_explode(false);
  gd.setWas_coin_pickup(false);
  gd.setWas_nitro_pickup(false);
  gd.setWas_destructible_pickup(false);
}

void releaseRidingControls(GameData& gd) {
  gd.setAcc_down(false);
  gd.setBrake_down(false);
  gd.setLeft_down(false);
  gd.setRight_down(false);
}

void clearEditorSelection(GameData& gd) {
  gd.setLe_move_down(false);
  gd.setLe_selected_element(-1);
  gd.setElement_selected_timer(0);
}

void closeDebugOverlays(GameData& gd) {
  gd.setPhysics_debug_menu_on(false);
  gd.setIngame_debug_menu_on(false);
}

// Once more from the last checked checkpoint.
void retryRace(GameData& gd, const WorldServices& world) {
  // The retry count is the only counter changed here; coins, pumpkins and checkpoints are left as
  // they are for `resetGame`.
  gd.setRace_retry_count(gd.race_retry_count() + 1);
  gd.setGame_state(kStateRiding);
  resetGame(gd, world.sound());
  rebuildElementShadows(world);
}

void pauseRace(GameData& gd, const WorldServices& world, bool click) {
  if (click) upClick(gd, world.sound());
  clearEditorSelection(gd);
  gd.setCamera_mode(false);
  releaseRidingControls(gd);
  gd.setGame_state(kStatePaused);
  // The running engine sound stops first, then the wind-down sound plays.
  world.sound().stopEngineSound();
  world.sound().playEngineDownSound(false, gd.sfx_volume());
}

void resumeRace(GameData& gd, const WorldServices& world, bool click) {
  if (click) upClick(gd, world.sound());
  clearEditorSelection(gd);
  gd.setCamera_mode(false);
  // Resuming drops any stale contact flags, closes the debug menus and resets the editor camera
  // type.
  clearContactFlags(gd);
  closeDebugOverlays(gd);
  gd.setLe_cam_type(0);
  // A race under way waits for a new key before it goes on.
  if (!gd.isFinished() && !gd.isCrashed()) {
    gd.setControls_enabled(false);
    gd.setRace_countdown(true);
  }
  gd.setGame_state(kStateRiding);
  world.sound().startEngineSound(gd.sfx_volume());
}

void rideFinishedRaceAgain(GameData& gd, const WorldServices& world) {
  // Race counters and checkpoints are zeroed before `resetGame`, so the reset starts from the
  // beginning of the level.
  zeroRaceCounters(gd);
  uncheckCheckpoints(gd);
  resetGame(gd, world.sound());
  rebuildElementShadows(world);
}

// Unlike a retry, this clears the frame clock, the retries, the removed coins and the coin and
// pumpkin counts before the reset.
void restartRaceFromStart(GameData& gd, const WorldServices& world) {
  gd.setGame_frame_count(0);
  gd.setRace_retry_count(0);
  uncheckCheckpoints(gd);
  gd.removed_coins_clear();
  gd.setRace_coins_count(0);
  gd.setRace_pumpkins_count(0);
  closeDebugOverlays(gd);
  gd.setGame_state(kStateRiding);
  resetGame(gd, world.sound());
  rebuildElementShadows(world);
}

void goToNextLevel(GameData& gd, const WorldServices& world, bool savePrefs) {
  std::int32_t luid = 0;
  std::int32_t tab = 0;
  bool unlocked = false;
  const std::int32_t currentTab = gd.menu_levels_tab();
  // It first looks after the level just ridden. If nothing is found, it searches again from
  // `currentTab * 100`, the first luid of the current difficulty.
  bool found = findNextLevel(gd, gd.actual_luid(), currentTab, &luid, &tab, &unlocked, true);
  if (!found) found = findNextLevel(gd, currentTab * 100, currentTab, &luid, &tab, &unlocked, true);
  gameLog("is_next: %d", found ? 1 : 0);
  if (!found) return;
  gd.setNext_levels_found(gd.next_levels_found() + 1);

  if (!unlocked) {
    // A locked level with no stars in the bank is left alone, with no sound and no change.
    if (gd.stars_bank() <= 0) return;
    world.sound().playSfx(kBuyLevelSound, gd.sfx_volume(), false);
    gameLog("buying level %d", luid);
    gd.unlockLevel(luid);
    gd.setStars_bank(gd.stars_bank() - 1);
    if (savePrefs) gd.saveUserPrefs();
    gd.setAnimate_level_unlock(true);
    gd.setLevel_unlock_timer(0);
    gd.setLevel_unlock_slot_id(-1);
    // Buying only unlocks the level and starts the unlock animation; it is not loaded here.
    return;  // the next press rides it
  }

  // Bodies are torn down before the luid and tab change, while they still belong to the old level.
  tearDownRaceBodies(gd, world.sound(), false);
  // Example: luid 305 in tab 3 gives level number 5 and list slot 4.
  const std::int32_t number = luid - tab * 100;
  gd.setMenu_levels_tab(tab);
  gd.setActual_luid(luid);
  gd.unlockLevel(luid);
  const std::string path = gd.getFullLevelPath(tab, number);
  gd.setMenu_levels_slot(number - 1);
  if (const std::int32_t place = levelMenuPosition(tab, number); place > 0) gd.setMenu_levels_slot_orderd(place);
  gameLog("loading level:%s", path.c_str());
  // Both online flags are cleared, so the next level counts toward the lifetime totals.
  gd.setOnline_level(0);
  gd.setOnline_unofficial_level(0);
  zeroRaceCounters(gd);
  gd.setActual_level_name(gd.getLocalLevelName(tab, gd.menu_levels_slot()));
  set_loadlevel_a_file_path(gd, path);
  gd.setLoadlevel_a_init_pos(true);
  gd.setLoadlevel_a_add_dynamic_elements(true);
  gd.fadeIn(2);  // the level loads once the screen is covered
}

void leaveRaceToLevelList(GameData& gd, GameTick& tick) {
  // A test ride goes back to the player's own levels; any other ride fades out with fade 1.
  if (gd.le_can_edit()) {
    leaveTestRideToUserLevels(gd, tick);
  } else {
    gd.fadeIn(1);
  }
}

void leaveRaceForEditor(GameData& gd, GameTick& tick) { levelEditor(tick).returnToEditor(gd, tick); }

// The end of a test ride: back to the player's own levels, the edited level restored and
// saved.
void leaveTestRideToUserLevels(GameData& gd, GameTick& tick) {
  const WorldServices& world = tick.services.world;
  // Bodies are torn down first, then `destroyRaceWorld` removes everything else in the world.
  tearDownRaceBodies(gd, world.sound(), true);
  // The props go too, and whatever else is left in the world.
  destroyRaceWorld(gd);

  // The edited level is restored before anything else is reset, so `saveEditedLevel` writes the
  // level as edited, not as ridden.
  restoreLevelState(gd);
  uncheckCheckpoints(gd);
  gd.setGame_frame_count(0);
  gd.setNitro_fuel_amount(0.0f);
  gd.setCamera_mode(false);
  clearEditorSelection(gd);
  closeDebugOverlays(gd);
  gd.setLe_locations_counter(1);
  gd.setLe_testing_level(false);
  gd.setLe_sharing_menu_on(false);
  gd.setOnline_level(0);
  gd.setOnline_unofficial_level(0);
  // An animator is created if none exists. It must be initialised before `getFrame` is read for
  // `game_state_start` at the end.
  if (!gd.animator()) gd.setAnimator(std::make_shared<Animations>());
  gd.animator()->initAnimations();
  resetReplay(gd);
  levelEditor(tick).saveEditedLevel(gd, world);

  gd.setMenu_levels_tab(4);
  gd.setDrag_fade(0.0f);
  gd.setLe_can_edit(false);
  gd.setLe_cam_pos(gd.menu_pod_center());
  gd.setLe_cam_type(0);
  world.resources().unloadThemeResources(gd.level_theme());
  world.resources().loadCardsAtlas();
  gd.setLe_download_menu_on(false);
  gd.setLe_reshare_menu_on(false);
  // The list scrolled to the slot just edited.
  gd.setLe_slots_offset(-(static_cast<float>(gd.actual_les()) - 0.25f) * gd.polaroid_width());
  if (!gd.user_music_on()) world.sound().playMenuMusic();

  gd.setGame_state(kStateUserLevels);
  gd.setGame_state_start(gd.animator()->getFrame());
}
