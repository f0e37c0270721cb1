// The tutorial pictures and control hints over the recording canvas: which levels show the
// pictures and how they fade with the race clock, the four key frames with their labels and
// configured keys (arrows turned, letters as themselves), the "P" under the pause button,
// and the hints' fade with the HUD.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "LayoutChecks.h"
#include "RecordingCanvas.h"
#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/world/Animations.h"
#include "screens/Hud.h"
#include "screens/OverlayToolkit.h"
#include "screens/TutorialScreens.h"
#include "screens/UiMetrics.h"

namespace {

constexpr const char* kFrame = "Tutorial-ButtonFrame-Mac.tga";
constexpr const char* kArrow = "Tutorial-ButtonArrow-Mac.png";
constexpr const char* kGradient = "Tutorial-Gradient-01.tga";
constexpr const char* kLeftPicture = "Tutorial-Screen-01.tga";
constexpr const char* kRightPicture = "Tutorial-Screen-02.tga";

float centreX(const RecordedQuad& q) { return (q.corners[0] + q.corners[3] + q.corners[6] + q.corners[9]) / 4.0f; }
float centreY(const RecordedQuad& q) { return (q.corners[1] + q.corners[4] + q.corners[7] + q.corners[10]) / 4.0f; }
// The direction the picture's bottom edge runs in, in degrees: 0 for an unturned quad.
float turn(const RecordedQuad& q) {
  return std::atan2(q.corners[4] - q.corners[1], q.corners[3] - q.corners[0]) * 180.0f / 3.14159265f;
}

class TutorialScreens : public ::testing::Test {
 protected:
  void SetUp() override { resize(1024, 768); }
  void resize(int w, int h) {
    gd.setScreen_max_x(w);
    gd.setScreen_max_y(h);
    gd.setTouch_max_x(h);
    gd.setTouch_max_y(w);
    initUiMetrics(canvas.metrics(), gd, 0.0);
    gd.setAnimator(std::make_shared<Animations>());
    gd.setRight_handed(true);
    gd.setActual_luid(1);
    gd.setKey_brake(kKeyDown);
    gd.setKey_accelerate(kKeyUp);
    gd.setKey_lean_backward(kKeyLeft);
    gd.setKey_lean_forward(kKeyRight);
    canvas.metrics().pointerFromTop = static_cast<float>(INT_MIN);
    canvas.metrics().pointerFromLeft = static_cast<float>(INT_MIN);
    canvas.setSprite(kFrame, 200, 200);  // fw = fh = 100 at ui scale 1
    canvas.setSprite(kArrow, 160, 128);
    canvas.setSprite(kLeftPicture, 400, 300);
    canvas.setSprite(kRightPicture, 360, 280);
    canvas.setSprite(kGradient, 64, 64);
    canvas.setSprite("button_pause.tga", 80, 60);
  }
  void draw(std::int32_t hide) {
    canvas.clear();
    drawTutorialScreens(gd, canvas, hide);
  }
  bool showsPictures() { return !canvas.quadsOf(kLeftPicture).empty(); }

