// The about panel over the recording canvas: the credits roll up from the bottom edge, the
// first title shown at once, one pixel a frame, titles gold and larger with more room after them, and the roll
// starts again once it has passed the top.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>

#include "RecordingCanvas.h"
#include "game/state/GameData.h"
#include "game/world/Animations.h"
#include "screens/AboutPanel.h"
#include "screens/StoryCreditsTable.h"
#include "screens/UiMetrics.h"

namespace {

constexpr float W = 1024.0f, H = 768.0f;  // ui scale 1, base font 46.08
constexpr float B = 0.06f * H, L = 0.05f * H;

class AboutPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    gd->setScreen_max_x(1024);
    gd->setScreen_max_y(768);
    initUiMetrics(canvas.metrics(), *gd, 0.0);
    gd->setAnimator(std::make_shared<Animations>());
    gd->setSettings_menu_on(true);
    gd->setAbout_on(true);
    canvas.metrics().pointerFromTop = static_cast<float>(INT_MIN);
    canvas.metrics().pointerFromLeft = static_cast<float>(INT_MIN);
    canvas.setSprite("Menu-Item-Back.tga", 100, 50);
  }
  void drawAt(std::int32_t frame) {
    gd->animator()->setFrame(frame);
    canvas.clear();
    drawAboutPanel(*gd, canvas);
  }
  std::unique_ptr<GameData> gd = std::make_unique<GameData>();
  RecordingCanvas canvas;
};

TEST_F(AboutPanel, TheRollRisesAPixelAFrameWithGoldTitlesAndStartsAgainAfterThePassedTop) {
  // The roll starts with its first title shown, its letters (0.8 of its scale deep) a
  // hundredth of the height clear of the bottom edge: the page is never empty but for BACK.
  const float firstAtStart = 0.8f * 1.1f * B + 0.01f * H;
  const float lead = firstAtStart - (0.98f * H - H);
  drawAt(0);
  ASSERT_FALSE(canvas.texts.empty());
  EXPECT_EQ(canvas.texts[0].text, storyCreditsRecord(25));
  EXPECT_NEAR(canvas.texts[0].y, firstAtStart, 1e-3f);

  drawAt(140);
  ASSERT_GE(canvas.texts.size(), 3u);
  const RecordedText first = canvas.texts[0];
  EXPECT_EQ(first.text, storyCreditsRecord(25));
  EXPECT_NEAR(first.y, firstAtStart + 140.0f, 1e-3f);
  EXPECT_FLOAT_EQ(first.scale, 1.1f * B);
  EXPECT_FLOAT_EQ(first.colour[0], kCreditsTitleColour[0]);
  EXPECT_FLOAT_EQ(first.colour[2], kCreditsTitleColour[2]);
  EXPECT_FLOAT_EQ(first.x, 0.5f * W - 0.5f * RecordingCanvas::width(first.text, first.scale));
  // A title is followed by 1.2 line heights, a line by one; ordinary lines are white.
  EXPECT_EQ(canvas.texts[1].text, storyCreditsRecord(26));
  EXPECT_NEAR(canvas.texts[1].y, canvas.texts[0].y - 1.2f * L, 1e-3f);
  EXPECT_FLOAT_EQ(canvas.texts[1].scale, B);
  EXPECT_FLOAT_EQ(canvas.texts[1].colour[2], 1.0f);
  EXPECT_NEAR(canvas.texts[2].y, canvas.texts[1].y - L, 1e-3f);  // the gap after it, drawn empty
  EXPECT_EQ(canvas.texts[2].text, "");

  // The whole roll is past the top once it has risen 1.1 H + 83 L from below the bottom
  // edge, the start's lead included: that frame is still drawn, and the clock is back at 0
  // for the next.
  const std::int32_t wrap = static_cast<std::int32_t>(std::ceil(1.1f * H + 83.0f * L - lead)) - 1;
  drawAt(wrap);
  EXPECT_EQ(gd->animator()->getFrame(), wrap);
  drawAt(wrap + 2);
  EXPECT_EQ(gd->animator()->getFrame(), 0);
}

// The longest thanks ran past both edges and the roll went on over BACK: every line shown
// lies within 0.94 of the width and below the clear band that holds the button.
TEST_F(AboutPanel, EveryLineShownFitsTheWidthAndPassesUnderTheBandOfBack) {
  const float band = aboutBandBottom(canvas.metrics(), canvas);
  EXPECT_LT(band, 0.99f * H - 50.0f);
  std::size_t shown = 0, shrunk = 0;
  for (std::int32_t frame = 0; frame < static_cast<std::int32_t>(1.1f * H + 83.0f * L); frame += 7) {
    drawAt(frame);
    for (const RecordedText& t : canvas.texts) {
      if (t.text.empty()) continue;
      ++shown;
      const float w = RecordingCanvas::width(t.text, t.scale);
      EXPECT_LE(w, 0.94f * W + 1e-2f) << t.text;
      EXPECT_GE(t.x, 0.03f * W - 1e-2f) << t.text;
      EXPECT_LE(t.y, band) << t.text << " at frame " << frame;
      EXPECT_GE(t.y - 0.8f * t.scale, 0.0f) << t.text;
      if (t.scale < B - 1e-3f) ++shrunk;
    }
  }
  EXPECT_GT(shown, 100u);
  EXPECT_GT(shrunk, 0u) << "the longest lines are wider than the screen at full size";
}

TEST_F(AboutPanel, TheBackButtonLooksPressedWhereTheClickWouldCloseThePage) {
  drawAt(0);
  ASSERT_EQ(canvas.quadsOf("Menu-Item-Back.tga").size(), 1u);
  const RecordedQuad back = canvas.quadsOf("Menu-Item-Back.tga")[0];
  EXPECT_FLOAT_EQ(back.minX(), 0.05f * W);
  EXPECT_FLOAT_EQ(back.maxY(), 0.99f * H);
  EXPECT_FLOAT_EQ(back.z(), 101.0f);
  canvas.metrics().pointerFromTop = 0.02f * H;
  canvas.metrics().pointerFromLeft = 0.1f * W;
  drawAt(50);
  EXPECT_EQ(canvas.quadsOf("Menu-Item-Back-Pressed.tga").size(), 1u);
}

}  // namespace
