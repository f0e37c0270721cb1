// The settings panel over the recording canvas: its frame, the slider knobs from the volumes,
// the toggles and pressed looks of the settings page, the statistics rows with their values
// and formats, and the key set-up page with its five keys and the blinking waiting row.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "RecordingCanvas.h"
#include "game/state/GameData.h"
#include "game/state/KeyRefusals.h"
#include "game/world/Animations.h"
#include "screens/OverlayToolkit.h"
#include "screens/SettingsPanel.h"
#include "screens/UiMetrics.h"

namespace {

// These match the screen size SetUp gives GameData, so every expected coordinate below can be
// written as a fraction of W or H. For example, 0.5f * W is 512 and 0.92f * H is 706.56.
constexpr float W = 1024.0f, H = 768.0f;  // ui scale 1, base font 46.08
constexpr float B = 0.06f * H;

class SettingsPanel : public ::testing::Test {
 protected:
  // The screen size has to be set before initUiMetrics so the metrics are built for 1024 x 768.
  // The sprite sizes are registered so quad widths can be predicted: drawn widths come out 1.13
  // times these sizes. The pointer starts far off screen, so no button looks pressed unless a test
  // moves it there.
  void SetUp() override {
    gd.setScreen_max_x(1024);
    gd.setScreen_max_y(768);
    initUiMetrics(canvas.metrics(), gd, 0.0);
    gd.setIanimator(std::make_shared<Animations>());
    gd.setSettings_menu_on(true);
    pointAt(-1.0f, -1.0f);
    canvas.metrics().pointerFromTop = static_cast<float>(INT_MIN);
    canvas.metrics().pointerFromLeft = static_cast<float>(INT_MIN);
    canvas.setSprite("Settings-Slider.tga", 400, 20);
    canvas.setSprite("Settings-Slider-Button.tga", 40, 40);
    canvas.setSprite(kThickButton, 300, 60);
  }
  // The pointer over an overlay point (y up from the bottom).
  void pointAt(float x, float y) {
    // The canvas measures the pointer from the top, so an overlay y is flipped. For example, y =
    // 0.21 H - 10 becomes 0.79 H + 10 from the top.
    canvas.metrics().pointerFromTop = H - y;
    canvas.metrics().pointerFromLeft = x;
  }
  // The canvas is cleared first so every query sees only the latest frame, not the quads and texts
  // left from an earlier draw.
  void draw() {
    canvas.clear();
    drawSettingsPanel(gd, canvas);
  }
  // On a miss the test is marked failed but keeps running. The returned empty record lets callers
  // read its fields without checking for null.
  const RecordedText& text(const std::string& t) {
    const RecordedText* r = canvas.textOf(t);
    if (!r) {
      ADD_FAILURE() << "no text \"" << t << "\"";
      static RecordedText none{};
      return none;
    }
    return *r;
  }
  // A button label is drawn pale blue when the button looks pressed.
  bool looksPressed(const std::string& label) { return std::fabs(text(label).colour[0] - 120.0f / 255.0f) < 1e-4f; }

