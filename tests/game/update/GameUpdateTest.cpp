// The order of a tick's phases, the states and flags under which each runs, the switch on
// game_state and the closing steps.
#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <memory>

#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/update/GamePhases.h"
#include "game/update/InputRecording.h"
#include "platform/Paths.h"
#include "tests/TempFolder.h"
#include "xt/base/Log.h"

namespace updatetest {
namespace {

using Names = std::vector<std::string>;

class GameUpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::setApplicationSupportDirOverride(dir_.path());
    platform::setDocumentsDirOverride(dir_.path() + "/Documents");
    setGameLogSink([](const std::string&) {});
    gd_ = std::make_unique<GameData>();
    // Draws that do not depend on the C library's generator.
    gd_->setRandomSource([n = 0u]() mutable { return n += 104729u; });
    // Screen and touch sizes have their axes swapped (1440 by 900 against 900 by 1440);
    // TheSharedValuesOfATick reads the screen sizes back through beginGameTick, and its ui scale
    // of 900/768 comes from the height.
    gd_->setScreen_max_x(1440);
    gd_->setScreen_max_y(900);
    gd_->setTouch_max_x(900);
    gd_->setTouch_max_y(1440);
    // Both menu touch x values start at INT_MIN here, before any tick runs, rather than at 0.
    gd_->setMenu_touch_start_x(INT_MIN);
    gd_->setMenu_touch_prev_x(INT_MIN);
  }
  // GameData is destroyed before the log sink and directory overrides are cleared, so anything it
  // logs or writes while being destroyed still goes to the silent sink and the temp folder.
  void TearDown() override {
    gd_.reset();
    setGameLogSink(nullptr);
    platform::setApplicationSupportDirOverride("");
    platform::setDocumentsDirOverride("");
  }

  // One tick of the update; the names of what it ran, in order.
  Names tick(std::function<void(const char*, GameData&)> before = nullptr) {
    // Phase names are collected as const char* and copied into strings on return, so tests compare
    // them by content.
    std::vector<const char*> trace;
    GameTick t;
    t.trace = &trace;
    // The hook is called with each phase's name before that phase runs, so a test can change
    // GameData between phases of one tick.
    t.beforePhase = std::move(before);
    // beginGameTick has to come first: it fills the tick's shared values (screen size, ui scale)
    // that runGameUpdate then uses.
    beginGameTick(*gd_, t);
    runGameUpdate(*gd_, t);
    return {trace.begin(), trace.end()};
  }

  // This is a linear search that only tells whether a name appears at least once; position and
  // repeats are ignored.
  static bool ran(const Names& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  }

  // dir_ is declared before gd_, so on destruction the GameData goes before the temp folder is
  // removed.
  TempFolder dir_{"update"};
  std::unique_ptr<GameData> gd_;
};

// This checks both which phases run and their exact order: 22 names, with runStateCase always just
// before the state's own case.
TEST_F(GameUpdateTest, ARidingTickRunsEveryPhaseInOrder) {
  gd_->setGame_state(kStateRiding);
  gd_->setControls_enabled(true);
  // A queued key down is what brings handleHotKeys into the tick, and controls_enabled brings
  // applyRidingKeys; without either, that name is missing from the list.
  addKeyDown(*gd_, 'a');
  const Names expected = {"advanceGameClocks",
                          "emulateTouchFromMouse",
                          "dispatchTouchMovedEnded",
                          "handleStartAndTextKeys",
                          "applyRidingKeys",
                          "handleHotKeys",
                          "finishInputTick",
                          "updateDashboardAndPushCamera",
                          "emitElementParticles",
                          "emitBikeParticles",
                          "updateParticles",
                          "updateMenuTimersAndMusic",
                          "updateRaceTimers",
                          "trackAirTimeAndFlips",
                          "updateCamera",
                          "updateCheckpointsAndCounters",
                          "runStateCase",
                          "updateRidingTick",
                          "runFades",
                          "closeGameTick",
                          "updateVisibleElements",
                          "clearContacts"};
  EXPECT_EQ(tick(), expected);
}

