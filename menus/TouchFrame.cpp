// The frame every pointer handler shares: the pointer read once into screen pixels, the
// alert box in front of every screen, and the block of the screen being shown.
#include <climits>

#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/update/GamePhases.h"
#include "game/world/WorldServices.h"
#include "menus/MenuTouches.h"
#include "menus/TouchBlocks.h"
#include "screens/Controls.h"

namespace {

// The pointer as the blocks read it. The touch fields are the screen turned a quarter: the
// first runs down from the top edge, the second from the right edge to the left.
TouchAt touchAt(const GameData& gd, std::int32_t fromTop, std::int32_t fromRight) {
  TouchAt at;
  at.W = static_cast<float>(gd.screen_max_x());
  at.H = static_cast<float>(gd.screen_max_y());
  at.s = at.H / 768.0f;
  at.d = static_cast<float>(fromTop);
  // In double: the no-touch value must not wrap when taken from the touch width.
  at.x = static_cast<float>(static_cast<double>(gd.touch_max_y()) - static_cast<double>(fromRight));
  return at;
}

// The alert box's button under the pointer, as drawn: null for none.
const ScreenControl* alertButtonAt(const GameData& gd, const TouchAt& at, const ScreenControls& buttons) {
  return buttons.at(gd, at.d, at.x);
}

void alertBegan(GameData& gd, const GameTick& tick, const TouchAt& at) {
  if (alertButtonAt(gd, at, alertControls(gd, touchMetrics(gd, at)))) playMenuClick(tick, gd.sfx_volume(), true);
}

void alertEnded(GameData& gd, const GameTick& tick, const TouchAt& at) {
  const ScreenControls buttons = alertControls(gd, touchMetrics(gd, at));
  const ScreenControl* hit = alertButtonAt(gd, at, buttons);
  if (!hit) return;
  // A confirmation (two buttons) answers OK or Cancel; a message's one button only closes it.
  if (buttons.all().size() == 2) gd.handleUiAlertButton(hit->is(ControlId::AlertOk) ? 0 : 1);
  playMenuClick(tick, gd.sfx_volume(), false);
  gd.setUi_alert_on(false);
}

}  // namespace

void GameTouchHandlers::touchBegan(GameData& gd, GameTick& tick) {
  const std::int32_t state = gd.game_state();
  if (state == kStateEditor) gd.setLe_2fingers_prev({-100.0f, -100.0f});
  TouchAt at = touchAt(gd, gd.menu_touch_start_x(), gd.menu_touch_start_y());
  // A screen being covered by a fade is on its way out: its buttons are no longer there.
  at.pressedHere = !gd.fade_in();
  pressState_ = at.pressedHere ? state : -1;
  if (gd.ui_alert_on()) {
    // A press under an alert belongs to the alert: whatever was drawn under it was not
    // pressed, so its release may not act on it either.
    pressState_ = -1;
    alertBegan(gd, tick, at);
    return;
  }
  switch (state) {
    case kStatePaused:
      pauseTouchBegan(gd, tick, at);
      break;
    case kStateRiding:
      ridingTouchBegan(gd, tick, at);
      break;
    case kStateEditor:
      editorTouchBegan(gd, tick, at);
      break;
    case kStateEditorMenu:
      levelMenuTouchBegan(gd, tick, at);
      break;
    case kStateUserLevels:
      userLevelsTouchBegan(gd, tick, at);
      break;
    case kStateLevelSelect:
      levelListTouchBegan(gd, tick, at);
      break;
    case kStateMainMenu:
      mainMenuTouchBegan(gd, tick, at);
      break;
    default:
      break;
  }
}

void GameTouchHandlers::touchMoved(GameData& gd, GameTick& tick) {
  TouchAt at = touchAt(gd, gd.menu_touch_prev_x(), gd.menu_touch_prev_y());
  at.pressedHere = pressState_ == gd.game_state() && !gd.fade_in();
  // Under an alert nothing drags: no slider, no list, no editor object.
  if (gd.ui_alert_on()) return;
  switch (gd.game_state()) {
    case kStateRiding:
      if (gd.camera_mode()) ridingTouchMoved(gd, tick, at);
      break;
    case kStateUserLevels:
      userLevelsTouchMoved(gd, tick, at);
      break;
    case kStateLevelSelect:
      levelListTouchMoved(gd, tick, at);
      break;
    case kStateEditor:
      editorTouchMoved(gd, tick, at);
      break;
    case kStateMainMenu:
      mainMenuTouchMoved(gd, tick, at);
      break;
    default:
      break;
  }
}

void GameTouchHandlers::touchEnded(GameData& gd, GameTick& tick) {
  TouchAt at = touchAt(gd, gd.menu_touch_end_x(), gd.menu_touch_end_y());
  // Handled once: the next tick must not see this release again.
  gd.setMenu_touch_end_x(INT_MIN);
  at.pressedHere = pressState_ == gd.game_state() && !gd.fade_in();
  pressState_ = -1;
  if (gd.ui_alert_on()) {
    alertEnded(gd, tick, at);
    return;
  }
  switch (gd.game_state()) {
    case kStateMainMenu:
      mainMenuTouchEnded(gd, tick, at);
      break;
    case kStatePaused:
      pauseTouchEnded(gd, tick, at);
      break;
    case kStateLevelSelect:
      levelListTouchEnded(gd, tick, at);
      break;
    case kStateUserLevels:
      userLevelsTouchEnded(gd, tick, at);
      break;
    case kStateEditor:
      editorTouchEnded(gd, tick, at);
      break;
    case kStateEditorMenu:
      levelMenuTouchEnded(gd, tick, at);
      break;
    case kStateRiding:
      ridingTouchEnded(gd, tick, at);
      break;
    default:
      break;
  }
  // Every release the alert did not take ends any list drag, on every screen.
  gd.setLe_drag_start({0.0f, 0.0f});
}
