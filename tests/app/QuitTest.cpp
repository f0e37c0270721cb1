// The quit: what state the game is saved in, and when the preferences are written.
#include <filesystem>

#include "ShellTestSupport.h"
#include "app/AppDelegate.h"
#include "game/state/GameStates.h"
#include "game/world/Animations.h"

namespace shelltest {
namespace {

using QuitTest = ShellFixture;

TEST_F(QuitTest, SavedStateByWhereThePlayerWas) {
  struct Case {
    GameState state;
    bool canEdit;
    GameState saved;
  };
  const Case cases[] = {
      {kStateRiding, false, kStatePaused},      // a race becomes a paused race
      {kStatePaused, false, kStatePaused},      // a paused race stays paused
      {kStateEditor, false, kStateEditorMenu},  // the editor goes to its level menu
      {kStateRiding, true, kStateEditorMenu},   // a test ride ends in the editor's level menu
      {kStatePaused, true, kStateEditorMenu},   // also when paused
      {kStateMainMenu, false, kStateMainMenu},  // the main menu stays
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
    if (c.state == kStateRiding || c.canEdit) {
      EXPECT_EQ(gd_->le_selected_element(), -1) << c.state;
    }
    if (c.saved == kStateEditorMenu) {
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

// The quit keeps the game before the window goes (GameShell): when the suspended race cannot
// be written the player reads so in the alert box over the paused race, and the quit that
// follows does not save a second time.
TEST_F(QuitTest, AGameThatCannotBeKeptIsToldInTheAlertBox) {
  for (const bool kept : {true, false}) {
    SCOPED_TRACE(kept ? "kept" : "not kept");
    auto r = startedRenderer();
    suspended.savedStates.clear();
    suspended.saveOk = kept;
    gd_->setGame_state(kStateRiding);
    AppDelegate delegate(*gd_, services());
    EXPECT_EQ(delegate.save_app_state(), kept);
    EXPECT_EQ(gd_->game_state(), kStatePaused);
    EXPECT_EQ(gd_->ui_alert_on(), !kept);
    EXPECT_EQ(logged("[ERROR] The game could not be kept for the next start"), !kept);
    if (!kept) {
      EXPECT_EQ(gd_->ui_alert_title(), kGameNotSavedTitle);
      EXPECT_EQ(gd_->ui_alert_ok_button_title(), "OK");
    }
    delegate.applicationWillTerminate(kept ? AppDelegate::QuitSave::Kept : AppDelegate::QuitSave::NotKept);
    EXPECT_EQ(suspended.savedStates.size(), 1u);
    EXPECT_EQ(logged("[ERROR] The game quits without being kept"), !kept);
    r.reset();
    gd_ = std::make_unique<GameData>();
  }
}

}  // namespace
}  // namespace shelltest