  GameData gd;
  RecordingCanvas canvas;
  const float W = 1024, H = 768;
};

TEST_F(TutorialScreens, PicturesShowOnlyOnTheTutorialLevelsInTheRightHandedLayout) {
  struct Case {
    std::int32_t luid;
    bool rightHanded;
    bool shown;
  };
  const Case cases[] = {{1, true, true},    {2, true, true},       {3, true, true},   {29, true, true},
                        {0, true, false},   {4, true, false},      {28, true, false}, {30, true, false},
                        {101, true, false}, {129, true, false},    {-1, true, false}, {1, false, false},
                        {29, false, false}, {INT_MIN, true, false}};
  for (const Case& c : cases) {
    gd.setActual_luid(c.luid);
    gd.setRight_handed(c.rightHanded);
    draw(0);
    EXPECT_EQ(showsPictures(), c.shown) << c.luid << " " << c.rightHanded;
    EXPECT_EQ(canvas.quadsOf(kRightPicture).empty(), !c.shown) << c.luid;
    EXPECT_EQ(canvas.quadsOf(kGradient).empty(), !c.shown) << c.luid;
    if (!c.shown) {
      EXPECT_TRUE(canvas.events.empty()) << c.luid;  // not even a mode switch
    }
  }
}

TEST_F(TutorialScreens, PicturesFadeOverTheFirstFiveFramesOfTheRaceClock) {
  struct Case {
    std::int32_t frame;
    float alpha;  // -1: not drawn
  };
  const Case cases[] = {{0, 1.0f},   {1, 0.8f},        {2, 0.6f},  {4, 0.2f},      {5, -1.0f},
                        {30, -1.0f}, {INT_MAX, -1.0f}, {-3, 1.0f}, {INT_MIN, 1.0f}};
  for (const Case& c : cases) {
    gd.animator()->setFrame(c.frame);
    draw(0);
    if (c.alpha < 0.0f) {
      EXPECT_FALSE(showsPictures()) << c.frame;
      EXPECT_TRUE(canvas.quads.empty()) << c.frame;
      continue;
    }
    ASSERT_TRUE(showsPictures()) << c.frame;
    for (const char* name : {kGradient, kLeftPicture, kRightPicture})
      EXPECT_NEAR(canvas.quadsOf(name)[0].colour[3], c.alpha, 1e-6f) << c.frame << " " << name;
  }
  // A race without a clock yet counts as its first frame.
  gd.setAnimator(nullptr);
  draw(0);
  EXPECT_FLOAT_EQ(canvas.quadsOf(kLeftPicture)[0].colour[3], 1.0f);
}

TEST_F(TutorialScreens, GradientMultipliesTheWholeScreenUnderTwoPicturesEitherSideOfTheCentre) {
  draw(0);
  ASSERT_EQ(canvas.events, (std::vector<std::string>{"mode 9", "mode 8"}));
  ASSERT_EQ(canvas.quads.size(), 3u);
  EXPECT_EQ(canvas.quads[0].sprite, kGradient);  // drawn in the multiply mode, before the switch back
  const RecordedQuad g = canvas.quads[0];
  EXPECT_FLOAT_EQ(g.minX(), 0.0f);
  EXPECT_FLOAT_EQ(g.maxX(), W);
  EXPECT_FLOAT_EQ(g.minY(), 0.0f);
  EXPECT_FLOAT_EQ(g.maxY(), H);
  EXPECT_FLOAT_EQ(g.z(), 5.0f);

  const RecordedQuad l = canvas.quadsOf(kLeftPicture)[0];
  EXPECT_FLOAT_EQ(l.maxX(), 0.5f * W - 0.05f * 400);  // a twentieth of its width from the centre
  EXPECT_FLOAT_EQ(l.minX(), 0.5f * W - 1.05f * 400);
  EXPECT_FLOAT_EQ(l.maxY(), 0.95f * H);
  EXPECT_FLOAT_EQ(l.minY(), 0.95f * H - 300);
  EXPECT_FLOAT_EQ(l.z(), 20.0f);
  const RecordedQuad r = canvas.quadsOf(kRightPicture)[0];
  EXPECT_FLOAT_EQ(r.minX(), 0.5f * W + 0.05f * 360);
  EXPECT_FLOAT_EQ(r.maxX(), 0.5f * W + 1.05f * 360);
  EXPECT_FLOAT_EQ(r.maxY(), 0.95f * H);
  EXPECT_FLOAT_EQ(r.minY(), 0.95f * H - 280);

  // Sized by the ui scale: a 1536-high screen doubles them.
  resize(2048, 1536);
  draw(0);
  const RecordedQuad big = canvas.quadsOf(kLeftPicture)[0];
  EXPECT_FLOAT_EQ(big.maxX() - big.minX(), 800.0f);
  EXPECT_FLOAT_EQ(big.maxY() - big.minY(), 600.0f);
}

TEST_F(TutorialScreens, FourKeyFramesAlongTheBottomWithTheirLabelsAndTheLeanTitle) {
  gd.setActual_luid(7);
  draw(255);
  const auto frames = canvas.quadsOf(kFrame);
  ASSERT_EQ(frames.size(), 5u);  // four controls and the pause hint
  // Brake, drive, right, left: the lean pair counted from the right edge.
  const float lefts[4] = {50, 200, W - 150, W - 300};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(frames[i].minX(), lefts[i]) << i;
    EXPECT_FLOAT_EQ(frames[i].maxX(), lefts[i] + 100) << i;
    EXPECT_FLOAT_EQ(frames[i].minY(), 50.0f) << i;
    EXPECT_FLOAT_EQ(frames[i].maxY(), 150.0f) << i;
    EXPECT_FLOAT_EQ(frames[i].z(), 20.0f) << i;
    EXPECT_FLOAT_EQ(frames[i].colour[3], 1.0f) << i;
  }

