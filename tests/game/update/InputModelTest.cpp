// The held set and the queues, the mouse latch, the per-tick touch emulation, the editor's
// camera pan and the end of a tick's input.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/update/GamePhases.h"
#include "game/update/InputRecording.h"
#include "game/update/ScreenCoordinates.h"

namespace {

class InputModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A 1440 x 900 screen: the touch space is its quarter turn.
    gd.setScreen_max_x(1440);
    gd.setScreen_max_y(900);
    gd.setTouch_max_x(900);
    gd.setTouch_max_y(1440);
    gd.setIPad(true);
    for (auto set : {&GameData::setMenu_touch_start_x, &GameData::setMenu_touch_start_y, &GameData::setMenu_touch_end_x,
                     &GameData::setMenu_touch_end_y, &GameData::setMenu_touch_prev_x, &GameData::setMenu_touch_prev_y})
      (gd.*set)(INT_MIN);
    gd.setGame_state(kStateMainMenu);
    gd.setShutting_down(true);  // no world here: keep the culling out of these ticks
  }

  // One tick, answering the names of the touch handlers it called.
  std::vector<std::string> tick() {
    std::vector<const char*> trace;
    GameTick t;
    t.trace = &trace;
    beginGameTick(gd, t);
    runGameUpdate(gd, t);
    std::vector<std::string> handlers;
    for (const char* name : trace)
      if (std::string(name).rfind("handleTouch", 0) == 0) handlers.emplace_back(name);
    return handlers;
  }

  GameData gd;
};

using InputNames = std::vector<std::string>;

TEST_F(InputModelTest, QueuesHoldFiveKeysATickAndTheHeldSetEachKeyOnce) {
  for (std::uint16_t k : {'a', 'b', 'c', 'd', 'e', 'f'}) addKeyDown(gd, k);
  EXPECT_EQ(gd.key_down_count(), 5);
  EXPECT_EQ(getKeyDown(gd, 4), 'e');
  EXPECT_EQ(getKeyDown(gd, 5), 0);  // outside the queue
  EXPECT_EQ(gd.key_held_count(), 6);
  addKeyDown(gd, 'a');  // auto-repeat
  EXPECT_EQ(gd.key_held_count(), 6);

  for (std::uint16_t k = 0; k < 60; ++k) addKeyHeld(gd, static_cast<std::uint16_t>(0x100 + k));
  EXPECT_EQ(gd.key_held_count(), 50);  // the set is full, nothing overruns

  tick();
  EXPECT_EQ(gd.key_down_count(), 0);
  EXPECT_EQ(gd.previous_key_down_count(), 5);
  EXPECT_EQ(gd.key_prev_held_count(), 50);
  EXPECT_EQ(gd.key_held_count(), 50);  // held keys outlive the tick
}

TEST_F(InputModelTest, ALetterIsOneHeldKeyWhateverItsCase) {
  struct Case {
    std::uint16_t down, up;
  };
  // Shift let go before the letter, Caps Lock changed meanwhile, a Latin-1 letter.
  for (const Case c : {Case{'A', 'a'}, Case{'a', 'A'}, Case{'Q', 'Q'}, Case{0xC9, 0xE9}}) {
    addKeyDown(gd, c.down);
    EXPECT_TRUE(isKeyHeld(gd, c.up)) << c.down;
    addKeyUp(gd, c.up);
    EXPECT_EQ(gd.key_held_count(), 0) << c.down << " stays held";
  }
  // The queues keep the characters as typed (a level name has capitals).
  EXPECT_EQ(getKeyDown(gd, 0), 'A');
  EXPECT_EQ(getKeyUp(gd, 0), 'a');
  // Signs and keys without case are themselves; the multiplication sign is no letter.
  EXPECT_EQ(heldKeyForm('7'), '7');
  EXPECT_EQ(heldKeyForm(0xF700), 0xF700);
  EXPECT_EQ(heldKeyForm(0xD7), 0xD7);
  EXPECT_EQ(heldKeyForm(0xDE), 0xFE);
}

