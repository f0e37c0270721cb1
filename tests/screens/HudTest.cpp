// The in-race HUD over the recording canvas: its fade, the time and its format, the progress
// meter with the rider and checkpoint icons, messages and bubbles, the restart label and
// which buttons and plates show in which state.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>

#include "RecordingCanvas.h"
#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/world/Animations.h"
#include "game/world/HudMessages.h"
#include "screens/Hud.h"
#include "screens/OverlayToolkit.h"
#include "screens/UiMetrics.h"

namespace {

// Fixture for a 1024 x 768 screen in the riding state, with a level running from x 0 to x 100 and
// sprite sizes that the layout arithmetic below relies on; draw() clears the canvas first, so each
// query sees only the latest frame.
class Hud : public ::testing::Test {
 protected:
  void SetUp() override {
    gd.setScreen_max_x(1024);
    gd.setScreen_max_y(768);
    // The touch extents are the screen's two sizes swapped: 768 across and 1024 down.
    gd.setTouch_max_x(768);
    gd.setTouch_max_y(1024);
    initUiMetrics(canvas.metrics(), gd, 0.0);
    gd.setAnimator(std::make_shared<Animations>());
    gd.setGame_state(kStateRiding);
    // A fade timer of 20 is past the ten fade ticks, so the HUD starts fully shown, with hide 0.
    gd.setGame_fade_timer(20);
    gd.setLevel_start({0.0f, 0.0f});
    gd.setLevel_finish({100.0f, 0.0f});
    // A pointer at INT_MIN lies far off the screen, so no button is drawn in its pressed look
    // unless a test moves the pointer.
    canvas.metrics().pointerFromTop = static_cast<float>(INT_MIN);
    canvas.metrics().pointerFromLeft = static_cast<float>(INT_MIN);
    // The meter is 500 wide here; drawn at scale 1.2 it spans 600, the width the meter tests
    // compute with.
    canvas.setSprite("button_meter.tga", 500, 40);
    canvas.setSprite("Minimap-Checkpoint-Red.tga", 40, 40);
    canvas.setSprite("Minimap-Checkpoint-Yellow.tga", 40, 40);
    canvas.setSprite("Minimap-Character-Santa.tga", 60, 60);
    canvas.setSprite("Minimap-Character-Rallyvane.tga", 60, 60);
  }
  void draw() {
    canvas.clear();
    drawHud(gd, canvas);
  }
  // Returns -1 when the sprite was not drawn at all, which tells an absent quad apart from a
  // transparent one; only the first quad's alpha is read.
  float alphaOf(const std::string& sprite) {
    const auto q = canvas.quadsOf(sprite);
    return q.empty() ? -1.0f : q[0].colour[3];
  }
  bool shows(const std::string& sprite) { return !canvas.quadsOf(sprite).empty(); }

