#pragma once
// Every screen and panel of the game, each as one setting of the game's fields, drawn
// through the overlay frame with the game's own pictures and fonts (GameArt.h) at the
// window sizes the game takes: what the layout tests check is what a player meets. A screen
// that moves (the statistics line of the race screens, the blinking cursors) is drawn at
// each of its frames that show something else.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GameArt.h"
#include "LayoutChecks.h"
#include "RecordingCanvas.h"
#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/state/KeyRefusals.h"
#include "game/world/Animations.h"
#include "platform/Plist.h"
#include "platform/Window.h"
#include "screens/OverlayFrame.h"
#include "screens/RaceStats.h"
#include "screens/ScreenServices.h"

namespace screentable {

// The sizes a player's window takes most, and the smallest the window may be.
inline const ScreenSize kSizes[] = {{1024, 768},
                                    {1280, 720},
                                    {1280, 800},
                                    {1920, 1080},
                                    {platform::kMinimumWindowWidth, platform::kMinimumWindowHeight}};

inline void addFetched(GameData& gd, std::int32_t id, const char* name) {
  gd.addLevelToDownloadedList(platform::PlistValue::dictionary({{"difficulty", platform::PlistValue::integer(4)},
                                                                {"id", platform::PlistValue::integer(id)},
                                                                {"name", platform::PlistValue::string(name)}}));
}

inline void userLevels(GameData& gd) {
  gd.setGame_state(kStateUserLevels);
  // Two-digit card numbers: the own levels 1 to 12, then a fetched one. The names are as
  // long as the name field takes.
  for (int i = 0; i < 12; ++i)
    appendSaveSlot(gd, i == 0 ? "WWWWWWWWWWWWWWWWWWWW" : i == 1 ? "My First Ramp copy" : "Hill", i % 2 == 0, "QX7A");
  addFetched(gd, 7, "Fetched");
  gd.setLevel_difficulty_buttons_offset(0.88f);
}

// The editor's level menu over an own level of that name, its approval and code.
inline void levelMenu(GameData& gd, const char* name, bool approved = false, const char* code = "") {
  gd.setGame_state(kStateEditorMenu);
  appendSaveSlot(gd, name, approved, code);
  gd.setLevelName(name);
}

// The settings panel over the main menu.
inline void settings(GameData& gd) {
  gd.setGame_state(kStateMainMenu);
  gd.setSettings_menu_on(true);
}

// A built-in level ridden: easy level 1, the third card, its record with a best time.
inline void ridden(GameData& gd) {
  gd.setGame_state(kStateRiding);
  gd.setActual_luid(1);
  gd.setMenu_levels_tab(0);
  gd.setMenu_levels_slot_orderd(3);
  gd.setActual_level_name("BABY III");
  gd.setRace_finished_time(10344.0f);
  gd.setRace_retry_count(12);
  level_info info = GameData::freshLevelInfo(1);
  info.unlocked = true;
  info.best_time[gd.player_checkpoints()][0] = 10344;
  gd.levels_append(info);
}

// A test ride of an own level with a long name, its creator named.
inline void testRide(GameData& gd) {
  ridden(gd);
  appendSaveSlot(gd, "WWWWWWWWWWWWWWWWWWWW", false, "");
  gd.setLe_can_edit(true);
  gd.setActual_level_name("WWWWWWWWWWWWWWWWWWWW");
  gd.setEditlevel_creator("WWWWWWWWWWWWWWWWWWWW");
  gd.setEditlevel_editor("Another Player");
}

struct Screen {
  const char* name;
  std::function<void(GameData&)> show;
  bool texts = true;  // the editor without a palette draws none
  // The interface clock's frames it is drawn at.
  std::vector<std::int32_t> frames = {0};
};

// Each line of the race screens' rotating statistics, and the cursors on and off.
inline std::vector<std::int32_t> statisticFrames() {
  std::vector<std::int32_t> out;
  for (std::int32_t line = 0; line < 7; ++line) out.push_back(line * kRaceStatFrames + kRaceStatFrames / 2);
  return out;
}
inline const std::vector<std::int32_t> kCursorFrames = {0, 10};

inline const std::vector<Screen>& screens() {
  static const std::vector<Screen> table = {
      {"main menu",
       [](GameData& gd) {
         gd.setGame_state(kStateMainMenu);
         gd.setGc_available(true);
         gd.setLevel_difficulty_buttons_offset(0.49f);
       }},
      {"character panel",
       [](GameData& gd) {
         gd.setGame_state(kStateMainMenu);
         gd.setCharacter_menu_on(true);
       }},
      {"quit confirmation",
       [](GameData& gd) {
         gd.setGame_state(kStateMainMenu);
         gd.setLevel_difficulty_buttons_offset(0.49f);
         gd.setUi_alert_on(true);
         gd.setUi_alert_title("CONFIRM");
         gd.setUi_alert_message("DO YOU REALLY WANT TO QUIT THE GAME?");
         gd.setUi_alert_ok_button_title("YES");
         gd.setUi_alert_cancel_button_title("NO");
       }},
      {"a message",
       [](GameData& gd) {
         gd.setGame_state(kStateLevelSelect);
         gd.setUi_alert_on(true);
         gd.setUi_alert_title("Can't unlock level");
         gd.setUi_alert_message("You need at least one star to unlock the level! Collect stars by completing goals.");
         gd.setUi_alert_ok_button_title("OK");
         gd.setUi_alert_cancel_button_title("");
       }},
      {"level selection",
       [](GameData& gd) {
         gd.setGame_state(kStateLevelSelect);
         gd.setMenu_levels_tab(1);
         gd.setLevel_difficulty_buttons_offset(0.88f);
       }},
      {"settings", settings},
      {"key set-up",
       [](GameData& gd) {
         settings(gd);
         gd.setConfiguration_on(true);
       }},
      {"key set-up, a key refused",
       [](GameData& gd) {
         settings(gd);
         gd.setConfiguration_on(true);
         gd.setConfiguration_capture_key(1);
         gd.setConfiguration_refusal(kKeyCapturePauseKey);
       }},
      {"key set-up, the reset key refused",
       [](GameData& gd) {
         settings(gd);
         gd.setConfiguration_on(true);
         gd.setConfiguration_refusal(kKeyCaptureArrowReset);
       }},
      {"statistics",
       [](GameData& gd) {
         settings(gd);
         gd.setStatistics_on(true);
         gd.setTotal_games_played(4489656);
       }},
      {"about",
       [](GameData& gd) {
         settings(gd);
         gd.setAbout_on(true);
       },
       true,
       {1500}},  // the roll well under way
      {"achievements",
       [](GameData& gd) {
         gd.setGame_state(kStateMainMenu);
         gd.setGc_available(true);
         gd.setAchievements_on(true);
       }},
      {"achievements, some won",
       [](GameData& gd) {
         gd.setGame_state(kStateMainMenu);
         gd.setGc_available(true);
         gd.setAchievements_on(true);
         gd.addAchievement("achievement.all_easy_stars", 100.0f, true, true);
         gd.addAchievement("achievement.zadodiz_restart", 37.5f, false, false);
       }},
      {"leaderboards",
       [](GameData& gd) {
         gd.setGame_state(kStateMainMenu);
         gd.setGc_available(true);
         gd.setGc_leaderboards_on(true);
       }},
      {"leaderboards, a full board",
       [](GameData& gd) {
         gd.setGame_state(kStateMainMenu);
         gd.setGc_available(true);
         gd.setGc_leaderboards_on(true);
         gd.setLeaderboard_checkpoints(1);
         for (int e = 0; e < 20; ++e)
           gd.addLeaderboardEntry(1, e == 0 ? "WWWWWWWWWWWWWWWWWWWWWWWW" : "Player " + std::to_string(e + 1), e + 1,
                                  std::to_string(2147483 - e));
       }},
      {"riding", ridden, true, statisticFrames()},
      {"crashed",
       [](GameData& gd) {
         ridden(gd);
         gd.setIsCrashed(true);
       }},
      {"test ride", testRide},
      {"paused",
       [](GameData& gd) {
         ridden(gd);
         gd.setGame_state(kStatePaused);
       },
       true, statisticFrames()},
      {"test ride paused",
       [](GameData& gd) {
         testRide(gd);
         gd.setGame_state(kStatePaused);
       },
       true, statisticFrames()},
      {"finished",
       [](GameData& gd) {
         ridden(gd);
         gd.setIsFinished(true);
         gd.setGame_finished_timer(100);
       },
       true, statisticFrames()},
      {"test ride finished",
       [](GameData& gd) {
         testRide(gd);
         gd.setIsFinished(true);
         gd.setGame_finished_timer(100);
       },
       true, statisticFrames()},
      {"editor", [](GameData& gd) { gd.setGame_state(kStateEditor); }, false},
      {"level menu",
       [](GameData& gd) {
         levelMenu(gd, "Hill");
         gd.setLevel_theme(5);
         gd.setLevelDifficulty(2);
       }},
      {"level menu, a long name", [](GameData& gd) { levelMenu(gd, "My First Ramp copy"); }, true, kCursorFrames},
      {"level menu, a full name", [](GameData& gd) { levelMenu(gd, "WWWWWWWWWWWWWWWWWWWW"); }, true, kCursorFrames},
      {"level menu, a letter refused",
       [](GameData& gd) {
         levelMenu(gd, "WWWWWWWWWWWWWWWWWWWW");
         gd.setLevel_name_refused_at(gd.ianimator()->getFrame() + 1);
       },
       true, kCursorFrames},
      {"level menu, descenders", [](GameData& gd) { levelMenu(gd, "jumpy gap"); }, true, kCursorFrames},
      {"sharing, to test",
       [](GameData& gd) {
         levelMenu(gd, "Hill");
         gd.setLevelName("A LEVEL WITH A VERY LONG NAME");
         gd.setLe_sharing_menu_on(true);
       }},
      {"sharing, ready",
       [](GameData& gd) {
         levelMenu(gd, "Hill", true);
         gd.setLe_sharing_menu_on(true);
       }},
      {"sharing, the code",
       [](GameData& gd) {
         levelMenu(gd, "Hill", true, "QX7A");
         gd.setLe_sharing_menu_on(true);
       }},
      {"user levels", userLevels},
      {"user levels, scrolled",
       [](GameData& gd) {
         userLevels(gd);
         gd.setLe_slots_offset(-9.5f * gd.polaroid_width());
       }},
      {"reshare panel",
       [](GameData& gd) {
         userLevels(gd);
         gd.setLe_reshare_menu_on(true);
         gd.setLe_reshare_code("QX7A");
       }},
      {"enter-code panel",
       [](GameData& gd) {
         userLevels(gd);
         gd.setLe_download_menu_on(true);
         gd.setLevelCodeDownload("QX7");
       },
       true, kCursorFrames},
      {"enter-code panel, a key refused",
       [](GameData& gd) {
         userLevels(gd);
         gd.setLe_download_menu_on(true);
         gd.setLevelCodeDownload("ZZZZ");
         gd.setLevel_code_refusal(kCodeFieldFull);
       },
       true, kCursorFrames},
      {"enter-code panel, a sign refused",
       [](GameData& gd) {
         userLevels(gd);
         gd.setLe_download_menu_on(true);
         gd.setLevel_code_refusal(kCodeFieldNotInCodes);
       }},
  };
  return table;
}

// The screen set up on a fresh store at size `s` with the game's pictures and fonts, its
// clocks at `frame`, no pointer anywhere (the metrics of `canvas` are the screen's).
inline void setUp(const Screen& screen, const ScreenSize& s, std::int32_t frame, GameData& gd,
                  RecordingCanvas& canvas) {
  gd.setIanimator(std::make_shared<Animations>());
  gd.setAnimator(std::make_shared<Animations>());
  gd.ianimator()->setFrame(frame);
  gd.animator()->setFrame(frame);
  // The game's window: a desktop, with the larger lists of the large screens.
  gd.setIPad(true);
  layoutScreen(gd, canvas, s);
  GameArt::get().dress(canvas);
  screen.show(gd);
  gd.setMenu_touch_prev_x(INT_MIN);
  gd.setMenu_touch_prev_y(INT_MIN);
}

// ... and drawn through the overlay frame.
inline void draw(const Screen& screen, const ScreenSize& s, std::int32_t frame, GameData& gd, RecordingCanvas& canvas,
                 const ScreenServices& services) {
  setUp(screen, s, frame, gd, canvas);
  drawOverlay(gd, canvas, services, 1.0);
}

inline std::string at(const Screen& screen, const ScreenSize& s, std::int32_t frame) {
  return ::at(s, screen.name) + (frame ? " frame " + std::to_string(frame) : std::string());
}

}  // namespace screentable
