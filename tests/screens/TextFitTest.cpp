// Every text every screen and panel draws, at every window size the game allows, measured
// with the game's own fonts: each is fitted to a box (a panel, a button's bar, a card, a
// badge, a plate, or the screen itself) and lies inside it, on the screen. The texts are not
// listed here: each screen is drawn through the overlay frame and whatever it draws is
// checked, so a text added later is checked too, and one added without a box fails.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ScreenTable.h"
#include "screens/SettingsPanel.h"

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
