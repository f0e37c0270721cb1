// Every text every screen and panel draws, at every window size the game allows: a text the
// screen fitted to a box (a button's bar, a card, a badge, a plate) lies inside that box,
// and every other text lies on the screen. The texts are not listed here: each screen is
// drawn through the overlay frame and whatever it draws is checked, so a text added later
// is checked too.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "LayoutChecks.h"
#include "RecordingCanvas.h"
#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/world/Animations.h"
#include "platform/Plist.h"
#include "platform/Window.h"
#include "screens/OverlayFrame.h"
#include "screens/ScreenServices.h"
#include "screens/SettingsPanel.h"

namespace {

// The sizes a player's window takes most, and the smallest the window may be.
const ScreenSize kFitSizes[] = {{1024, 768},
                                {1280, 720},
                                {1280, 800},
                                {1920, 1080},
                                {platform::kMinimumWindowWidth, platform::kMinimumWindowHeight}};

// The pictures the screens place their texts on, at the sizes the art generator draws them
// (every other picture has the recording canvas's default size).
void artSizes(RecordingCanvas& canvas) {
  const struct {
    const char* name;
    int w, h;
  } sizes[] = {{"Menu-Item-Easy.tga", 200, 150},
               {"Menu-Item-Medium.tga", 200, 150},
               {"Menu-Item-Hard.tga", 200, 150},
               {"Menu-Item-Extreme.tga", 200, 150},
               {"Menu-Item-Easy-Blue.tga", 200, 150},
               {"Menu-Item-Medium-Pressed.tga", 200, 150},
               {"Menu-Item-Editor.tga", 110, 140},
               {"Menu-Item-Bottom-Bar.tga", 915, 34},
               {"Menu-Item-NotificationBubble.tga", 44, 44},
               {"Menu-Item-Back.tga", 170, 84},
               {"Menu-Item-Options.tga", 190, 84},
               {"Button-Blue-Thick.png", 96, 96},
               {"Button-Blue-Thin.png", 64, 64}};
  for (const auto& s : sizes) canvas.setSprite(s.name, s.w, s.h);
}

void addSlot(GameData& gd, const char* name, bool approved, const char* code) {
  appendSaveSlot(gd, name, approved, code);
  gd.setSave_slots_count(gd.save_slots_count() + 1);
}

void addFetched(GameData& gd, std::int32_t id, const char* name) {
  gd.addLevelToDownloadedList(platform::PlistValue::dictionary({{"difficulty", platform::PlistValue::integer(4)},
                                                                {"id", platform::PlistValue::integer(id)},
                                                                {"name", platform::PlistValue::string(name)}}));
}

void userLevels(GameData& gd) {
  gd.setGame_state(kStateUserLevels);
  // Two-digit card numbers: the own levels 1 to 12, then a fetched one.
  for (int i = 0; i < 12; ++i) addSlot(gd, i == 0 ? "A LEVEL WITH A VERY LONG NAME" : "Hill", i % 2 == 0, "QX7A");
  addFetched(gd, 7, "Fetched");
  gd.setLevel_difficulty_buttons_offset(0.49f);
}

struct Screen {
  const char* name;
  std::function<void(GameData&)> show;
  bool texts = true;  // the editor without a palette draws none
};

const std::vector<Screen>& screens() {
  static const std::vector<Screen> table = {
      {"main menu",
       [](GameData& gd) {
         gd.setGame_state(kStateMainMenu);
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
      {"level selection",
       [](GameData& gd) {
         gd.setGame_state(kStateLevelSelect);
         gd.setMenu_levels_tab(1);
       }},
      {"settings", [](GameData& gd) { gd.setSettings_menu_on(true); }},
      {"key set-up",
       [](GameData& gd) {
         gd.setSettings_menu_on(true);
         gd.setConfiguration_on(true);
       }},
      {"statistics",
       [](GameData& gd) {
         gd.setSettings_menu_on(true);
         gd.setStatistics_on(true);
         gd.setTotal_games_played(4489656);
       }},
      {"about",
       [](GameData& gd) {
         gd.setSettings_menu_on(true);
         gd.setAbout_on(true);
         gd.animator()->setFrame(1500);  // the roll well under way
       }},
      {"achievements", [](GameData& gd) { gd.setAchievements_on(true); }},
      {"leaderboards", [](GameData& gd) { gd.setGc_leaderboards_on(true); }},
      {"editor", [](GameData& gd) { gd.setGame_state(kStateEditor); }, false},
      {"level menu",
       [](GameData& gd) {
         gd.setGame_state(kStateEditorMenu);
         addSlot(gd, "Hill", false, "");
         gd.setLevelName("Hill");
         gd.setLevel_theme(5);
         gd.setLevelDifficulty(2);
       }},
      {"sharing, to test",
       [](GameData& gd) {
         gd.setGame_state(kStateEditorMenu);
         addSlot(gd, "Hill", false, "");
         gd.setLevelName("A LEVEL WITH A VERY LONG NAME");
         gd.setLe_sharing_menu_on(true);
       }},
      {"sharing, the code",
       [](GameData& gd) {
         gd.setGame_state(kStateEditorMenu);
         addSlot(gd, "Hill", true, "QX7A");
         gd.setLevelName("Hill");
         gd.setLe_sharing_menu_on(true);
       }},
      {"user levels", userLevels},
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
       }},
  };
  return table;
}

std::string where(const Screen& screen, const ScreenSize& s, const RecordedText& t) {
  return at(s, screen.name) + ": \"" + t.text + "\"";
}

// The screen drawn through the overlay frame at size `s`, no pointer anywhere.
void drawAt(const Screen& screen, const ScreenSize& s, GameData& gd, RecordingCanvas& canvas,
            const ScreenServices& services) {
  gd.setIanimator(std::make_shared<Animations>());
  gd.setAnimator(std::make_shared<Animations>());
  layoutScreen(gd, canvas, s);
  artSizes(canvas);
  screen.show(gd);
  gd.setMenu_touch_prev_x(INT_MIN);
  gd.setMenu_touch_prev_y(INT_MIN);
  drawOverlay(gd, canvas, services, 1.0);
}

}  // namespace

