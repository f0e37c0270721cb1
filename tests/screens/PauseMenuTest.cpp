// The pause screen over the recording canvas: what a built-in level, an online level and a
// test ride from the editor show (title, goals or authors, the right-hand button), the next
// level button's looks, the key hints, the pressed look under the pointer, the shrinking of
// long titles and the layout of the rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "LayoutChecks.h"
#include "RecordingCanvas.h"
#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "screens/GoalList.h"
#include "screens/OverlayToolkit.h"
#include "screens/PauseMenu.h"
#include "screens/RaceStats.h"
#include "screens/UiMetrics.h"

namespace {

// No star models: the list's texts are what these tests read.
class NoModels final : public OverlayModels {
 public:
  const PodMeshList* model(const char*) override { return nullptr; }
  const xt::Sprite* meshSprite(const char*) override { return &empty_; }
  void drawMesh(const PodMeshList&, std::int32_t, const xt::Sprite*, const xt::Mat4&, float) override {}

 private:
  xt::Sprite empty_;
};

constexpr float kW = 1280.0f, kH = 800.0f;
constexpr float kS = kH / 768.0f, kF = kH * 0.06f;

// The right-hand button's sprites, whichever it is.
const char* const kRightSprites[] = {kPauseNextLevel,     kPauseUnlockNext,       kPauseResume,
                                     kPauseEditLevel,     kPauseNextLevelPressed, kPauseUnlockNextPressed,
                                     kPauseResumePressed, kPauseEditLevelPressed};

class PauseMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    gd = std::make_unique<GameData>();
    gd->setScreen_max_x(static_cast<int>(kW));
    gd->setScreen_max_y(static_cast<int>(kH));
    gd->setTouch_max_x(static_cast<int>(kH));
    gd->setTouch_max_y(static_cast<int>(kW));
    initUiMetrics(canvas.metrics(), *gd, 0.0);
    canvas.metrics().pointerFromTop = static_cast<float>(INT_MIN);
    canvas.metrics().pointerFromLeft = static_cast<float>(INT_MIN);
    canvas.metrics().textAlpha = 255;
    gd->setGame_state(kStatePaused);
    gd->setPlayer_checkpoints(0);
    gd->setKey_accelerate(kKeyUp);
    gd->setKey_lean_forward('d');
    gd->setKey_lean_backward(kKeyLeft);
    gd->setKey_restart('r');

    // A built-in medium level, its first in the list, with three goals and the next one open.
    gd->setActual_luid(101);
    gd->setMenu_levels_tab(1);
    gd->setMenu_levels_slot_orderd(1);
    gd->setActual_level_name("Hill Climb");
    level_info info = GameData::freshLevelInfo(101);
    info.unlocked = true;
    info.goal_type[0][0] = 1;
    info.goal_value[0][0] = 65000.0f;
    info.goal_type[0][1] = 3;
    info.goal_value[0][1] = 2.0f;
    info.goal_type[0][2] = 6;
    gd->unlockLevel(101);  // makes its record
    gd->setLevelInfo(101, info);
    gd->unlockLevel(102);

