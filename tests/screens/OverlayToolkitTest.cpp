// The toolkit's geometry over the recording canvas: quads hanging from their top-left
// corner, the nine-patch and bar pieces, the button with its pressed look, the hit test,
// key hints and the texts the screens compose.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>

#include "RecordingCanvas.h"
#include "game/state/GameData.h"
#include "screens/OverlayToolkit.h"
#include "screens/UiMetrics.h"

namespace {

class Toolkit : public ::testing::Test {
 protected:
  void SetUp() override {
    gd.setScreen_max_x(1024);
    gd.setScreen_max_y(768);
    gd.setPolaroid_width(768 * 0.55f * 0.69f);
    initUiMetrics(canvas.metrics(), gd, 0.0);
  }
  GameData gd;
  RecordingCanvas canvas;
};

TEST_F(Toolkit, QuadHangsDownFromItsTopLeftCornerThenTakesTheTransform) {
  drawPlainQuad(canvas, 10, 100, 50, 20, canvas.sprite("white01.png"), {1, 1, 1, 0.5f}, 7);
  ASSERT_EQ(canvas.quads.size(), 1u);
  const RecordedQuad& q = canvas.quads[0];
  EXPECT_EQ(q.sprite, "white01.png");
  // bottom-left, bottom-right, top-right, top-left
  const float expected[12] = {10, 80, 7, 60, 80, 7, 60, 100, 7, 10, 100, 7};
  for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(q.corners[i], expected[i]) << i;
  EXPECT_FLOAT_EQ(q.colour[3], 0.5f);

  // The corners are placed first and the transform applied after: a quarter turn about the
  // origin takes the top-left corner (10, 100) to (-100, 10).
  canvas.clear();
  drawQuad(canvas, 10, 100, 50, 20, canvas.sprite("a"), kOverlayWhite, 0, overlayRotationZ(90));
  EXPECT_NEAR(canvas.quads[0].corners[9], -100.0f, 1e-4);
  EXPECT_NEAR(canvas.quads[0].corners[10], 10.0f, 1e-4);
}

TEST_F(Toolkit, NinePatchKeepsCornersStretchesEdgesAndShowsFullCornerTexels) {
  canvas.setSprite("box", 200, 100, 0.5f, 0.25f, 0.1f, 0.2f);  // a quarter-atlas sprite
  drawNinePatch(canvas, {30, 500}, 300, 200, 40, canvas.sprite("box"), false, 100, kOverlayWhite);
  ASSERT_EQ(canvas.quads.size(), 9u);
  // Half-size corner cells (20 px) on a non-Retina screen, in rows top to bottom.
  const float colX[4] = {30, 50, 310, 330};
  const float rowY[4] = {500, 480, 320, 300};
  const float colU[4] = {0.1f, 0.1f + 0.5f * 0.2f, 0.1f + 0.5f * 0.8f, 0.6f};
  const float rowV[4] = {0.2f, 0.2f + 0.25f * 0.4f, 0.2f + 0.25f * 0.6f, 0.45f};
  for (int r = 0; r < 3; ++r) {
    for (int k = 0; k < 3; ++k) {
      const RecordedQuad& q = canvas.quads[size_t(3 * r + k)];
      SCOPED_TRACE(testing::Message() << "cell " << r << "," << k);
      EXPECT_FLOAT_EQ(q.minX(), colX[k]);
      EXPECT_FLOAT_EQ(q.maxX(), colX[k + 1]);
      EXPECT_FLOAT_EQ(q.maxY(), rowY[r]);
      EXPECT_FLOAT_EQ(q.minY(), rowY[r + 1]);
      EXPECT_FLOAT_EQ(q.z(), 100.0f);
      // bottom-left corner first, with its texel
      EXPECT_FLOAT_EQ(q.corners[0], colX[k]);
      EXPECT_FLOAT_EQ(q.corners[1], rowY[r + 1]);
      EXPECT_FLOAT_EQ(q.uv[0], colU[k]);
      EXPECT_FLOAT_EQ(q.uv[1], rowV[r + 1]);
      EXPECT_FLOAT_EQ(q.uv[4], colU[k + 1]);
      EXPECT_FLOAT_EQ(q.uv[5], rowV[r]);
    }
  }
  // Full corners on a Retina screen: 40-pixel cells.
  canvas.clear();
  drawNinePatch(canvas, {0, 100}, 100, 100, 40, canvas.sprite("box"), true, 0, kOverlayWhite);
  EXPECT_FLOAT_EQ(canvas.quads[0].maxX(), 40.0f);
  EXPECT_FLOAT_EQ(canvas.quads[0].minY(), 60.0f);
}

TEST_F(Toolkit, NinePatchOfAMissingSpriteStaysFinite) {
  canvas.setSprite("gone", -1, -1);
  drawNinePatch(canvas, {0, 100}, 100, 100, -0.3f, canvas.sprite("gone"), true, 0, kOverlayWhite);
  for (const RecordedQuad& q : canvas.quads)
    for (float v : q.uv) EXPECT_TRUE(std::isfinite(v));
}

TEST_F(Toolkit, ThreePartBarHasHalfHeightCapsShowingThirdsAndTurnsAboutItsCorner) {
  canvas.setSprite("bar", 96, 40);
  drawThreePartBar(canvas, {100, 300}, 200, 40, canvas.sprite("bar"), kOverlayWhite, 0);
  ASSERT_EQ(canvas.quads.size(), 3u);
  const float xs[4] = {100, 120, 280, 300};
  const float us[4] = {0, 1.0f / 3, 2.0f / 3, 1};
  for (int k = 0; k < 3; ++k) {
    const RecordedQuad& q = canvas.quads[size_t(k)];
    EXPECT_FLOAT_EQ(q.minX(), xs[k]);
    EXPECT_FLOAT_EQ(q.maxX(), xs[k + 1]);
    EXPECT_FLOAT_EQ(q.maxY(), 300);
    EXPECT_FLOAT_EQ(q.minY(), 260);
    EXPECT_NEAR(q.uv[0], us[k], 1e-6);
    EXPECT_FLOAT_EQ(q.uv[1], 1.0f);  // bottom-left texel on the bottom row
    EXPECT_NEAR(q.uv[4], us[k + 1], 1e-6);
    EXPECT_FLOAT_EQ(q.uv[5], 0.0f);
  }
  // A quarter turn: the bar now hangs to the right of its corner and runs upward.
  canvas.clear();
  drawThreePartBar(canvas, {100, 300}, 200, 40, canvas.sprite("bar"), kOverlayWhite, 3.14159265f / 2);
  EXPECT_NEAR(canvas.quads[0].minX(), 100.0f, 1e-3);
  EXPECT_NEAR(canvas.quads[0].maxX(), 140.0f, 1e-3);
  EXPECT_NEAR(canvas.quads[2].maxY(), 500.0f, 1e-3);
}

TEST_F(Toolkit, ButtonDrawsBarThenLabelCentredAndShowsItsPressedLook) {
  struct Case {
    int style;
    bool pressed;
    const char* sprite;
    float r;
  };
  const Case cases[] = {{0, false, "Button-Blue-Thick.png", 1.0f},
                        {0, true, "Button-Blue-Thick-Pressed.png", 0.47058824f},
                        {1, false, "Button-Blue-Thin.png", 1.0f},
                        {1, true, "Button-Blue-Thin-Pressed.png", 0.47058824f}};
  for (const Case& c : cases) {
    canvas.clear();
    drawButton(canvas, "OK", {100, 400}, {0, 0}, 200, 60, 1.0f, c.style, c.pressed, 0, 255, 107);
    ASSERT_EQ(canvas.quads.size(), 3u);
    EXPECT_EQ(canvas.quads[0].sprite, c.sprite);
    ASSERT_EQ(canvas.texts.size(), 1u);
    const RecordedText& t = canvas.texts[0];
    EXPECT_EQ(t.font, 1);
    EXPECT_FLOAT_EQ(t.scale, 39.0f);
    EXPECT_FLOAT_EQ(t.colour[0], c.r);
    if (c.pressed) {
      EXPECT_FLOAT_EQ(t.colour[1], 0.6392157f);
      EXPECT_FLOAT_EQ(t.colour[2], 0.8f);
    }
    EXPECT_EQ(canvas.font, 0);  // the plain font again afterwards
    // Flush before the bar, after the bar, then the label at once.
    EXPECT_EQ(canvas.events, (std::vector<std::string>{"flush", "flush", "flushText"}));
    // Label anchor: centred across the bar, 0.45 text heights above its middle, at z.
    const float tw = RecordingCanvas::width("OK", 39.0f);
    EXPECT_FLOAT_EQ(canvas.lastTextModel.m[12], 100 + 100 - tw / 2);
    EXPECT_FLOAT_EQ(canvas.lastTextModel.m[13], 400 - 30 + 0.45f * 39.0f);
    EXPECT_FLOAT_EQ(canvas.lastTextModel.m[14], 107.0f);
  }
}

// A label wider than its bar ("EMAIL FRIEND" in our font stuck out of its thin button)
// shrinks to 0.86 of the bar and stays centred on it; a label taller than the bar shrinks
// to its height.
TEST_F(Toolkit, ButtonAlphaZeroIsTransparentAndAWideLabelShrinksOntoItsBar) {
  const std::string label(40, 'W');  // 780 px at scale 39, far wider than the bar
  drawButton(canvas, label.c_str(), {0, 100}, {50, 60}, 200, 50, 1.0f, 0, false, 0, 0, 1);
  for (const RecordedQuad& q : canvas.quads) EXPECT_FLOAT_EQ(q.colour[3], 0.0f);
  ASSERT_EQ(canvas.texts.size(), 1u);
  const RecordedText& t = canvas.texts[0];
  EXPECT_FLOAT_EQ(t.colour[3], 0.0f);
  const float tw = RecordingCanvas::width(label, t.scale);
  EXPECT_NEAR(tw, 0.86f * 200.0f, 1e-3f);
  EXPECT_FLOAT_EQ(canvas.lastTextModel.m[12], 50 + 100 - tw / 2);  // moved to the pivot, centred
  // Inside its bar, and the box it announced is the bar's inner part.
  ASSERT_TRUE(t.boxed);
  EXPECT_NEAR(t.boxLeft, 50 + 0.07f * 200.0f, 1e-3f);
  EXPECT_NEAR(t.boxRight, 50 + 0.93f * 200.0f, 1e-3f);
  EXPECT_GE(t.left, t.boxLeft - 1e-3f);
  EXPECT_LE(t.right, t.boxRight + 1e-3f);

  canvas.clear();
  drawButton(canvas, "OK", {0, 100}, {0, 0}, 200, 20, 1.0f, 0, false, 0, 255, 1);
  EXPECT_FLOAT_EQ(canvas.texts.at(0).scale, 20.0f / 0.9f);
}

TEST_F(Toolkit, KeyHintShowsArrowKeysAsTheTurnedArrowAndOtherKeysAsText) {
  canvas.setSprite(kKeyArrowSprite, 80, 40);
  const float s = canvas.metrics().uiScale;  // 1 at 768
  struct Case {
    std::uint16_t key;
    float degrees;
  };
  const Case cases[] = {{kKeyUp, 90}, {kKeyDown, -90}, {kKeyLeft, 180}, {kKeyRight, 0}};
  for (const Case& c : cases) {
    canvas.clear();
    drawKeyHint(canvas, c.key, {500, 300}, 0.4f, 0.5f, {460, 340, 80, 80});
    ASSERT_EQ(canvas.quads.size(), 1u) << c.key;
    const RecordedQuad& q = canvas.quads[0];
    EXPECT_EQ(q.sprite, kKeyArrowSprite);
    EXPECT_TRUE(canvas.texts.empty());
    EXPECT_FLOAT_EQ(q.colour[3], 0.5f);
    EXPECT_FLOAT_EQ(q.z(), 110.0f);
    // Centred on the point whatever the turn.
    const float cx = (q.minX() + q.maxX()) / 2, cy = (q.minY() + q.maxY()) / 2;
    EXPECT_NEAR(cx, 500, 1e-3);
    EXPECT_NEAR(cy, 300, 1e-3);
    const float w = 80 * s * 0.4f;
    // The image points right: its x axis is turned to the key's direction.
    const float rad = c.degrees * 3.14159265f / 180;
    EXPECT_NEAR(q.model.m[0], std::cos(rad), 1e-5);
    EXPECT_NEAR(q.model.m[1], std::sin(rad), 1e-5);
    EXPECT_NEAR(q.maxX() - q.minX(), (c.degrees == 0 || c.degrees == 180) ? w : 40 * s * 0.4f, 1e-3);
  }
  canvas.clear();
  // Another key's character on the cap's face, centred, shrunk to fit it.
  for (const float scale : {20.0f, 200.0f}) {
    canvas.clear();
    canvas.setTextScale(scale);
    const OverlayRect cap{460, 340, 80, 80};
    drawKeyHint(canvas, 'r', {500, 300}, 0.4f, 1, cap);
    EXPECT_TRUE(canvas.quads.empty());
    ASSERT_EQ(canvas.texts.size(), 1u);
    const RecordedText& t = canvas.texts[0];
    EXPECT_EQ(t.text, "r");
    EXPECT_TRUE(t.boxed);
    EXPECT_NEAR(0.5f * (t.left + t.right), 500.0f, 1e-3);
    const OverlayRect face = keyCapFace(cap);
    EXPECT_GE(t.left, face.x);
    EXPECT_LE(t.right, face.x + face.w);
    EXPECT_GE(t.bottom, face.y - face.h);
    EXPECT_LE(t.top, face.y);
    EXPECT_LE(t.scale, scale);
  }
}

TEST(KeyText, SixteenBitKeysBecomeUtf8AndLoneSurrogatesAReplacement) {
  struct Case {
    std::uint16_t key;
    const char* text;
  };
  const Case cases[] = {{'r', "r"}, {0xE9, "\xC3\xA9"}, {0x20AC, "\xE2\x82\xAC"}, {0xD800, "\xEF\xBF\xBD"}};
  for (const Case& c : cases) {
    char out[4];
    keyText(c.key, out);
    EXPECT_STREQ(out, c.text) << c.key;
  }
}

TEST(OverlayTextTest, AppendIntAndCutsAtTheCapacityOnACharacterBoundary) {
  OverlayText t;
  appendInt(t, -5);
  EXPECT_STREQ(t.c_str(), "-5");
  setOverlayText(t, "");
  appendInt(t, 0);
  EXPECT_STREQ(t.c_str(), "0");
  // 255 bytes then a two-byte character: the character does not fit and is left out whole.
  std::string almost(255, 'a');
  setOverlayText(t, almost.c_str());
  appendOverlayText(t, "\xC3\xA9");
  EXPECT_EQ(t.length, 255);
  appendInt(t, 12345);
  EXPECT_EQ(t.length, 256);
  EXPECT_EQ(t.c_str()[255], '1');
  // A text longer than the whole capacity is cut, not refused.
  const std::string longText(600, 'x');
  setOverlayText(t, longText.c_str());
  EXPECT_EQ(t.length, 256);
  EXPECT_EQ(std::string(t.c_str()), std::string(256, 'x'));
  setOverlayText(t, nullptr);
  EXPECT_EQ(t.length, 0);
}

TEST(FitTextScale, ShrinksOnlyATextWiderThanAllowedAndNeverDividesByZero) {
  struct Case {
    float scale, width, allowed, expected;
  };
  const Case cases[] = {
      {40, 200, 100, 20},  // twice too wide: half the scale
      {40, 100, 100, 40},  // fits exactly
      {40, 50, 100, 40},   // narrower: unchanged, never enlarged
      {40, 0, 100, 40},    // an empty text has nothing to shrink
      {40, 0, 0, 40},      // nor with no room
      {40, 100, -10, 0},   // no room at all: nothing left to show
      {40, std::nanf(""), 100, 40},
  };
  for (const Case& c : cases) {
    const float got = fitTextScale(c.scale, c.width, c.allowed);
    EXPECT_TRUE(std::isfinite(got));
    EXPECT_FLOAT_EQ(got, c.expected) << c.width << " in " << c.allowed;
  }
}

TEST(UiMetricsTest, InitFillsTheMetricsAndRestartsTheFrameRate) {
  auto owned = std::make_unique<GameData>();  // far too big for the stack
  GameData& gd = *owned;
  gd.setScreen_max_x(1280);
  gd.setScreen_max_y(720);
  gd.setPolaroid_width(720 * 0.55f * 0.69f);
  gd.setFpsc("fps: 60.00");
  UiMetrics m;
  m.pointerFromTop = 12.0f;
  initUiMetrics(m, gd, 42.5);
  EXPECT_FLOAT_EQ(m.screenWidth, 1280);
  EXPECT_FLOAT_EQ(m.uiScale, 720.0f / 768.0f);
  EXPECT_FLOAT_EQ(m.baseFontSize, 720 * 0.06f);
  EXPECT_NEAR(m.cardWidth, 0.55f * 720, 1e-3);
  EXPECT_EQ(m.textAlpha, 255);
  EXPECT_FLOAT_EQ(m.pointerFromTop, 0.0f);  // the record handed in is the one filled
  EXPECT_EQ(gd.fpsc(), "fps: none");
  EXPECT_DOUBLE_EQ(gd.time_now(), 42.5);
  EXPECT_DOUBLE_EQ(gd.last_time(), 42.5);
}

}  // namespace