  // A new fixture is built for each test, so settings set in one test never reach another.
  GameData gd;
  RecordingCanvas canvas;
};

TEST_F(SettingsPanel, FrameDimsTheScreenShowsTheVersionAndStaysPutWhileThePageSlides) {
  gd.setSettings_pos_y(40.0f);
  draw();
  // One quad covers the whole screen in black at 60% opacity and z 99, under the panel drawn above
  // it.
  const auto black = canvas.quadsOf("black.png");
  ASSERT_EQ(black.size(), 1u);
  EXPECT_FLOAT_EQ(black[0].minX(), 0.0f);
  EXPECT_FLOAT_EQ(black[0].maxX(), W);
  EXPECT_FLOAT_EQ(black[0].maxY(), H);
  EXPECT_FLOAT_EQ(black[0].colour[3], 0.6f);
  EXPECT_FLOAT_EQ(black[0].z(), 99.0f);

  // The version string comes from the same function the panel uses, so the test does not depend on
  // its value.
  const std::string version = std::string("ver: ") + settingsVersionText();
  const RecordedText& v = text(version);
  // Small in the paper's top-right corner, fitted to its room there.
  ASSERT_TRUE(v.boxed);
  // The right edge is the panel's right side less 0.04 H: 0.5 * (1024 + 998.4) = 1011.2, minus
  // 30.72, gives 980.48. The box top is 748.8 - 15.36 = 733.44.
  EXPECT_FLOAT_EQ(v.right, 0.5f * (W + 1.3f * H) - 0.04f * H);
  EXPECT_FLOAT_EQ(v.boxTop, 0.5f * (H + 0.95f * H) - 0.02f * H);
  EXPECT_FLOAT_EQ(v.colour[0], 0.5f);

  // The panel is centred, 1.3 x 0.95 screen heights, unmoved by the slide.
  const auto panel = canvas.quadsOf("Level-Editor-Pause-Background.png");
  ASSERT_FALSE(panel.empty());
  // The background is drawn as several quads, so the panel's extent is the bounding box of all of
  // them.
  float left = 1e9f, right = -1e9f, top = -1e9f, bottom = 1e9f;
  for (const RecordedQuad& q : panel) {
    left = std::min(left, q.minX());
    right = std::max(right, q.maxX());
    top = std::max(top, q.maxY());
    bottom = std::min(bottom, q.minY());
  }
  // (1024 - 998.4) / 2 = 12.8, so the 1.3 H panel is wider than the 1024-pixel screen would allow
  // and still centred.
  EXPECT_NEAR(left, (W - 1.3f * H) / 2.0f, 1e-3f);
  EXPECT_NEAR(right - left, 1.3f * H, 1e-3f);
  EXPECT_NEAR(top, (H + 0.95f * H) / 2.0f, 1e-3f);
  EXPECT_NEAR(top - bottom, 0.95f * H, 1e-3f);

  const auto back = canvas.quadsOf("Menu-Item-Back.tga");
  ASSERT_EQ(back.size(), 1u);
  // The back button's corner is fixed to the screen, not the panel, and at z 101 it sits above the
  // dimming quad at 99.
  EXPECT_FLOAT_EQ(back[0].minX(), 0.05f * W);
  EXPECT_FLOAT_EQ(back[0].maxY(), 0.99f * H);
  EXPECT_FLOAT_EQ(back[0].z(), 101.0f);
  // The title moves with the page.
  EXPECT_FLOAT_EQ(text("SETTINGS").y, 0.92f * H - 40.0f);

  // Turning the menu flag off only drops the back button to z 6.8. The rest of the frame is drawn
  // as before.
  gd.setSettings_menu_on(false);
  draw();
  EXPECT_FLOAT_EQ(canvas.quadsOf("Menu-Item-Back.tga")[0].z(), 6.8f);

  // A slide that is not a number leaves the page where it rests.
  gd.setSettings_pos_y(std::numeric_limits<float>::quiet_NaN());
  draw();
  // Compared with the 0.92 H - 40 above, the NaN slide adds no offset at all.
  EXPECT_FLOAT_EQ(text("SETTINGS").y, 0.92f * H);
}

TEST_F(SettingsPanel, KnobsRunFromFiveToNinetyFivePerCentOfTheirBarsAndStayOnThem) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float sfx, music, crowd, controls;
    float expected[4];  // share of the bar under the knob's centre
  };
  // Shares map the volume into 0.05 to 0.95 of the bar: 0.25 gives 0.05 + 0.25 * 0.9 = 0.275. The
  // second case shows out-of-range values clamped at the ends, NaN taken as the low end, and
  // infinity as the high end.
  const Case cases[] = {{0.0f, 1.0f, 0.5f, 0.25f, {0.05f, 0.95f, 0.5f, 0.275f}},
                        {-3.0f, 7.0f, nan, std::numeric_limits<float>::infinity(), {0.05f, 0.95f, 0.05f, 0.95f}}};
  // With the 1.13 scale, the bar is 452 wide and the knob 45.2.
  const float bw = 400.0f * 1.13f, kw = 40.0f * 1.13f;
  // 512 - 452 / 2.2 ≈ 306.55, so the bar is not centred on 0.5 W but starts a little right of its
  // half-width.
  const float barLeft = 0.5f * W - bw / 2.2f;
  // The rows are 0.11 H apart, and each knob's top sits 0.005 H above its bar's top.
  const float knobTops[4] = {0.815f * H, 0.705f * H, 0.595f * H, 0.485f * H};
  const float barTops[4] = {0.81f * H, 0.7f * H, 0.59f * H, 0.48f * H};
  // A slide of 10 lowers every bar and knob by 10, which the expected tops below subtract.
  gd.setSettings_pos_y(10.0f);
  for (const Case& c : cases) {
    gd.setSfx_volume(c.sfx);
    gd.setMusic_volume(c.music);
    gd.setCrowd_volume(c.crowd);
    gd.setControls_position(c.controls);
    draw();
    const auto knobs = canvas.quadsOf("Settings-Slider-Button.tga");
    const auto bars = canvas.quadsOf("Settings-Slider.tga");
    ASSERT_EQ(knobs.size(), 4u);
    ASSERT_EQ(bars.size(), 4u);
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(bars[i].minX(), barLeft, 1e-3f);
      EXPECT_NEAR(bars[i].maxY(), barTops[i] - 10.0f, 1e-3f);
      // The knob's centre is barLeft + share * bw. For 0.275 that is 306.55 + 124.3 ≈ 430.85.
      EXPECT_NEAR(0.5f * (knobs[i].minX() + knobs[i].maxX()), barLeft + c.expected[i] * bw, 1e-3f) << i;
      EXPECT_NEAR(knobs[i].maxX() - knobs[i].minX(), kw, 1e-3f);
      EXPECT_NEAR(knobs[i].maxY(), knobTops[i] - 10.0f, 1e-3f);
      EXPECT_FLOAT_EQ(knobs[i].z(), 102.0f);
    }
  }
  // The left edge is barLeft + value * width - knob / 2: 100 + 100 - 10 = 190. Here the value is
  // used raw, without the 0.05 to 0.95 mapping.
  EXPECT_FLOAT_EQ(sliderKnobLeft(0.5f, 100.0f, 200.0f, 20.0f), 100.0f - 10.0f + 100.0f);
}

