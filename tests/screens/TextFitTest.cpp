// Every text every screen and panel draws, at every window size the game allows, measured
// with the game's own fonts: each is fitted to a box (a panel, a button's bar, a card, a
// badge, a plate, or the screen itself) and lies inside it, on the screen. The texts are not
// listed here: each screen is drawn through the overlay frame and whatever it draws is
// checked, so a text added later is checked too, and one added without a box fails.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ScreenTable.h"
#include "screens/SettingsPanel.h"
#include "screens/StoryCreditsTable.h"

namespace {

using screentable::Screen;

std::string where(const Screen& screen, const ScreenSize& s, std::int32_t frame, const RecordedText& t) {
  return screentable::at(screen, s, frame) + ": \"" + t.text + "\"";
}

}  // namespace

TEST(TextFit, EveryTextStaysInItsBoxAndOnTheScreenAtEverySize) {
  ASSERT_TRUE(GameArt::get().loaded());
  constexpr float kSlack = 0.5f;  // pixels: rounding of the layouts' own arithmetic
  ScreenServices services;
  for (const Screen& screen : screentable::screens()) {
    for (const ScreenSize& s : screentable::kSizes) {
      for (const std::int32_t frame : screen.frames) {
        GameData gd;
        RecordingCanvas canvas;
        screentable::draw(screen, s, frame, gd, canvas, services);
        const float W = static_cast<float>(s.w), H = static_cast<float>(s.h);
        for (const RecordedText& t : canvas.texts) {
          if (t.text.empty()) continue;
          // Every text is fitted to what it belongs to: a new text cannot go unchecked.
          EXPECT_TRUE(t.boxed) << where(screen, s, frame, t) << " has no box";
          if (t.boxed) {
            EXPECT_GE(t.left, t.boxLeft - kSlack) << where(screen, s, frame, t);
            EXPECT_LE(t.right, t.boxRight + kSlack) << where(screen, s, frame, t);
            EXPECT_GE(t.bottom, t.boxBottom - kSlack) << where(screen, s, frame, t);
            EXPECT_LE(t.top, t.boxTop + kSlack) << where(screen, s, frame, t);
            // A box reaching past the screen's edge belongs to a row that scrolls there.
            if (t.boxLeft < 0.0f || t.boxRight > W || t.boxBottom < 0.0f || t.boxTop > H) continue;
          }
          EXPECT_GE(t.left, -kSlack) << where(screen, s, frame, t);
          EXPECT_LE(t.right, W + kSlack) << where(screen, s, frame, t);
          EXPECT_GE(t.bottom, -kSlack) << where(screen, s, frame, t);
          EXPECT_LE(t.top, H + kSlack) << where(screen, s, frame, t);
        }
        EXPECT_EQ(!canvas.texts.empty(), screen.texts) << screentable::at(screen, s, frame);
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
              EXPECT_TRUE(apart) << where(screen, s, frame, a) << " and \"" << b.text << "\"";
            }
          }
        }
      }
    }
  }
}