  const float F = canvas.metrics().baseFontSize;
  struct Label {
    const char* text;
    float centre, y;
  };
  const Label labels[] = {{"BRAKE", 100, 50},
                          {"DRIVE", 250, 50},
                          {"RIGHT", W - 100, 50},
                          {"LEFT", W - 250, 50},
                          {"LEAN CONTROLS:", W - 175, 200}};
  ASSERT_GE(canvas.texts.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    const RecordedText& t = canvas.texts[i];
    EXPECT_EQ(t.text, labels[i].text);
    // The labels fit their room at full size; the title is shrunk to 3 frames' width.
    const float scale = i < 4 ? 1.1f * F : 1.1f * F * 300.0f / RecordingCanvas::width(t.text, 1.1f * F);
    EXPECT_FLOAT_EQ(t.scale, scale) << t.text;
    EXPECT_FLOAT_EQ(t.x + 0.5f * RecordingCanvas::width(t.text, t.scale), labels[i].centre) << t.text;
    EXPECT_FLOAT_EQ(t.y, labels[i].y) << t.text;
    EXPECT_FLOAT_EQ(t.colour[3], 1.0f) << t.text;
  }
  EXPECT_FALSE(showsPictures());  // level 7 has none
}

TEST_F(TutorialScreens, LabelsShareAScaleThatKeepsThemApartAndTheTitleOnScreen) {
  gd.setActual_luid(7);
  const float F = canvas.metrics().baseFontSize;
  for (int frameSize : {400, 200, 120, 60}) {
    canvas.setSprite(kFrame, frameSize, frameSize);
    const float fw = 0.5f * static_cast<float>(frameSize);
    draw(255);
    ASSERT_GE(canvas.texts.size(), 5u);
    const float labelScale = canvas.texts[0].scale;
    EXPECT_LE(labelScale, 1.1f * F);
    for (int i = 0; i < 4; ++i) {
      const RecordedText& t = canvas.texts[i];
      EXPECT_FLOAT_EQ(t.scale, labelScale) << frameSize << " " << t.text;
      EXPECT_LE(RecordingCanvas::width(t.text, t.scale), 1.4f * fw + 1e-3f) << frameSize << " " << t.text;
    }
    // Shrunk only as far as the widest label needs: "BRAKE" at full size or filling its room.
    EXPECT_FLOAT_EQ(labelScale, std::min(1.1f * F, 1.1f * F * 1.4f * fw / RecordingCanvas::width("BRAKE", 1.1f * F)));
    const RecordedText& brake = canvas.texts[0];
    const RecordedText& drive = canvas.texts[1];
    EXPECT_LT(brake.x + RecordingCanvas::width(brake.text, brake.scale), drive.x) << frameSize;
    const RecordedText& title = canvas.texts[4];
    EXPECT_LE(title.x + RecordingCanvas::width(title.text, title.scale), W - 0.25f * fw + 1e-3f) << frameSize;
    EXPECT_NEAR(title.x + 0.5f * RecordingCanvas::width(title.text, title.scale), W - 1.75f * fw, 1e-3f);
    // The "P" under the pause button starts from the full scale, onto its own cap.
    EXPECT_LE(canvas.textOf("P")->scale, 1.1f * F) << frameSize;
    expectOnKeyCap(canvas, kFrame, *canvas.textOf("P"), "P");
  }
}