TEST_F(SettingsPanel, TogglesNameTheirStateAndButtonsLookPressedUnlessASliderIsDragged) {
  // Ghost and shadows are set opposite each other, so across the two passes both the ON and OFF
  // label of each toggle are seen.
  for (bool on : {false, true}) {
    gd.setGhost_on(on);
    gd.setShadows_on(!on);
    draw();
    EXPECT_NE(canvas.textOf(on ? "GHOST ON" : "GHOST OFF"), nullptr);
    // Only the label for the current state is drawn, never both.
    EXPECT_EQ(canvas.textOf(on ? "GHOST OFF" : "GHOST ON"), nullptr);
    EXPECT_NE(canvas.textOf(on ? "SHADOWS OFF" : "SHADOWS ON"), nullptr);
  }
  for (const char* label : {"CONTROLS SETUP", "RESET PROGRESS", "STATISTICS", "ABOUT"})
    EXPECT_NE(canvas.textOf(label), nullptr) << label;

  // The STATISTICS button: 0.33 H wide at (0.5 W - 0.11 H, 0.21 H), 60 x 1.13 high.
  const float x = 0.5f * W - 0.33f * H / 3.0f;
  // The pointer is 10 px inside the button's left edge and 10 px below its top, at x ≈ 426.67.
  pointAt(x + 10.0f, 0.21f * H - 10.0f);
  draw();
  EXPECT_TRUE(looksPressed("STATISTICS"));
  EXPECT_FALSE(looksPressed("ABOUT"));
  EXPECT_EQ(canvas.quadsOf(kThickButtonPressed).size(), 3u);  // one three-part bar

  // Any nonzero drag state turns off the pressed look of the page's buttons, both the blue label
  // and the pressed bar.
  gd.setSettings_menu_drag_on(1);
  draw();
  EXPECT_FALSE(looksPressed("STATISTICS"));
  EXPECT_TRUE(canvas.quadsOf(kThickButtonPressed).empty());

  // The back button keeps its pressed look while dragging; it is tested at 0.15 H.
  pointAt(0.15f * H, 0.99f * H - 10.0f);
  draw();
  // The back button is drawn only in its pressed sprite, never both sprites at once.
  EXPECT_EQ(canvas.quadsOf("Menu-Item-Back-Pressed.tga").size(), 1u);
  EXPECT_TRUE(canvas.quadsOf("Menu-Item-Back.tga").empty());
}