    canvas.setSprite("button_restart.tga", 60, 60);
    canvas.setSprite("button_resume.tga", 64, 62);
    canvas.setSprite(kPauseKeyFrame, 100, 80);
    canvas.setSprite(kKeyArrowSprite, 40, 50);
    canvas.setSprite(kPauseLevelList, 150, 70);
    canvas.setSprite(kPauseLevelListPressed, 150, 70);
    canvas.setSprite(kPausePlayAgain, 160, 72);
    canvas.setSprite(kPausePlayAgainPressed, 160, 72);
    canvas.setSprite(kPauseNextLevel, 140, 74);
    canvas.setSprite(kPauseNextLevelPressed, 140, 74);
    canvas.setSprite(kPauseUnlockNext, 170, 90);
    canvas.setSprite(kPauseUnlockNextPressed, 170, 90);
    canvas.setSprite(kPauseResume, 130, 60);
    canvas.setSprite(kPauseResumePressed, 130, 60);
    canvas.setSprite(kPauseEditLevel, 120, 100);
    canvas.setSprite(kPauseEditLevelPressed, 120, 100);
  }
  void draw() {
    canvas.clear();
    drawPauseMenu(*gd, canvas, models);
  }
  void rideOnline() {
    gd->setOnline_level(1);
    gd->setLe_can_edit(false);
  }
  void rideFromEditor() {
    gd->setOnline_level(0);
    gd->setLe_can_edit(true);
  }
  // The one right-hand sprite drawn; "" when none or more than one.
  std::string rightButton() const {
    std::string found;
    for (const char* name : kRightSprites) {
      const auto q = canvas.quadsOf(name);
      if (q.empty()) continue;
      if (!found.empty() || q.size() != 1) return "";
      found = name;
    }
    return found;
  }
  const RecordedQuad* quad(const std::string& name) const {
    for (const RecordedQuad& q : canvas.quads)
      if (q.sprite == name) return &q;
    return nullptr;
  }
  bool showsText(const std::string& text) const { return canvas.textOf(text) != nullptr; }

  std::unique_ptr<GameData> gd;
  RecordingCanvas canvas;
  NoModels models;
};

TEST_F(PauseMenu, BuiltInLevelShowsItsNumberedTitleGoalsStatisticsAndNextLevel) {
  gd->setMenu_levels_slot_orderd(4);
  canvas.metrics().textAlpha = 204;
  draw();

  const RecordedText* title = canvas.textOf("#4 Hill Climb");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->font, 1);
  EXPECT_FLOAT_EQ(title->scale, kF * 1.1f);
  EXPECT_FLOAT_EQ(title->x + 0.5f * RecordingCanvas::width(title->text, title->scale), 0.5f * kW);
  EXPECT_FLOAT_EQ(title->y, 0.98f * kH);
  EXPECT_NEAR(title->colour[3], 0.8f, 1e-6f);

  // The heading and its dotted line keep to the dark band, centred.
  const RecordedText* paused = canvas.textOf("GAME PAUSED");
  ASSERT_NE(paused, nullptr);
  EXPECT_FLOAT_EQ(paused->scale, 2.0f * kF);
  EXPECT_FLOAT_EQ(paused->y, kPauseHeadingHeight * kH);
  const RecordedText* dots = canvas.textOf(". . . . . . . . . . . . . . . . . .");
  ASSERT_NE(dots, nullptr);
  EXPECT_LE(dots->scale, 1.35f * kF);
  EXPECT_NEAR(RecordingCanvas::width(dots->text, dots->scale),
              std::min(0.74f * kH, RecordingCanvas::width(dots->text, 1.35f * kF)), 0.01f);
  EXPECT_NEAR(dots->x + 0.5f * RecordingCanvas::width(dots->text, dots->scale), 0.5f * kW, 0.01f);
  EXPECT_FLOAT_EQ(dots->y, kPauseLeaderHeight * kH);

  // The goals of the level's record, at the screen's text alpha.
  for (const char* goal : {"BEAT TIME", "01:05.000", "2x", "BACKFLIP", "REACH", "FINISH"}) {
    const RecordedText* t = canvas.textOf(goal);
    ASSERT_NE(t, nullptr) << goal;
    EXPECT_NEAR(t->colour[3], 0.8f, 1e-6f) << goal;
  }
  EXPECT_FALSE(showsText("Level Created By"));
  EXPECT_EQ(rightButton(), kPauseNextLevel);

  // The statistics line comes last, across the middle above the buttons.
  ASSERT_FALSE(canvas.texts.empty());
  OverlayText line;
  composeRaceStat(*gd, raceStatAt(*gd, 0), line);
  EXPECT_EQ(canvas.texts.back().text, line.c_str());
  EXPECT_FLOAT_EQ(canvas.texts.back().y, 0.29f * kH);
}