TEST_F(TutorialScreens, PauseHintHangsUnderThePauseButtonAtAnyWidth) {
  for (const auto& size : {std::pair{1024, 768}, std::pair{1280, 720}, std::pair{1280, 800}, std::pair{640, 1136}}) {
    resize(size.first, size.second);
    const float w = static_cast<float>(size.first), h = static_cast<float>(size.second);
    const float s = canvas.metrics().uiScale;
    draw(255);
    const float pw = 80 * s, ph = 60 * s, fw = 100 * s, fh = 100 * s;
    const RecordedQuad hint = canvas.quadsOf(kFrame).back();
    const float pauseCentre = 0.99f * w - 0.5f * pw;
    EXPECT_NEAR(centreX(hint), pauseCentre, 1e-3f) << w;
    EXPECT_NEAR(hint.maxX() - hint.minX(), 0.44f * fw, 1e-3f) << w;
    EXPECT_NEAR(hint.maxY() - hint.minY(), 0.44f * fh, 1e-3f) << w;
    EXPECT_NEAR(hint.maxY(), 0.995f * h - ph - 0.011f * fh, 1e-3f) << w;  // just under the button
    const RecordedText* p = canvas.textOf("P");
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(p->x + 0.5f * RecordingCanvas::width("P", p->scale), pauseCentre, 1e-3f) << w;
    expectOnKeyCap(canvas, kFrame, *p, "P");
    EXPECT_LE(p->scale, 1.1f * canvas.metrics().baseFontSize);
  }
}

TEST_F(TutorialScreens, ArrowKeysShowTheArrowTurnedToTheirDirectionInTheirFrames) {
  gd.setKey_brake(kKeyDown);
  gd.setKey_accelerate(kKeyUp);
  gd.setKey_lean_backward(kKeyLeft);
  gd.setKey_lean_forward(kKeyRight);
  draw(255);
  const auto arrows = canvas.quadsOf(kArrow);
  ASSERT_EQ(arrows.size(), 4u);
  // Brake, accelerate, lean backward (in "LEFT"), lean forward (in "RIGHT").
  const float centres[4] = {100, 250, W - 250, W - 100};
  const float turns[4] = {-90, 90, 180, 0};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(centreX(arrows[i]), centres[i], 1e-3f) << i;
    EXPECT_NEAR(centreY(arrows[i]), 100.0f, 1e-3f) << i;
    EXPECT_NEAR(std::fabs(std::remainder(turn(arrows[i]) - turns[i], 360.0f)), 0.0f, 1e-3f) << i;
    EXPECT_FLOAT_EQ(arrows[i].z(), 110.0f) << i;
    EXPECT_FLOAT_EQ(arrows[i].colour[3], 1.0f) << i;
  }
  // 0.4 of the arrow's pixel size, whichever way it points.
  EXPECT_NEAR(arrows[3].maxX() - arrows[3].minX(), 64.0f, 1e-3f);
  EXPECT_NEAR(arrows[3].maxY() - arrows[3].minY(), 51.2f, 1e-3f);
  EXPECT_NEAR(arrows[0].maxX() - arrows[0].minX(), 51.2f, 1e-3f);
  // No key letters besides the labels and "P".
  EXPECT_EQ(canvas.texts.size(), 6u);
}

