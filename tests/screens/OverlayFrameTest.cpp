// The overlay frame over the recording canvas: which screens each game state and panel
// flag draws, the shadow darkening, the frame rate, the fade with its loading screen, the
// alert box with its word wrap and buttons, and the debug line.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "RecordingCanvas.h"
#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "screens/OverlayFrame.h"
#include "screens/OverlayToolkit.h"
#include "screens/UiMetrics.h"

namespace {

// Tests drawOverlay by driving one GameData through a fixture and reading back what a
// RecordingCanvas recorded: quads by texture name, texts by content, and the event sequence. The
// kTraced table stands in for every screen with a lambda that logs its name and the address of the
// services it was handed, so a test can check which screens ran, in what order and with what
// services. SetUp clears the name log, sizes the window to 1024 x 768 and parks the last touch
// position at INT_MIN before any case changes state. Free-standing tests call the pure helpers
// (fadeAlpha, loadingPicture, alertBoxSize, wrapAlertMessage, layoutAlertMessage) directly on
// made-up inputs.
std::vector<std::string>& calls() {
  static std::vector<std::string> c;
  return c;
}
// The services each called screen was handed.
std::vector<const ScreenServices*>& handed() {
  // SetUp does not clear this log, so it keeps growing across tests; only the state-choice test
  // reads it, and that test clears it before each case.
  static std::vector<const ScreenServices*> h;
  return h;
}
// Each lambda ignores GameData and the canvas. A screen therefore leaves no quads or texts, and
// any quad a test finds comes from the frame itself.
#define SCREEN(name)                                              \
  [](GameData&, OverlayCanvas&, const ScreenServices& services) { \
    calls().push_back(name);                                      \
    handed().push_back(&services);                                \
  }
// The names are placed by position, so each must sit in the slot OverlayScreens gives that screen,
// or the call log would name the wrong screen.
const OverlayScreens kTraced{SCREEN("mainMenu"),      SCREEN("levelSelect"),      SCREEN("hud"),
                             SCREEN("levelFinished"), SCREEN("pauseMenu"),        SCREEN("editorHud"),
                             SCREEN("userLevels"),    SCREEN("levelShareMenu"),   SCREEN("settingsPanel"),
                             SCREEN("aboutPanel"),    SCREEN("achievementsPanel")};
#undef SCREEN

class Frame : public ::testing::Test {
 protected:
  // INT_MIN puts the remembered touch far outside the window, so no alert button starts out
  // pressed; only the button test moves it inside one.
  void SetUp() override {
    calls().clear();
    resize(1024, 768);
    gd.setMenu_touch_prev_x(INT_MIN);
    gd.setMenu_touch_prev_y(INT_MIN);
  }
  // The touch axes are crossed with the screen's: touch x runs along the screen height and touch y
  // along its width. The button test relies on this when it places the pointer. The metrics are
  // rebuilt on every resize because later asserts read canvas.metrics(); at 768 the polaroid width
  // is 768 * 0.55 * 0.69 = 291.456.
  void resize(int w, int h) {
    gd.setScreen_max_x(w);
    gd.setScreen_max_y(h);
    gd.setTouch_max_x(h);
    gd.setTouch_max_y(w);
    gd.setPolaroid_width(static_cast<float>(h) * 0.55f * 0.69f);
    initUiMetrics(canvas.metrics(), gd, 100.0);
  }
  // The default time is 100.5, half a second after the 100.0 the metrics were built with, which is
  // short of a frame-rate window. The frame-rate test passes its own clock instead.
  void draw(double now = 100.5) { drawOverlay(gd, canvas, services, now, kTraced); }

