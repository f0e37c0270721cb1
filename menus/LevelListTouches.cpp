// The level selection (state 4): the back button, the tabs, and the row of cards that is
// dragged, flung and tapped. A tap plays a level, or unlocks a locked one with a star; the
// joker levels open only once every star before them is won.
#include <cmath>
#include <cstdlib>

#include "game/state/Alerts.h"
#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/update/GamePhases.h"
#include "game/world/Particles.h"
#include "game/world/WorldResources.h"
#include "game/world/WorldServices.h"
#include "menus/MenuTouches.h"
#include "screens/Controls.h"
#include "sharing/OnlineLevelPlay.h"
#include "xt/base/Log.h"

namespace {

constexpr std::int32_t kUserLevelsTab = 4;
constexpr std::int32_t kUnlockSound = 57;
// A release this far (touch units) across from where its press began is no tap.
constexpr float kTapSlop = 10.0f;
// A row still gliding faster than this (pixels a tick) is not tapped.
constexpr float kGlideStill = 0.01f;

// What can be pressed on the screen, as it is drawn: back, the tabs, the cards and the row's
// band (screens/Controls.h).
ScreenControls listControls(const GameData& gd, const GameTick& tick, const TouchAt& at) {
  const UiMetrics m = touchMetrics(gd, at);
  TickSpriteSizes sizes(tick);
  return levelListControls(gd, m, sizes, tickCardAngles(tick));
}

bool isDifficultyTab(std::int32_t tab) { return tab >= 0 && tab < kUserLevelsTab; }

void playBuiltInLevel(GameData& gd, std::int32_t tab, std::int32_t n, std::int32_t k) {
  const std::string path = gd.getFullLevelPath(tab, n);
  gd.setActual_luid(tab * 100 + n);
  gameLog("actual_luid: %d", gd.actual_luid());
  gd.setMenu_levels_slot(n - 1);
  gd.setMenu_levels_slot_orderd(k);
  gd.setOnline_level(0);
  gd.setOnline_unofficial_level(0);
  gd.setActual_level_name(gd.getLocalLevelName(tab, n - 1));
  gd.setLoadlevel_a_file_path(path);
  gd.setLoadlevel_a_init_pos(true);
  gd.setLoadlevel_a_add_dynamic_elements(true);
  gd.fadeIn(2);
}

void unlockWithStar(GameData& gd, const GameTick& tick, std::int32_t tab, std::int32_t n, std::int32_t k) {
  tick.services.world.sound().playSfx(kUnlockSound, gd.sfx_volume(), false);
  gd.setActual_luid(tab * 100 + n);
  gd.setMenu_levels_slot(n - 1);
  gd.setMenu_levels_slot_orderd(k);
  gd.setOnline_level(0);
  gd.setOnline_unofficial_level(0);
  gd.unlockLevel(gd.actual_luid());
  gd.setStars_bank(gd.stars_bank() - 1);
  gd.saveUserPrefs();
  gd.setAnimate_level_unlock(true);
  gd.setLevel_unlock_timer(0);
  gd.setLevel_unlock_slot_id(k);
}

void refuseUnlock(GameData& gd, bool hidden) {
  if (hidden) {
    showFailureAlert(gd, "Joker Card", "Get all stars up to this point to unlock hidden level!");
  } else {
    showFailureAlert(gd, "Can't unlock level",
                     "You need at least one star to unlock the level! Collect stars by completing goals.");
  }
}

void playDownloadedLevel(GameData& gd, const WorldServices& world, std::int32_t tab, std::int32_t k,
                         std::int32_t count) {
  const std::int32_t i = k - count - 1;
  gameLog("clicked on download for slot #%d, (%d)", k - count, i);
  gd.setActual_les(i);
  const platform::PlistValue entry = gd.getDownloadedLevel(tab, i);
  // The "more" card and any card past the row have no level behind them.
  if (entry.isNone()) return;
  gd.setOnline_id(entry.objectForKey("id").intValue());
  gd.setOnline_ids(entry.objectForKey("ids").stringValue());
  gd.setOnline_name("");
  gd.setOnline_edit(false);
  playOnlineLevel(gd, world, gd.online_id(), gd.online_edit());
  gd.setOnline_unofficial_level(0);
}

// Card k of the row (from 1) tapped.
void tapCard(GameData& gd, const GameTick& tick, std::int32_t k) {
  playMenuClick(tick, gd.sfx_volume(), false);
  const std::int32_t tab = gd.menu_levels_tab();
  if (!isDifficultyTab(tab)) return;
  gameLog("clicked on level slot #%d", k);
  gd.setLevel_slot_clicks(gd.level_slot_clicks() + 1);
  const std::int32_t count = levelCountOfDifficulty(tab);
  if (k > count) {
    playDownloadedLevel(gd, tick.services.world, tab, k, count);
    return;
  }
  const std::int32_t n = levelMenuOrder(tab)[k - 1];
  const std::int32_t luid = tab * 100 + n;
  bool hidden = isSpecialLevel(luid, tab);
  bool open = gd.getLevelInfo(luid).unlocked;
  std::int32_t percent = 0;
  // A joker opens by itself once every star of the levels ahead of it in the row is won:
  // the same rule the card's drawing uncovers it by.
  if (!open && hidden && hiddenLevelStarsWon(gd, tab, n, &percent)) {
    gd.unlockLevel(luid);
    open = true;
    hidden = false;
  }
  if (open) {
    playBuiltInLevel(gd, tab, n, k);
  } else if (gd.stars_bank() > 0 && !hidden) {
    unlockWithStar(gd, tick, tab, n, k);
  } else {
    refuseUnlock(gd, hidden);
  }
}

}  // namespace

