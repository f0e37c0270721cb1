// The pointer's frame: the alert box in front of everything, the release handled once, the
// drag start cleared after every release, the hit test's edges.
#include <climits>

#include "game/state/GameStates.h"
#include "tests/menus/TouchTestSupport.h"

using touchtest::TouchScreen;

namespace {

// On 1024 x 768 the alert's buttons are 216 x 75 with their top at 333: OK from 282.5,
// Cancel from 525.5, a lone button from 404. Positions are (x from left, y up).
struct AlertCase {
  const char* what;
  const char* ok;
  const char* cancel;
  float x, y;
  bool closes;
  bool confirms;  // OK of a confirmation: the action ran
};

const AlertCase kAlertCases[] = {
    {"OK, just inside its left edge", "YES", "NO", 283, 300, true, true},
    {"OK, just inside its right edge", "YES", "NO", 498, 300, true, true},
    {"OK, just under its top", "YES", "NO", 400, 332, true, true},
    {"OK, just over its bottom", "YES", "NO", 400, 259, true, true},
    {"OK's top edge", "YES", "NO", 400, 333, false, false},
    {"OK's bottom edge", "YES", "NO", 400, 258, false, false},
    {"between the buttons", "YES", "NO", 512, 300, false, false},
    {"Cancel, just inside its left edge", "YES", "NO", 526, 300, true, false},
    {"Cancel, just inside its right edge", "YES", "NO", 741, 300, true, false},
    {"past Cancel", "YES", "NO", 742, 300, false, false},
    {"a message's button, its left edge", "OK", "", 404, 300, false, false},
    {"a message's button, just inside", "OK", "", 405, 300, true, false},
    {"a message's button, its right edge", "OK", "", 620, 300, false, false},
    {"a message's button, just inside its right", "OK", "", 619, 300, true, false},
    {"a lone cancel title's button", "", "CLOSE", 512, 300, true, false},
    {"a wait box, where a button would be", "", "", 512, 300, false, false},
    {"a wait box, where OK would be", "", "", 400, 300, false, false},
};

}  // namespace

TEST(TouchFrame, AlertButtonsAt1024x768) {
  for (const AlertCase& c : kAlertCases) {
    SCOPED_TRACE(c.what);
    TouchScreen t;
    int quits = 0;
    t.gd->setQuitHandler([&] { ++quits; });
    t.gd->setGame_state(kStateMainMenu);
    t.openAlert(c.ok, c.cancel, 9);

    t.press(c.x, c.y);
    const bool onButton = c.closes;
    EXPECT_EQ(t.sound.calls, onButton ? std::vector<std::string>{"press 0.5"} : std::vector<std::string>{});
    EXPECT_TRUE(t.gd->ui_alert_on()) << "a press never closes the alert";

    t.sound.calls.clear();
    t.release(c.x, c.y);
    EXPECT_EQ(t.gd->ui_alert_on(), !c.closes);
    EXPECT_EQ(quits, c.confirms ? 1 : 0);
    EXPECT_EQ(t.sound.calls, onButton ? std::vector<std::string>{"release 0.5"} : std::vector<std::string>{});
    // Cancel, or a message closed, leaves the action for the next confirmation to set.
    EXPECT_EQ(t.gd->ui_alert_action(), 9);
    // The release was the alert's: the screen under it saw nothing of it.
    EXPECT_EQ(t.gd->game_state(), kStateMainMenu);
  }
}

