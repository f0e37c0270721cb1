// The main menu (state 3): the difficulty cards and the editor card, the checkpoint setting,
// options, exit with its confirmation, the game service's two panels, and the character
// panel's carousel. The settings panel has its own blocks, called from here while it is shown.

#include <optional>

#include "game/state/Alerts.h"
#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/update/GamePhases.h"
#include "menus/MenuTouches.h"
#include "screens/Controls.h"
#include "xt/base/Log.h"

namespace {

// The difficulty card of the player's own levels.
constexpr std::int32_t kUserLevelsCard = 4;
// The character panel's switch, ticks.
constexpr std::int32_t kPanelFade = 20;
constexpr float kCameraSwitch = 20.0f;

bool panelShown(const GameData& gd) { return gd.achievements_on() || gd.gc_leaderboards_on(); }

// What can be pressed on the menu and its panels, as drawn (screens/Controls.h).
ScreenControls menuControls(const GameData& gd, const GameTick& tick, const TouchAt& at) {
  const UiMetrics m = touchMetrics(gd, at);
  TickSpriteSizes sizes(tick);
  return mainMenuControls(gd, m, sizes);
}

// The control of that id under the pointer, if that is what lies there.
std::optional<ScreenControl> hitOf(const GameData& gd, const GameTick& tick, const TouchAt& at, ControlId id) {
  const ScreenControls controls = menuControls(gd, tick, at);
  const ScreenControl* hit = controls.at(gd, at.d, at.x);
  if (hit && hit->is(id)) return *hit;
  return std::nullopt;
}

// The checkpoint setting of play (and of the boards shown with it). On a press the click
// plays whenever the bar is hit; while dragging only when the setting changes.
void modeSelector(GameData& gd, const GameTick& tick, const TouchAt& at, bool press) {
  const std::optional<ScreenControl> third = hitOf(gd, tick, at, ControlId::CheckpointMode);
  if (!third) return;
  const std::int32_t mode = third->index;
  const bool changed = mode != gd.player_checkpoints();
  if (press || changed) playMenuClick(tick, gd.sfx_volume(), false);
  if (press) gd.setLe_drag_down(true);
  gd.setPlayer_checkpoints(mode);
  gd.setLeaderboard_checkpoints(mode);
  if (!changed) return;
  gd.countStarsUnlocked(gd.player_checkpoints());
  if (!gd.gc_available()) return;
  gd.setTopTenGlobalCount(0);
  gd.setTopTenFriendsCount(0);
  loadFriendsTopScores(gd);
  loadGlobalTopScores(gd);
}

// The leaderboards panel's tabs: which checkpoint setting's board is shown.
void leaderboardTabs(GameData& gd, const GameTick& tick, const TouchAt& at) {
  const std::optional<ScreenControl> third = hitOf(gd, tick, at, ControlId::BoardMode);
  if (!third) return;
  const std::int32_t mode = third->index;
  playMenuClick(tick, gd.sfx_volume(), false);
  gd.setLe_drag_down(true);
  const bool changed = mode != gd.leaderboard_checkpoints();
  gd.setLeaderboard_checkpoints(mode);
  if (!changed || !gd.gc_available()) return;
  gd.setLeaderboardCount(mode, 0);
  loadLeaderboardPage(gd, mode);
}

void dragCarousel(GameData& gd, const TouchAt& at) {
  const float step = dragStep(gd, at);
  if (gd.le_drag_down()) gd.setCharacter_menu_offset(gd.character_menu_offset() + step);
}

// The carousel's step for the rider shown first when the panel opens on `character`.
float carouselStepOf(std::int32_t character) {
  switch (character) {
    case 1:
      return 2.0f;
    case 4:
      return 3.0f;
    case 3:
      return 4.0f;
    case 2:
      return 5.0f;
    case 0:
      return 6.0f;
    default:
      return 1.0f;  // rider 5, and anything outside the six
  }
}

void switchCharacterPanel(GameData& gd, bool open) {
  gd.setCharacter_menu_on(open);
  gd.setCharacter_menu_fading(open ? kPanelFade : -kPanelFade);
  gd.setLe_cam_change_duration(kCameraSwitch);
  gd.setLe_cam_change_timer(gd.le_cam_change_duration());
}

// The rider the ring has settled on is the one chosen: the tick keeps player_character on it.
void closeCharacterPanel(GameData& gd) {
  gameLog("[INFO] Rider %d chosen.", gd.player_character());
  gd.setRiders_chosen(gd.riders_chosen() + 1);
  switchCharacterPanel(gd, false);
}

void openCharacterPanel(GameData& gd, const TouchAt& at) {
  gd.setCharacter_menu_offset(0.35f * at.H * carouselStepOf(gd.player_character()));
  gameLog("[INFO] Rider panel opened on rider %d.", gd.player_character());
  gd.setRider_panel_opens(gd.rider_panel_opens() + 1);
  switchCharacterPanel(gd, true);
  gd.setLe_drag_down(false);
}

void characterPanelEnded(GameData& gd, const GameTick& tick, const TouchAt& at) {
  if (gd.character_menu_fading() != 0) {
    // Nothing acts while the panel switches, but a drag still ends with its release: a
    // ring left held would never settle on a rider.
    gd.setLe_drag_down(false);
    return;
  }
  playMenuClick(tick, gd.sfx_volume(), false);
  const ScreenControls controls = menuControls(gd, tick, at);
  const ScreenControl* hit = at.pressedHere ? controls.at(gd, at.d, at.x) : nullptr;
  const float P = 0.35f * at.H;
  if (hit) {
    // The arrows turn the ring one rider on; a press that became a drag has turned it already.
    const bool tapped = !(gd.le_drag_start() == kDraggedMark);
    if (tapped && hit->is(ControlId::RiderLeft)) gd.setDrag_fade(gd.drag_fade() + P / 3.0f);
    if (tapped && hit->is(ControlId::RiderRight)) gd.setDrag_fade(gd.drag_fade() - P / 3.0f);
    if (hit->is(ControlId::RiderSelect) || hit->is(ControlId::RiderBack)) closeCharacterPanel(gd);
  }
  if (gd.le_drag_down()) gd.setLe_drag_down(false);
}

void openQuitConfirmation(GameData& gd) { showConfirmAlert(gd, 9, "CONFIRM", "DO YOU REALLY WANT TO QUIT THE GAME?"); }

void mainPageEnded(GameData& gd, const GameTick& tick, const TouchAt& at) {
  const ScreenControls controls = menuControls(gd, tick, at);
  const ScreenControl* hit = controls.at(gd, at.d, at.x);
  if (!hit) return;
  switch (hit->id) {
    case ControlId::Options:
      playMenuClick(tick, gd.sfx_volume(), false);
      gd.setSettings_menu_on(true);
      gd.setSettings_menu_drag_on(0);
      break;
    case ControlId::Exit:
      playMenuClick(tick, gd.sfx_volume(), false);
      openQuitConfirmation(gd);
      break;
    case ControlId::Achievements:
      playMenuClick(tick, gd.sfx_volume(), false);
      gameLog("loading achievements");
      if (!gd.achievements_on()) gd.setAchievements_on(true);
      break;
    case ControlId::Leaderboards:
      playMenuClick(tick, gd.sfx_volume(), false);
      gameLog("loading leaderboards");
      if (!gd.gc_leaderboards_on()) {
        gd.setGc_leaderboards_on(true);
        for (std::int32_t mode : {1, 0, 2}) loadLeaderboardPage(gd, mode);
      }
      break;
    case ControlId::DifficultyCard:
      playMenuClick(tick, gd.sfx_volume(), false);
      if (hit->index < kUserLevelsCard) {
        openLevelsTab(gd, tick.services.world.resources(), hit->index);
      } else {
        openUserLevels(gd, tick.services.world.resources(), true);
      }
      break;
    case ControlId::Rider:
      if (gd.character_menu_fading() != 0) break;
      playMenuClick(tick, gd.sfx_volume(), false);
      openCharacterPanel(gd, at);
      break;
    default:
      break;
  }
}

}  // namespace