TEST_F(PauseMenu, OnlineLevelAndTestRideShowPlainTitleAuthorsAndTheirOwnButton) {
  gd->setEditlevel_creator("Ann");
  const struct {
    bool online;
    bool edit;
    const char* right;
  } cases[] = {{true, false, kPauseResume}, {false, true, kPauseEditLevel}, {true, true, kPauseEditLevel}};
  for (const auto& c : cases) {
    gd->setOnline_level(c.online ? 7 : 0);
    gd->setLe_can_edit(c.edit);
    draw();
    SCOPED_TRACE(c.right);
    EXPECT_TRUE(showsText("Hill Climb"));
    EXPECT_FALSE(showsText("#1 Hill Climb"));
    const RecordedText* label = canvas.textOf("Level Created By");
    ASSERT_NE(label, nullptr);
    EXPECT_FLOAT_EQ(label->scale, 1.3f * kF);
    EXPECT_FLOAT_EQ(label->y, 0.77f * kH);
    const RecordedText* name = canvas.textOf("Ann");
    ASSERT_NE(name, nullptr);
    EXPECT_FLOAT_EQ(name->scale, 1.5f * kF);
    EXPECT_FLOAT_EQ(name->y, 0.70f * kH);
    EXPECT_FLOAT_EQ(name->x + 0.5f * RecordingCanvas::width("Ann", name->scale), 0.5f * kW);
    EXPECT_FALSE(showsText("BEAT TIME"));  // no goal list
    EXPECT_EQ(rightButton(), c.right);
  }
}

// A level without a name is titled as the finish screen titles it, never with an empty
// line above "GAME PAUSED".
TEST_F(PauseMenu, AnUnnamedLevelIsTitledLevel) {
  const struct {
    bool online, edit;
    const char* title;
  } cases[] = {{false, true, "Level"}, {true, false, "Level"}, {false, false, "#1 Level"}};
  for (const auto& c : cases) {
    for (const char* unnamed : {"", " \t "}) {
      SCOPED_TRACE(std::string(c.title) + " '" + unnamed + "'");
      gd->setOnline_level(c.online ? 7 : 0);
      gd->setLe_can_edit(c.edit);
      gd->setActual_level_name(unnamed);
      draw();
      const RecordedText* title = canvas.textOf(c.title);
      ASSERT_NE(title, nullptr);
      EXPECT_FLOAT_EQ(title->y, 0.98f * kH);
    }
  }
}

TEST_F(PauseMenu, AuthorLinesFollowCreatorAndEditor) {
  rideOnline();
  const struct {
    const char* creator;
    const char* editor;
    bool createdBy, editedBy;
  } cases[] = {{"", "", false, false},
               {"Ann", "", true, false},
               {"Ann", "Ann", true, false},
               {"Ann", "Bob", true, true},
               {"", "Bob", false, true}};
  for (const auto& c : cases) {
    gd->setEditlevel_creator(c.creator);
    gd->setEditlevel_editor(c.editor);
    draw();
    SCOPED_TRACE(std::string(c.creator) + "/" + c.editor);
    EXPECT_EQ(showsText("Level Created By"), c.createdBy);
    EXPECT_EQ(showsText("Level Edited By"), c.editedBy);
    if (c.editedBy) {
      const RecordedText* label = canvas.textOf("Level Edited By");
      EXPECT_FLOAT_EQ(label->y, 0.57f * kH);
      ASSERT_NE(canvas.textOf("Bob"), nullptr);
      EXPECT_FLOAT_EQ(canvas.textOf("Bob")->y, 0.50f * kH);
    }
  }
}