TEST_F(SettingsPanel, ButtonLabelsStayOnTheirBars) {
  // A label is drawn at the origin and moved by the flushed model; its width is what counts.
  draw();
  const struct {
    const char* label;
    float width;
  } buttons[] = {{"CONTROLS SETUP", 0.47f * H}, {"RESET PROGRESS", 0.47f * H}, {"GHOST OFF", 0.33f * H},
                 {"STATISTICS", 0.33f * H},     {"SHADOWS OFF", 0.33f * H},    {"ABOUT", 0.33f * H}};
  for (const auto& b : buttons) {
    const RecordedText& t = text(b.label);
    // A label's width at its drawn scale must fit 86% of its bar. For a 0.47 H bar that is 0.86 *
    // 360.96 ≈ 310.4.
    EXPECT_LE(RecordingCanvas::width(b.label, t.scale), 0.86f * b.width + 1e-3f) << b.label;
    // Every button label uses font 1.
    EXPECT_EQ(t.font, 1);
  }
  // A key name too long for its button shrinks; a short one keeps the buttons' size.
  gd.setConfiguration_on(true);
  // Key 127 is named BACKSPACE KEY, which is long enough to overflow a 0.35 H key button.
  gd.setKey_accelerate(127);
  gd.setKey_brake('b');
  draw();
  const RecordedText& wide = text("BACKSPACE KEY");
  // The short "b KEY" shows 39 is the usual scale. The long name is shrunk until it fills exactly
  // 0.86 of the 0.35 H bar, about 231.2.
  EXPECT_LT(wide.scale, 39.0f);
  EXPECT_NEAR(RecordingCanvas::width(wide.text, wide.scale), 0.86f * 0.35f * H, 1e-2f);
  EXPECT_FLOAT_EQ(text("b KEY").scale, 39.0f);
}

TEST_F(SettingsPanel, LinkButtonsSitRightOfTheSlidersAtTheirSpriteSize) {
  // The 30-pixel sprite is drawn 45 wide, 1.5 times its size. Its left edge lies 3.5 widths right
  // of centre, at 512 + 157.5 = 669.5, and its top is level with the first knob's.
  canvas.setSprite("Settings-Twitter.tga", 30, 30);
  draw();
  const auto q = canvas.quadsOf("Settings-Twitter.tga");
  ASSERT_EQ(q.size(), 1u);
  EXPECT_FLOAT_EQ(q[0].minX(), 0.5f * W + 3.5f * 45.0f);
  EXPECT_FLOAT_EQ(q[0].maxX() - q[0].minX(), 45.0f);
  EXPECT_FLOAT_EQ(q[0].maxY(), 0.815f * H);
  EXPECT_EQ(canvas.quadsOf("Settings-Blogspot.tga").size(), 1u);
  EXPECT_EQ(canvas.quadsOf("Settings-Facebook.tga").size(), 1u);
}