void mainMenuTouchBegan(GameData& gd, GameTick& tick, const TouchAt& at) {
  if (!at.pressedHere) return;
  const bool panel = panelShown(gd);
  const ScreenControls controls = menuControls(gd, tick, at);
  const ScreenControl* hit = controls.at(gd, at.d, at.x);
  if (gd.settings_menu_on() && !panel) {
    settingsTouchBegan(gd, tick, at);
  } else if (hit && !hit->is(ControlId::CheckpointMode) && !hit->is(ControlId::BoardMode)) {
    // The setting thirds click as they are chosen (below).
    playMenuClick(tick, gd.sfx_volume(), true);
    if (gd.character_menu_on() && hit->onRow) beginDrag(gd, at);
  }
  const bool fading = gd.character_menu_fading() != 0;
  if (!gd.settings_menu_on() && !gd.character_menu_on() && !panel && !fading) modeSelector(gd, tick, at, true);
  if (gd.gc_leaderboards_on() && !fading) leaderboardTabs(gd, tick, at);
}

void mainMenuTouchMoved(GameData& gd, GameTick& tick, const TouchAt& at) {
  if (gd.settings_menu_drag_on() != 0) {
    settingsTouchMoved(gd, tick, at);
  } else if (gd.character_menu_on()) {
    dragCarousel(gd, at);
  }
  if (!at.pressedHere) return;
  const bool fading = gd.character_menu_fading() != 0;
  if (!gd.settings_menu_on() && !gd.character_menu_on() && !panelShown(gd) && !fading)
    modeSelector(gd, tick, at, false);
  if (gd.gc_leaderboards_on() && !fading) leaderboardTabs(gd, tick, at);
}

void mainMenuTouchEnded(GameData& gd, GameTick& tick, const TouchAt& at) {
  if (panelShown(gd)) {
    if (at.pressedHere && hitOf(gd, tick, at, ControlId::PanelBack)) {
      playMenuClick(tick, gd.sfx_volume(), false);
      gd.setAchievements_on(false);
      gd.setGc_leaderboards_on(false);
    }
    // A drag across the boards' tabs ends with its release like every other.
    gd.setLe_drag_down(false);
  } else if (gd.settings_menu_on()) {
    settingsTouchEnded(gd, tick, at);
  } else if (gd.character_menu_on()) {
    characterPanelEnded(gd, tick, at);
  } else {
    if (at.pressedHere) mainPageEnded(gd, tick, at);
    gd.setLe_drag_down(false);
  }
}