TEST_F(InputModelTest, RemovingAHeldKeyKeepsTheOthersInOrder) {
  for (std::uint16_t k : {'w', 'x', 'y', 'z'}) addKeyHeld(gd, k);
  removeKeyHeld(gd, 'x');
  removeKeyHeld(gd, 'q');  // not held: nothing happens
  ASSERT_EQ(gd.key_held_count(), 3);
  EXPECT_EQ(*gd.key_held_keys_at(0), 'w');
  EXPECT_EQ(*gd.key_held_keys_at(1), 'y');
  EXPECT_EQ(*gd.key_held_keys_at(2), 'z');
}

TEST_F(InputModelTest, OnlyAClickCountOfTwoIsADoubleClick) {
  for (const auto& [count, isDouble] : std::vector<std::pair<int, bool>>{{1, false}, {2, true}, {3, false}}) {
    addMouseClick(gd, 5.0f, 6.0f, count);
    EXPECT_EQ(isMouseDoubleclick(gd, 0), isDouble) << count;
  }
  EXPECT_FALSE(isMouseDoubleclick(gd, -1));
  EXPECT_FALSE(isMouseDoubleclick(gd, 5));
}

TEST_F(InputModelTest, WindowCornersBecomeTheTouchSpaceCorners) {
  EXPECT_EQ(windowToTouchPoint(gd, {1440.0f, 900.0f}), (TouchPoint{0, 0}));
  EXPECT_EQ(windowToTouchPoint(gd, {0.0f, 0.0f}), (TouchPoint{900, 1440}));
  EXPECT_EQ(windowToTouchPoint(gd, {100.7f, 0.6f}), (TouchPoint{899, 1339}));  // cut toward zero
  EXPECT_EQ(windowToTouchPoint(gd, {1440.5f, 900.5f}), (TouchPoint{0, 0}));    // -0.5 cuts to 0
  // The three forms agree with each other.
  const GamePoint w{300.0f, 200.0f};
  EXPECT_EQ(touchToWindow(gd, windowToTouch(gd, w)), w);
  EXPECT_EQ(windowToPointer(gd, w), (GamePoint{700.0f, 300.0f}));
  EXPECT_EQ(touchToPointer(gd, windowToTouch(gd, w)), windowToPointer(gd, w));
}

TEST_F(InputModelTest, AWildMousePositionNeverBecomesTheNoTouchMark) {
  EXPECT_EQ(touchCoordinate(std::numeric_limits<float>::quiet_NaN()), 0);
  EXPECT_GT(touchCoordinate(-1e30f), INT_MIN);
  EXPECT_GT(touchCoordinate(-std::numeric_limits<float>::infinity()), INT_MIN);
  EXPECT_GT(touchCoordinate(1e30f), 2000000000);
  addMouseClick(gd, 1e30f, -1e30f, 1);
  tick();
  EXPECT_NE(gd.menu_touch_start_x(), INT_MIN);
  EXPECT_NE(gd.menu_touch_start_y(), INT_MIN);
}

TEST_F(InputModelTest, AClickBeginsHoldsAndEndsOneTouch) {
  EXPECT_EQ(tick(), InputNames{});  // idle
  EXPECT_EQ(gd.menu_touch_prev_x(), INT_MIN);

  addMouseClick(gd, 1340.0f, 800.0f, 2);
  EXPECT_EQ(tick(), InputNames{"handleTouchBegan"});
  EXPECT_EQ(gd.menu_touch_start_x(), 100);
  EXPECT_EQ(gd.menu_touch_start_y(), 100);
  EXPECT_EQ(gd.menu_touch_prev_x(), 100);
  EXPECT_TRUE(gd.double_tap());

  addMouseClick(gd, 1300.0f, 700.0f, 1);  // dragged
  EXPECT_EQ(tick(), InputNames{});        // no drag flag: moves go unreported
  EXPECT_FALSE(gd.double_tap());
  EXPECT_EQ(gd.menu_touch_start_x(), 100);  // where it began
  EXPECT_EQ(gd.menu_touch_prev_x(), 200);
  EXPECT_EQ(gd.menu_touch_prev_y(), 140);

  gd.setSettings_menu_drag_on(1);
  EXPECT_EQ(tick(), InputNames{"handleTouchMoved"});
  gd.setSettings_menu_drag_on(0);

  resetMouseClickCount(gd);
  EXPECT_EQ(tick(), InputNames{"handleTouchEnded"});
  EXPECT_EQ(gd.menu_touch_end_x(), 200);
  EXPECT_EQ(gd.menu_touch_end_y(), 140);
  EXPECT_EQ(gd.menu_touch_prev_x(), INT_MIN);
  EXPECT_EQ(gd.menu_touch_prev_y(), INT_MIN);
  EXPECT_EQ(gd.menu_touch_start_x(), INT_MIN);  // cleared at the tick's end
  EXPECT_EQ(gd.menu_touch_start_y(), INT_MIN);

  EXPECT_EQ(tick(), InputNames{});  // idle again
  addMouseClick(gd, 1340.0f, 800.0f, 1);
  EXPECT_EQ(tick(), InputNames{"handleTouchBegan"});  // a new touch
  EXPECT_FALSE(gd.double_tap());
}