// Values outside the named states (-1, 13, INT_MIN) and states 0 to 2, 8 and 13 run no case and
// none of the optional phases, only the ten shared ones.
TEST_F(GameUpdateTest, EachStateRunsItsPhasesAndItsCase) {
  struct Case {
    std::int32_t state;
    const char* stateCase;  // "" for none
    // One particles flag covers both emit phases; pan is true only for state 9. For example, state
    // 3 runs updateParticles and updateCamera but not the checkpoints phase.
    bool pan, particles, worldParticles, airTime, camera, checkpoints;
  };
  const std::vector<Case> cases = {
      {-1, "", false, false, false, false, false, false},
      {0, "", false, false, false, false, false, false},
      {1, "", false, false, false, false, false, false},
      {2, "", false, false, false, false, false, false},
      {3, "slideDifficultyButtons", false, false, true, false, true, false},
      {4, "animateLevelList", false, false, false, false, false, false},
      {5, "updateRidingTick", false, true, true, true, true, true},
      {6, "", false, true, true, false, true, true},
      {7, "playReplayTick", false, true, true, false, true, true},
      {8, "", false, false, false, false, false, false},
      {9, "addEditorTime", true, true, true, false, true, true},
      {10, "", false, true, true, false, true, true},
      {11, "shareLevelTick", false, false, false, false, false, true},
      {12, "slideUserLevelLists", false, false, false, false, true, false},
      {13, "", false, false, false, false, false, false},
      {INT_MIN, "", false, false, false, false, false, false},
  };
  const Names allCases = {"slideDifficultyButtons", "animateLevelList", "updateRidingTick",   "playReplayTick",
                          "addEditorTime",          "shareLevelTick",   "slideUserLevelLists"};
  for (const Case& c : cases) {
    gd_->setGame_state(c.state);
    const Names names = tick();
    // Each of the seven case names must run exactly when it is the row's case; an empty stateCase
    // matches none of them, so no case runs.
    for (const auto& name : allCases) EXPECT_EQ(ran(names, name), name == c.stateCase) << c.state << " " << name;
    EXPECT_EQ(ran(names, "panEditorCamera"), c.pan) << c.state;
    EXPECT_EQ(ran(names, "emitElementParticles"), c.particles) << c.state;
    EXPECT_EQ(ran(names, "emitBikeParticles"), c.particles) << c.state;
    EXPECT_EQ(ran(names, "updateParticles"), c.worldParticles) << c.state;
    EXPECT_EQ(ran(names, "trackAirTimeAndFlips"), c.airTime) << c.state;
    EXPECT_EQ(ran(names, "updateCamera"), c.camera) << c.state;
    EXPECT_EQ(ran(names, "updateCheckpointsAndCounters"), c.checkpoints) << c.state;
    // These ten phases run in every row, including the out-of-range states.
    for (const char* always : {"advanceGameClocks", "emulateTouchFromMouse", "dispatchTouchMovedEnded",
                               "handleStartAndTextKeys", "finishInputTick", "updateDashboardAndPushCamera",
                               "updateMenuTimersAndMusic", "updateRaceTimers", "runFades", "clearContacts"})
      EXPECT_TRUE(ran(names, always)) << c.state << " " << always;
  }
}