TEST_F(PauseMenu, LongTitlesAndAuthorsShrinkToTheBand) {
  // Short texts keep their scale; long ones end exactly as wide as the dark band's texts
  // (0.74 H), centred.
  gd->setActual_level_name("A Very Long Level Name That Will Not Fit On Half Of Any Screen");
  draw();
  const std::string numbered = "#1 A Very Long Level Name That Will Not Fit On Half Of Any Screen";
  const RecordedText* title = canvas.textOf(numbered);
  ASSERT_NE(title, nullptr);
  EXPECT_LT(title->scale, kF * 1.1f);
  EXPECT_NEAR(RecordingCanvas::width(numbered, title->scale), 0.74f * kH, 0.01f);
  EXPECT_NEAR(title->x, 0.5f * kW - 0.37f * kH, 0.01f);

  rideFromEditor();
  const std::string longName(300, 'M');  // more than an overlay text holds
  gd->setActual_level_name(longName);
  gd->setEditlevel_creator("Somebody With A Remarkably Long Player Name Indeed");
  draw();
  const RecordedText* plain = canvas.textOf(std::string(256, 'M'));
  ASSERT_NE(plain, nullptr);
  EXPECT_NEAR(RecordingCanvas::width(plain->text, plain->scale), 0.74f * kH, 0.01f);
  const RecordedText* creator = canvas.textOf("Somebody With A Remarkably Long Player Name Indeed");
  ASSERT_NE(creator, nullptr);
  EXPECT_NEAR(RecordingCanvas::width(creator->text, creator->scale), 0.74f * kH, 0.01f);
  EXPECT_FLOAT_EQ(canvas.textOf("Level Created By")->scale, 1.3f * kF);

  // A per-cent sign in a name is a character, not a format.
  gd->setActual_level_name("100% %d%s");
  draw();
  EXPECT_TRUE(showsText("100% %d%s"));
}