TEST_F(InputModelTest, APressShorterThanATickIsNotSeen) {
  addMouseClick(gd, 10.0f, 10.0f, 1);
  resetMouseClickCount(gd);
  EXPECT_EQ(tick(), InputNames{});
  EXPECT_EQ(gd.menu_touch_start_x(), INT_MIN);
}

TEST_F(InputModelTest, AHeldEditorDragReportsEveryTicksMove) {
  gd.setGame_state(kStateEditor);
  addMouseClick(gd, 100.0f, 100.0f, 1);
  tick();
  gd.setLe_move_down(true);
  EXPECT_EQ(tick(), InputNames{"handleTouchMoved"});
  resetMouseClickCount(gd);
  EXPECT_EQ(tick(), InputNames{"handleTouchEnded"});  // no move without the button
}

class EditorPanTest : public InputModelTest {
 protected:
  void SetUp() override {
    InputModelTest::SetUp();
    gd.setGame_state(kStateEditor);
  }
  // One pan step of the mouse from window (x0, y0) to (x1, y1); answers the camera's move.
  GamePoint pan(float x0, float y0, float x1, float y1) {
    gd.setLe_2fingers_prev(windowToTouch(gd, {x0, y0}));
    addMouseClick(gd, x1, y1, 1);
    const GamePoint before = gd.le_cam_pos();
    GameTick t;
    panEditorCamera(gd, t);
    return {gd.le_cam_pos().x - before.x, gd.le_cam_pos().y - before.y};
  }
};

TEST_F(EditorPanTest, TheCameraStaysAboveItsLowestHeight) {
  struct Case {
    std::int32_t type;
    bool iPad;
    float lowest;
  };
  for (const Case c : {Case{2, true, 7.0f}, Case{1, true, 2.5f}, Case{0, true, 1.0f}, Case{3, true, 1.0f},
                       Case{2, false, 2.5f}, Case{1, false, 1.0f}, Case{3, false, 0.0f}}) {
    gd.setLe_cam_type(c.type);
    gd.setIPad(c.iPad);
    gd.setLe_cam_pos({3.0f, -20.0f});
    resetMouseClickCount(gd);  // the height holds even without a drag
    GameTick t;
    panEditorCamera(gd, t);
    EXPECT_EQ(gd.le_cam_pos(), (GamePoint{3.0f, c.lowest})) << c.type << " " << c.iPad;
    gd.setLe_cam_pos({3.0f, 50.0f});
    panEditorCamera(gd, t);
    EXPECT_EQ(gd.le_cam_pos().y, 50.0f);
  }
}

TEST_F(EditorPanTest, TheSpeedFollowsTheCameraType) {
  struct Case {
    std::int32_t type;
    bool iPad;
    float speed;
  };
  for (const Case c : {Case{0, true, 0.0234375f}, Case{1, true, 0.0234375f}, Case{2, true, 0.0234375f * 1.6470588f},
                       Case{3, true, 0.0234375f * 0.5882353f}, Case{0, false, 0.05f}}) {
    gd.setLe_cam_type(c.type);
    gd.setIPad(c.iPad);
    gd.setLe_cam_pos({0.0f, 100.0f});
    // The mouse goes 10 points right and 20 up: the touch y falls by 10, the touch x by 20.
    const GamePoint d = pan(500.0f, 400.0f, 510.0f, 420.0f);
    EXPECT_NEAR(d.x, -10.0f * c.speed, 1e-5f) << c.type;
    EXPECT_NEAR(d.y, -20.0f * c.speed, 1e-5f) << c.type;  // measured against a camera 100 m up
  }
  gd.setFlip_screen(true);
  gd.setLe_cam_type(0);
  gd.setIPad(true);
  const GamePoint d = pan(500.0f, 400.0f, 510.0f, 420.0f);
  EXPECT_NEAR(d.x, 10.0f * 0.0234375f, 1e-5f);
  EXPECT_NEAR(d.y, 20.0f * 0.0234375f, 1e-5f);
}

