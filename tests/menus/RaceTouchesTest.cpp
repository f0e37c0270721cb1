// The pointer while riding and on the pause screen: the HUD's buttons act on press, the
// level-finished row and the pause menu on release, each through the race transition its
// key uses.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "tests/menus/RaceTouchSupport.h"

namespace ridingtest {
namespace {

// The fixture's protected members are made public here because the table's lambdas are not members
// of the class and reach the fixture only through a reference to it.
class RaceTouchesTest : public RaceTouchFixture {
 public:
  // What the cases of the table reach.
  using RaceTouchFixture::at;
  using RaceTouchFixture::editor;
  using RaceTouchFixture::gd;
  using RaceTouchFixture::heard;
  using RaceTouchFixture::logged;
  using RaceTouchFixture::snd;
  using RaceTouchFixture::t;
  using RaceTouchFixture::tapPause;
  using RaceTouchFixture::tapRiding;

  void SetUp() override {
    RaceTouchFixture::SetUp();
    // prepareRace must follow RaceTouchFixture::SetUp, which builds the GameData and screen that
    // the bike and riding state are set on.
    prepareRace();
  }

 protected:
  // A bike on the ground, riding.
  void prepareRace() {
    // Setting the riding state after the bike is built leaves each case starting in a running race
    // with the controls on, so a case only has to change what differs from it.
    buildGroundAndBike();
    gd->setGame_state(kStateRiding);
    gd->setControls_enabled(true);
    gd->setPolaroid_width(200.0f);
  }

