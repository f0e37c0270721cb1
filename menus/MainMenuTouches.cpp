// The main menu (state 3): the difficulty cards and the editor card, the checkpoint setting,
// options, exit with its confirmation, the game service's two panels, and the character
// panel's carousel. The settings panel has its own blocks, called from here while it is shown.

#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/update/GamePhases.h"
#include "menus/MenuTouches.h"
#include "xt/base/Log.h"

namespace {

constexpr std::int32_t kDifficulties = 4;
// The checkpoint setting of each third of the mode bar, left to right.
constexpr std::int32_t kThirdModes[3] = {1, 0, 2};
// The character panel's switch, ticks.
constexpr std::int32_t kPanelFade = 20;
constexpr float kCameraSwitch = 20.0f;
// The sizes the rectangles are made from: the mode bar (any of the three setting pictures,
// which share a size) and a carousel portrait, which serves as its arrow.
constexpr const char* kModeBarSprite = "Menu-Item-Checkpoints-01-Extra.tga";
constexpr const char* kPortraitSprite = "Store-Selector-Character-Rallyvane.tga";

bool panelShown(const GameData& gd) { return gd.achievements_on() || gd.gc_leaderboards_on(); }

// The panels' close button, and the settings button under it: the top-left fifth.
OverlayRect topLeftCorner(const TouchAt& at) { return {0.0f, at.H, 0.2f * at.W, 0.2f * at.H}; }

// The main page. The difficulty cards are pressed anywhere on their full height and released
// on their lower 60 %, which is what shows above the bottom edge; across they answer where
// they are drawn. The editor card answers wherever it is drawn. The character, in the middle of the screen, answers a
// wider area on release.
struct MainPage {
  OverlayRect settings, quit, achievements, leaderboards;
  OverlayRect cardPress[kDifficulties + 1], cardRelease[kDifficulties + 1];  // the last: user levels
  OverlayRect characterPress, characterRelease;
};

MainPage mainPage(const GameData& gd, const GameTick& tick, const TouchAt& at) {
  const UiMetrics m = touchMetrics(gd, at);
  TickSpriteSizes sizes(tick);
  const MainMenuButtons buttons = mainMenuButtons(m, sizes);
  MainPage out;
  out.settings = topLeftCorner(at);
  out.quit = buttons.exit.area;
  out.achievements = buttons.achievements.area;
  out.leaderboards = buttons.leaderboards.area;
  const DifficultyCardsLayout cards = difficultyCardsLayout(gd, m, sizes, false, gd.level_difficulty_buttons_offset());
  const float h = cards.cards[0].h;
  for (std::size_t i = 0; i < kDifficulties; ++i) {
    const OverlayRect& drawn = cards.cards[i];
    out.cardPress[i] = {drawn.x, h, drawn.w, h};
    out.cardRelease[i] = {drawn.x, 0.6f * h, drawn.w, 0.6f * h};
  }
  // The editor card does not slide and stands taller than the others: it answers on the
  // whole of what is drawn, its label and the top of its wrench included.
  out.cardPress[kDifficulties] = cards.editor;
  out.cardRelease[kDifficulties] = cards.editor;
  out.characterPress = {0.3f * at.W, 0.85f * at.H, 0.4f * at.W, 0.4f * at.H};
  out.characterRelease = {0.2f * at.W, 0.85f * at.H, 0.6f * at.W, 0.45f * at.H};
  return out;
}

// The character panel: the ring of riders round the line m, one rider every P.
struct CharacterPanel {
  OverlayRect carousel, left, right, select, back;
  float P = 0.0f;
};

CharacterPanel characterPanel(const GameData& gd, const GameTick& tick, const TouchAt& at) {
  TickSpriteSizes sizes(tick);
  CharacterPanel out;
  out.P = 0.35f * at.H;
  const float m = at.W - 1.45f * out.P;
  float q = at.s * sizes.spriteSize(kPortraitSprite).h;
  if (gd.iRetina()) q *= 2.0f;
  out.carousel = {0.0f, 0.9f * at.H, at.W, (gd.iPad() ? 0.75f : 0.65f) * at.H};
  out.left = {m - 1.5f * out.P, 0.83f * at.H, out.P, q};
  out.right = {m + 0.5f * out.P, 0.83f * at.H, out.P, q};
  out.select = {m + 0.7f * out.P, 0.2f * at.H, 0.3f * at.W, 0.2f * at.H};
  out.back = {0.0f, 0.3f * at.H, 0.3f * at.W, 0.3f * at.H};
  return out;
}

// The setting under the pointer on a mode bar whose top is at `top` (a fraction of H), or -1.
std::int32_t modeUnderPointer(const GameData& gd, const GameTick& tick, const TouchAt& at, float top) {
  TickSpriteSizes sizes(tick);
  const OverlaySize bar = sizes.spriteSize(kModeBarSprite);
  const float third = 0.4f * at.s * bar.w;
  const float left = 0.5f * at.W - 0.6f * at.s * bar.w;
  const float height = 1.2f * at.s * bar.h;
  for (std::size_t i = 0; i < 3; ++i) {
    if (isPointInButton(gd, at, left + static_cast<float>(i) * third, top * at.H, third, height)) return kThirdModes[i];
  }
  return -1;
}

// The checkpoint setting of play (and of the boards shown with it). On a press the click
// plays whenever the bar is hit; while dragging only when the setting changes.
void modeSelector(GameData& gd, const GameTick& tick, const TouchAt& at, bool press) {
  const std::int32_t mode = modeUnderPointer(gd, tick, at, 0.335f);
  if (mode < 0) return;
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
  const std::int32_t mode = modeUnderPointer(gd, tick, at, 0.82f);
  if (mode < 0) return;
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
  const CharacterPanel panel = characterPanel(gd, tick, at);
  if (at.pressedHere) {
    // The arrows turn the ring one rider on; a press that became a drag has turned it already.
    if (!(gd.le_drag_start() == kDraggedMark)) {
      if (isPointInRect(gd, at, panel.left)) gd.setDrag_fade(gd.drag_fade() + panel.P / 3.0f);
      if (isPointInRect(gd, at, panel.right)) gd.setDrag_fade(gd.drag_fade() - panel.P / 3.0f);
    }
    if (isPointInRect(gd, at, panel.select)) closeCharacterPanel(gd);
  }
  if (gd.le_drag_down()) gd.setLe_drag_down(false);
  if (at.pressedHere && gd.character_menu_fading() == 0 && isPointInRect(gd, at, panel.back)) closeCharacterPanel(gd);
}

void openQuitConfirmation(GameData& gd) {
  gd.setUi_alert_action(9);
  gd.setUi_alert_title("CONFIRM");
  gd.setUi_alert_message("DO YOU REALLY WANT TO QUIT THE GAME?");
  gd.setUi_alert_ok_button_title("YES");
  gd.setUi_alert_cancel_button_title("NO");
  gd.setUi_alert_on(true);
}

void mainPageEnded(GameData& gd, const GameTick& tick, const TouchAt& at) {
  const MainPage page = mainPage(gd, tick, at);
  auto released = [&](const OverlayRect& r) {
    if (!isPointInRect(gd, at, r)) return false;
    playMenuClick(tick, gd.sfx_volume(), false);
    return true;
  };
  if (released(page.settings)) {
    gd.setSettings_menu_on(true);
    gd.setSettings_menu_drag_on(0);
  }
  if (released(page.quit)) openQuitConfirmation(gd);
  if (gd.gc_available()) {
    if (released(page.achievements)) {
      gameLog("loading achievements");
      if (!gd.achievements_on()) gd.setAchievements_on(true);
    }
    if (released(page.leaderboards)) {
      gameLog("loading leaderboards");
      if (!gd.gc_leaderboards_on()) {
        gd.setGc_leaderboards_on(true);
        for (std::int32_t mode : {1, 0, 2}) loadLeaderboardPage(gd, mode);
      }
    }
  }
  // Neighbouring cards overlap a few pixels where they are drawn: one release opens one list.
  for (std::int32_t i = 0; i <= kDifficulties; ++i) {
    if (!released(page.cardRelease[i])) continue;
    if (i < kDifficulties) {
      openLevelsTab(gd, tick.services.world.resources(), i);
    } else {
      openUserLevels(gd, tick.services.world.resources(), true);
    }
    break;
  }
  if (gd.character_menu_fading() == 0 && released(page.characterRelease)) openCharacterPanel(gd, at);
}

}  // namespace