// The version drawn with the settings panel: on its paper (the panel once covered it), and
// clear of BACK and of every text a page draws, on each page at every size.
TEST(TextFit, TheVersionLiesOnTheSettingsPaperClearOfBackAndThePagesTexts) {
  const std::string version = std::string("ver: ") + settingsVersionText();
  ScreenServices services;
  for (const Screen& screen : screentable::screens()) {
    const std::string name = screen.name;
    if (name != "settings" && name != "key set-up" && name != "statistics") continue;
    for (const ScreenSize& s : screentable::kSizes) {
      GameData gd;
      RecordingCanvas canvas;
      screentable::draw(screen, s, 0, gd, canvas, services);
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

// What players found in the texts and pictures, a row each, checked at every size: each row
// failed before the screen was mended.
namespace {

// A picture's corners as drawn (its quad's corners are bottom-left, bottom-right, top-right,
// top-left) and the point `across` of its width in from the left and `down` of its height
// under its top.
OverlayPoint pointOn(const RecordedQuad& q, float across, float down) {
  const float tlx = q.corners[9], tly = q.corners[10];
  const float trx = q.corners[6], try_ = q.corners[7];
  const float blx = q.corners[0], bly = q.corners[1];
  return {tlx + across * (trx - tlx) + down * (blx - tlx), tly + across * (try_ - tly) + down * (bly - tly)};
}

bool overlaps(float l0, float r0, float b0, float t0, float l1, float r1, float b1, float t1) {
  return l0 < r1 && l1 < r0 && b0 < t1 && b1 < t0;
}

struct Found {
  const char* what;
  std::function<void(GameData&)> show;
  std::int32_t frame;
  // Checks the screen drawn at size `s` (W x H); adds a failure when the case is back.
  std::function<void(const RecordingCanvas&, float W, float H)> check;
};

void topLists(GameData& gd, std::int32_t checkpoints) {
  gd.setGame_state(kStateMainMenu);
  gd.setGc_available(true);
  gd.setLevel_difficulty_buttons_offset(0.49f);
  gd.setPlayer_checkpoints(checkpoints);
  for (std::int32_t i = 1; i <= 10; ++i) {
    gd.addTopTenGlobalLeaderboardEntry("PLAYER " + std::to_string(i), i);
    gd.addTopTenFriendsLeaderboardEntry("FRIEND " + std::to_string(i), i);
  }
}

// The top lists' title lies on the panel's face: clear of its border along the top and of
// its rounded corner on the right (the border is 3 and the corner 22 of the panel's 200
// pixels across).
void titleOnTheListsPanel(const RecordingCanvas& canvas, const char* title) {
  const RecordedText* t = canvas.textOf(title);
  ASSERT_NE(t, nullptr) << title;
  const OverlayRect panel = boxOf(canvas.quadsOf("Leaderboards-Background.tga"));
  const float unit = panel.w / 200.0f;
  EXPECT_GE(t->left, panel.x + 8.0f * unit) << title << " at the panel's left";
  EXPECT_LE(t->right, panel.x + panel.w - 22.0f * unit) << title << " in the panel's right corner";
  EXPECT_LE(t->top, panel.y - 8.0f * unit) << title << " on the panel's top border";
}

const std::vector<Found>& found() {
  static const std::vector<Found> table = {
      {"the top lists' title, extra checkpoints", [](GameData& gd) { topLists(gd, 1); }, 0,
       [](const RecordingCanvas& c, float, float) { titleOnTheListsPanel(c, "EXTRA CHECKPOINTS"); }},
      {"the top lists' title, no checkpoints", [](GameData& gd) { topLists(gd, 2); }, 0,
       [](const RecordingCanvas& c, float, float) { titleOnTheListsPanel(c, "NO CHECKPOINTS"); }},
      {"the level list's percentages above the bottom bar",
       [](GameData& gd) {
         gd.setGame_state(kStateLevelSelect);
         gd.setMenu_levels_tab(1);
         gd.setLevel_difficulty_buttons_offset(0.88f);
       },
       0,
       [](const RecordingCanvas& c, float, float) {
         const OverlayRect bar = boxOf(c.quadsOf("Menu-Item-Bottom-Bar.tga"));
         std::size_t percentages = 0;
         for (const RecordedText& t : c.texts) {
           if (t.text.empty() || t.text.back() != '%') continue;
           ++percentages;
           EXPECT_GE(t.bottom, bar.y) << "\"" << t.text << "\" under the bar";
         }
         EXPECT_EQ(percentages, 8u);  // four, each with its shadow
       }},
      {"the level list's bubbles clear of the tabs' names",
       [](GameData& gd) {
         gd.setGame_state(kStateLevelSelect);
         gd.setMenu_levels_tab(1);
         gd.setLevel_difficulty_buttons_offset(0.88f);
       },
       0,
       [](const RecordingCanvas& c, float, float) {
         // A tab's name is written across its picture from 20 to 180 of its 200 pixels, from
         // 17 to 43 of its 150 down; the bubble's red face is 3 pixels in from its picture's
         // edge (44 across).
         const std::vector<RecordedQuad> bubbles = c.quadsOf("Menu-Item-NotificationBubble.tga");
         ASSERT_FALSE(bubbles.empty());
         for (const char* tab : {"Menu-Item-Easy-Blue.tga", "Menu-Item-Medium-Pressed.tga", "Menu-Item-Hard.tga",
                                 "Menu-Item-Extreme.tga"}) {
           for (const RecordedQuad& card : c.quadsOf(tab)) {
             const OverlayPoint a = pointOn(card, 20.0f / 200.0f, 17.0f / 150.0f);
             const OverlayPoint b = pointOn(card, 180.0f / 200.0f, 43.0f / 150.0f);
             for (const RecordedQuad& q : bubbles) {
               const float inset = 3.0f / 44.0f * (q.maxX() - q.minX());
               EXPECT_FALSE(
                   overlaps(a.x, b.x, b.y, a.y, q.minX() + inset, q.maxX() - inset, q.minY() + inset, q.maxY() - inset))
                   << "a bubble over the name of " << tab;
             }
           }
         }
       }},
      {"the tabs' counts on their bubbles' red faces",
       [](GameData& gd) {
         gd.setGame_state(kStateLevelSelect);
         gd.setMenu_levels_tab(1);
         gd.setLevel_difficulty_buttons_offset(0.88f);
       },
       0,
       [](const RecordingCanvas& c, float, float) {
         // The face is centred 22 across and 21 down the bubble's 44 pixels, 16 across.
         const std::vector<RecordedQuad> bubbles = c.quadsOf("Menu-Item-NotificationBubble.tga");
         std::size_t counts = 0;
         for (const RecordedText& t : c.texts) {
           if (t.text.empty() || t.text.find_first_not_of("0123456789") != std::string::npos) continue;
           for (const RecordedQuad& q : bubbles) {
             const OverlayPoint centre = pointOn(q, 0.5f, 21.0f / 44.0f);
             const float r = 16.0f / 44.0f * (q.maxX() - q.minX());
             // The shadow is a pixel right and down.
             if (std::abs(0.5f * (t.left + t.right) - centre.x) > r) continue;
             ++counts;
             for (const float x : {t.left, t.right}) {
               for (const float y : {t.bottom, t.top})
                 EXPECT_LE(std::hypot(x - centre.x, y - centre.y), r + 1.5f) << "\"" << t.text << "\" off its bubble";
             }
           }
         }
         EXPECT_EQ(counts, 2 * bubbles.size());
       }},
      {"the user levels' numbers in the middle of their plates", screentable::userLevels, 0,
       [](const RecordingCanvas& c, float, float) {
         const std::vector<RecordedQuad> faces = c.quadsOf("Card-05-User.tga");
         std::size_t numbers = 0;
         for (const RecordedText& t : c.texts) {
           if (t.text.empty() || t.text.find_first_not_of("0123456789") != std::string::npos) continue;
           if (t.text.size() > 2) continue;
           // The cards' numbers (not the tabs' bubbles): on a card's face.
           const OverlayPoint mid{0.5f * (t.left + t.right), 0.5f * (t.bottom + t.top)};
           bool onAFace = false;
           for (const RecordedQuad& f : faces)
             onAFace = onAFace || (f.minX() <= mid.x && mid.x <= f.maxX() && f.minY() <= mid.y && mid.y <= f.maxY());
           if (!onAFace) continue;
           ++numbers;
           // The plate is centred 40 of the face's 276 pixels in and 34 of its 400 down, its
           // face 26 across from the centre: the number's middle on the nearest plate's.
           float best = 1e9f, radius = 0.0f;
           OverlayPoint plate{};
           for (const RecordedQuad& f : faces) {
             const OverlayPoint p = pointOn(f, 40.0f / 276.0f, 34.0f / 400.0f);
             const float d = std::hypot(p.x - mid.x, p.y - mid.y);
             if (d < best) {
               best = d;
               plate = p;
               radius = 26.0f / 276.0f * (f.maxX() - f.minX());
             }
           }
           EXPECT_LE(best, 0.15f * radius) << "\"" << t.text << "\" off its plate's middle";
           for (const float x : {t.left, t.right}) {
             for (const float y : {t.bottom, t.top})
               EXPECT_LE(std::hypot(x - plate.x, y - plate.y), radius) << "\"" << t.text << "\" out of its plate";
           }
         }
         EXPECT_GT(numbers, 0u);
       }},
      {"the about page shows its credits from the start",
       [](GameData& gd) {
         screentable::settings(gd);
         gd.setAbout_on(true);
       },
       0,
       [](const RecordingCanvas& c, float, float) {
         EXPECT_NE(c.textOf(storyCreditsRecord(kCreditsFirstRecord + 1)), nullptr) << "no credits at first";
       }},
  };
  return table;
}

}  // namespace

TEST(TextFit, WhatPlayersFoundStaysMended) {
  ASSERT_TRUE(GameArt::get().loaded());
  ScreenServices services;
  for (const Found& f : found()) {
    for (const ScreenSize& s : screentable::kSizes) {
      SCOPED_TRACE(::at(s, f.what));
      GameData gd;
      RecordingCanvas canvas;
      const screentable::Screen screen{f.what, f.show};
      screentable::draw(screen, s, f.frame, gd, canvas, services);
      f.check(canvas, static_cast<float>(s.w), static_cast<float>(s.h));
    }
  }
}