TEST_F(PauseMenu, NextLevelButtonShowsWhatTheNextLevelOffers) {
  struct Case {
    const char* what;
    std::int32_t luid, tab;
    bool unlockNext;
    std::int32_t bank;
    bool animating;
    std::int32_t timer;
    const char* normal;
    const char* pressed;
    bool grey;
  };
  const Case cases[] = {
      {"open next level", 101, 1, true, 0, false, 0, kPauseNextLevel, kPauseNextLevelPressed, false},
      {"locked, a star to buy it", 101, 1, false, 2, false, 0, kPauseUnlockNext, kPauseUnlockNextPressed, false},
      {"locked, no star", 101, 1, false, 0, false, 0, kPauseNextLevel, kPauseNextLevelPressed, true},
      // The last extreme level: nothing after it, nothing open from the tab's start.
      {"nothing anywhere", 303, 3, false, 0, false, 0, kPauseNextLevel, kPauseNextLevelPressed, true},
      {"found from the tab's start", 303, 3, false, 1, false, 0, kPauseUnlockNext, kPauseUnlockNextPressed, false},
      {"just bought, unlock playing", 101, 1, true, 0, true, 15, kPauseUnlockNext, kPauseNextLevelPressed, false},
      {"just bought, unlock half done", 101, 1, true, 0, true, 16, kPauseNextLevel, kPauseNextLevelPressed, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gd->levels_clear();
    if (c.unlockNext) gd->unlockLevel(102);
    gd->setActual_luid(c.luid);
    gd->setMenu_levels_tab(c.tab);
    gd->setStars_bank(c.bank);
    gd->setAnimate_level_unlock(c.animating);
    gd->setLevel_unlock_timer(c.timer);
    const PauseNextButton b = pauseNextButton(*gd);
    EXPECT_STREQ(b.normal, c.normal);
    EXPECT_STREQ(b.pressed, c.pressed);
    EXPECT_EQ(b.grey, c.grey);

    draw();
    ASSERT_EQ(rightButton(), c.normal);
    const float expected = c.grey ? 100.0f / 255.0f : 1.0f;
    EXPECT_FLOAT_EQ(quad(c.normal)->colour[0], expected);
    EXPECT_FLOAT_EQ(quad(c.normal)->colour[3], 1.0f);
  }
}

TEST_F(PauseMenu, KeyHintsShowArrowsTurnedAndOtherKeysAsCharacters) {
  // Accelerate on the up arrow, lean back on the left arrow, lean forward on "d", restart on
  // the down arrow: only the row's arrows are drawn as arrows.
  gd->setKey_restart(kKeyDown);
  draw();
  const auto arrows = canvas.quadsOf(kKeyArrowSprite);
  ASSERT_EQ(arrows.size(), 2u);
  const float aw = 40.0f * kS * 0.22f;
  const float centres[] = {0.5f * kW - 0.35f * kH, 0.5f * kW};  // level list (left), play again (up)
  const float angles[] = {180.0f, 90.0f};
  for (int i = 0; i < 2; ++i) {
    const RecordedQuad& q = arrows[i];
    EXPECT_NEAR(0.5f * (q.minX() + q.maxX()), centres[i], 0.01f) << i;
    const float turned = std::atan2(q.model.m[1], q.model.m[0]) * 180.0f / 3.14159265f;
    EXPECT_NEAR(std::remainder(turned - angles[i], 360.0f), 0.0f, 0.01f) << i;
    EXPECT_NEAR(q.maxX() - q.minX(), angles[i] == 90.0f ? 50.0f * kS * 0.22f : aw, 0.01f) << i;
    EXPECT_FLOAT_EQ(q.z(), 110.0f);
  }

  // The letter sits on the cap under the right-hand button, in font 1 at 1.1 x F or smaller
  // to fit the cap's face, white.
  const RecordedText* letter = canvas.textOf("d");
  ASSERT_NE(letter, nullptr);
  EXPECT_EQ(letter->font, 1);
  EXPECT_LE(letter->scale, 1.1f * kF);
  EXPECT_NEAR(0.5f * (letter->left + letter->right), 0.5f * kW + 0.35f * kH, 1e-3f);
  expectOnKeyCap(canvas, kPauseKeyFrame, *letter, "d");

  // The restart key in the top row is its character even for an arrow; the resume icon's is "P".
  char down[4];
  keyText(kKeyDown, down);
  const RecordedText* restart = canvas.textOf(down);
  ASSERT_NE(restart, nullptr);
  EXPECT_NEAR(0.5f * (restart->left + restart->right), 0.01f * kW + 0.5f * 60.0f * kS, 1e-3f);
  expectOnKeyCap(canvas, kPauseKeyFrame, *restart, "restart");
  const RecordedText* pause = canvas.textOf("P");
  ASSERT_NE(pause, nullptr);
  EXPECT_NEAR(0.5f * (pause->left + pause->right), 0.99f * kW - 0.5f * 64.0f * kS, 1e-3f);
  expectOnKeyCap(canvas, kPauseKeyFrame, *pause, "P");

  // Five key frames: two in the top row, three under the buttons.
  EXPECT_EQ(canvas.quadsOf(kPauseKeyFrame).size(), 5u);
}

TEST_F(PauseMenu, ButtonRowLayout) {
  draw();
  const float kw = 100.0f * kS * 0.22f, kh = 80.0f * kS * 0.22f;
  const struct {
    const char* sprite;
    float centre, w, h;
  } buttons[] = {{kPauseLevelList, 0.5f * kW - 0.35f * kH, 150, 70},
                 {kPausePlayAgain, 0.5f * kW, 160, 72},
                 {kPauseNextLevel, 0.5f * kW + 0.35f * kH, 140, 74}};
  std::vector<RecordedQuad> frames = canvas.quadsOf(kPauseKeyFrame);
  ASSERT_EQ(frames.size(), 5u);
  for (const auto& b : buttons) {
    SCOPED_TRACE(b.sprite);
    const RecordedQuad* q = quad(b.sprite);
    ASSERT_NE(q, nullptr);
    const float w = b.w * kS * 1.13f, h = b.h * kS * 1.13f;
    EXPECT_NEAR(q->minX(), b.centre - 0.5f * w, 0.01f);
    EXPECT_NEAR(q->maxX(), b.centre + 0.5f * w, 0.01f);
    EXPECT_NEAR(q->maxY(), 0.2f * kH, 0.01f);
    EXPECT_NEAR(q->minY(), 0.2f * kH - h, 0.01f);
    EXPECT_FLOAT_EQ(q->z(), 10.0f);
    // Its key frame hangs just under it, centred.
    bool framed = false;
    for (const RecordedQuad& f : frames) {
      if (std::fabs(0.5f * (f.minX() + f.maxX()) - b.centre) > 0.01f) continue;
      framed = true;
      EXPECT_NEAR(f.maxX() - f.minX(), kw, 0.01f);
      EXPECT_NEAR(f.maxY(), 0.2f * kH - h - 0.02f * kh, 0.01f);
      EXPECT_FLOAT_EQ(f.z(), 7.0f);
    }
    EXPECT_TRUE(framed);
  }

  // The edit button keeps its key where the resume button has it, whatever its own height.
  rideFromEditor();
  draw();
  const RecordedText* letter = canvas.textOf("d");
  ASSERT_NE(letter, nullptr);
  expectOnKeyCap(canvas, kPauseKeyFrame, *letter, "d under the edit button");
  EXPECT_GE(letter->bottom, 0.2f * kH - 60.0f * kS * 1.13f - 1.02f * kh);
  EXPECT_NEAR(quad(kPauseEditLevel)->minY(), 0.2f * kH - 100.0f * kS * 1.13f, 0.01f);
}

TEST_F(PauseMenu, BackdropDarkensTheSidesAndThePanelInTheMultiplyingMode) {
  draw();
  const float L = 0.5f * kW - 0.4f * kH;
  const auto sides = canvas.quadsOf("Tutorial-Gradient-01.tga");
  const auto panel = canvas.quadsOf("Tutorial-Gradient-02.tga");
  ASSERT_EQ(sides.size(), 2u);
  ASSERT_EQ(panel.size(), 1u);
  EXPECT_NEAR(sides[0].minX(), 0.0f, 0.01f);
  EXPECT_NEAR(sides[0].maxX(), L, 0.01f);
  EXPECT_NEAR(sides[1].minX(), L + 0.8f * kH, 0.01f);
  EXPECT_NEAR(sides[1].maxX(), kW, 0.01f);
  EXPECT_NEAR(panel[0].minX(), L, 0.01f);
  EXPECT_NEAR(panel[0].maxX(), L + 0.8f * kH, 0.01f);
  for (const RecordedQuad& q : {sides[0], sides[1], panel[0]}) {
    EXPECT_NEAR(q.minY(), 0.0f, 0.01f);
    EXPECT_NEAR(q.maxY(), kH, 0.01f);
    EXPECT_FLOAT_EQ(q.z(), -40.0f);
  }
  EXPECT_FLOAT_EQ(sides[0].colour[3], 0.82f);
  EXPECT_FLOAT_EQ(panel[0].colour[0], 0.2f);
  const std::vector<std::string> modes = {"mode 9", "mode 8"};
  std::vector<std::string> seen;
  for (const std::string& e : canvas.events)
    if (e.rfind("mode", 0) == 0) seen.push_back(e);
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + 2), modes);

  // A screen narrower than the panel (a tall window) draws no side of negative width.
  canvas.metrics().screenWidth = 0.6f * kH;
  draw();
  for (const RecordedQuad& q : canvas.quadsOf("Tutorial-Gradient-01.tga")) EXPECT_GE(q.maxX() - q.minX(), 0.0f);
  initUiMetrics(canvas.metrics(), *gd, 0.0);
}