// applyRidingKeys needs riding, controls enabled and camera mode off. The hot keys need a queued
// key. Capture also needs configuration on with a capture slot set. Editor delete needs key 127,
// was_key_down and a selected element of at least 0.
TEST_F(GameUpdateTest, KeyPhasesRunOnlyUnderTheirConditions) {
  struct Case {
    const char* name;
    std::function<void(GameData&)> set;
    bool riding, hotKeys, capture, editorDelete;
  };
  const std::vector<Case> cases = {
      {"no key, state 3", [](GameData& g) { g.setGame_state(kStateMainMenu); }, false, false, false, false},
      {"riding without controls", [](GameData& g) { g.setGame_state(kStateRiding); }, false, false, false, false},
      {"riding",
       [](GameData& g) {
         g.setGame_state(kStateRiding);
         g.setControls_enabled(true);
       },
       true, false, false, false},
      {"riding in camera mode",
       [](GameData& g) {
         g.setGame_state(kStateRiding);
         g.setControls_enabled(true);
         g.setCamera_mode(true);
       },
       false, false, false, false},
      {"a key in the menu",
       [](GameData& g) {
         g.setGame_state(kStateMainMenu);
         addKeyDown(g, 'x');
       },
       false, true, false, false},
      {"capturing a key",
       [](GameData& g) {
         g.setGame_state(kStateMainMenu);
         g.setConfiguration_on(true);
         g.setConfiguration_capture_key(2);
         addKeyDown(g, 'x');
       },
       false, true, true, false},
      {"capture open, no key",
       [](GameData& g) {
         g.setGame_state(kStateMainMenu);
         g.setConfiguration_on(true);
         g.setConfiguration_capture_key(2);
       },
       false, false, false, false},
      {"delete in the editor",
       [](GameData& g) {
         g.setGame_state(kStateEditor);
         g.setLe_selected_element(0);
         addKeyDown(g, 127);
         g.setWas_key_down(true);
       },
       false, true, false, true},
      {"the editor, nothing selected",
       [](GameData& g) {
         g.setGame_state(kStateEditor);
         g.setLe_selected_element(-1);
         addKeyDown(g, 127);
         g.setWas_key_down(true);
       },
       false, true, false, false},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh GameData so no setting from an earlier row leaks in. The quitting
    // test shows shutting_down keeps updateVisibleElements and clearContacts out of the tick.
    gd_ = std::make_unique<GameData>();
    gd_->setShutting_down(true);
    c.set(*gd_);
    const Names names = tick();
    EXPECT_EQ(ran(names, "applyRidingKeys"), c.riding) << c.name;
    EXPECT_EQ(ran(names, "handleHotKeys"), c.hotKeys) << c.name;
    EXPECT_EQ(ran(names, "captureConfiguredKey"), c.capture) << c.name;
    EXPECT_EQ(ran(names, "handleEditorDeleteKey"), c.editorDelete) << c.name;
    EXPECT_EQ(gd_->key_down_count(), 0) << c.name;  // every tick ends with the queue read
  }
}

// The state is read phase by phase, not once per tick: switching to riding just before
// handleStartAndTextKeys is enough for the riding key, air-time and riding case phases of that
// same tick to run.
TEST_F(GameUpdateTest, AStateAnInputPhaseSetsGetsItsCaseInTheSameTick) {
  gd_->setGame_state(kStatePaused);
  gd_->setControls_enabled(true);
  // What the start key does to a finished race left paused.
  const Names names = tick([](const char* name, GameData& g) {
    if (std::string(name) == "handleStartAndTextKeys") g.setGame_state(kStateRiding);
  });
  EXPECT_TRUE(ran(names, "applyRidingKeys"));
  EXPECT_TRUE(ran(names, "trackAirTimeAndFlips"));
  EXPECT_TRUE(ran(names, "updateRidingTick"));
}

// One contact is queued so the test can see whether clearContacts ran; the riding case and fades
// still run while shutting down.
TEST_F(GameUpdateTest, WhileQuittingNeitherCullingNorContactClearingRuns) {
  gd_->setGame_state(kStateRiding);
  ASSERT_TRUE(gd_->contacts_append({42}));
  gd_->setShutting_down(true);
  Names names = tick();
  EXPECT_FALSE(ran(names, "updateVisibleElements"));
  EXPECT_FALSE(ran(names, "clearContacts"));
  EXPECT_TRUE(ran(names, "updateRidingTick"));
  EXPECT_TRUE(ran(names, "runFades"));
  EXPECT_EQ(gd_->contacts_size(), 1);

  // With shutting_down cleared, the closing phases return and the queued contact is removed in
  // this tick.
  gd_->setShutting_down(false);
  names = tick();
  EXPECT_TRUE(ran(names, "updateVisibleElements"));
  EXPECT_EQ(gd_->contacts_size(), 0);  // the next tick starts with no contacts
}

// Only beginGameTick is called here, to show that it alone fills the shared values: the screen
// sizes as floats, and the ui scale as the screen height over 768, which is 1.171875 for 900.
TEST_F(GameUpdateTest, TheSharedValuesOfATick) {
  GameTick t;
  beginGameTick(*gd_, t);
  EXPECT_EQ(t.screenMaxX, 1440.0f);
  EXPECT_EQ(t.screenMaxY, 900.0f);
  EXPECT_FLOAT_EQ(t.uiScale, 900.0f / 768.0f);
}

}  // namespace
}  // namespace updatetest