TEST(TextFit, EveryTextStaysInItsBoxAndOnTheScreenAtEverySize) {
  constexpr float kSlack = 0.5f;  // pixels: rounding of the layouts' own arithmetic
  ScreenServices services;
  for (const Screen& screen : screens()) {
    for (const ScreenSize& s : kFitSizes) {
      GameData gd;
      RecordingCanvas canvas;
      drawAt(screen, s, gd, canvas, services);
      const float W = static_cast<float>(s.w), H = static_cast<float>(s.h);
      std::size_t boxed = 0;
      for (const RecordedText& t : canvas.texts) {
        if (t.text.empty()) continue;
        if (t.boxed) {
          ++boxed;
          EXPECT_GE(t.left, t.boxLeft - kSlack) << where(screen, s, t);
          EXPECT_LE(t.right, t.boxRight + kSlack) << where(screen, s, t);
          EXPECT_GE(t.bottom, t.boxBottom - kSlack) << where(screen, s, t);
          EXPECT_LE(t.top, t.boxTop + kSlack) << where(screen, s, t);
          // A box reaching past the screen's edge belongs to a row that scrolls there.
          if (t.boxLeft < 0.0f || t.boxRight > W || t.boxBottom < 0.0f || t.boxTop > H) continue;
        }
        EXPECT_GE(t.left, -kSlack) << where(screen, s, t);
        EXPECT_LE(t.right, W + kSlack) << where(screen, s, t);
        EXPECT_GE(t.bottom, -kSlack) << where(screen, s, t);
        EXPECT_LE(t.top, H + kSlack) << where(screen, s, t);
      }
      EXPECT_EQ(!canvas.texts.empty(), screen.texts) << at(s, screen.name);
      // The alert's title and message lines never run into one another.
      if (gd.ui_alert_on()) {
        auto alertLine = [&gd](const RecordedText& t) {
          return !t.text.empty() && (t.text == gd.ui_alert_title() || gd.ui_alert_message().find(t.text) == 0 ||
                                     gd.ui_alert_message().find(" " + t.text) != std::string::npos);
        };
        for (std::size_t i = 0; i < canvas.texts.size(); ++i) {
          for (std::size_t j = i + 1; j < canvas.texts.size(); ++j) {
            const RecordedText &a = canvas.texts[i], &b = canvas.texts[j];
            if (!alertLine(a) || !alertLine(b)) continue;
            const bool apart = a.right <= b.left || b.right <= a.left || a.top <= b.bottom || b.top <= a.bottom;
            EXPECT_TRUE(apart) << where(screen, s, a) << " and \"" << b.text << "\"";
          }
        }
      }
      (void)boxed;
    }
  }
}

// The version drawn with the settings panel: on its paper (the panel once covered it), and
// clear of BACK and of every text a page draws, on each page at every size.
TEST(TextFit, TheVersionLiesOnTheSettingsPaperClearOfBackAndThePagesTexts) {
  const std::string version = std::string("ver: ") + settingsVersionText();
  ScreenServices services;
  for (const Screen& screen : screens()) {
    const std::string name = screen.name;
    if (name != "settings" && name != "key set-up" && name != "statistics") continue;
    for (const ScreenSize& s : kFitSizes) {
      GameData gd;
      RecordingCanvas canvas;
      drawAt(screen, s, gd, canvas, services);
      const RecordedText* v = canvas.textOf(version);
      ASSERT_NE(v, nullptr) << at(s, screen.name);
      const OverlayRect paper = boxOf(canvas.quadsOf("Level-Editor-Pause-Background.png"));
      EXPECT_GE(v->left, paper.x) << at(s, screen.name);
      EXPECT_LE(v->right, paper.x + paper.w) << at(s, screen.name);
      EXPECT_LE(v->top, paper.y) << at(s, screen.name);
      EXPECT_GE(v->bottom, paper.y - paper.h) << at(s, screen.name);
      const OverlayRect back = boxOf(canvas.quadsOf("Menu-Item-Back.tga"));
      EXPECT_TRUE(v->right <= back.x || back.x + back.w <= v->left || v->top <= back.y - back.h || back.y <= v->bottom)
          << at(s, screen.name);
      for (const RecordedText& t : canvas.texts) {
        if (&t == v || t.text.empty()) continue;
        const bool apart = v->right <= t.left || t.right <= v->left || v->top <= t.bottom || t.top <= v->bottom;
        EXPECT_TRUE(apart) << at(s, screen.name) << ": \"" << t.text << "\"";
      }
    }
  }
}