void levelListTouchBegan(GameData& gd, GameTick& tick, const TouchAt& at) {
  if (!at.pressedHere) return;
  const ScreenControls controls = listControls(gd, tick, at);
  // One control takes the press: a tab's label over the row's band is the tab's, and starts
  // no drag that would keep the tab from answering the release.
  const ScreenControl* hit = controls.at(gd, at.d, at.x);
  if (!hit) return;
  playMenuClick(tick, gd.sfx_volume(), true);
  if (hit->onRow) beginDrag(gd, at);
}

void levelListTouchMoved(GameData& gd, GameTick&, const TouchAt& at) {
  const float step = dragStep(gd, at);
  const std::int32_t tab = gd.menu_levels_tab();
  // Each difficulty keeps its own offset; the user levels are no row of this screen.
  if (gd.le_drag_down() && isDifficultyTab(tab)) setLevelTabOffset(gd, tab, levelTabOffset(gd, tab) + step);
}

void levelListTouchEnded(GameData& gd, GameTick& tick, const TouchAt& at) {
  // Buttons act only for a press made on this screen as it is drawn now.
  const ScreenControl* hit = nullptr;
  ScreenControls controls;
  if (at.pressedHere) {
    controls = listControls(gd, tick, at);
    hit = controls.at(gd, at.d, at.x);
  }
  bool consumed = false;
  if (hit && hit->is(ControlId::ListBack)) {
    playMenuClick(tick, gd.sfx_volume(), false);
    leaveListToMainMenu(gd, tick.services.world.resources());
    consumed = true;
  } else if (hit && hit->is(ControlId::ListTab) && !gd.le_drag_down()) {
    // A drag of the row that ends on a tab switches nothing.
    playMenuClick(tick, gd.sfx_volume(), false);
    if (isDifficultyTab(hit->index)) {
      tick.services.world.resources().refillRandomTables(gd);
      // Each tab keeps its own scroll offset: only the tab shown changes.
      gd.setMenu_levels_tab(hit->index);
      gd.setDrag_fade(0.0f);
    } else {
      openUserLevels(gd, tick.services.world.resources(), false);
    }
    consumed = true;
  }
  if (gd.le_drag_down()) gd.setLe_drag_down(false);
  if (consumed || !hit || gd.game_state() != kStateLevelSelect) return;
  if (std::fabs(gd.drag_fade()) > kGlideStill) return;
  // Between and under the cards nothing is tapped.
  if (!hit->is(ControlId::LevelCard)) return;
  if (!(std::fabs(at.x - gd.le_drag_start().y) < kTapSlop)) return;
  tapCard(gd, tick, hit->index + 1);
}