  GameData gd;
  RecordingCanvas canvas;
  ScreenServices services;
};

TEST_F(Frame, ChoosesScreensByStateAndPanelFlagsInItsFixedOrder) {
  struct Case {
    const char* what;
    GameState state;
    bool finished, camera, settings, about, achievements, leaderboards;
    std::vector<std::string> screens;
  };
  // Columns after the state are finished, camera, settings, about, achievements and leaderboards.
  // About wins over settings when both are set, leaderboards draws the same panel as achievements,
  // and the about flag alone leaves the main menu undrawn.
  const Case cases[] = {
      {"start-up shows the main menu", kStateLoading, 0, 0, 0, 0, 0, 0, {"mainMenu"}},
      {"main menu", kStateMainMenu, 0, 0, 0, 0, 0, 0, {"mainMenu"}},
      {"settings over the main menu", kStateMainMenu, 0, 0, 1, 0, 0, 0, {"settingsPanel"}},
      {"about replaces settings", kStateMainMenu, 0, 0, 1, 1, 0, 0, {"aboutPanel"}},
      {"about flag alone hides the menu and draws nothing", kStateMainMenu, 0, 0, 0, 1, 0, 0, {}},
      {"achievements", kStateMainMenu, 0, 0, 0, 0, 1, 0, {"achievementsPanel"}},
      {"leaderboards", kStateMainMenu, 0, 0, 0, 0, 0, 1, {"achievementsPanel"}},
      {"level selection", kStateLevelSelect, 0, 0, 0, 0, 0, 0, {"levelSelect"}},
      {"riding", kStateRiding, 0, 0, 0, 0, 0, 0, {"hud"}},
      {"finished", kStateRiding, 1, 0, 0, 0, 0, 0, {"levelFinished"}},
      {"finished in camera mode keeps the HUD", kStateRiding, 1, 1, 0, 0, 0, 0, {"hud"}},
      {"paused", kStatePaused, 0, 0, 0, 0, 0, 0, {"pauseMenu"}},
      {"editor", kStateEditor, 0, 0, 0, 0, 0, 0, {"editorHud"}},
      {"level menu", kStateEditorMenu, 0, 0, 0, 0, 0, 0, {"levelShareMenu"}},
      {"user levels", kStateUserLevels, 0, 0, 0, 0, 0, 0, {"userLevels"}},
      {"settings over the pause screen, both drawn", kStatePaused, 0, 0, 1, 0, 0, 0, {"pauseMenu", "settingsPanel"}},
      {"settings and achievements together",
       kStateLevelSelect,
       0,
       0,
       1,
       0,
       1,
       0,
       {"levelSelect", "settingsPanel", "achievementsPanel"}},
      {"replay state draws no screen", kStateReplay, 0, 0, 0, 0, 0, 0, {}},
  };
  // gd lives across the whole loop, so every flag is set on every case and none leaks from the
  // case before. The static logs are cleared for the same reason.
  for (const Case& c : cases) {
    calls().clear();
    handed().clear();
    gd.setGame_state(c.state);
    gd.setIsFinished(c.finished);
    gd.setCamera_mode(c.camera);
    gd.setSettings_menu_on(c.settings);
    gd.setAbout_on(c.about);
    gd.setAchievements_on(c.achievements);
    gd.setGc_leaderboards_on(c.leaderboards);
    draw();
    // The whole vector is compared, so a screen drawn in the wrong order fails just as a missing
    // one does.
    EXPECT_EQ(calls(), c.screens) << c.what;
    // Every screen is handed the frame's own services, not some other set.
    EXPECT_EQ(handed(), std::vector<const ScreenServices*>(c.screens.size(), &services)) << c.what;
  }
}

// Every flag that would draw something is raised, yet shutting down must also leave the frame
// counter at 0, so the rate clock does not advance either.
TEST_F(Frame, DrawsNothingWhileShuttingDown) {
  gd.setGame_state(kStateRiding);
  gd.setShutting_down(true);
  gd.setFade_in(true);
  gd.setUi_alert_on(true);
  gd.setDebug_on(true);
  draw();
  EXPECT_TRUE(calls().empty());
  EXPECT_TRUE(canvas.quads.empty());
  EXPECT_TRUE(canvas.texts.empty());
  EXPECT_TRUE(canvas.events.empty());
  EXPECT_EQ(gd.frames(), 0);
}

// Height 0 suppresses even the projection event, with an alert pending.
TEST_F(Frame, AWindowWithNoAreaDrawsNothing) {
  gd.setGame_state(kStateRiding);
  gd.setUi_alert_on(true);
  resize(1024, 0);
  draw();
  EXPECT_TRUE(calls().empty());
  EXPECT_TRUE(canvas.events.empty());
  EXPECT_TRUE(canvas.quads.empty());
}

TEST_F(Frame, SetsTheProjectionInScreenPixels) {
  draw();
  ASSERT_FALSE(canvas.events.empty());
  EXPECT_EQ(canvas.events[0], "projection");
  // (1024, 768, 110) lands on the clip corner (1, 1, -1).
  const xt::Mat4& p = canvas.projection;
  // m[12], m[13] and m[14] are the translation terms of a column-major matrix, so each check is
  // one row of the matrix times the point. A depth of 110 reaches the far side, which covers the z
  // values of 99.9 to 103 used by the layers below.
  EXPECT_FLOAT_EQ(p.m[0] * 1024 + p.m[12], 1.0f);
  EXPECT_FLOAT_EQ(p.m[5] * 768 + p.m[13], 1.0f);
  EXPECT_FLOAT_EQ(p.m[10] * 110 + p.m[14], -1.0f);
}

TEST_F(Frame, ShadowDarkeningInEveryStateButTheMainMenuAndOnlyWhenTheWorldHasNot) {
  struct Case {
    bool shadows;
    GameState state;
    bool darkens, drawn;
  };
  // Columns are the shadows flag, the state, canvas.darkens and whether the white quad is
  // expected. Each of the last three rows turns off one condition, and that alone removes the
  // quad.
  const Case cases[] = {{true, kStateRiding, true, true},
                        {true, kStateLevelSelect, true, true},
                        {true, kStateMainMenu, true, false},
                        {false, kStateRiding, true, false},
                        {true, kStateRiding, false, false}};
  for (const Case& c : cases) {
    // The canvas is cleared per case so quadsOf sees only this frame's quads.
    canvas.clear();
    canvas.darkens = c.darkens;
    gd.setShadows_on(c.shadows);
    gd.setGame_state(c.state);
    draw();
    const auto q = canvas.quadsOf("white01.png");
    ASSERT_EQ(q.size(), c.drawn ? 1u : 0u) << c.state;
    if (!c.drawn) continue;
    EXPECT_FLOAT_EQ(q[0].colour[2], 0.078f);
    EXPECT_FLOAT_EQ(q[0].colour[3], 0.47f);
    EXPECT_FLOAT_EQ(q[0].z(), 100.0f);
    EXPECT_FLOAT_EQ(q[0].maxX(), 1024.0f);
    // The darkening must sit between stencil on and stencil off, after a flush and right after the
    // projection.
    const std::vector<std::string> expected{"projection", "stencil on", "flush", "stencil off"};
    EXPECT_EQ(std::vector<std::string>(canvas.events.begin(), canvas.events.begin() + 4), expected);
  }
}

// The window is counted from 100.0, the time the metrics were built with. Thirty frames 1/30 s
// apart end at exactly 101.0, which does not exceed one second, so the rate stays "none". The 31st
// frame at 101.25 closes the window: 31 / 1.25 = 24.80. The counter is then reset to 0 and the
// window restarts at 101.25.
TEST_F(Frame, FrameRateReadsNoneThenTheRateOverWindowsOfOverOneSecond) {
  EXPECT_EQ(gd.fpsc(), "fps: none");
  for (int i = 1; i <= 30; ++i) draw(100.0 + i * (1.0 / 30.0));  // exactly one second: no window yet
  EXPECT_EQ(gd.fpsc(), "fps: none");
  EXPECT_EQ(gd.frames(), 30);
  draw(101.25);
  EXPECT_EQ(gd.fpsc(), "fps: 24.80");  // 31 frames over 1.25 s
  EXPECT_EQ(gd.frames(), 0);
  EXPECT_DOUBLE_EQ(gd.last_time(), 101.25);
  EXPECT_DOUBLE_EQ(gd.time_now(), 101.25);
}

TEST(FadeAlpha, FadesInAndOutInFiveStepsAndHoldsPastTheEnds) {
  struct Case {
    bool in, out;
    int timer, alpha;
  };
  // Fading in gives 51 * (timer + 1) capped at 255, so timer 3 gives 204. Fading out gives 255
  // minus that, so timer 3 gives 51. With both flags set, timer 1 yields 153, the fade-out value.
  // A negative timer fading in gives 0, and INT_MAX must hold at the ends without overflowing.
  const Case cases[] = {{true, false, 0, 51},     {true, false, 3, 204}, {true, false, 4, 255},
                        {true, false, 9, 255},    {false, true, 0, 204}, {false, true, 3, 51},
                        {false, true, 4, 0},      {false, true, 7, 0},   {true, true, 1, 153},
                        {false, false, 2, 0},     {true, false, -3, 0},  {true, false, INT_MAX, 255},
                        {false, true, INT_MAX, 0}};
  for (const Case& c : cases) EXPECT_EQ(fadeAlpha(c.in, c.out, c.timer), c.alpha) << c.in << c.out << c.timer;
}

TEST(LoadingScreen, PictureAndTipChoices) {
  // Indices below 0 clamp to the first picture, 0 to 4 map to pictures 01 to 05, and 5 has none.
  // The tip index is the random number times ten, rounded down, while the number is in [0, 1);
  // 1.0, negatives and NaN all give tip 0.
  EXPECT_STREQ(loadingPicture(-2), "Loading-01.tga");
  EXPECT_STREQ(loadingPicture(0), "Loading-01.tga");
  EXPECT_STREQ(loadingPicture(4), "Loading-05.tga");
  EXPECT_EQ(loadingPicture(5), nullptr);
  EXPECT_EQ(loadingTipIndex(0.0f), 0);
  EXPECT_EQ(loadingTipIndex(0.35f), 3);
  EXPECT_EQ(loadingTipIndex(0.99f), 9);
  EXPECT_EQ(loadingTipIndex(1.0f), 0);
  EXPECT_EQ(loadingTipIndex(-0.1f), 0);
  EXPECT_EQ(loadingTipIndex(std::nanf("")), 0);
}

TEST_F(Frame, FadeDrawsTheCoverThePictureLoadingAndTheTipOverTheScreens) {
  // Fade-in with timer 1 gives alpha 102 out of 255. Picture index 2 selects Loading-03, and the
  // random number 0.45 selects tip 4.
  canvas.setSprite("Loading-01.tga", 400, 200);
  canvas.setSprite("Loading-03.tga", 10, 10);  // every picture takes the first one's size
  gd.setGame_state(kStateRiding);
  gd.setFade_in(true);
  gd.setFade_timer(1);
  gd.setLoading_pic(2);
  gd.setRandom_number(0.45f);
  draw();
  const float a = 102.0f / 255.0f;
  const auto cover = canvas.quadsOf("black.png");
  ASSERT_EQ(cover.size(), 1u);
  EXPECT_FLOAT_EQ(cover[0].colour[3], a);
  EXPECT_FLOAT_EQ(cover[0].z(), 102.0f);
  EXPECT_FLOAT_EQ(cover[0].minY(), 0.0f);
  EXPECT_FLOAT_EQ(cover[0].maxY(), 768.0f);
  const auto pic = canvas.quadsOf("Loading-03.tga");
  ASSERT_EQ(pic.size(), 1u);
  // 1.6 times the first picture's size, centred, bottom edge at 58 % of the height.
  EXPECT_FLOAT_EQ(pic[0].maxX() - pic[0].minX(), 640.0f);
  EXPECT_FLOAT_EQ(pic[0].minX(), 192.0f);
  EXPECT_FLOAT_EQ(pic[0].minY(), std::floor(0.58f * 768));
  EXPECT_FLOAT_EQ(pic[0].z(), 103.0f);
  EXPECT_FLOAT_EQ(pic[0].colour[3], a);
  // The fade comes after the screens' flush.
  EXPECT_EQ(calls(), std::vector<std::string>{"hud"});
  const RecordedText* loading = canvas.textOf("LOADING");
  ASSERT_NE(loading, nullptr);
  // base = 768 * 0.06 = 46.08. LOADING is drawn at 92.16 and placed at y = 460.8.
  const float base = 768 * 0.06f;
  EXPECT_FLOAT_EQ(loading->scale, 2 * base);
  EXPECT_FLOAT_EQ(loading->x, 512 - RecordingCanvas::width("LOADING", 2 * base) / 2);
  EXPECT_FLOAT_EQ(loading->y, 768 * 0.6f);
  EXPECT_FLOAT_EQ(loading->colour[3], a);
  const RecordedText* first = canvas.textOf(kLoadingTips[4].first);
  const RecordedText* second = canvas.textOf(kLoadingTips[4].second);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // The first tip line sits at 115.2 and the second sits 0.9 of the line scale below it.
  EXPECT_FLOAT_EQ(first->y, 768 * 0.15f);
  EXPECT_FLOAT_EQ(second->y, 768 * 0.15f - 0.9f * first->scale);
  // Tip 4 is wider than this 4:3 screen at the base size: both lines shrink to fit together.
  const float widest = RecordingCanvas::width(kLoadingTips[4].second, base);
  ASSERT_GT(widest, 0.96f * 1024);
  // The wider second line sets one shared scale, chosen so its width lands exactly on 0.96 * 1024
  // = 983.04.
  EXPECT_FLOAT_EQ(first->scale, base * 0.96f * 1024 / widest);
  EXPECT_FLOAT_EQ(second->scale, first->scale);
  EXPECT_LE(RecordingCanvas::width(kLoadingTips[4].second, second->scale), 0.96f * 1024 + 0.01f);
  // The large layout: picture at its own size, tip at 0.8.
  canvas.clear();
  // Only the iPad flag changes; the same tip goes through fitTextScale starting from 0.8 of the
  // base size.
  gd.setIPad(true);
  draw();
  const auto big = canvas.quadsOf("Loading-03.tga");
  EXPECT_FLOAT_EQ(big[0].maxX() - big[0].minX(), 400.0f);
  const float small = 0.8f * base;
  EXPECT_FLOAT_EQ(canvas.textOf(kLoadingTips[4].first)->scale,
                  fitTextScale(small, RecordingCanvas::width(kLoadingTips[4].second, small), 0.96f * 1024));
}

TEST_F(Frame, FadeWithoutPictureIsOnlyTheBlackCover) {
  // Picture index 5 has no picture, so neither the picture nor any text is drawn; the cover is the
  // only quad.
  gd.setFade_out(true);
  gd.setLoading_pic(5);
  draw();
  EXPECT_EQ(canvas.quadsOf("black.png").size(), 1u);
  EXPECT_EQ(canvas.quads.size(), 1u);
  EXPECT_TRUE(canvas.texts.empty());
}

TEST(AlertBox, SizeIsShrunkToThreeHundredPixels) {
  // The unshrunk height is 0.4 * screen height * uiScale. At 768 that is 307.2, which is cut to
  // 300, so k = 300 / 307.2. At 600 it is 0.4 * 600 * 600 / 768 = 187.5, under the cap, so k stays
  // 1. The width is 1.8 times the height, 540 at the cap.
  const AlertBoxSize at768 = alertBoxSize(768, 1.0f);
  EXPECT_DOUBLE_EQ(at768.height, 300.0);
  EXPECT_NEAR(at768.k, 300.0 / 307.2, 1e-6);
  EXPECT_DOUBLE_EQ(at768.width, 540.0);
  const AlertBoxSize at600 = alertBoxSize(600, 600.0f / 768.0f);
  EXPECT_NEAR(at600.height, 187.5, 1e-4);
  EXPECT_DOUBLE_EQ(at600.k, 1.0);
}

TEST(AlertWrap, GreedyLinesOfWholeWords) {
  RecordingCanvas canvas;
  canvas.setTextScale(10);  // 5 px a byte
  struct Case {
    const char* what;
    const char* message;
    float limit;
    std::vector<std::string> lines;
  };
  // At 5 px a byte, "AAAA BBBB" is 45 px and just fits the 45 limit; adding " CCCC" would make it
  // 70, so CCCC starts a new line. Empty, blank and null messages give no lines at all.
  const Case cases[] = {
      {"two short words join", "HELLO WORLD", 100, {"HELLO WORLD"}},
      {"one word", "HELLO", 100, {"HELLO"}},
      {"breaks before the word that overflows", "AAAA BBBB CCCC", 45, {"AAAA BBBB", "CCCC"}},
      {"line breaks and runs of spaces are word gaps", "  A\n\nB\t C  ", 100, {"A B C"}},
      {"a word wider than the limit stands alone", "A WIDEWIDEWIDEWORD B", 30, {"A", "WIDEWIDEWIDEWORD", "B"}},
      {"empty", "", 100, {}},
      {"only spaces", " \n ", 100, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(wrapAlertMessage(canvas, c.message, c.limit), c.lines) << c.what;
  EXPECT_TRUE(wrapAlertMessage(canvas, nullptr, 100).empty());
}

TEST(AlertWrap, NoLineOutgrowsTheOverlayText) {
  RecordingCanvas canvas;
  // One hundred ten-byte words make 1000 bytes, which the 256-byte bound alone must split into
  // lines. The 300-byte word must end as a last line of exactly 256 bytes.
  canvas.setTextScale(0);  // everything "fits" by width: only the byte bound can break
  std::string message;
  for (int i = 0; i < 100; ++i) message += "abcdefghi ";
  message += std::string(300, 'z');  // one word longer than a whole line
  const auto lines = wrapAlertMessage(canvas, message.c_str(), 1000);
  ASSERT_GE(lines.size(), 5u);
  for (const std::string& l : lines) EXPECT_LE(l.size(), 256u);
  EXPECT_EQ(lines.back(), std::string(256, 'z'));
}

TEST(AlertLayout, ThreeLinesKeepTheirSizeAndALongerMessageShrinksIntoTheirRoom) {
  RecordingCanvas canvas;
  const float boxH = 200;
  // 5 px a byte at scale 10: "AAAA BBBB" (45 px) is as much as a 50 px line takes.
  const AlertMessageLayout three = layoutAlertMessage(canvas, "AAAA BBBB CCCC DDDD EEEE", 10, 50, boxH);
  EXPECT_EQ(three.lines, (std::vector<std::string>{"AAAA BBBB", "CCCC DDDD", "EEEE"}));
  EXPECT_FLOAT_EQ(three.scale, 10);
  EXPECT_FLOAT_EQ(three.pitch, 0.11f * boxH);

  std::string message;
  // Twelve words would wrap to six lines at scale 10. The layout must instead lower the scale
  // until they fit kAlertMessageLines, with no line wider than 50 px.
  for (int i = 0; i < 12; ++i) message += "WORD ";
  const AlertMessageLayout many = layoutAlertMessage(canvas, message.c_str(), 10, 50, boxH);
  EXPECT_LE(many.lines.size(), kAlertMessageLines);
  EXPECT_LT(many.scale, 10.0f);
  EXPECT_GT(many.scale, 0.0f);
  for (const std::string& line : many.lines) EXPECT_LE(RecordingCanvas::width(line, many.scale), 50.0f);
  // Whatever happens the lines stay in the three lines' band above the buttons.
  EXPECT_LE(static_cast<float>(many.lines.size() - 1) * many.pitch, 2 * 0.11f * boxH + 1e-3f);
}

TEST_F(Frame, AlertBoxBackdropBoxTitleLinesAndButtons) {
  // Box 187.5 high, so W = 337.5 and the box spans x 331.25 to 668.75 with its top at 393.75.
  resize(1000, 600);  // box 187.5 high, not shrunk
  canvas.setSprite("Level-Editor-Pause-Background.png", 100, 100);
  gd.setUi_alert_on(true);
  gd.setUi_alert_title("LEVEL SAVED");
  gd.setUi_alert_message("YOUR LEVEL WAS SAVED");
  gd.setUi_alert_ok_button_title("OK");
  draw();
  const UiMetrics& m = canvas.metrics();
  const float H = 187.5f, W = 1.8f * H;
  const auto backdrop = canvas.quadsOf("black.png");
  ASSERT_EQ(backdrop.size(), 1u);
  // The backdrop sits at z 99.9, just under the shadow layer's 100.
  EXPECT_FLOAT_EQ(backdrop[0].colour[3], 0.87f);
  EXPECT_FLOAT_EQ(backdrop[0].z(), 99.9f);
  const auto box = canvas.quadsOf("Level-Editor-Pause-Background.png");
  // Nine quads of the box sprite: the box is drawn as corners, edges and centre, with box[0] the
  // top-left corner.
  ASSERT_EQ(box.size(), 9u);
  EXPECT_FLOAT_EQ(box[0].minX(), (1000 - W) / 2);
  EXPECT_FLOAT_EQ(box[0].maxY(), (600 + H) / 2);
  EXPECT_FLOAT_EQ(box[0].maxX() - box[0].minX(), 15.0f);  // corner 30 halved off Retina
  EXPECT_FLOAT_EQ(box[8].maxX(), (1000 + W) / 2);
  const RecordedText* title = canvas.textOf("LEVEL SAVED");
  ASSERT_NE(title, nullptr);
  EXPECT_FLOAT_EQ(title->scale, m.baseFontSize * 1.1f * m.uiScale);
  EXPECT_FLOAT_EQ(title->y, 300 + 0.43f * H);
  EXPECT_FLOAT_EQ(title->colour[0], 0.04f);
  const RecordedText* line = canvas.textOf("YOUR LEVEL WAS SAVED");
  ASSERT_NE(line, nullptr);
  EXPECT_FLOAT_EQ(line->y, 300 + 2 * 0.11f * H + 0.02f * H);  // line 0: 0.24 box heights up
  // One button, centred, its top edge 0.17 box heights below the middle.
  const auto bar = canvas.quadsOf("Button-Blue-Thick.png");
  ASSERT_EQ(bar.size(), 3u);
  // One button is 0.4 * 337.5 = 135 wide, so its left edge is at 432.5; its top is at 300 - 31.875
  // = 268.125. A button takes three quads of the thick blue sprite.
  EXPECT_FLOAT_EQ(bar[0].minX(), (1000 - 0.4f * W) / 2);
  EXPECT_FLOAT_EQ(bar[2].maxX(), (1000 + 0.4f * W) / 2);
  EXPECT_FLOAT_EQ(bar[0].maxY(), 300 - 0.17f * H);
  EXPECT_FLOAT_EQ(bar[0].maxY() - bar[0].minY(), 600 * 0.1f * m.uiScale);
  EXPECT_NE(canvas.textOf("OK"), nullptr);
}

// A title keeps its size while it fits the width the message lines keep to, and shrinks
// into it, centred, when it would reach the box's rim.
TEST_F(Frame, AlertTitleShrinksIntoTheBox) {
  resize(1000, 600);  // box 187.5 high, not shrunk
  gd.setUi_alert_on(true);
  gd.setUi_alert_ok_button_title("OK");
  // Titles may be at most 0.8 * 337.5 = 270 px wide and must stay centred on x 500. The empty
  // title must still be recorded as a text.
  const float W = 1.8f * 187.5f;
  const float full = canvas.metrics().baseFontSize * 1.1f * canvas.metrics().uiScale;
  struct Case {
    const char* title;
    bool shrinks;
  };
  const Case cases[] = {
      {"LEVEL SAVED", false},
      {"Error Downloading Level", true},
      {"Upload Failed", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    canvas.clear();
    gd.setUi_alert_title(c.title);
    draw();
    const RecordedText* title = canvas.textOf(c.title);
    ASSERT_NE(title, nullptr);
    const float width = RecordingCanvas::width(c.title, title->scale);
    EXPECT_LE(width, 0.8f * W + 1e-3f);
    EXPECT_NEAR(title->x + 0.5f * width, 500.0f, 1e-3f);
    if (c.shrinks)
      EXPECT_LT(title->scale, full);
    else
      EXPECT_FLOAT_EQ(title->scale, full);
  }
}

TEST_F(Frame, AlertButtonsSideBySideOrOneAndPressedUnderThePointer) {
  resize(1000, 600);
  gd.setUi_alert_on(true);
  const float H = 187.5f, W = 1.8f * H;
  struct Case {
    const char* ok;
    const char* cancel;
    std::vector<std::string> labels;
    std::vector<float> lefts;
  };
  // Two buttons of 0.4 W each with a 0.05 W gap span 0.85 W, so the second starts 0.45 W after the
  // first. A lone title, whichever field it sits in, takes the single centred slot.
  const Case cases[] = {
      {"YES", "NO", {"YES", "NO"}, {(1000 - 0.85f * W) / 2, (1000 + 0.05f * W) / 2}},
      {"OK", "", {"OK"}, {(1000 - 0.4f * W) / 2}},
      {"", "CANCEL", {"CANCEL"}, {(1000 - 0.4f * W) / 2}},  // the lone title labels the button
      {"", "", {}, {}},                                     // a wait box
  };
  for (const Case& c : cases) {
    canvas.clear();
    gd.setUi_alert_ok_button_title(c.ok);
    gd.setUi_alert_cancel_button_title(c.cancel);
    draw();
    std::vector<RecordedQuad> bars = canvas.quadsOf("Button-Blue-Thick.png");
    ASSERT_EQ(bars.size(), 3 * c.labels.size()) << c.ok << "/" << c.cancel;
    for (std::size_t i = 0; i < c.labels.size(); ++i) {
      EXPECT_FLOAT_EQ(bars[3 * i].minX(), c.lefts[i]);
      EXPECT_NE(canvas.textOf(c.labels[i]), nullptr) << c.labels[i];
    }
  }
  // The pointer inside the OK button (touch: from the top, from the right) presses it alone.
  canvas.clear();
  gd.setUi_alert_ok_button_title("YES");
  gd.setUi_alert_cancel_button_title("NO");
  // By the crossed axes, touch x = 600 - screen y and touch y = 1000 - screen x. Here touch x is
  // 336.875, 5 px below the top edge, and touch y is 633.4375, 10 px right of the first button's
  // left edge; both are truncated to int.
  const float left = (1000 - 0.85f * W) / 2, top = 300 - 0.17f * H;
  gd.setMenu_touch_prev_x(static_cast<int>(600 - top + 5));
  gd.setMenu_touch_prev_y(static_cast<int>(1000 - (left + 10)));
  draw();
  EXPECT_EQ(canvas.quadsOf("Button-Blue-Thick-Pressed.png").size(), 3u);
  EXPECT_EQ(canvas.quadsOf("Button-Blue-Thick.png").size(), 3u);
  EXPECT_FLOAT_EQ(canvas.quadsOf("Button-Blue-Thick-Pressed.png")[0].minX(), left);
}

TEST_F(Frame, AlertMessageWithFormatCharactersIsShownAsItIs) {
  gd.setUi_alert_on(true);
  // The title must come out byte for byte as stored, so it is not used as a format string.
  gd.setUi_alert_title("100% %s %n");
  draw();
  EXPECT_NE(canvas.textOf("100% %s %n"), nullptr);
}

TEST_F(Frame, DebugLineShowsTheRateCountersAndParticles) {
  // The four canvas counters fill tr3D, glDE3D, tr2D and glDE2D in that order; pc prints
  // total/drawn particles, and "ts: 0" and "VBO: normal" come from the defaults.
  canvas.drawCounters = {1000, 20, 300, 7};
  gd.setDebug_on(true);
  gd.setParticle_count(12);
  gd.setDrawn_particle_count(5);
  draw();
  const RecordedText* line = canvas.textOf(
      "fps: none, tr3D: 1000, glDE3D: 20, tr2D: 300, glDE2D: 7, pc: 12/5, ts: 0, "
      "VBO: normal");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->font, 1);
  EXPECT_FLOAT_EQ(line->x, 10.0f);
  // A line above the bottom edge.
  EXPECT_FLOAT_EQ(line->y, 1.2f * 0.06f * 768.0f);
  EXPECT_GE(line->bottom, 0.0f);
  // The line is drawn in font 1, and the canvas must be back at font 0 afterwards.
  EXPECT_EQ(canvas.font, 0);
}

TEST_F(Frame, LeavesTheScratchPairForTheNextFrameAndTheGameStateAlone) {
  gd.setGame_state(kStateRiding);
  gd.setFade_in(true);
  gd.setFade_timer(2);
  gd.setUi_alert_on(true);
  const std::int32_t state = gd.game_state(), timer = gd.fade_timer();
  draw();
  // The metrics scratch pair ends the frame at 1024 x 768, the 4:3 area for this height, while the
  // fade and alert flags and the state itself come out unchanged.
  EXPECT_FLOAT_EQ(canvas.metrics().elementWidth, 768 * 4.0f / 3.0f);
  EXPECT_FLOAT_EQ(canvas.metrics().elementHeight, 768);
  EXPECT_EQ(gd.game_state(), state);
  EXPECT_EQ(gd.fade_timer(), timer);
  EXPECT_TRUE(gd.fade_in());
  EXPECT_TRUE(gd.ui_alert_on());
}

}  // namespace