TEST_F(SettingsPanel, StatisticsRowsShowTheirValuesInTheirFormats) {
  struct Case {
    std::int32_t value;
    const char* count;
    const char* flips;
    const char* km;
    const char* ticksTime;  // the value as ticks
    const char* secsTime;   // the value as seconds
  };
  // The time row reads seconds, so 108000 shows 30:00:00. The air and wheelie rows read ticks at
  // 30 a second: 108000 / 30 = 3600 s, or 01:00:00. At INT_MAX the time texts are left to
  // secsToTime.
  const Case cases[] = {
      {0, "0", "0x", "0.00 KM", "00:00:00", "00:00:00"},
      {108000, "108000", "108000x", "1.40 KM", "01:00:00", "30:00:00"},
      {INT_MAX, "2147483647", "2147483647x", "27917.29 KM", nullptr, nullptr},
  };
  gd.setStatistics_on(true);
  // With both flags on, only the statistics page is drawn, as the missing CONTROLS SETUP label
  // shows.
  gd.setConfiguration_on(true);  // the statistics page wins
  // The negative slide moves the rows up by 20, which the row y below adds back.
  gd.setSettings_pos_y(-20.0f);
  for (const Case& c : cases) {
    gd.setTotal_time_spent(c.value);
    gd.setTotal_coins_collected(c.value);
    gd.setTotal_pumpkins_collected(c.value);
    gd.setTotal_backflips(c.value);
    gd.setTotal_frontflips(c.value);
    gd.setTotal_times_crashed(c.value);
    gd.setTotal_times_exploded(c.value);
    gd.setTotal_times_finished(c.value);
    gd.setTotal_games_played(c.value);
    gd.setTotal_distance_driven(c.value);
    gd.setTotal_time_in_air(c.value);
    gd.setTotal_back_wheelie_time(c.value);
    gd.setTotal_front_wheelie_time(c.value);
    draw();
    EXPECT_NE(canvas.textOf("STATISTICS"), nullptr);
    EXPECT_EQ(canvas.textOf("CONTROLS SETUP"), nullptr);
    // Rows follow the setter order above: time in seconds, two counts, two flip counts, four
    // counts, distance, then three tick times.
    const std::string expected[13] = {c.secsTime ? c.secsTime : gd.secsToTime(float(c.value)),
                                      c.count,
                                      c.count,
                                      c.flips,
                                      c.flips,
                                      c.count,
                                      c.count,
                                      c.count,
                                      c.count,
                                      c.km,
                                      c.ticksTime ? c.ticksTime : gd.secsToTime(float(c.value) / 30.0f),
                                      c.ticksTime ? c.ticksTime : gd.secsToTime(float(c.value) / 30.0f),
                                      c.ticksTime ? c.ticksTime : gd.secsToTime(float(c.value) / 30.0f)};
    // Values end at 512 + 446.5 = 958.5, and labels start at 512 - 457.14 ≈ 54.86.
    const float valueRight = 0.5f * W + 1.25f * H / 2.15f;
    const float labelX = 0.5f * W - 1.25f * H / 2.1f;
    for (int i = 0; i < 13; ++i) {
      EXPECT_EQ(statisticsValue(gd, i), expected[i]) << "row " << i << " value " << c.value;
      // Rows are 0.0525 H apart. Row 0 is at 614.4 + 20 = 634.4.
      const float y = (0.8f - 0.0525f * float(i)) * H + 20.0f;
      bool valueFound = false, labelFound = false;
      for (const RecordedText& t : canvas.texts) {
        if (std::fabs(t.y - y) > 1e-3f) continue;
        if (t.text == expected[i]) {
          valueFound = true;
          EXPECT_NEAR(t.x + RecordingCanvas::width(t.text, t.scale), valueRight, 1e-2f);
        } else {
          labelFound = true;
          EXPECT_FLOAT_EQ(t.x, labelX);
          // Each label must end before its row's value begins, so label and value never overlap.
          EXPECT_LE(t.x + RecordingCanvas::width(t.text, t.scale),
                    valueRight - RecordingCanvas::width(expected[i], t.scale));
        }
        // Both texts on a row use the dark ink, red component 0.04.
        EXPECT_FLOAT_EQ(t.colour[0], 0.04f);
      }
      EXPECT_TRUE(valueFound && labelFound) << "row " << i;
    }
  }
  EXPECT_NE(canvas.textOf("TOTAL \"BACK WHEELIE TIME\""), nullptr);
  // Rows outside 0 to 12 give an empty string rather than failing.
  EXPECT_EQ(statisticsValue(gd, 13), "");
  EXPECT_EQ(statisticsValue(gd, -1), "");
}

