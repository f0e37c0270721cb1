// The published layouts against the drawing: for every screen with something to press, the
// quad each button is drawn with (at rest, and pressed where its pressed sprite or area
// differs) lies exactly on the rectangle the layout helpers publish for the click handlers,
// at 1024 x 768 and at a wide 1280 x 720.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "LayoutChecks.h"
#include "RecordingCanvas.h"
#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "screens/AchievementsPanel.h"
#include "screens/DifficultyCards.h"
#include "screens/Layout.h"
#include "screens/LevelSelect.h"
#include "screens/MainMenu.h"
#include "screens/OverlayFrame.h"
#include "screens/OverlayToolkit.h"
#include "screens/PauseMenu.h"
#include "screens/ScreenServices.h"
#include "screens/SettingsPanel.h"
#include "screens/UiMetrics.h"

namespace {

// Each check calls resize first, which sets the store and metrics for one of the sizes in
// kLayoutSizes, removes the pointer and empties the canvas.
class Layout : public ::testing::Test {
 protected:
  void resize(const ScreenSize& s) { layoutScreen(gd, canvas, s); }

  GameData gd;
  RecordingCanvas canvas;
  // No models, no sound: the layouts are all this test looks at.
  ScreenServices services;
};

TEST_F(Layout, AlertButtonsAreDrawnOnTheirRectangles) {
  const struct {
    const char* ok;
    const char* cancel;
    int count;
  } cases[] = {{"OK", "CANCEL", 2}, {"OK", "", 1}, {"", "CANCEL", 1}, {"", "", 0}};
  for (const ScreenSize& s : kLayoutSizes) {
    for (const auto& c : cases) {
      // Resized inside the inner loop, so every case starts from an empty canvas and no pointer.
      resize(s);
      // A previous touch at INT_MIN keeps the first draw unpressed.
      gd.setMenu_touch_prev_x(INT_MIN);
      gd.setMenu_touch_prev_y(INT_MIN);
      gd.setUi_alert_on(true);
      gd.setUi_alert_title("TITLE");
      gd.setUi_alert_message("MESSAGE");
      gd.setUi_alert_ok_button_title(c.ok);
      gd.setUi_alert_cancel_button_title(c.cancel);
      drawOverlay(gd, canvas, services, 1.0);
      const AlertButtons buttons = alertButtons(gd, canvas.metrics());
      ASSERT_EQ(buttons.count, c.count);
      // A thick button is drawn as a bar of three quads, so n buttons make 3n quads.
      EXPECT_EQ(canvas.quadsOf(kThickButton).size(), static_cast<std::size_t>(3 * c.count));
      for (int i = 0; i < buttons.count; ++i) {
        const auto n = static_cast<std::size_t>(i);
        expectSameRect(barOf(canvas, kThickButton, n), buttons.rects[n], at(s, *c.ok ? c.ok : c.cancel));
        // The first button is OK when there is an OK title. Every other button, and the first one
        // when the OK title is empty, is CANCEL.
        EXPECT_EQ(*buttons.titles[n], i == 0 && *c.ok ? c.ok : c.cancel);
        EXPECT_EQ(buttons.ok[n], i == 0 && *c.ok);
      }
      // Pressed where published: the pressed bar lies on the same rectangle.
      if (buttons.count > 0) {
        // The frame reads the pointer from the touch fields (from the top, from the right).
        pointAt(canvas.metrics(), buttons.rects[0]);
        // Touch x is the distance from the top and touch y the distance from the right: at 1024
        // wide, a pointer 300 from the left gives touch y 724.
        gd.setMenu_touch_prev_x(static_cast<int>(canvas.metrics().pointerFromTop));
        gd.setMenu_touch_prev_y(static_cast<int>(static_cast<float>(s.w) - canvas.metrics().pointerFromLeft));
        canvas.clear();
        drawOverlay(gd, canvas, services, 1.0);
        // Only the first button is pressed, and its pressed bar must fill the same rectangle as
        // the bar at rest.
        expectSameRect(barOf(canvas, kThickButtonPressed, 0), buttons.rects[0], at(s, "pressed"));
      }
    }
  }
}

TEST_F(Layout, PauseButtonsAreDrawnOnTheirRectangles) {
  // Each normal and pressed sprite gets its own size, so a quad drawn from the wrong sprite or
  // rectangle cannot pass by chance.
  canvas.setSprite(kPauseNextLevel, 180, 90);
  canvas.setSprite(kPauseUnlockNext, 176, 92);
  canvas.setSprite(kPauseNextLevelPressed, 170, 84);
  canvas.setSprite(kPauseUnlockNextPressed, 172, 88);
  canvas.setSprite(kPauseLevelList, 150, 80);
  canvas.setSprite(kPauseLevelListPressed, 140, 76);
  canvas.setSprite(kPausePlayAgain, 160, 82);
  canvas.setSprite(kPausePlayAgainPressed, 150, 78);
  canvas.setSprite(kPauseEditLevel, 190, 70);
  canvas.setSprite(kPauseEditLevelPressed, 186, 66);
  for (const ScreenSize& s : kLayoutSizes) {
    // Each size is checked both for an ordinary pause and for a test ride from the editor.
    for (const bool testRide : {false, true}) {
      resize(s);
      gd.setGame_state(kStatePaused);
      gd.setLe_can_edit(testRide);
      gd.setMenu_levels_tab(0);
      gd.setActual_luid(1);
      for (const PauseButton& b : pauseMenuButtons(gd, canvas.metrics())) {
        // These are the rectangles the click handlers get, built from the button's place, its two
        // sprites and its hit area.
        const LayoutButton layout = menuRowButton(canvas.metrics(), canvas, b.centreX, b.normal, b.pressed, b.hitArea);
        // The look at rest is drawn with no pointer, and the pressed look with the pointer on the
        // hit area, which need not match the drawn quad.
        noPointer(canvas.metrics());
        canvas.clear();
        drawPauseMenu(gd, canvas, services);
        expectSameRect(quadOf(canvas, b.normal), layout.drawn, at(s, b.normal));
        pointAt(canvas.metrics(), layout.area);
        canvas.clear();
        drawPauseMenu(gd, canvas, services);
        expectSameRect(quadOf(canvas, b.pressed), layout.pressed, at(s, b.pressed));
      }
    }
  }
}

TEST_F(Layout, DifficultyCardsAreDrawnOnTheirRectangles) {
  const char* const plain[4] = {"Menu-Item-Easy.tga", "Menu-Item-Medium.tga", "Menu-Item-Hard.tga",
                                "Menu-Item-Extreme.tga"};
  const char* const chosen[4] = {"Menu-Item-Easy-Pressed.tga", "Menu-Item-Medium-Pressed.tga",
                                 "Menu-Item-Hard-Pressed.tga", "Menu-Item-Extreme-Pressed.tga"};
  // Cards of different heights and widths (160 + 4d) make a misplaced card show up as a mismatch.
  const int heights[4] = {120, 126, 118, 130};
  for (const ScreenSize& s : kLayoutSizes) {
    for (const bool levelSelect : {false, true}) {
      resize(s);
      for (int d = 0; d < 4; ++d) canvas.setSprite(plain[d], 160 + 4 * d, heights[d]);
      canvas.setSprite(kEditorCardSprite, 140, 100);
      canvas.setSprite(kBottomBarSprite, 900, 40);
      gd.setMenu_levels_tab(2);
      drawDifficultyCards(gd, canvas, levelSelect, 0.8f, 1.0f);
      const DifficultyCardsLayout layout = difficultyCardsLayout(gd, canvas.metrics(), canvas, levelSelect, 0.8f);
      for (int d = 0; d < 4; ++d) {
        // In the level selection, the chosen tab 2 uses its pressed sprite and the easy card its
        // blue one; on the main menu all four cards are plain.
        const char* sprite = levelSelect ? (d == 2 ? chosen[d] : (d == 0 ? kEasyCardBlueSprite : plain[d])) : plain[d];
        expectSameRect(quadOf(canvas, sprite), layout.cards[static_cast<std::size_t>(d)], at(s, sprite));
      }
      expectSameRect(quadOf(canvas, kEditorCardSprite), layout.editor, at(s, "editor card"));
      expectSameRect(quadOf(canvas, kBottomBarSprite), layout.bar, at(s, "bottom bar"));
      // The chosen tab stands raised in the level selection only.
      EXPECT_EQ(layout.cards[2].y > layout.cards[1].y, levelSelect);
    }
  }
}

// drawStar is overridden to draw nothing, so the level selection draws without star models and
// only its quads are compared.
class NoStars final : public LevelSelectModels {
 public:
  void drawStar(const char*, const xt::Mat4&, float) override {}
};

TEST_F(Layout, LevelCardsAndTheBackButtonAreDrawnOnTheirRectangles) {
  NoStars stars;
  for (const ScreenSize& s : kLayoutSizes) {
    resize(s);
    gd.setGame_state(kStateLevelSelect);
    gd.setMenu_levels_tab(1);  // medium: no tutorial cards
    canvas.setSprite(kLevelSelectBack, 120, 60);
    canvas.setSprite(kLevelSelectBackPressed, 110, 56);
    // An empty angle table leaves every card upright.
    drawLevelSelect(gd, canvas, stars, {});
    const LevelSelectRow row = levelSelectRow(gd);
    // At least three slots are needed for the card checks below.
    ASSERT_GT(row.slots, 2);

    // Upright cards (no angle table): each face is drawn where it is published.
    for (std::int32_t slot : {0, 1, 2}) {
      const LevelCard card = levelCard(gd, row, slot);
      const LevelCardPlace place = levelCardPlace(gd, canvas.metrics(), row, {}, slot);
      EXPECT_EQ(place.centre.x, levelCardCentre(gd, canvas.metrics(), row, slot).x);
      // Cards share their faces: the one centred on this slot's centre is its own.
      bool found = false;
      for (const RecordedQuad& q : canvas.quadsOf(card.face)) {
        // A quad whose middle lies within 0.01 of the slot's centre is taken as the slot's own
        // face.
        if (std::abs(0.5f * (q.minX() + q.maxX()) - place.centre.x) < 1e-2f) {
          expectSameRect(boxOf({q}), place.face, at(s, "card"));
          found = true;
        }
      }
      EXPECT_TRUE(found) << at(s, "card face at its centre");
    }

    // The back button's layout needs only the metrics and the sprite sizes, so it can be taken
    // after drawing.
    const LayoutButton back = levelSelectBackButton(canvas.metrics(), canvas);
    expectSameRect(quadOf(canvas, kLevelSelectBack), back.drawn, at(s, "back"));
    pointAt(canvas.metrics(), back.area);
    canvas.clear();
    drawLevelSelect(gd, canvas, stars, {});
    expectSameRect(quadOf(canvas, kLevelSelectBackPressed), back.pressed, at(s, "back pressed"));
  }
}

TEST_F(Layout, MainMenuButtonsAreDrawnOnTheirRectangles) {
  struct Case {
    const char* what;
    const char* normal;
    const char* pressed;
    // A pointer to member picks the case's button out of the single MainMenuButtons value.
    LayoutButton MainMenuButtons::*button;
  };
  const Case cases[] = {
      {"achievements", "Menu-Item-Achievements.tga", "Menu-Item-Achievements-Pressed.tga",
       &MainMenuButtons::achievements},
      {"leaderboards", "Menu-Item-Leaderboards.tga", "Menu-Item-Leaderboards-Pressed.tga",
       &MainMenuButtons::leaderboards},
      {"options", "Menu-Item-Options.tga", "Menu-Item-Options-Pressed.tga", &MainMenuButtons::options},
      {"exit", "Menu-Item-Exit-Mac.tga", "Menu-Item-Exit-Mac-Pressed.tga", &MainMenuButtons::exit},
  };
  for (const ScreenSize& s : kLayoutSizes) {
    for (const Case& c : cases) {
      resize(s);
      gd.setGc_available(true);
      gd.setLevel_difficulty_buttons_offset(1.0f);
      // Here the pressed sprites are larger than the ones at rest, the reverse of the other
      // screens.
      canvas.setSprite("Menu-Item-Achievements.tga", 150, 60);
      canvas.setSprite("Menu-Item-Achievements-Pressed.tga", 170, 64);
      canvas.setSprite("Menu-Item-Leaderboards.tga", 140, 58);
      canvas.setSprite("Menu-Item-Leaderboards-Pressed.tga", 160, 62);
      // The layout is taken before drawing, from the metrics and the sprite sizes alone.
      const LayoutButton b = mainMenuButtons(canvas.metrics(), canvas).*c.button;
      drawMainMenu(gd, canvas);
      expectSameRect(quadOf(canvas, c.normal), b.drawn, at(s, c.what));
      pointAt(canvas.metrics(), b.area);
      canvas.clear();
      drawMainMenu(gd, canvas);
      expectSameRect(quadOf(canvas, c.pressed), b.pressed, at(s, c.what));
    }
  }
}

TEST_F(Layout, CharacterPanelButtonsAreDrawnOnTheirRectangles) {
  for (const ScreenSize& s : kLayoutSizes) {
    resize(s);
    gd.setCharacter_menu_on(true);
    canvas.setSprite("Menu-Item-Back.tga", 120, 60);
    canvas.setSprite("Menu-Item-Back-Pressed.tga", 110, 56);
    // Back is a sprite with its own pressed sprite; select is a thin three-quad bar whose pressed
    // bar must cover the same rectangle.
    const CharacterPanelButtons buttons = characterPanelButtons(canvas.metrics(), canvas);
    drawMainMenu(gd, canvas);
    expectSameRect(quadOf(canvas, "Menu-Item-Back.tga"), buttons.back.drawn, at(s, "back"));
    expectSameRect(barOf(canvas, kThinButton, 0), buttons.select, at(s, "select"));
    pointAt(canvas.metrics(), buttons.back.area);
    canvas.clear();
    drawMainMenu(gd, canvas);
    expectSameRect(quadOf(canvas, "Menu-Item-Back-Pressed.tga"), buttons.back.pressed, at(s, "back pressed"));
    pointAt(canvas.metrics(), buttons.select);
    canvas.clear();
    drawMainMenu(gd, canvas);
    expectSameRect(barOf(canvas, kThinButtonPressed, 0), buttons.select, at(s, "select pressed"));
  }
}

TEST_F(Layout, PanelButtonsAreDrawnOnTheirRectangles) {
  for (const ScreenSize& s : kLayoutSizes) {
    // A slide of 37.5 checks that the page layout moves with settings_pos_y.
    for (const float slide : {0.0f, 37.5f}) {
      resize(s);
      gd.setSettings_menu_on(true);
      gd.setSettings_pos_y(slide);
      canvas.setSprite("Menu-Item-Back.tga", 120, 60);
      canvas.setSprite("Settings-Slider.tga", 300, 30);
      canvas.setSprite("Settings-Twitter.tga", 40, 40);
      canvas.setSprite("Settings-Blogspot.tga", 42, 38);
      canvas.setSprite("Settings-Facebook.tga", 44, 36);

      // The settings page: back button, slider bars, the six buttons and the link icons.
      drawSettingsPanel(gd, canvas);
      const LayoutButton back = panelBackButton(canvas.metrics(), canvas);
      expectSameRect(quadOf(canvas, "Menu-Item-Back.tga"), back.drawn, at(s, "back"));
      const SettingsPageLayout page = settingsPageLayout(canvas.metrics(), canvas, slide);
      // The i-th slider quad must lie on the i-th published slider.
      for (std::size_t i = 0; i < page.sliders.size(); ++i)
        expectSameRect(quadOf(canvas, "Settings-Slider.tga", i), page.sliders[i], at(s, "slider"));
      for (std::size_t i = 0; i < page.buttons.size(); ++i)
        expectSameRect(barOf(canvas, kThickButton, i), page.buttons[i], at(s, "settings button"));
      // The link sprites are listed in the order of page.links.
      const char* links[3] = {"Settings-Twitter.tga", "Settings-Blogspot.tga", "Settings-Facebook.tga"};
      for (std::size_t i = 0; i < page.links.size(); ++i)
        expectSameRect(quadOf(canvas, links[i]), page.links[i], at(s, links[i]));

      // The back button is pressed on its own area, not the one drawn; it still looks pressed
      // where it is drawn.
      pointAt(canvas.metrics(), back.area);
      canvas.clear();
      drawSettingsPanel(gd, canvas);
      expectSameRect(quadOf(canvas, "Menu-Item-Back-Pressed.tga"), back.pressed, at(s, "back pressed"));
      // The pointer is cleared so that the key page below draws unpressed.
      noPointer(canvas.metrics());

      // The key set-up page.
      gd.setConfiguration_on(true);
      canvas.clear();
      drawSettingsPanel(gd, canvas);
      // The key set-up page has five thick buttons, laid out with the same slide.
      const std::array<OverlayRect, 5> keys = keySetupButtons(canvas.metrics(), canvas, slide);
      for (std::size_t i = 0; i < keys.size(); ++i)
        expectSameRect(barOf(canvas, kThickButton, i), keys[i], at(s, "key button"));

      // The achievements panel lies in the same frame.
      gd.setSettings_menu_on(false);
      gd.setConfiguration_on(false);
      gd.setAchievements_on(true);
      canvas.clear();
      drawAchievementsPanel(gd, canvas);
      // The achievements panel's back button must lie on the settings page's back rectangle.
      expectSameRect(quadOf(canvas, "Menu-Item-Back.tga"), back.drawn, at(s, "achievements back"));
    }
  }
}

}  // namespace
