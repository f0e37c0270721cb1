// The main menu under the pointer: the page's buttons and cards, the quit confirmation, the
// checkpoint setting, the game service's panels and the character carousel.
#include "tests/menus/TouchTestSupport.h"

using touchtest::TouchScreen;

namespace {

// The main menu at rest on 1024 x 768 (the cards slid to their menu place).
void showMainMenu(TouchScreen& t, bool gameService) {
  t.gd->resetGameProgress(false);
  t.log.clear();
  t.menuPictures();
  t.shell.sizes["Store-Selector-Character-Rallyvane.tga"] = {300.0f, 330.0f};
  t.gd->setGame_state(kStateMainMenu);
  t.gd->setLevel_difficulty_buttons_offset(0.49f);
  t.gd->setPolaroid_width(200.0f);
  t.gd->setGc_available(gameService);
}

enum class Opens {
  Nothing,
  Settings,
  Quit,
  Achievements,
  Leaderboards,
  Easy,
  Medium,
  Hard,
  Extreme,
  UserLevels,
  Riders
};

Opens opened(const GameData& gd) {
  if (gd.game_state() == kStateUserLevels) return Opens::UserLevels;
  if (gd.game_state() == kStateLevelSelect)
    return static_cast<Opens>(static_cast<int>(Opens::Easy) + gd.menu_levels_tab());
  if (gd.settings_menu_on()) return Opens::Settings;
  if (gd.ui_alert_on()) return Opens::Quit;
  if (gd.achievements_on()) return Opens::Achievements;
  if (gd.gc_leaderboards_on()) return Opens::Leaderboards;
  if (gd.character_menu_on()) return Opens::Riders;
  return Opens::Nothing;
}

}  // namespace

