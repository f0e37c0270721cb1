// The race's multi-field transitions, each in one place: the hot keys call them today and
// the race screens' buttons will call the same ones.
#include "game/update/RaceTransitions.h"

#include <memory>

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

namespace {

void upClick(GameData& gd) { worldSound().playMenuClick(gd.sfx_volume(), true); }

}  // namespace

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
void retryRace(GameData& gd) {
  gd.setRace_retry_count(gd.race_retry_count() + 1);
  gd.setGame_state(kStateRiding);
  resetGame(gd);
  rebuildElementShadows();
}

void pauseRace(GameData& gd) {
  upClick(gd);
  clearEditorSelection(gd);
  gd.setCamera_mode(false);
  releaseRidingControls(gd);
  gd.setGame_state(kStatePaused);
  worldSound().stopEngineSound();
  worldSound().playEngineDownSound(false, gd.sfx_volume());
}

void resumeRace(GameData& gd, bool click) {
  if (click) upClick(gd);
  clearEditorSelection(gd);
  gd.setCamera_mode(false);
  clearContactFlags(gd);
  closeDebugOverlays(gd);
  gd.setLe_cam_type(0);
  // A race under way waits for a new key before it goes on.
  if (!gd.isFinished() && !gd.isCrashed()) {
    gd.setControls_enabled(false);
    gd.setRace_countdown(true);
  }
  gd.setGame_state(kStateRiding);
  worldSound().startEngineSound(gd.sfx_volume());
}

void rideFinishedRaceAgain(GameData& gd) {
  zeroRaceCounters(gd);
  uncheckCheckpoints(gd);
  resetGame(gd);
  rebuildElementShadows();
}

void restartRaceFromPause(GameData& gd) {
  gd.setGame_frame_count(0);
  gd.setRace_retry_count(0);
  uncheckCheckpoints(gd);
  gd.removed_coins_clear();
  gd.setRace_coins_count(0);
  gd.setRace_pumpkins_count(0);
  closeDebugOverlays(gd);
  gd.setGame_state(kStateRiding);
  resetGame(gd);
  rebuildElementShadows();
}

// The end of a test ride: back to the player's own levels, the edited level restored and
// saved.
void leaveTestRideToUserLevels(GameData& gd, GameTick& tick) {
  tearDownRaceBodies(gd, true);
  // The props go too, and whatever else is left in the world.
  destroyRaceWorld(gd);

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
  if (!gd.animator()) gd.setAnimator(std::make_shared<Animations>());
  gd.animator()->initAnimations();
  resetReplay(gd);
  levelEditor(tick).saveLevel(gd, false, false);

  gd.setMenu_levels_tab(4);
  gd.setDrag_fade(0.0f);
  gd.setLe_can_edit(false);
  gd.setLe_cam_pos(gd.menu_pod_center());
  gd.setLe_cam_type(0);
  worldResources().unloadThemeResources(gd.level_theme());
  worldResources().loadCardsAtlas();
  gd.setLe_download_menu_on(false);
  gd.setLe_reshare_menu_on(false);
  // The list scrolled to the slot just edited.
  gd.setLe_slots_offset(-(static_cast<float>(gd.actual_les()) - 0.25f) * gd.polaroid_width());
  if (!gd.user_music_on()) worldSound().playMenuMusic();

  gd.setGame_state(kStateUserLevels);
  gd.setGame_state_start(gd.animator()->getFrame());
}