TEST(TouchFrame, AlertTakesThePointerFromEveryScreen) {
  for (GameState state : {kStateMainMenu, kStateLevelSelect, kStateRiding, kStatePaused, kStateEditor, kStateEditorMenu,
                          kStateUserLevels}) {
    SCOPED_TRACE(state);
    TouchScreen t;
    t.gd->setGame_state(state);
    t.gd->setLe_drag_start({7.0f, 8.0f});
    t.gd->setLe_drag_down(true);
    t.gd->setSettings_menu_drag_on(1);
    t.gd->setCharacter_menu_on(true);
    t.gd->setMenu_levels_tab(0);
    t.gd->setEasy_level_offset(-50.0f);
    t.gd->setCharacter_menu_offset(300.0f);
    t.openAlert("", "", -1);
    t.press(100, 100);
    t.move(300, 120);
    t.release(300, 120);
    EXPECT_TRUE(t.gd->ui_alert_on());
    EXPECT_EQ(t.gd->game_state(), state);
    // A release the alert took leaves the screen's drag as it was.
    EXPECT_EQ(t.gd->le_drag_start(), (GamePoint{7.0f, 8.0f}));
    EXPECT_TRUE(t.sound.calls.empty());
    // Nothing under it was dragged: not the level row, not the rider ring.
    EXPECT_FLOAT_EQ(t.gd->easy_level_offset(), -50.0f);
    EXPECT_FLOAT_EQ(t.gd->character_menu_offset(), 300.0f);
    EXPECT_FLOAT_EQ(t.gd->drag_fade(), 0.0f);
  }
}

TEST(TouchFrame, ReleaseIsHandledOnceAndEndsEveryDrag) {
  // Also the states that have no blocks: the pointer is ignored there, but the drag ends.
  for (std::int32_t state : {0, 1, 3, 4, 6, 7, 8, 11, 12}) {
    SCOPED_TRACE(state);
    TouchScreen t;
    t.gd->setGame_state(state);
    t.gd->setLe_drag_start({7.0f, 8.0f});
    t.release(2, 2);
    EXPECT_EQ(t.gd->menu_touch_end_x(), INT_MIN);
    EXPECT_EQ(t.gd->le_drag_start(), (GamePoint{0.0f, 0.0f}));
  }
}

TEST(TouchFrame, StatesWithoutBlocksIgnoreThePointer) {
  for (std::int32_t state : {0, 1, 7, 8, 11, 13, -1}) {
    SCOPED_TRACE(state);
    TouchScreen t;
    t.gd->setGame_state(state);
    t.press(512, 384);
    t.move(600, 384);
    t.release(600, 384);
    EXPECT_EQ(t.gd->game_state(), state);
    EXPECT_TRUE(t.sound.calls.empty());
    EXPECT_EQ(t.errorLines(), 0);
  }
}

TEST(TouchFrame, EditorPressForgetsTheCameraDrag) {
  TouchScreen t;
  t.gd->setGame_state(kStateEditor);
  t.gd->setLe_2fingers_prev({40.0f, 50.0f});
  t.press(512, 384);
  EXPECT_EQ(t.gd->le_2fingers_prev(), (GamePoint{-100.0f, -100.0f}));
}

// The button test: strict edges, Retina doubling, the turned screen.
TEST(TouchFrame, ButtonTestEdgesRetinaAndFlip) {
  struct Case {
    const char* what;
    bool retina, flip;
    float d, x;  // the touch point: from the top, from the left
    bool inside;
  };
  // The button (100, 300, 200, 50) on 1024 x 768 covers x 100..300 and d 468..518.
  const Case cases[] = {
      {"inside", false, false, 490, 200, true},
      {"left edge", false, false, 490, 100, false},
      {"right edge", false, false, 490, 300, false},
      {"top edge", false, false, 468, 200, false},
      {"bottom edge", false, false, 518, 200, false},
      {"retina: half the pixels", true, false, 245, 100, true},
      {"retina: unscaled point misses", false, false, 245, 100, false},
      {"turned: the opposite corner", false, true, 768 - 490, 1024 - 200, true},
      {"turned: the plain point misses", false, true, 490, 200, false},
      {"no touch", false, false, static_cast<float>(INT_MIN), 200, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TouchScreen t;
    t.gd->setIRetina(c.retina);
    t.gd->setFlip_screen(c.flip);
    TouchAt at;
    at.d = c.d;
    at.x = c.x;
    at.W = 1024;
    at.H = 768;
    EXPECT_EQ(isPointInButton(*t.gd, at, 100, 300, 200, 50), c.inside);
  }
}

TEST(TouchFrame, ClickSoundsPressAndRelease) {
  TouchScreen t;
  playMenuClick(t.tick, 0.8f, true);
  playMenuClick(t.tick, 0.8f, false);
  EXPECT_EQ(t.sound.calls, (std::vector<std::string>{"press 0.8", "release 0.8"}));
}
