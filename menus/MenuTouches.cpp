// The menus' shared pieces: the layouts at the shell's picture sizes, the ways into the lists.
#include "menus/MenuTouches.h"

#include <cmath>

#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/update/GamePhases.h"
#include "game/update/MenuActions.h"
#include "game/world/Animations.h"
#include "game/world/Particles.h"
#include "game/world/WorldResources.h"

// Records the press point as both the drag's start and its previous position, and zeroes drag_fade
// so that a fling left from an earlier drag stops gliding.
void beginDrag(GameData& gd, const TouchAt& at) {
  gd.setLe_drag_down(true);
  gd.setLe_drag_start({at.d, at.x});
  gd.setLe_drag_prev({at.d, at.x});
  gd.setDrag_fade(0.0f);
}

float dragStep(GameData& gd, const TouchAt& at) {
  // A press that wandered this far (touch units) from where it began is no tap any more.
  constexpr float kTapSlop = 10.0f;
  // le_drag_prev keeps the pointer's x in its second member. For example, a previous x of 100 and
  // a current x of 106 give a step of 6, which becomes 12 on Retina and -12 on a flipped screen.
  float step = at.x - gd.le_drag_prev().y;
  if (gd.iRetina()) step *= 2.0f;
  if (gd.flip_screen()) step = -step;
  gd.setDrag_fade(step);
  gd.setLe_drag_prev({at.d, at.x});
  const GamePoint start = gd.le_drag_start();
  // Once the mark is set, later pointer positions measured against it lie far from it, so the
  // press stays a drag until the next beginDrag.
  if (std::fabs(at.d - start.x) > kTapSlop || std::fabs(at.x - start.y) > kTapSlop) gd.setLe_drag_start(kDraggedMark);
  return step;
}

std::span<const float> tickCardAngles(const GameTick& tick) {
  // Without a shell the span is empty.
  return tick.services.shell ? tick.services.shell->cardAngles() : std::span<const float>();
}

void leaveListToMainMenu(GameData& gd, WorldResources& resources) {
  gd.setLe_cam_pos(gd.menu_pod_center());
  gd.setPhysics_debug_menu_on(false);
  gd.setIngame_debug_menu_on(false);
  gd.setLe_cam_type(0);
  clearParticles(gd);
  resources.unloadCardsAtlas();
  resources.loadMainMenuScene(gd);
  gd.setTimer_pause(false);
  gd.setRace_countdown(false);
  gd.setCamera_mode(false);
  gd.setGame_state(kStateMainMenu);
}

void openLevelsTab(GameData& gd, WorldResources& resources, std::int32_t tab) {
  // Tabs 0 to 3 are the difficulty lists. le_can_edit stays false here, while openUserLevels sets
  // it true for tab 4.
  resources.refillRandomTables(gd);
  gd.setMenu_levels_tab(tab);
  gd.setDrag_fade(0.0f);
  gd.setLe_can_edit(false);
  resources.unloadMainMenuScene();
  resources.loadCardsAtlas();
  gd.setGame_state(kStateLevelSelect);
}

void openUserLevels(GameData& gd, WorldResources& resources, bool fromMainMenu) {
  resources.refillRandomTables(gd);
  gd.setMenu_levels_tab(4);
  gd.setDrag_fade(0.0f);
  gd.setLes_drag_offset(0.0f);
  gd.setActual_les(0);
  gd.setPhysics_debug_menu_on(false);
  gd.setIngame_debug_menu_on(false);
  gd.setLe_cam_type(0);
  gd.setLe_can_edit(true);
  // When the caller is the level list, the cards atlas is already loaded and the menu scene is
  // not, so nothing is swapped.
  if (fromMainMenu) {
    resources.unloadMainMenuScene();
    resources.loadCardsAtlas();
  }
  gd.setLe_download_menu_on(false);
  gd.setLe_reshare_menu_on(false);
  gd.setGame_state(kStateUserLevels);
  // Without an animator the state's start frame is 0.
  gd.setGame_state_start(gd.animator() ? gd.animator()->getFrame() : 0);
}