TEST_F(TutorialScreens, LetterKeysShowAsTheirOwnCharactersCentredInTheirFrames) {
  gd.setKey_brake('s');
  gd.setKey_accelerate('W');
  gd.setKey_lean_backward(0x00E4);  // a-umlaut, as a keyboard layout may give it
  gd.setKey_lean_forward('d');
  draw(255);
  EXPECT_TRUE(canvas.quadsOf(kArrow).empty());
  // The pictures' four caps first (accelerate, brake, lean back, lean forward), then the
  // hints' labels and "P", then the hints' keys.
  ASSERT_EQ(canvas.texts.size(), 14u);
  const std::string onCaps[4] = {"W", "s", "\xC3\xA4", "d"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(canvas.texts[static_cast<std::size_t>(i)].text, onCaps[i]) << i;
  const float F = canvas.metrics().baseFontSize;
  const std::string glyphs[4] = {"s", "W", "\xC3\xA4", "d"};  // stored case kept
  const float centres[4] = {100, 250, W - 250, W - 100};
  for (int i = 0; i < 4; ++i) {
    const RecordedText& t = canvas.texts[static_cast<std::size_t>(10 + i)];
    EXPECT_EQ(t.text, glyphs[i]) << i;
    EXPECT_LE(t.scale, 2.0f * F) << i;
    EXPECT_FLOAT_EQ(t.x + 0.5f * RecordingCanvas::width(t.text, t.scale), centres[i]) << i;
    expectOnKeyCap(canvas, kFrame, t, t.text);
    EXPECT_FLOAT_EQ(t.colour[3], 1.0f) << i;
  }
  EXPECT_STREQ(canvas.metrics().scratchText.c_str(), "");  // left empty for whoever composes next
}

TEST_F(TutorialScreens, HintsFadeWithTheHudAndVanishOnceItIsShown) {
  gd.setActual_luid(7);
  gd.setKey_brake('s');
  struct Case {
    std::int32_t hide;
    float alpha;
  };
  for (const Case& c : {Case{255, 1.0f}, Case{127, 127.0f / 255.0f}, Case{1, 1.0f / 255.0f}, Case{1000, 1.0f}}) {
    draw(c.hide);
    ASSERT_EQ(canvas.quadsOf(kFrame).size(), 5u) << c.hide;
    for (const RecordedQuad& q : canvas.quads) EXPECT_FLOAT_EQ(q.colour[3], c.alpha) << c.hide << " " << q.sprite;
    ASSERT_EQ(canvas.texts.size(), 7u) << c.hide;
    for (const RecordedText& t : canvas.texts) EXPECT_FLOAT_EQ(t.colour[3], c.alpha) << c.hide << " " << t.text;
  }
  for (std::int32_t hide : {0, -5, INT_MIN}) {
    draw(hide);
    EXPECT_TRUE(canvas.quads.empty()) << hide;
    EXPECT_TRUE(canvas.texts.empty()) << hide;
  }
}

TEST_F(TutorialScreens, MissingSpritesTakeNoRoomAndNothingIsNotANumber) {
  canvas.setSprite(kFrame, -1, -1);
  canvas.setSprite(kArrow, -1, -1);
  canvas.setSprite(kLeftPicture, -1, -1);
  canvas.setSprite("button_pause.tga", -1, -1);
  draw(255);
  for (const RecordedQuad& q : canvas.quads) {
    for (float c : q.corners) EXPECT_TRUE(std::isfinite(c)) << q.sprite;
    // The arrow is the toolkit's key hint, sized there.
    if (q.sprite != kGradient && q.sprite != kRightPicture && q.sprite != kArrow) {
      EXPECT_FLOAT_EQ(q.maxX() - q.minX(), 0.0f) << q.sprite;
      EXPECT_FLOAT_EQ(q.maxY() - q.minY(), 0.0f) << q.sprite;
    }
  }
  for (const RecordedText& t : canvas.texts) EXPECT_TRUE(std::isfinite(t.x) && std::isfinite(t.y)) << t.text;
}

// Through the HUD: the hints stand at full strength before the rider moves off, fade as the
// HUD comes in and return in camera mode after the finish; the pictures only on a tutorial
// level's first frames. Nothing of either on another level once riding.
TEST_F(TutorialScreens, TheHudEndsWithThemAndTheirPhasesFollowTheRun) {
  gd.setGame_state(kStateRiding);
  gd.setLevel_start({0.0f, 0.0f});
  gd.setLevel_finish({100.0f, 0.0f});
  struct Case {
    std::int32_t luid, fadeTimer, frame;
    bool finished, cameraMode;
    float hintAlpha;  // -1: no hints
    bool pictures;
  };
  const Case cases[] = {
      {1, 0, 0, false, false, 1.0f, true},
      {29, 0, 0, false, false, 1.0f, true},
      {1, 5, 3, false, false, 127.0f / 255.0f, true},
      {1, 10, 10, false, false, -1.0f, false},
      {7, 0, 0, false, false, 1.0f, false},
      {7, 20, 200, false, false, -1.0f, false},
      {7, 20, 200, true, true, 1.0f, false},
  };
  for (const Case& c : cases) {
    gd.setActual_luid(c.luid);
    gd.setGame_fade_timer(c.fadeTimer);
    gd.animator()->setFrame(c.frame);
    gd.setIsFinished(c.finished);
    gd.setCamera_mode(c.cameraMode);
    canvas.clear();
    drawHud(gd, canvas);
    const auto frames = canvas.quadsOf(kFrame);
    if (c.hintAlpha < 0.0f) {
      EXPECT_TRUE(frames.empty()) << c.luid << " " << c.fadeTimer;
      EXPECT_EQ(canvas.textOf("BRAKE"), nullptr);
      EXPECT_EQ(canvas.textOf("P"), nullptr);
    } else {
      ASSERT_EQ(frames.size(), 5u) << c.luid << " " << c.fadeTimer;
      EXPECT_FLOAT_EQ(frames[0].colour[3], c.hintAlpha);
      // The HUD's last draws are the key glyphs.
      EXPECT_EQ(canvas.quads.back().sprite, kArrow);
    }
    EXPECT_EQ(showsPictures(), c.pictures) << c.luid << " " << c.frame;
  }
}

}  // namespace