TEST(MainMenuTouches, WhatEachReleaseOpens) {
  struct Case {
    const char* what;
    bool gameService;
    float x, y;
    Opens opens;
  };
  const Case cases[] = {
      {"options, top-left", false, 100, 700, Opens::Settings},
      {"exit, top-right", false, 900, 700, Opens::Quit},
      {"achievements", true, 420, 730, Opens::Achievements},
      {"leaderboards", true, 600, 730, Opens::Leaderboards},
      {"achievements without the game service", false, 420, 730, Opens::Nothing},
      {"leaderboards without the game service", false, 600, 730, Opens::Nothing},
      {"easy card", false, 140, 50, Opens::Easy},
      {"medium card", false, 350, 50, Opens::Medium},
      {"hard card", false, 560, 50, Opens::Hard},
      {"extreme card", false, 770, 50, Opens::Extreme},
      {"where the easy and medium cards overlap: one list", false, 243, 50, Opens::Easy},
      {"editor card", false, 940, 50, Opens::UserLevels},
      {"editor card's label, above the other cards' release", false, 940, 140, Opens::UserLevels},
      {"editor card's wrench top", false, 910, 110, Opens::UserLevels},
      {"above the editor card", false, 940, 160, Opens::Nothing},
      {"a card's upper part counts only for the press", false, 140, 120, Opens::Nothing},
      {"the rider in the middle", false, 512, 450, Opens::Riders},
      {"nothing there", false, 100, 400, Opens::Nothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TouchScreen t;
    showMainMenu(t, c.gameService);
    t.tap(c.x, c.y);
    EXPECT_EQ(opened(*t.gd), c.opens);
    EXPECT_FALSE(t.gd->le_drag_down());
    EXPECT_EQ(t.errorLines(), 0);
  }
}

TEST(MainMenuTouches, QuitAsksFirstAndYesTakesTheShellsWayOut) {
  for (const bool yes : {true, false}) {
    SCOPED_TRACE(yes ? "YES" : "NO");
    TouchScreen t;
    showMainMenu(t, false);
    int quits = 0;
    t.gd->setQuitHandler([&] { ++quits; });
    t.tap(900, 700);
    ASSERT_TRUE(t.gd->ui_alert_on());
    EXPECT_EQ(t.gd->ui_alert_title(), "CONFIRM");
    EXPECT_EQ(t.gd->ui_alert_message(), "DO YOU REALLY WANT TO QUIT THE GAME?");
    EXPECT_EQ(t.gd->ui_alert_ok_button_title(), "YES");
    EXPECT_EQ(t.gd->ui_alert_cancel_button_title(), "NO");
    EXPECT_EQ(t.gd->ui_alert_action(), 9);
    t.tap(yes ? 390 : 630, 300);
    EXPECT_FALSE(t.gd->ui_alert_on());
    EXPECT_EQ(quits, yes ? 1 : 0);
    EXPECT_EQ(t.gd->game_state(), kStateMainMenu);
  }
}

TEST(MainMenuTouches, CardsClickOnPressAndActOnRelease) {
  TouchScreen t;
  showMainMenu(t, false);
  // Above the card's top (0.49 of its height stands above the edge) there is nothing.
  t.press(140, 100);
  EXPECT_TRUE(t.sound.calls.empty());
  t.release(140, 100);
  t.press(140, 70);
  EXPECT_EQ(t.sound.calls, (std::vector<std::string>{"press 0.5"}));
  t.release(140, 50);
  EXPECT_EQ(t.sound.calls, (std::vector<std::string>{"press 0.5", "release 0.5"}));
  EXPECT_EQ(t.gd->game_state(), kStateLevelSelect);
  EXPECT_EQ(t.gd->menu_levels_tab(), 0);
  EXPECT_FALSE(t.gd->le_can_edit());
}

// The mode bar's thirds, left to right: 1, 0, 2. Pressing clicks; dragging clicks only
// when the setting changes; the scores reload only with the game service.
TEST(MainMenuTouches, CheckpointSettingBar) {
  for (const bool gameService : {false, true}) {
    SCOPED_TRACE(gameService);
    TouchScreen t;
    showMainMenu(t, gameService);
    t.gd->setTopTenGlobalCount(5);
    t.gd->setPlayer_checkpoints(0);
    t.press(400, 220);
    EXPECT_EQ(t.gd->player_checkpoints(), 1);
    EXPECT_EQ(t.gd->leaderboard_checkpoints(), 1);
    EXPECT_TRUE(t.gd->le_drag_down());
    EXPECT_EQ(t.gd->topTenGlobalCount(), gameService ? 0 : 5);
    t.move(500, 220);
    EXPECT_EQ(t.gd->player_checkpoints(), 0);
    t.move(520, 220);
    t.move(650, 220);
    EXPECT_EQ(t.gd->player_checkpoints(), 2);
    t.release(650, 220);
    EXPECT_FALSE(t.gd->le_drag_down());
    EXPECT_EQ(t.sound.count("release"), 3) << "the press and two changes";
    EXPECT_EQ(t.sound.count("press"), 0);
  }
}

TEST(MainMenuTouches, LeaderboardsPanelTakesOnlyItsCloseAndTabs) {
  TouchScreen t;
  showMainMenu(t, true);
  t.tap(600, 730);
  ASSERT_TRUE(t.gd->gc_leaderboards_on());
  t.gd->setLeaderboard_checkpoints(0);
  t.gd->setPlayer_checkpoints(0);
  t.tap(900, 700);  // exit, under the panel
  t.tap(140, 50);   // a card, under the panel
  t.tap(400, 220);  // the checkpoint bar, under the panel
  EXPECT_FALSE(t.gd->ui_alert_on());
  EXPECT_EQ(t.gd->game_state(), kStateMainMenu);
  EXPECT_EQ(t.gd->player_checkpoints(), 0);
  // The board's own tabs, high on the panel: left third first, then dragged right.
  t.press(400, 620);
  EXPECT_EQ(t.gd->leaderboard_checkpoints(), 1);
  t.move(650, 620);
  t.release(650, 620);
  EXPECT_EQ(t.gd->leaderboard_checkpoints(), 2);
  EXPECT_FALSE(t.gd->le_drag_down());
  EXPECT_TRUE(t.gd->gc_leaderboards_on());
  t.tap(100, 700);
  EXPECT_FALSE(t.gd->gc_leaderboards_on());
  EXPECT_FALSE(t.gd->settings_menu_on()) << "closing the panel is not pressing options under it";
}

// The carousel: a tap on a neighbour turns the ring a rider on; a drag turns it by the
// pointer's way and keeps the arrows out of it; SELECT and back close the panel.
TEST(MainMenuTouches, CharacterCarousel) {
  TouchScreen t;
  showMainMenu(t, false);
  t.gd->setPlayer_character(0);
  t.tap(512, 450);
  ASSERT_TRUE(t.gd->character_menu_on());
  EXPECT_FLOAT_EQ(t.gd->character_menu_offset(), 0.35f * 768.0f * 6.0f);
  EXPECT_EQ(t.gd->character_menu_fading(), 20);
  EXPECT_FLOAT_EQ(t.gd->le_cam_change_timer(), 20.0f);

  // While the panel opens nothing acts, but the drag still ends.
  t.press(400, 400);
  t.release(400, 400);
  EXPECT_TRUE(t.gd->character_menu_on());
  EXPECT_FALSE(t.gd->le_drag_down());
  t.gd->setCharacter_menu_fading(0);

  // P = 268.8, the ring's centre line m = 634.24: the left neighbour spans 231..500.
  t.tap(400, 400);
  EXPECT_FLOAT_EQ(t.gd->drag_fade(), 268.8f / 3.0f);
  t.gd->setDrag_fade(0.0f);
  t.tap(850, 400);
  EXPECT_FLOAT_EQ(t.gd->drag_fade(), -268.8f / 3.0f);

  // A drag of more than ten units: the ring follows, the arrow under the release does not.
  const float offset = t.gd->character_menu_offset();
  t.press(450, 400);
  t.move(380, 400);
  t.move(380, 400);
  t.release(380, 400);
  EXPECT_FLOAT_EQ(t.gd->character_menu_offset(), offset - 70.0f);
  EXPECT_FLOAT_EQ(t.gd->drag_fade(), 0.0f);
  EXPECT_FALSE(t.gd->le_drag_down());
  EXPECT_TRUE(t.gd->character_menu_on());

  // SELECT, right of the ring, low down: even after a drag it closes the panel.
  t.press(850, 150);
  t.move(870, 140);
  t.release(870, 140);
  EXPECT_FALSE(t.gd->character_menu_on());
  EXPECT_EQ(t.gd->character_menu_fading(), -20);
}

TEST(MainMenuTouches, BackClosesTheRidersPanel) {
  TouchScreen t;
  showMainMenu(t, false);
  t.tap(512, 450);
  t.gd->setCharacter_menu_fading(0);
  t.tap(100, 100);
  EXPECT_FALSE(t.gd->character_menu_on());
  // A release on the rider while the panel still fades away opens nothing.
  t.tap(512, 450);
  EXPECT_FALSE(t.gd->character_menu_on());
}

// Every button and card of the menu, each from a fresh menu: no error line anywhere.
TEST(MainMenuTouches, EveryButtonLeavesNoErrorLine) {
  const float points[][2] = {{100, 700}, {900, 700}, {420, 730}, {600, 730}, {140, 50},  {350, 50}, {560, 50},
                             {770, 50},  {940, 50},  {512, 450}, {400, 220}, {500, 220}, {650, 220}};
  for (const auto& p : points) {
    TouchScreen t;
    showMainMenu(t, true);
    t.tap(p[0], p[1]);
    EXPECT_EQ(t.errorLines(), 0) << p[0] << ", " << p[1];
  }
}