TEST_F(SettingsPanel, KeySetupNamesTheFiveKeysOnTheirButtons) {
  gd.setConfiguration_on(true);
  gd.setKey_accelerate(kKeyUp);
  gd.setKey_brake(kKeyDown);
  gd.setKey_lean_forward(kKeyRight);
  gd.setKey_lean_backward(kKeyLeft);
  gd.setKey_restart('r');
  // Zero means no row waits for a key. The later tests use 2 for the BRAKE row and 5 for the
  // checkpoint row.
  gd.setConfiguration_capture_key(0);
  draw();
  EXPECT_NE(canvas.textOf("CONTROLS SETUP"), nullptr);
  const char* names[5] = {"UP ARROW", "DOWN ARROW", "RIGHT ARROW", "LEFT ARROW", "r KEY"};
  const char* labels[5] = {"ACCELERATE", "BRAKE", "LEAN FORWARD", "LEAN BACKWARD", "RESET FROM LAST CHECKPOINT"};
  // One row step is 96 px.
  const float step = 0.125f * H;
  for (int r = 0; r < 5; ++r) {
    EXPECT_NE(canvas.textOf(names[r]), nullptr) << names[r];
    EXPECT_FALSE(looksPressed(names[r]));
    const RecordedText& l = text(labels[r]);
    EXPECT_FLOAT_EQ(l.x, 0.5f * W - 1.25f * H / 2.2f);
    // Labels sit a quarter step below each row's top: for BRAKE, 622.08 - 96 - 24 = 502.08.
    EXPECT_NEAR(l.y, 0.81f * H - float(r) * step - 0.25f * step, 1e-3f);
  }
  // Five thick bars of three parts, 0.35 H wide, at 0.5 W + 1.25 H / 6.
  const auto bars = canvas.quadsOf(kThickButton);
  // Each of the five key buttons is a three-part bar, so there are 15 quads.
  ASSERT_EQ(bars.size(), 15u);
  EXPECT_NEAR(bars[0].minX(), 0.5f * W + 1.25f * H / 6.0f, 1e-3f);
  // The first and third parts together span the whole 0.35 H bar, 268.8 px.
  EXPECT_NEAR(bars[2].maxX() - bars[0].minX(), 0.35f * H, 1e-3f);
  EXPECT_NE(canvas.textOf("PRESS BUTTON NEXT TO THE CONTROLS YOU WANT TO CHANGE,"), nullptr);
  // The help's second line sits 5.55 steps below the first row: 622.08 - 532.8 = 89.28.
  EXPECT_NEAR(text("THEN PRESS THE KEY YOU WANT TO ASSIGN TO IT.").y, 0.81f * H - 5.55f * step, 1e-3f);

  // The pointer on the BRAKE button presses it alone.
  pointAt(0.5f * W + 1.25f * H / 6.0f + 5.0f, 0.81f * H - step - 5.0f);
  draw();
  EXPECT_TRUE(looksPressed("DOWN ARROW"));
  EXPECT_FALSE(looksPressed("UP ARROW"));
}

// A key the capture refused says why, in red, in the help's place and within its width:
// which key cannot be taken, and what to do instead.
TEST_F(SettingsPanel, KeySetupSaysWhyTheLastKeyWasRefused) {
  gd.setConfiguration_on(true);
  const float step = 0.125f * H;
  const struct {
    std::int32_t refusal, row;
    const char* first;
    const char* second;
  } cases[] = {
      {kKeyCapturePauseKey, 2, "P PAUSES THE GAME, SO IT CANNOT BE A CONTROL.", "PRESS ANOTHER KEY FOR BRAKE."},
      {kKeyCapturePauseKey, 5, "P PAUSES THE GAME, SO IT CANNOT BE A CONTROL.",
       "PRESS ANOTHER KEY FOR RESET FROM LAST CHECKPOINT."},
      {kKeyCaptureArrowReset, 0, "THE ARROW KEYS RIDE THE BIKE, SO NONE OF THEM CAN RESET.",
       "PRESS THE RESET BUTTON AGAIN AND CHOOSE ANOTHER KEY."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.second);
    gd.setConfiguration_refusal(c.refusal);
    gd.setConfiguration_capture_key(c.row);
    draw();
    // A refusal replaces the help text rather than adding to it.
    EXPECT_EQ(canvas.textOf("PRESS BUTTON NEXT TO THE CONTROLS YOU WANT TO CHANGE,"), nullptr);
    const RecordedText& first = text(c.first);
    const RecordedText& second = text(c.second);
    // The first line takes 5.25 steps down, and the second takes the help's second-line place at
    // 5.55.
    EXPECT_NEAR(first.y, 0.81f * H - 5.25f * step, 1e-3f);
    EXPECT_NEAR(second.y, 0.81f * H - 5.55f * step, 1e-3f);
    for (const RecordedText* t : {&first, &second}) {
      EXPECT_GT(t->colour[0], 0.5f);  // red, not the panel's dark ink
      EXPECT_LT(t->colour[1], 0.2f);
      // Each line fits within 1.2 H (921.6 px) and is centred on 0.5 W.
      EXPECT_LE(RecordingCanvas::width(t->text, t->scale), 1.2f * H + 1e-3f);
      EXPECT_NEAR(t->x + 0.5f * RecordingCanvas::width(t->text, t->scale), 0.5f * W, 1e-2f);
    }
  }
  // A key taken: the help again.
  gd.setConfiguration_refusal(kKeyCaptureTookKey);
  draw();
  EXPECT_NE(canvas.textOf("PRESS BUTTON NEXT TO THE CONTROLS YOU WANT TO CHANGE,"), nullptr);
  // A key that was taken has no refusal text, so the help comes back.
  EXPECT_EQ(keyCaptureRefusalLines(kKeyCaptureTookKey, 1).first, "");
}