// The pictures print the arrow keys the game starts with; after a rebinding the caps show the
// bound keys instead (W for accelerate, the down arrow moved to lean forward), over a blank
// face, and a cap left on its own key is not touched.
TEST_F(TutorialScreens, PicturesShowTheBoundKeys) {
  draw(255);
  EXPECT_TRUE(canvas.quadsOf("white01.png").empty()) << "the keys the pictures print";
  EXPECT_EQ(canvas.textOf("w"), nullptr);

  gd.setKey_accelerate('w');
  gd.setKey_lean_forward(kKeyDown);
  gd.setKey_brake(kKeyRight);
  draw(255);
  const auto faces = canvas.quadsOf("white01.png");
  ASSERT_EQ(faces.size(), 3u);  // accelerate, brake, lean forward; lean back keeps its left arrow
  const RecordedQuad left = canvas.quadsOf(kLeftPicture).at(0);
  const RecordedQuad right = canvas.quadsOf(kRightPicture).at(0);
  // Each face lies on its picture's cap: the drive caps on the left picture, lean on the right.
  auto within = [](const RecordedQuad& inner, const RecordedQuad& outer) {
    return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() && inner.minY() >= outer.minY() &&
           inner.maxY() <= outer.maxY();
  };
  EXPECT_TRUE(within(faces[0], left));
  EXPECT_TRUE(within(faces[1], left));
  EXPECT_TRUE(within(faces[2], right));
  // The accelerate cap, the upper one, shows the key as stored, inside its face.
  const RecordedText* w = canvas.textOf("w");
  ASSERT_NE(w, nullptr);
  EXPECT_GE(w->left, faces[0].minX());
  EXPECT_LE(w->right, faces[0].maxX());
  EXPECT_GT(centreY(faces[0]), centreY(faces[1]));
  // The arrows in ink: brake's right arrow unturned, lean forward's down arrow turned.
  std::vector<RecordedQuad> arrows;
  for (const RecordedQuad& q : canvas.quadsOf(kArrow))
    if (q.colour[0] < 0.5f) arrows.push_back(q);
  ASSERT_EQ(arrows.size(), 2u);
  EXPECT_NEAR(turn(arrows[0]), 0.0f, 1e-3f);
  EXPECT_NEAR(std::abs(turn(arrows[1])), 90.0f, 1e-3f);
}