void mainMenuTouchBegan(GameData& gd, GameTick& tick, const TouchAt& at) {
  if (!at.pressedHere) return;
  const bool panel = panelShown(gd);
  if (panel && isPointInRect(gd, at, topLeftCorner(at))) playMenuClick(tick, gd.sfx_volume(), true);
  if (gd.settings_menu_on()) {
    settingsTouchBegan(gd, tick, at);
  } else if (gd.character_menu_on()) {
    if (isPointInRect(gd, at, characterPanel(gd, tick, at).carousel)) {
      playMenuClick(tick, gd.sfx_volume(), true);
      beginDrag(gd, at);
    }
  } else if (!panel) {
    // Under a panel the page's buttons are covered: they neither act nor click.
    const MainPage page = mainPage(gd, tick, at);
    bool hit = isPointInRect(gd, at, page.settings) || isPointInRect(gd, at, page.quit);
    if (gd.gc_available())
      hit = hit || isPointInRect(gd, at, page.achievements) || isPointInRect(gd, at, page.leaderboards);
    for (const OverlayRect& card : page.cardPress) hit = hit || isPointInRect(gd, at, card);
    if (hit) playMenuClick(tick, gd.sfx_volume(), true);
    if (isPointInRect(gd, at, page.characterPress)) playMenuClick(tick, gd.sfx_volume(), true);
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
    if (at.pressedHere && isPointInRect(gd, at, topLeftCorner(at))) {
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
