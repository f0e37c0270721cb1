// The quit: what state the game is saved in, and when the preferences are written.
#include <filesystem>

#include "ShellTestSupport.h"
#include "app/AppDelegate.h"
#include "game/world/Animations.h"

namespace shelltest {
namespace {

using QuitTest = ShellFixture;

TEST_F(QuitTest, SavedStateByWhereThePlayerWas) {
  struct Case {
    std::int32_t state;
    bool canEdit;
    std::int32_t saved;
  };
  const Case cases[] = {
      {5, false, 6},   // a race becomes a paused race
      {6, false, 6},   // a paused race stays paused
      {9, false, 10},  // the editor goes to its level menu
      {5, true, 10},   // a test ride ends in the editor's level menu
      {6, true, 10},   // also when paused
      {3, false, 3},   // the main menu stays
  };
  for (const Case& c : cases) {
    RecordingSuspended saved;
    auto r = startedRenderer();
    gd_->setGame_state(c.state);
    gd_->setLe_can_edit(c.canEdit);
    gd_->setLe_selected_element(4);
    gd_->setAcc_down(true);
    gd_->animator()->incrementBy(17);
    ShellServices services;
    services.suspended = &saved;
    AppDelegate delegate(*gd_, services);
    delegate.applicationWillTerminate();
    ASSERT_EQ(saved.savedStates.size(), 1u);
    EXPECT_EQ(saved.savedStates[0], c.saved) << c.state << " " << c.canEdit;
    EXPECT_TRUE(gd_->shutting_down());
    EXPECT_EQ(gd_->mainBody(), nullptr);
    EXPECT_EQ(gd_->motor_back(), nullptr);
    if (c.state == 5 || c.canEdit) {
      EXPECT_EQ(gd_->le_selected_element(), -1) << c.state;
    }
    if (c.saved == 10) {
      EXPECT_EQ(gd_->animator()->getFrame(), 0);
    }
    if (c.canEdit) {
      EXPECT_FALSE(gd_->acc_down());
      EXPECT_EQ(gd_->le_locations_counter(), 1);
    }
    r.reset();
    gd_ = std::make_unique<GameData>();
  }
}

TEST_F(QuitTest, PreferencesAreWrittenOnlyOnceAGameHasStarted) {
  {
    OpenGLRenderer r(*gd_, services(), 0);
    r.resizeWithWidth(800, 600, 0, 0);
    EXPECT_FALSE(r.update());  // stage A only: the game has not started
    std::filesystem::remove(prefsPath());
    std::filesystem::remove(GameData::userPrefsBackupPath());
    AppDelegate delegate(*gd_, services());
    delegate.applicationWillTerminate();
    EXPECT_FALSE(std::filesystem::exists(prefsPath()));
    EXPECT_EQ(suspended.savedStates.size(), 1u);  // the suspended state is saved all the same
  }
  gd_ = std::make_unique<GameData>();
  suspended.savedStates.clear();
  auto r = startedRenderer();
  std::filesystem::remove(prefsPath());
  AppDelegate delegate(*gd_, services());
  delegate.applicationWillTerminate();
  EXPECT_TRUE(std::filesystem::exists(prefsPath()));
  EXPECT_EQ(suspended.savedStates.size(), 1u);
  EXPECT_TRUE(logged("applicationWillTerminate"));
}

}  // namespace
}  // namespace shelltest