TEST_F(PauseMenu, OnlyTheButtonUnderThePointerLooksPressedAlsoTurned) {
  // Touch units are pixels here: (from the top, from the left).
  const struct {
    float x;
    const char* pressed;
  } cases[] = {{0.5f * kW - 0.35f * kH, kPauseLevelListPressed},
               {0.5f * kW, kPausePlayAgainPressed},
               {0.5f * kW + 0.35f * kH, kPauseNextLevelPressed}};
  const char* const allPressed[] = {kPauseLevelListPressed, kPausePlayAgainPressed, kPauseNextLevelPressed};
  const float y = 0.2f * kH - 20.0f;  // inside every button's top edge
  for (bool flipped : {false, true}) {
    gd->setFlip_screen(flipped);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.pressed) + (flipped ? " turned" : ""));
      canvas.metrics().pointerFromTop = flipped ? y : kH - y;
      canvas.metrics().pointerFromLeft = flipped ? kW - c.x : c.x;
      draw();
      for (const char* p : allPressed)
        EXPECT_EQ(canvas.quadsOf(p).size(), std::strcmp(p, c.pressed) == 0 ? 1u : 0u) << p;
    }
  }

  // A locked next level is drawn at its own size, wider than the next-level rectangle it is
  // tested against; it answers on all of what is drawn, and looks pressed wherever it answers.
  gd->setFlip_screen(false);
  gd->levels_clear();
  gd->setStars_bank(1);
  const float x = 0.5f * kW + 0.35f * kH;
  const float lockedW = 170.0f * kS * 1.13f;
  const struct {
    float dx;
    bool pressed;
  } edges[] = {
      {0.5f * 140.0f * kS * 1.13f + 1.0f, true}, {0.5f * lockedW - 1.0f, true}, {0.5f * lockedW + 1.0f, false}};
  for (const auto& e : edges) {
    canvas.metrics().pointerFromTop = kH - y;
    canvas.metrics().pointerFromLeft = x + e.dx;
    draw();
    const RecordedQuad* q = quad(e.pressed ? kPauseUnlockNextPressed : kPauseUnlockNext);
    ASSERT_NE(q, nullptr) << e.dx;
    EXPECT_NEAR(0.5f * (q->minX() + q->maxX()), x, 0.01f);
    EXPECT_NEAR(q->maxX() - q->minX(), 170.0f * kS * 1.13f, 0.01f);
  }
}