TEST_F(EditorPanTest, ALargeStepOnBothAxesIsAJumpNotADrag) {
  gd.setLe_cam_pos({0.0f, 100.0f});
  // 300 points on each axis at 0.0234375 is over 5.5 m.
  EXPECT_EQ(pan(100.0f, 100.0f, 400.0f, 400.0f), (GamePoint{0.0f, 0.0f}));
  EXPECT_EQ(gd.le_2fingers_prev(), windowToTouch(gd, {400.0f, 400.0f}));  // the next step starts here
  // A large step on one axis only still moves (the other makes it plausible).
  EXPECT_NE(pan(100.0f, 100.0f, 101.0f, 400.0f).y, 0.0f);
}

TEST_F(EditorPanTest, TheFirstTickOfAClickOnlyRecordsAndASmallMoveIsStillATap) {
  gd.setLe_cam_pos({0.0f, 100.0f});
  gd.setLe_2fingers_prev({-100.0f, -100.0f});  // what a touch beginning in the editor leaves
  addMouseClick(gd, 200.0f, 200.0f, 1);
  GameTick t;
  panEditorCamera(gd, t);
  EXPECT_EQ(gd.le_cam_pos(), (GamePoint{0.0f, 100.0f}));
  EXPECT_EQ(gd.le_2fingers_prev(), windowToTouch(gd, {200.0f, 200.0f}));

  pan(200.0f, 200.0f, 201.0f, 201.0f);  // 0.023 m: a shaky tap
  EXPECT_FALSE(gd.le_ignore_touch_ended());
  pan(200.0f, 200.0f, 210.0f, 200.0f);  // 0.23 m: a pan, its release is no tap
  EXPECT_TRUE(gd.le_ignore_touch_ended());
}

TEST_F(EditorPanTest, DraggingAnElementOrADoubleButtonDoesNotPan) {
  gd.setLe_cam_pos({0.0f, 100.0f});
  gd.setLe_selected_element(4);
  gd.setLe_rotate_down(true);
  EXPECT_EQ(pan(500.0f, 400.0f, 510.0f, 420.0f), (GamePoint{0.0f, 0.0f}));
  EXPECT_EQ(gd.le_selected_element(), 4);
  gd.setLe_rotate_down(false);
  addMouseClick(gd, 510.0f, 420.0f, 1);
  gd.setMouse_click_count(2);  // not a plain single press
  GameTick t;
  panEditorCamera(gd, t);
  EXPECT_EQ(gd.le_cam_pos(), (GamePoint{0.0f, 100.0f}));
}

TEST_F(EditorPanTest, HoldingTheMouseDeselectsUnlessTheSelectionIsKept) {
  gd.setLe_selected_element(4);
  gd.setElement_selected_timer(9);
  gd.setLe_keep_element_selected(true);
  pan(500.0f, 400.0f, 500.0f, 400.0f);
  EXPECT_EQ(gd.le_selected_element(), 4);
  gd.setLe_keep_element_selected(false);
  pan(500.0f, 400.0f, 500.0f, 400.0f);
  EXPECT_EQ(gd.le_selected_element(), -1);
  EXPECT_EQ(gd.element_selected_timer(), 0);
}

TEST_F(InputModelTest, PastTheFinishTheBikeRollsOnUntilItCrashes) {
  struct Case {
    GameState state;
    bool controls, finished, crashed, rolls;
  };
  for (const Case c : {Case{kStateRiding, false, true, false, true}, Case{kStateRiding, true, true, false, false},
                       Case{kStateRiding, false, false, false, false}, Case{kStateRiding, false, true, true, false},
                       Case{kStatePaused, false, true, false, false}}) {
    gd.setGame_state(c.state);
    gd.setControls_enabled(c.controls);
    gd.setIsFinished(c.finished);
    gd.setIsCrashed(c.crashed);
    gd.setAcc_down(false);
    GameTick t;
    finishInputTick(gd, t);
    EXPECT_EQ(gd.acc_down(), c.rolls) << c.state << c.controls << c.finished << c.crashed;
  }
}

}  // namespace