  GameData gd;
  RecordingCanvas canvas;
};

TEST_F(Hud, FadesInOverTheFirstTenRidingTicksAndHidesOnceFinished) {
  struct Case {
    int timer;
    bool finished;
    int hide;
  };
  // hide falls by 25.5 per tick and is truncated: timer 1 gives 229.5, so 229; timer 5 gives
  // 127.5, so 127; timer 9 gives 25.5, so 25. From 10 on it stays 0, a finished ride hides fully
  // whatever the timer, and a negative timer stays at 255 rather than rising above it.
  const Case cases[] = {{0, false, 255}, {1, false, 229}, {5, false, 127}, {9, false, 25},
                        {10, false, 0},  {500, false, 0}, {20, true, 255}, {-4, false, 255}};
  for (const Case& c : cases) {
    gd.setGame_fade_timer(c.timer);
    gd.setIsFinished(c.finished);
    const HudFade f = hudFade(gd);
    EXPECT_EQ(f.hide, c.hide) << c.timer;
    // vis is the complement of hide in every case, so the two sum to 255.
    EXPECT_EQ(f.vis, 255 - c.hide);
  }
}

TEST_F(Hud, BeforeTheRiderMovesOffOnlyThePauseButtonAndVignetteAreOpaque) {
  gd.setGame_fade_timer(0);
  gd.setRace_retry_count(2);
  draw();
  EXPECT_FLOAT_EQ(alphaOf("vignette01bottom.png"), 1.0f);
  EXPECT_FLOAT_EQ(alphaOf("button_pause.tga"), 1.0f);
  // With hide at 255, the meter, the restart button and character 0's icon are still drawn, but
  // fully transparent.
  for (const char* hidden : {"button_meter.tga", "button_restart.tga", "Minimap-Character-YoungTolvar.tga"})
    EXPECT_FLOAT_EQ(alphaOf(hidden), 0.0f) << hidden;
  const RecordedText* label = canvas.textOf("2nd RESTART");
  ASSERT_NE(label, nullptr);
  EXPECT_FLOAT_EQ(label->colour[3], 1.0f);  // the label fades out as the HUD fades in
  const RecordedText* time = canvas.textOf("00:00.000");
  ASSERT_NE(time, nullptr);
  // The time takes the HUD's visible alpha, so it is transparent here while the restart label is
  // opaque.
  EXPECT_FLOAT_EQ(time->colour[3], 0.0f);

  gd.setGame_fade_timer(5);
  draw();
  // At timer 5, hide is 127 and vis is 128: the meter follows vis while the restart label follows
  // hide.
  EXPECT_FLOAT_EQ(alphaOf("button_meter.tga"), 128.0f / 255.0f);
  EXPECT_FLOAT_EQ(canvas.textOf("2nd RESTART")->colour[3], 127.0f / 255.0f);
}

TEST_F(Hud, RaceTimeIsTheClockOrTheFinishTimeAtAFixedPlace) {
  // At 30 frames a second, frame 1957 is 65.2333 s, which intToTime renders from 65233.336 ms with
  // minutes 01 and seconds 05.
  gd.animator()->setFrame(30 * 65 + 7);  // 65.2333 s
  draw();
  const float F = canvas.metrics().baseFontSize;
  const RecordedText* running = canvas.textOf(gd.intToTime(65233.336f));
  ASSERT_NE(running, nullptr);
  EXPECT_EQ(running->text.substr(0, 6), "01:05.");
  EXPECT_EQ(running->font, 1);
  // Font 1 at 1.35 times the base font size, except on an iPad (see below).
  EXPECT_FLOAT_EQ(running->scale, 1.35f * F);
  // The time is centred on the width of the template 44:44:444, not on its own digits, so its left
  // edge stays put as the digits change; y is 0.92 of the height, 706.56 here.
  EXPECT_FLOAT_EQ(running->x, 512 - RecordingCanvas::width("44:44:444", 1.35f * F) / 2);
  EXPECT_FLOAT_EQ(running->y, 0.92f * 768);
  EXPECT_FLOAT_EQ(running->colour[3], 0.95f);

  // Once crashed, the time shown is race_finished_time, even with the animation frame reset to 0.
  gd.setIsCrashed(true);
  gd.setRace_finished_time(65250.0f);
  gd.animator()->setFrame(0);
  draw();
  const RecordedText* frozen = canvas.textOf("01:05.250");
  ASSERT_NE(frozen, nullptr);
  EXPECT_FLOAT_EQ(frozen->x, running->x);  // same place whatever the digits

  // On an iPad the time is drawn at 1.25 instead of 1.35 times the base size.
  gd.setIPad(true);
  draw();
  EXPECT_FLOAT_EQ(canvas.textOf("01:05.250")->scale, 1.25f * F);
}

TEST_F(Hud, RiderIconFollowsTheBikeAndStopsAtBothEndsOfTheMeter) {
  // meterProgress maps a level x linearly from the start..finish span onto the meter width: 50 of
  // 0..100 on 600 gives 300. Results are clamped to 0..600.
  EXPECT_FLOAT_EQ(meterProgress(50, 0, 100, 600), 300);
  EXPECT_FLOAT_EQ(meterProgress(-20, 0, 100, 600), 0);    // behind the start
  EXPECT_FLOAT_EQ(meterProgress(130, 0, 100, 600), 600);  // past the finish
  // A span of zero length yields 0 instead of dividing by zero.
  EXPECT_FLOAT_EQ(meterProgress(30, 50, 50, 600), 0);     // no span: at the start
  EXPECT_FLOAT_EQ(meterOffset(30, 50, 50, 600), 0);
  // meterOffset gives the same proportion: 25 of 0..100 on 600 is 150.
  EXPECT_FLOAT_EQ(meterOffset(25, 0, 100, 600), 150);

  // A bike body 30 level units on: physics y = -30.
  b2World world(b2Vec2(0, -10));
  b2BodyDef def;
  def.type = b2_dynamicBody;
  // riderLevelX reads the body's y negated: a main body at y -30 gives 30, and the ragdoll at y
  // -10 gives 10.
  def.position.Set(5.0f, -30.0f);
  gd.setMainBody(world.CreateBody(&def));
  def.position.Set(5.0f, -10.0f);
  gd.setRagdollBody(world.CreateBody(&def));
  EXPECT_FLOAT_EQ(riderLevelX(gd), 30.0f);
  gd.setIsCrashed(true);
  // A crash alone keeps reading the main body; the ragdoll is read only once the rider has crashed
  // and the driver has been created.
  EXPECT_FLOAT_EQ(riderLevelX(gd), 30.0f);  // no ragdoll rider yet
  gd.setDriverCreated(true);
  EXPECT_FLOAT_EQ(riderLevelX(gd), 10.0f);
  gd.setIsCrashed(false);

  // Character 3 draws the Santa icon, which SetUp sized at 60 x 60.
  gd.setPlayer_character(3);
  draw();
  // The meter is 500 x 1.2 = 600 wide and centred on 1024, so its left edge is at 212.
  const float mw = 500 * 1.2f, left = (1024 - mw) / 2;
  const auto meter = canvas.quadsOf("button_meter.tga");
  ASSERT_EQ(meter.size(), 1u);
  EXPECT_FLOAT_EQ(meter[0].minX(), left);
  EXPECT_FLOAT_EQ(meter[0].maxY(), 0.99f * 768);
  EXPECT_FLOAT_EQ(meter[0].z(), 6.8f);
  const auto icon = canvas.quadsOf("Minimap-Character-Santa.tga");
  ASSERT_EQ(icon.size(), 1u);
  // The icon is 60 x 0.75 x 0.5 = 22.5 wide.
  const float cw = 60 * 0.75f * 0.5f;
  // For a rider at level x 30 of 0..100, the icon centre is 212 + 0.3 x 600 = 392 across, on the
  // meter line at 0.95 x 768 = 729.6.
  EXPECT_FLOAT_EQ((icon[0].minX() + icon[0].maxX()) / 2, left + 0.3f * mw);
  EXPECT_FLOAT_EQ((icon[0].minY() + icon[0].maxY()) / 2, 0.95f * 768);
  EXPECT_FLOAT_EQ(icon[0].maxX() - icon[0].minX(), cw);
  // The bodies belong to the local world, which is destroyed at the end of the test, so the store
  // drops its pointers to them first.
  gd.setMainBody(nullptr);
  gd.setRagdollBody(nullptr);
}

TEST_F(Hud, RiderIconByCharacterWithCharacterOneForAnyOther) {
  // Out of range, both 6 and -1 fall back to the Rallyvane icon.
  EXPECT_STREQ(riderIconSprite(0), "Minimap-Character-YoungTolvar.tga");
  EXPECT_STREQ(riderIconSprite(5), "Minimap-Character-MrCool.tga");
  EXPECT_STREQ(riderIconSprite(6), "Minimap-Character-Rallyvane.tga");
  EXPECT_STREQ(riderIconSprite(-1), "Minimap-Character-Rallyvane.tga");
}

TEST_F(Hud, CheckpointIconsTakeTheirColourAndPlaceAndShowUnreachedOnesFainter) {
  checkpoint plain;
  plain.position = {25.0f, 3.0f};
  // Type 11 draws the red icon and type 58 the yellow one; the y of 3 plays no part, since both
  // icons sit on the meter line.
  plain.type = 11;
  checkpoint zadodiz = plain;
  zadodiz.position = {75.0f, 0.0f};
  zadodiz.type = 58;
  zadodiz.checked = true;
  ASSERT_TRUE(gd.checkpoints_append(plain));
  ASSERT_TRUE(gd.checkpoints_append(zadodiz));
  draw();
  const auto red = canvas.quadsOf("Minimap-Checkpoint-Red.tga");
  const auto yellow = canvas.quadsOf("Minimap-Checkpoint-Yellow.tga");
  ASSERT_EQ(red.size(), 1u);
  ASSERT_EQ(yellow.size(), 1u);
  // The meter is 600 wide from 212. The icon is 40 x 0.8 x 0.5 = 16 wide, and its left edge sits
  // 16 / 1.5 before its place: 212 + 150 - 10.667 = 351.333.
  const float mw = 600, left = (1024 - mw) / 2, iw = 40 * 0.8f * 0.5f;
  EXPECT_FLOAT_EQ(red[0].minX(), left + 0.25f * mw - iw / 1.5f);
  EXPECT_FLOAT_EQ((red[0].minY() + red[0].maxY()) / 2, 0.95f * 768);
  EXPECT_FLOAT_EQ(red[0].z(), 7.2f);
  EXPECT_FLOAT_EQ(red[0].colour[3], 150.0f / 255.0f);  // not reached, HUD fully shown
  EXPECT_FLOAT_EQ(yellow[0].colour[3], 1.0f);          // reached: the HUD's alpha
  // While the HUD is still mostly hidden both follow its alpha.
  gd.setGame_fade_timer(2);  // hide 204
  draw();
  // At hide 204, vis is 51, below the unreached icon's 150, so the red icon takes 51 as well.
  EXPECT_FLOAT_EQ(canvas.quadsOf("Minimap-Checkpoint-Red.tga")[0].colour[3], 51.0f / 255.0f);
  // A count beyond the table draws only the records there are.
  gd.setCheckpoint_count(100000);
  draw();
  EXPECT_LE(
      canvas.quadsOf("Minimap-Checkpoint-Red.tga").size() + canvas.quadsOf("Minimap-Checkpoint-Yellow.tga").size(),
      static_cast<std::size_t>(gd.checkpoints_capacity));
}

TEST_F(Hud, ButtonsAndPlatesByState) {
  struct Case {
    const char* what;
    bool crashed, finished, camera, canEdit;
    bool retry, plate, edit;
  };
  // Pause, restart and meter show in all five states. Retry shows only after a crash, the crashed
  // plate only after a crash outside camera mode, and the edit button only on a test ride from the
  // editor.
  const Case cases[] = {
      {"riding", false, false, false, false, false, false, false},
      {"crashed", true, false, false, false, true, true, false},
      {"crashed in camera mode", true, false, true, false, true, false, false},
      {"finished in camera mode", false, true, true, false, false, false, false},
      {"an editor test ride", false, false, false, true, false, false, true},
  };
  for (const Case& c : cases) {
    gd.setIsCrashed(c.crashed);
    gd.setIsFinished(c.finished);
    gd.setCamera_mode(c.camera);
    gd.setLe_can_edit(c.canEdit);
    draw();
    EXPECT_TRUE(shows("button_pause.tga")) << c.what;
    EXPECT_TRUE(shows("button_restart.tga")) << c.what;
    EXPECT_TRUE(shows("button_meter.tga")) << c.what;
    EXPECT_EQ(shows("button_retry.tga"), c.retry) << c.what;
    EXPECT_EQ(shows("Plate-Crashed-Mac.tga"), c.plate) << c.what;
    EXPECT_EQ(shows("Level-Editor-Item-EditLevel.tga"), c.edit) << c.what;
  }
}

TEST_F(Hud, ButtonPlacesAndTheTurnedCrashedPlate) {
  canvas.setSprite("button_pause.tga", 80, 80);
  canvas.setSprite("button_restart.tga", 70, 70);
  canvas.setSprite("Plate-Crashed-Mac.tga", 300, 100);
  gd.setIsCrashed(true);
  draw();
  const auto pause = canvas.quadsOf("button_pause.tga");
  // y grows upward: the pause button's right edge is at 0.99 x 1024 = 1013.76 and its top at 0.995
  // x 768 = 764.16, the top-right corner.
  EXPECT_FLOAT_EQ(pause[0].maxX(), 0.99f * 1024);
  EXPECT_FLOAT_EQ(pause[0].maxY(), 0.995f * 768);
  const auto restart = canvas.quadsOf("button_restart.tga");
  // The restart button's left edge is at 0.01 x 1024 = 10.24.
  EXPECT_FLOAT_EQ(restart[0].minX(), 0.01f * 1024);
  const auto plate = canvas.quadsOf("Plate-Crashed-Mac.tga");
  ASSERT_EQ(plate.size(), 1u);
  EXPECT_NEAR((plate[0].minX() + plate[0].maxX()) / 2, 512, 1e-3);
  // The plate is centred at x 512 and at 0.7 x 768 = 537.6 high, at depth 110; the tolerance
  // allows for rounding through the rotation.
  EXPECT_NEAR((plate[0].minY() + plate[0].maxY()) / 2, 0.7f * 768, 1e-3);
  EXPECT_FLOAT_EQ(plate[0].z(), 110.0f);
  // Turned 5 degrees anticlockwise: the bottom-right corner sits higher than the bottom-left.
  EXPECT_GT(plate[0].corners[4], plate[0].corners[1]);
  // The model matrix's first column holds the cosine and sine of the turn, so atan2 of the two
  // gives the angle.
  EXPECT_NEAR(std::atan2(plate[0].model.m[1], plate[0].model.m[0]) * 180 / 3.14159265, 5.0, 1e-4);
}

TEST_F(Hud, EditButtonShowsItsPressedLookUnderThePointerAlsoTurned) {
  canvas.setSprite("Level-Editor-Item-EditLevel.tga", 100, 60);
  canvas.setSprite("Level-Editor-Item-EditLevel-Pressed.tga", 110, 66);
  gd.setLe_can_edit(true);
  // The button's place across is 0.7 x 1024 = 716.8; the pointer goes 50 beyond it.
  const float x = 0.7f * 1024;
  struct Case {
    float first, second;
    bool flipped, pressed;
  };
  // A pointer 30 from the top is on the button and one at 0 is not. With the screen flipped, both
  // of the pointer's distances are mirrored, and an unmirrored pointer then misses.
  const Case cases[] = {{30, x + 50, false, true},
                        {0, x + 50, false, false},  // on the top edge: outside
                        {768 - 30, 1024 - (x + 50), true, true},
                        {30, x + 50, true, false}};
  for (const Case& c : cases) {
    canvas.metrics().pointerFromTop = c.first;
    canvas.metrics().pointerFromLeft = c.second;
    gd.setFlip_screen(c.flipped);
    draw();
    const char* name = c.pressed ? "Level-Editor-Item-EditLevel-Pressed.tga" : "Level-Editor-Item-EditLevel.tga";
    const auto q = canvas.quadsOf(name);
    ASSERT_EQ(q.size(), 1u) << c.first << " " << c.flipped;
    // The pressed sprite is 110 wide and the normal one 100, and both hang from the top edge of
    // the screen.
    EXPECT_FLOAT_EQ(q[0].maxX() - q[0].minX(), c.pressed ? 110.0f : 100.0f);
    EXPECT_FLOAT_EQ(q[0].maxY(), 768.0f);
  }
}

TEST_F(Hud, RestartLabelCountsWithOrdinals) {
  struct Case {
    int count;
    const char* label;
  };
  // A count of 0 draws no label; 12 takes "th" though it ends in 2, and 23 takes "rd".
  const Case cases[] = {
      {0, nullptr}, {1, "1st RESTART"}, {2, "2nd RESTART"}, {12, "12th RESTART"}, {23, "23rd RESTART"}};
  for (const Case& c : cases) {
    gd.setRace_retry_count(c.count);
    draw();
    bool any = false;
    // Every text drawn is scanned, so a zero count must leave out any restart label at all, not
    // just one ordinal.
    for (const RecordedText& t : canvas.texts) any = any || t.text.find("RESTART") != std::string::npos;
    if (!c.label) {
      EXPECT_FALSE(any);
      continue;
    }
    const RecordedText* t = canvas.textOf(c.label);
    ASSERT_NE(t, nullptr) << c.label;
    // The label sits at the top-left, 10.24 across and 0.99 x 768 = 760.32 high, at 0.9 times the
    // base font size.
    EXPECT_FLOAT_EQ(t->x, 0.01f * 1024);
    EXPECT_FLOAT_EQ(t->y, 0.99f * 768);
    EXPECT_FLOAT_EQ(t->scale, 0.9f * canvas.metrics().baseFontSize);
  }
}

TEST_F(Hud, MessageRisesAndFadesOverItsLifeAndHidesWhenCrashed) {
  addHudMessage(gd, "BACKFLIP!");
  // A new message lives for 30 updates; isHudMessage returns the updates left.
  ASSERT_EQ(isHudMessage(gd), 30);
  draw();
  const RecordedText* start = canvas.textOf("BACKFLIP!");
  ASSERT_NE(start, nullptr);
  EXPECT_LE(start->colour[3], 1.0f / 255.0f);  // transparent at the start of its life
  // The message is drawn at 0.85 x 768 = 652.8 high and at 1.3 times the base font size.
  EXPECT_FLOAT_EQ(start->y, 0.85f * 768);
  EXPECT_FLOAT_EQ(start->scale, 1.3f * canvas.metrics().baseFontSize);
  // After 15 of its 30 updates, halfway through its life, the message is fully opaque.
  for (int i = 0; i < 15; ++i) updateHudMessages(gd);
  ASSERT_EQ(isHudMessage(gd), 15);
  draw();
  EXPECT_FLOAT_EQ(canvas.textOf("BACKFLIP!")->colour[3], 1.0f);
  // After drawing the faded message, the frame leaves the canvas's text alpha at 255.
  EXPECT_EQ(canvas.metrics().textAlpha, 255);
  gd.setIsCrashed(true);
  draw();
  // A crash removes the message from the HUD even though its life is not over.
  EXPECT_EQ(canvas.textOf("BACKFLIP!"), nullptr);
}

TEST_F(Hud, BubblesCentreTheirTwoLinesOnTheirPoint) {
  addBubble(gd, {300.0f, 400.0f, 0.0f}, 1, "HELLO", "", 255, 128, 0, 60);
  draw();
  const float F = canvas.metrics().baseFontSize;
  const RecordedText* one = canvas.textOf("HELLO");
  ASSERT_NE(one, nullptr);
  EXPECT_FLOAT_EQ(one->x, 300 - RecordingCanvas::width("HELLO", F) / 2);
  // The first line stands F / 3 above the point and the second F / 3 below it, with y growing
  // upward; each line is centred across on its own width.
  EXPECT_FLOAT_EQ(one->y, 400 + F / 3);
  EXPECT_FLOAT_EQ(one->colour[1], 128.0f / 255.0f);
  EXPECT_FLOAT_EQ(one->colour[3], 0.85f);
  const RecordedText* two = canvas.textOf("");
  ASSERT_NE(two, nullptr);  // an empty second line is still drawn, below the point
  EXPECT_FLOAT_EQ(two->y, 400 - F / 3);
  gd.setIPad(true);
  draw();
  // On an iPad, bubble text shrinks to 0.8 times the base size.
  EXPECT_FLOAT_EQ(canvas.textOf("HELLO")->scale, 0.8f * F);
}

}  // namespace