TEST_F(SettingsPanel, TheWaitingRowBlinksPressKeyElevenFramesOnNineOff) {
  gd.setConfiguration_on(true);
  gd.setKey_accelerate('a');
  gd.setKey_brake('b');
  // Row 2 is BRAKE, so its "b KEY" name is replaced by the blinking prompt.
  gd.setConfiguration_capture_key(2);
  // The pointer on the waiting row changes nothing; on row 1 it presses that one.
  pointAt(0.5f * W + 1.25f * H / 6.0f + 5.0f, 0.81f * H - 5.0f);
  int on = 0;
  for (int f = 0; f < 40; ++f) {
    gd.ianimator()->main_anim_frame = f;
    draw();
    const bool shows = canvas.textOf("PRESS KEY") != nullptr;
    // Frames 0 to 10 of every 20 show the prompt and 11 to 19 hide it, so 40 frames give 22 shown.
    EXPECT_EQ(shows, f % 20 < 11) << f;
    on += shows;
    EXPECT_EQ(canvas.textOf("b KEY"), nullptr);
    // The pointer is one row up, on ACCELERATE, which looks pressed on every frame whether or not
    // the prompt shows.
    EXPECT_TRUE(looksPressed("a KEY"));
    if (shows) {
      EXPECT_TRUE(looksPressed("PRESS KEY"));
    }
  }
  EXPECT_EQ(on, 22);
  // The other nine frames: an empty, unpressed button.
  gd.ianimator()->main_anim_frame = 15;
  draw();
  EXPECT_EQ(canvas.quadsOf(kThickButtonPressed).size(), 3u);  // only row 1's
  // Negative frames wrap into 0 to 19: -1 gives 19 (hidden), -9 gives 11 (hidden), -10 gives 10
  // (shown), -20 gives 0 (shown), -29 gives 11 (hidden).
  for (int f : {-1, -9, -10, -20, -29}) EXPECT_EQ(captureBlinkOn(f), ((f % 20) + 20) % 20 < 11) << f;
  // Without an interface clock the blink shows its first frame.
  gd.setIanimator(nullptr);
  draw();
  EXPECT_NE(canvas.textOf("PRESS KEY"), nullptr);
}

TEST_F(SettingsPanel, KeyNamesShowTheStoredCharacterAndNameKeysWithoutAGlyph) {
  struct Case {
    std::uint16_t key;
    const char* name;
  };
  // The arrow constants have their own names. Printable characters show as stored, with case kept,
  // and non-ASCII ones are written out in UTF-8. Space, 127, 0xF728 and carriage return have
  // names. Keys with no name or glyph fall back to "KEY #" and the decimal value: 0xF704 is 63236.
  const Case cases[] = {{kKeyUp, "UP ARROW"},
                        {kKeyDown, "DOWN ARROW"},
                        {kKeyLeft, "LEFT ARROW"},
                        {kKeyRight, "RIGHT ARROW"},
                        {'r', "r KEY"},
                        {'R', "R KEY"},
                        {'%', "% KEY"},
                        {0x00E9, "\xC3\xA9 KEY"},
                        {0xD800, "\xEF\xBF\xBD KEY"},
                        {' ', "SPACE KEY"},
                        {127, "BACKSPACE KEY"},
                        {0xF728, "DELETE KEY"},
                        {'\r', "RETURN KEY"},
                        {0, "KEY #0"},
                        {0xF704, "KEY #63236"}};
  // The key code is streamed on failure so a failing case can be told apart from the others.
  for (const Case& c : cases) EXPECT_EQ(keyButtonName(c.key), c.name) << c.key;
}

}  // namespace