 public:
  // The finish row's buttons depend on this timer: the cases show 15 ticks leave the row dead and
  // 16 let it act. Controls are turned off as well, so the row is reached through the finished
  // state rather than the HUD's retry button, which waits on enabled controls.
  void finishRace(std::int32_t ticksSinceFinish) {
    gd->setIsFinished(true);
    gd->setControls_enabled(false);
    gd->setGame_finished_timer(ticksSinceFinish);
  }
};

// Each case: how the race stands, where the pointer goes, and what must follow.
struct Case {
  // Each case has three steps. The state change gets only the GameData. The pointer actions get
  // the whole fixture, so they can tap, click or call the touch blocks directly. The check gets
  // both, so it can read the recorded sound and editor calls.
  const char* what;
  std::function<void(GameData&)> before;
  std::function<void(RaceTouchesTest&)> act;
  std::function<void(GameData&, const RaceTouchesTest&)> expect;
};

// Every case runs on a freshly reset world and GameData, so no state carries from one case to the
// next.
TEST_F(RaceTouchesTest, TheRaceScreensAnswerAsTheirStateAllows) {
  // The screen positions used: the HUD's top corners, the finish/pause row's three buttons
  // (left: list, middle: again/restart, right: next/editor), a tap low on the screen.
  const std::vector<Case> cases = {
      {"pause press pauses and stops the engine", [](GameData&) {}, [](RaceTouchesTest& f) { f.tapRiding(1000, 740); },
       [](GameData& g, const RaceTouchesTest& f) {
         EXPECT_EQ(g.game_state(), kStatePaused);
         // The pause acts on the press: the click, with 1 as its last argument, comes first, then
         // the engine is stopped.
         EXPECT_EQ(f.snd.calls, (std::vector<std::string>{"click 0.5 1", "engine-stop", "engine-down 0 0.5"}));
       }},
      {"pause does nothing once finished", [](GameData& g) { g.setIsFinished(true); },
       [](RaceTouchesTest& f) { f.tapRiding(1000, 740); },
       [](GameData& g, const RaceTouchesTest& f) {
         EXPECT_EQ(g.game_state(), kStateRiding);
         EXPECT_TRUE(f.snd.calls.empty());
       }},
      {"resume of a running race restarts the countdown",
       [](GameData& g) {
         g.setGame_state(kStatePaused);
         g.setWas_impact(true);
       },
       [](RaceTouchesTest& f) { f.tapPause(1000, 740); },
       [](GameData& g, const RaceTouchesTest& f) {
         EXPECT_EQ(g.game_state(), kStateRiding);
         EXPECT_FALSE(g.controls_enabled());
         EXPECT_TRUE(g.race_countdown());
         EXPECT_FALSE(g.was_impact());
         // A race paused without a crash comes back with its controls off and its countdown on,
         // and the impact flag is cleared. The crash case below keeps the controls and has no
         // countdown.
         EXPECT_EQ(f.snd.calls, (std::vector<std::string>{"click 0.5 1", "engine-start 0.5"}));
       }},
      {"resume after a crash keeps the controls",
       [](GameData& g) {
         g.setGame_state(kStatePaused);
         g.setIsCrashed(true);
       },
       [](RaceTouchesTest& f) { f.tapPause(1000, 740); },
       [](GameData& g, const RaceTouchesTest&) {
         EXPECT_EQ(g.game_state(), kStateRiding);
         EXPECT_TRUE(g.controls_enabled());
         EXPECT_FALSE(g.race_countdown());
       }},
      {"retry takes the tick's first click", [](GameData& g) { g.setAcc_down(true); },
       [](RaceTouchesTest& f) { f.tapRiding(30, 740); },
       [](GameData& g, const RaceTouchesTest& f) {
         EXPECT_EQ(g.total_games_played(), 1);
         EXPECT_FALSE(g.acc_down());
         // Retry acts on the press, so the first sound is the press click.
         EXPECT_EQ(f.snd.calls.front(), "click 0.5 1");  // the press click
       }},
      {"retry ignores a later click of the tick", [](GameData&) {},
       [](RaceTouchesTest& f) {
         // Two clicks in one tick: the first away from the button, the second on retry. Only
         // mouse_clicks[0] counts, so no game is started even though a click lay on the button.
         f.gd->mouse_clicks[0] = GamePoint{500, 300};
         f.gd->mouse_clicks[1] = GamePoint{30, 740};
         f.gd->setMouse_click_count(2);
         ridingTouchBegan(*f.gd, f.t, f.at(500, 300));
       },
       [](GameData& g, const RaceTouchesTest&) { EXPECT_EQ(g.total_games_played(), 0); }},
      {"retry waits for the countdown", [](GameData& g) { g.setControls_enabled(false); },
       [](RaceTouchesTest& f) { f.tapRiding(30, 740); },
       [](GameData& g, const RaceTouchesTest&) { EXPECT_EQ(g.total_games_played(), 0); }},
      {"crash tap from tick 6 retries",
       [](GameData& g) {
         // A crash tap anywhere retries from crash tick 6; the next case shows tick 5 is too
         // early.
         g.setIsCrashed(true);
         g.setGame_crash_timer(6);
       },
       [](RaceTouchesTest& f) { f.tapRiding(500, 300); },
       [](GameData& g, const RaceTouchesTest&) { EXPECT_EQ(g.total_games_played(), 1); }},
      {"crash tap before tick 6 does nothing",
       [](GameData& g) {
         g.setIsCrashed(true);
         g.setGame_crash_timer(5);
       },
       [](RaceTouchesTest& f) { f.tapRiding(500, 300); },
       [](GameData& g, const RaceTouchesTest&) { EXPECT_EQ(g.total_games_played(), 0); }},
      {"with the free camera a press starts a drag instead",
       [](GameData& g) {
         g.setIsCrashed(true);
         g.setGame_crash_timer(20);
         // With the free camera, the same late crash tap starts a camera drag instead of a retry.
         g.setCamera_mode(true);
       },
       [](RaceTouchesTest& f) { ridingTouchBegan(*f.gd, f.t, f.at(500, 300)); },
       [](GameData& g, const RaceTouchesTest&) {
         EXPECT_EQ(g.total_games_played(), 0);
         EXPECT_TRUE(g.le_drag_down());
         // The drag start holds the TouchAt's first two fields: for at(500, 300), these are kH - y
         // = 768 - 300 = 468 and x = 500.
         EXPECT_EQ(g.le_drag_start(), (GamePoint{468, 500}));
       }},
      {"crashed restart clears the run",
       [](GameData& g) {
         g.setIsCrashed(true);
         g.setRace_coins_count(3);
         g.setGame_frame_count(90);
       },
       [](RaceTouchesTest& f) { f.tapRiding(330, 720); },
       [](GameData& g, const RaceTouchesTest&) {
         EXPECT_EQ(g.race_coins_count(), 0);
         EXPECT_EQ(g.total_games_played(), 1);
         EXPECT_EQ(g.game_state(), kStateRiding);
       }},
      {"finish row is dead before tick 16", [](GameData&) {},
       [](RaceTouchesTest& f) {
         f.finishRace(15);
         f.tapRiding(512, 100);
       },
       [](GameData& g, const RaceTouchesTest& f) {
         EXPECT_EQ(g.total_games_played(), 0);
         EXPECT_TRUE(f.snd.calls.empty());
       }},
      {"finish row: ride again from tick 16", [](GameData&) {},
       [](RaceTouchesTest& f) {
         f.finishRace(16);
         f.tapRiding(512, 100);
       },
       [](GameData& g, const RaceTouchesTest& f) {
         EXPECT_EQ(g.total_games_played(), 1);
         EXPECT_EQ(f.snd.calls.front(), "click 0.5 1");  // the press
         // The press click has last argument 1 and the acting release has 0, so the finish row
         // acts on the release.
         EXPECT_TRUE(f.heard("click 0.5 0"));            // the release that acted
       }},
      {"finish row: the list leaves through the fade", [](GameData&) {},
       [](RaceTouchesTest& f) {
         f.finishRace(16);
         f.tapRiding(250, 100);
       },
       [](GameData& g, const RaceTouchesTest&) {
         EXPECT_TRUE(g.fade_in());
         // Leaving for the list starts a fade with function 1; riding the next level uses function
         // 2.
         EXPECT_EQ(g.fade_function(), 1);
       }},
      {"downloaded level: no next button, ride again right of centre", [](GameData& g) { g.setOnline_level(1); },
       [](RaceTouchesTest& f) {
         f.finishRace(16);
         // A downloaded level has no next button, and ride-again moves into its place. Only one
         // game is counted across the two taps, so the middle tap opens nothing.
         f.tapRiding(780, 100);  // where next would be: inside ride-again's moved area
         f.tapRiding(512, 100);  // the usual middle: nothing
       },
       [](GameData& g, const RaceTouchesTest& f) {
         EXPECT_EQ(g.total_games_played(), 1);
         EXPECT_FALSE(f.logged("is_next: 1"));
       }},
      {"test ride: the edit button goes back through the editor store", [](GameData& g) { g.setLe_can_edit(true); },
       [](RaceTouchesTest& f) { f.tapRiding(750, 740); },
       [](GameData&, const RaceTouchesTest& f) {
         // While the level can be edited, the top button at x = 750 leaves through the editor
         // store rather than through a state change of its own.
         EXPECT_EQ(f.editor.calls, std::vector<std::string>{"return-to-editor"});
       }},
      {"pause: restart from the start", [](GameData& g) { g.setGame_state(kStatePaused); },
       [](RaceTouchesTest& f) { f.tapPause(512, 100); },
       [](GameData& g, const RaceTouchesTest&) {
         EXPECT_EQ(g.game_state(), kStateRiding);
         EXPECT_EQ(g.total_games_played(), 1);
       }},
      {"pause: a debug overlay blocks restart but not retry",
       [](GameData& g) {
         g.setGame_state(kStatePaused);
         g.setIngame_debug_menu_on(true);
       },
       [](RaceTouchesTest& f) {
         // The restart is blocked while the debug overlay is on, so the state stays paused until
         // the retry tap. The retry also closes the overlay.
         f.tapPause(512, 100);
         EXPECT_EQ(f.gd->game_state(), kStatePaused);
         f.tapPause(30, 740);
       },
       [](GameData& g, const RaceTouchesTest&) {
         EXPECT_EQ(g.game_state(), kStateRiding);
         EXPECT_FALSE(g.ingame_debug_menu_on());
         EXPECT_EQ(g.total_games_played(), 1);
       }},
      {"pause: the right button of a downloaded level resumes",
       [](GameData& g) {
         g.setGame_state(kStatePaused);
         g.setOnline_level(1);
       },
       [](RaceTouchesTest& f) { f.tapPause(780, 100); },
       [](GameData& g, const RaceTouchesTest&) { EXPECT_EQ(g.game_state(), kStateRiding); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A reset makes a new GameData, so the screen sizes and the bike must be set again. The
    // recorders are also cleared, so each check sees only its own case's calls.
    reset(b2Vec2(-9.81f, 0.0f));  // a new world and GameData for each case
    prepareScreen();
    prepareRace();
    snd.calls.clear();
    editor.calls.clear();
    log.clear();
    c.before(*gd);
    c.act(*this);
    c.expect(*gd, *this);
  }
}

TEST_F(RaceTouchesTest, ALockedNextLevelCostsAStarAndTheNextPressRidesIt) {
  // The locked next level is the one after order[0] in tab 0's menu order, and the single star in
  // the bank pays for it.
  const std::int32_t* order = levelMenuOrder(0);
  const std::int32_t next = order[1];
  gd->unlockLevel(order[0]);
  gd->setActual_luid(order[0]);
  gd->setMenu_levels_tab(0);
  gd->setStars_bank(1);
  finishRace(16);

  tapRiding(780, 100);
  // The first tap on the next button only spends the star and unlocks the level. No fade starts,
  // so the race does not leave yet.
  EXPECT_TRUE(heard("sfx 57 0.5 0"));
  EXPECT_TRUE(gd->getLevelInfo(next).unlocked);
  EXPECT_EQ(gd->stars_bank(), 0);
  EXPECT_FALSE(gd->fade_in());

  // The same spot, with the level now unlocked, rides it: actual_luid moves to it and the fade
  // with function 2 begins.
  tapRiding(780, 100);
  EXPECT_EQ(gd->actual_luid(), next);
  EXPECT_TRUE(gd->fade_in());
  EXPECT_EQ(gd->fade_function(), 2);
}

TEST_F(RaceTouchesTest, TheFreeCameraMovesWhileThePointerIsHeldOffThePressPoint) {
  gd->setCamera_mode(true);
  // The press point is at(500, 300), whose TouchAt starts with (468, 500).
  ridingTouchBegan(*gd, t, at(500, 300));
  ASSERT_TRUE(gd->le_drag_down());
  // 40 pixels right and 20 up of the press point, held for two ticks.
  ridingTouchMoved(*gd, t, at(540, 320));
  // The same move twice leaves the camera offsets below as they are after one move, so they follow
  // how far the pointer is from the press point.
  ridingTouchMoved(*gd, t, at(540, 320));
  // For 40 pixels right and 20 up, the offsets are -2 * 40 / 20 = -4 and 2 * -20 / 20 = -2. Z is
  // checked at 60.
  EXPECT_FLOAT_EQ(gd->le_cam_from_off_x(), -2.0f * 40.0f / 20.0f);
  EXPECT_FLOAT_EQ(gd->le_cam_from_off_y(), 2.0f * -20.0f / 20.0f);
  EXPECT_FLOAT_EQ(gd->le_cam_from_off_z(), 60.0f);
  // The previous point stays at the press point (468, 500), not at the moved pointer's (448, 540).
  EXPECT_EQ(gd->le_drag_prev(), (GamePoint{468, 500}));
  ridingTouchEnded(*gd, t, at(540, 320));
  EXPECT_FALSE(gd->le_drag_down());
}

}  // namespace
}  // namespace ridingtest