TEST_F(PauseMenu, DamagedStateReadsNothingPastATable) {
  // A tab outside the four difficulties (the editor's 4, or damage) finds no next level and
  // no start to search from; a checkpoint setting outside the record's rows shows no goals.
  for (std::int32_t tab : {4, -1, INT_MAX, INT_MIN}) {
    gd->setMenu_levels_tab(tab);
    gd->setActual_luid(INT_MIN);
    const PauseNextButton b = pauseNextButton(*gd);
    EXPECT_FALSE(b.found) << tab;
    EXPECT_TRUE(b.grey) << tab;
    draw();
    EXPECT_EQ(rightButton(), kPauseNextLevel) << tab;
  }
  gd->setActual_luid(101);
  gd->setMenu_levels_tab(1);
  gd->setPlayer_checkpoints(7);
  gd->setMenu_levels_slot_orderd(INT_MIN);
  draw();
  EXPECT_FALSE(showsText("BEAT TIME"));
  EXPECT_TRUE(showsText("#-2147483648 Hill Climb"));

  // A level with no record shows fresh goals and gets no record from being drawn.
  gd->setPlayer_checkpoints(0);
  gd->setActual_luid(205);
  gd->setMenu_levels_tab(2);
  const std::int32_t before = gd->levels_size();
  draw();
  EXPECT_EQ(gd->levels_size(), before);

  // A missing sprite (no size) still gives a finite layout.
  canvas.setSprite(kPausePlayAgain, -1, -1);
  canvas.setSprite(kPauseKeyFrame, -1, -1);
  draw();
  for (const RecordedQuad& q : canvas.quads)
    for (float v : q.corners) ASSERT_TRUE(std::isfinite(v)) << q.sprite;
  for (const RecordedText& t : canvas.texts) ASSERT_TRUE(std::isfinite(t.x) && std::isfinite(t.y)) << t.text;
}

}  // namespace
