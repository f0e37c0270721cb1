// The fades: the action runs behind the covered screen, the preferences are saved and the
// fade turns round, whatever the action did.
#include <filesystem>

#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/world/LevelFile.h"
#include "tests/game/update/MenuFlowTestSupport.h"
#include "tests/game/world/GeneratedLevel.h"

namespace ridingtest {
namespace {

class FadesTest : public MenuFlowFixture {
 protected:
  // Ticks of the fade step until the fade ends (at most 20); the tick numbers (from 1) at
  // which the action ran and the fade ended.
  struct Run {
    int actionTick = 0;
    int endTick = 0;
  };
  Run runUntilDone() {
    Run run;
    // Stops after 20 ticks, or once both fade flags are off.
    for (int tick = 1; tick <= 20 && (gd->fade_in() || gd->fade_out()); ++tick) {
      // Read before the step so that the tick on which fade_in turns off, the one that ran the
      // action, can be recorded.
      const bool wasIn = gd->fade_in();
      runFades(*gd, t);
      if (wasIn && !gd->fade_in()) run.actionTick = tick;
      if (!gd->fade_in() && !gd->fade_out()) run.endTick = tick;
    }
    return run;
  }
  // The preferences file existing is taken as proof that the preferences were saved.
  bool prefsSaved() const { return std::filesystem::exists(GameData::userPrefsPath()); }
};

TEST_F(FadesTest, AFadeWithoutActionCoversForSixTicksThenUncoversInFive) {
  gd->fadeIn(0);
  // Each of the first five ticks keeps the screen covering and raises fade_timer by one, from 1 to
  // 5.
  for (int tick = 1; tick <= 5; ++tick) {
    runFades(*gd, t);
    EXPECT_TRUE(gd->fade_in());
    EXPECT_EQ(gd->fade_timer(), tick);
  }
  EXPECT_FALSE(prefsSaved());
  // The sixth tick turns the fade round and saves the preferences.
  runFades(*gd, t);
  EXPECT_FALSE(gd->fade_in());
  EXPECT_TRUE(gd->fade_out());
  EXPECT_EQ(gd->fade_timer(), 0);  // the fade-out counts from the next tick
  EXPECT_TRUE(prefsSaved());
  const Run rest = runUntilDone();
  // Counted from runUntilDone's own first tick, so the uncovering takes five more ticks.
  EXPECT_EQ(rest.endTick, 5);
  EXPECT_EQ(gd->fade_timer(), 0);
  EXPECT_FALSE(gd->fade_out());
}

TEST_F(FadesTest, ActionTwoLoadsTheLevelWhenTheScreenIsCovered) {
  const std::string path = folder.file("level.dat");
  GeneratedLevel level;
  level.theme = 2;
  ASSERT_TRUE(writeGeneratedLevel(path, level));
  gd->setLevel_theme(4);  // the theme of the level being left
  set_loadlevel_a_file_path(*gd, path);
  gd->setLoadlevel_a_init_pos(true);
  gd->setLoadlevel_a_add_dynamic_elements(true);
  gd->setGame_state(kStateLevelSelect);
  gd->fadeIn(2);
  const Run run = runUntilDone();
  EXPECT_EQ(run.actionTick, 6);
  // 11 = the action on tick 6 plus the five ticks of uncovering.
  EXPECT_EQ(run.endTick, 11);
  EXPECT_EQ(gd->game_state(), kStateRiding);
  EXPECT_EQ(gd->level_theme(), 2);
  EXPECT_NE(gd->mainBody(), nullptr);
  ASSERT_GE(resources.calls.size(), 2u);
  EXPECT_EQ(resources.calls[0], "unloadCards");
  // The cards and then the theme of the level being left (4) are unloaded first.
  EXPECT_EQ(resources.calls[1], "unloadTheme 4");
  EXPECT_TRUE(prefsSaved());
  EXPECT_FALSE(gd->ui_alert_on());
}

TEST_F(FadesTest, AFailingLoadShowsTheAlertAndStillEndsTheFadeAndSaves) {
  struct Case {
    const char* what;
    std::int32_t action;
    std::int32_t editResult;
    const char* message;
  };
  for (const Case& c :
       {Case{"missing level file", 2, 0, "Can't find level file. Please try again, or try downloading the game again."},
        Case{"editor slot from a newer game", 3, -2,
             "Level was created using newer version of the game. Please update the game."}}) {
    SCOPED_TRACE(c.what);
    // Removed before each case, so each case proves its own save.
    std::filesystem::remove(GameData::userPrefsPath());
    gd->setUi_alert_on(false);
    gd->setGame_state(kStateLevelSelect);
    set_loadlevel_a_file_path(*gd, folder.file("missing.dat"));
    // The editor result is only used by action 3, so only that case reaches the editor.
    editor.editResult = c.editResult;
    gd->fadeIn(c.action);
    const Run run = runUntilDone();
    EXPECT_EQ(run.actionTick, 6);
    EXPECT_EQ(run.endTick, 11);
    EXPECT_TRUE(gd->ui_alert_on());
    EXPECT_EQ(gd->ui_alert_title(), "Level Load Failed");
    EXPECT_EQ(gd->ui_alert_message(), c.message);
    EXPECT_EQ(gd->game_state(), kStateMainMenu);
    EXPECT_TRUE(prefsSaved());
  }
  // Only the action-3 case called the editor, with slot 0.
  EXPECT_EQ(editor.calls, std::vector<std::string>{"edit 0"});
}

TEST_F(FadesTest, ActionThreeOpensTheSaveSlotInTheEditor) {
  gd->setEditlevel_slot_id(4);
  gd->setGame_state(kStateUserLevels);
  gd->fadeIn(3);
  runUntilDone();
  EXPECT_EQ(editor.calls, std::vector<std::string>{"edit 4"});
  // Opening the editor unloads only the cards, and the state stays on the user levels.
  EXPECT_EQ(resources.calls, std::vector<std::string>{"unloadCards"});
  EXPECT_FALSE(gd->ui_alert_on());
  EXPECT_EQ(gd->game_state(), kStateUserLevels);
}

TEST_F(FadesTest, ActionOneLeavesTheRaceForTheLevelList) {
  buildGroundAndBike();
  gd->setGame_state(kStateRiding);
  gd->setMenu_levels_tab(1);
  gd->setMenu_levels_slot_orderd(3);
  gd->setPolaroid_width(100.0f);
  gd->fadeIn(1);
  runUntilDone();
  EXPECT_EQ(gd->game_state(), kStateLevelSelect);
  EXPECT_EQ(gd->mainBody(), nullptr);
  // From slot 3 and a polaroid width of 100: −(3 − 2.25) × 100 = −75.
  EXPECT_FLOAT_EQ(gd->medium_level_offset(), -(3.0f - 2.25f) * 100.0f);
  EXPECT_TRUE(prefsSaved());
}

}  // namespace
}  // namespace ridingtest
