// The level-finished screen over the recording canvas: the fade-in, the title's shrink to
// half the screen, the praise word, the new-record plate, which buttons show with which
// sprites, brightness and key hints, what a downloaded level and a test ride leave out.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "LayoutChecks.h"
#include "LevelFinishedSupport.h"
#include "game/world/Animations.h"
#include "screens/LevelFinished.h"
#include "screens/OverlayToolkit.h"
#include "screens/ScreenServices.h"
#include "screens/StarAward.h"

namespace {

constexpr float F = kScreenH * 0.06f;
constexpr float S = kScreenH / 768.0f;

class LevelFinishedTest : public FinishedScreenFixture {
 protected:
  void SetUp() override {
    FinishedScreenFixture::SetUp();
    gd->setActual_level_name("Hill Climb");
    gd->setGame_finished_timer(100);
    gd->setKey_lean_backward(kKeyLeft);
    gd->setKey_lean_forward(kKeyRight);
    gd->setKey_accelerate('A');
    gd->setRace_finished_time(61234.0f);
  }
  void draw() {
    canvas.clear();
    models.stars.clear();
    drawLevelFinished(*gd, canvas, models, sound, latch);
  }
  // A built-in level after level 1 of the easy tab (level 2), stored as the test needs it.
  void nextLevelIs(bool unlocked) {
    level_info next = GameData::freshLevelInfo(2);
    next.unlocked = unlocked;
    putLevel(next);
  }
  std::vector<std::string> buttonSprites() const {
    std::vector<std::string> out;
    for (const RecordedQuad& q : canvas.quads)
      if (q.sprite.rfind("Menu-Item-", 0) == 0) out.push_back(q.sprite);
    return out;
  }
};

TEST(LevelFinishedFade, FadesInFromTickTenToFifteen) {
  const struct {
    int t;
    float a;
  } cases[] = {{INT_MIN, 0.0f}, {0, 0.0f}, {10, 0.0f}, {11, 0.2f}, {13, 0.6f}, {15, 1.0f}, {16, 1.0f}, {INT_MAX, 1.0f}};
  for (const auto& c : cases) EXPECT_NEAR(levelFinishedFade(c.t), c.a, 1e-6f) << c.t;
}

TEST(LevelFinishedPraise, WordOfTheRandomNumber) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float r;
    const char* word;
  } cases[] = {
      {0.0f, "AMAZING!"},
      {0.14f, "EXCELLENT!"},
      {0.99f, "YOU ROCK!"},
      {10.5f / 36.0f, "GRANDIOSE!"},
      {11.5f / 36.0f, "GORGEOUS!"},
      // Numbers that give no word of the table.
      {1.0f, "EXCELLENT!"},
      {-0.01f, "EXCELLENT!"},
      {nan, "EXCELLENT!"},
      {inf, "EXCELLENT!"},
      {-inf, "EXCELLENT!"},
      {3e38f, "EXCELLENT!"},
  };
  for (const auto& c : cases) EXPECT_STREQ(praiseWord(c.r), c.word) << c.r;
  // Each 36th of the draws has a word of its own: a word left out of the table (its last
  // place then empty) or written twice shows here.
  std::set<std::string> words;
  for (int k = 0; k < 36; ++k) {
    const char* word = praiseWord((static_cast<float>(k) + 0.5f) / 36.0f);
    ASSERT_NE(word, nullptr) << k;
    EXPECT_NE(std::string(word), "") << k;
    words.insert(word);
  }
  EXPECT_EQ(words.size(), 36u);
}

TEST_F(LevelFinishedTest, TitlePraiseAndLeaderLine) {
  gd->setRandom_number(0.99f);
  draw();
  const RecordedText* title = canvas.textOf("Hill Climb completed");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->font, 1);
  EXPECT_FLOAT_EQ(title->scale, F * 1.1f);
  EXPECT_FLOAT_EQ(title->x, kScreenW * 0.5f - RecordingCanvas::width(title->text, F * 1.1f) / 2.0f);
  EXPECT_FLOAT_EQ(title->y, kScreenH * 0.98f);

  // "YOU ROCK!" at F x 2.5 is wider than the 0.52 H it may take: shrunk to it, centred.
  const RecordedText* praise = canvas.textOf("YOU ROCK!");
  ASSERT_NE(praise, nullptr);
  EXPECT_FLOAT_EQ(praise->scale, F * 2.5f * 0.52f * kScreenH / RecordingCanvas::width("YOU ROCK!", F * 2.5f));
  EXPECT_FLOAT_EQ(praise->x, kScreenW * 0.5f - 0.26f * kScreenH);
  EXPECT_FLOAT_EQ(praise->y, kScreenH * kPraiseWordHeight);
  // The same word in every frame while the number stands.
  draw();
  EXPECT_NE(canvas.textOf("YOU ROCK!"), nullptr);

  const RecordedText* dots = canvas.textOf(kLeaderLine);
  ASSERT_NE(dots, nullptr);
  EXPECT_EQ(std::string(kLeaderLine).size(), 37u);  // nineteen dots
  // At F x 1.35 the row is wider than the panel: it keeps to 0.72 H, centred.
  EXPECT_FLOAT_EQ(dots->scale,
                  F * 1.35f * kLeaderLineWidth * kScreenH / RecordingCanvas::width(kLeaderLine, F * 1.35f));
  EXPECT_NEAR(dots->x, kScreenW * 0.5f - kLeaderLineWidth * kScreenH / 2.0f, 1e-2f);
  EXPECT_FLOAT_EQ(dots->y, kScreenH * 0.86f);
}

TEST_F(LevelFinishedTest, TitleShrinksToHalfTheScreenAndShowsTheNameAsItIs) {
  const struct {
    const char* name;
    std::string title;
  } cases[] = {
      {"A VERY LONG LEVEL NAME THAT GOES ON AND ON AND ON",
       "A VERY LONG LEVEL NAME THAT GOES ON AND ON AND ON completed"},
      {"100%d %@ %s%n", "100%d %@ %s%n completed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gd->setActual_level_name(c.name);
    draw();
    const RecordedText* title = canvas.textOf(c.title);
    ASSERT_NE(title, nullptr);
    // On the dark band: at most 0.74 H wide, centred.
    const float natural = RecordingCanvas::width(c.title, F * 1.1f);
    if (natural > kScreenH * 0.74f) {
      EXPECT_NEAR(RecordingCanvas::width(c.title, title->scale), kScreenH * 0.74f, 1e-2f);
      EXPECT_NEAR(title->x, kScreenW * 0.5f - kScreenH * 0.37f, 1e-2f);
    } else {
      EXPECT_FLOAT_EQ(title->scale, F * 1.1f);
    }
  }
  // A level with no name is still a level: never a bare "completed".
  for (const char* unnamed : {"", "   "}) {
    gd->setActual_level_name(unnamed);
    draw();
    ASSERT_FALSE(canvas.texts.empty());
    EXPECT_EQ(canvas.texts[0].text, "Level completed") << "'" << unnamed << "'";
  }
  // A name longer than the text can hold is cut, never overrun or dropped.
  gd->setActual_level_name(std::string(400, 'W'));
  draw();
  ASSERT_FALSE(canvas.texts.empty());
  EXPECT_EQ(canvas.texts[0].text, std::string(256, 'W'));
  EXPECT_NEAR(RecordingCanvas::width(canvas.texts[0].text, canvas.texts[0].scale), kScreenH * 0.74f, 1e-2f);
}

TEST_F(LevelFinishedTest, NewRecordPlateWhenTheRunEqualsOrBeatsTheBest) {
  struct Case {
    const char* name;
    float run;
    std::int32_t best;
    bool plate;
  };
  for (const Case& c : {Case{"equal", 61234.0f, 61234, true}, Case{"faster", 50000.0f, 61234, true},
                        Case{"one millisecond slower", 61235.0f, 61234, false},
                        Case{"no number", std::numeric_limits<float>::quiet_NaN(), 61234, false}}) {
    SCOPED_TRACE(c.name);
    info.best_time[0][0] = c.best;
    store();
    gd->setRace_finished_time(c.run);
    draw();
    EXPECT_EQ(showsNewRecord(*gd, c.run), c.plate);
    const std::vector<RecordedQuad> plates = canvas.quadsOf(kNewRecordPlate);
    ASSERT_EQ(plates.size(), c.plate ? 1u : 0u);
    if (!c.plate) continue;
    // Centred on (W/2 + H/2, 0.75 H), turned 15 degrees, at depth 10.
    const RecordedQuad& q = plates[0];
    EXPECT_NEAR((q.minX() + q.maxX()) / 2.0f, kScreenW * 0.5f + kScreenH * 0.5f, 1e-2f);
    EXPECT_NEAR((q.minY() + q.maxY()) / 2.0f, kScreenH * 0.75f, 1e-2f);
    EXPECT_NEAR(q.z(), 10.0f, 1e-4f);
    EXPECT_NEAR(q.model.m[1], std::sin(15.0f * static_cast<float>(M_PI) / 180.0f), 1e-5f);
    // The time drawn at once in the plate's frame, turned with it: shrunk from F x 1.2 into
    // the plate's slot (0.66 of its width, 0.3 of its height under its middle), centred on it.
    const std::string time = gd->intToTime(c.run);
    const RecordedText* t = canvas.textOf(time);
    ASSERT_NE(t, nullptr);
    const float pw = canvas.defaultWidth * S, ph = canvas.defaultHeight * S;
    EXPECT_LE(t->scale, F * 1.2f);
    const float width = RecordingCanvas::width(time, t->scale);
    EXPECT_LE(width, 0.66f * pw + 1e-3f);
    EXPECT_NEAR(t->x + 0.5f * width, 0.0f, 1e-3f);
    ASSERT_TRUE(t->boxed);
    EXPECT_NEAR(t->box[0], -0.33f * pw, 1e-3f);
    EXPECT_NEAR(t->box[1], 0.0f, 1e-3f);
    EXPECT_NEAR(t->box[3], 0.3f * ph, 1e-3f);
    const float s = std::sin(15.0f * static_cast<float>(M_PI) / 180.0f);
    EXPECT_NEAR(canvas.lastTextModel.m[12], kScreenW * 0.5f + kScreenH * 0.5f, 1e-2f);
    EXPECT_NEAR(canvas.lastTextModel.m[13], kScreenH * 0.75f, 1e-2f);
    EXPECT_NEAR(canvas.lastTextModel.m[14], 7.0f, 1e-4f);
    EXPECT_NEAR(canvas.lastTextModel.m[1], s, 1e-5f);
    EXPECT_FLOAT_EQ(t->colour[0], 0.56f);
    EXPECT_FLOAT_EQ(t->colour[2], 0.42f);
    const auto flush = std::find(canvas.events.begin(), canvas.events.end(), "flush");
    ASSERT_NE(flush, canvas.events.end());
    EXPECT_NE(std::find(flush, canvas.events.end(), "flushText"), canvas.events.end());
  }
  // The race clock's time while neither flag is set.
  gd->setIsFinished(false);
  auto clock = std::make_shared<Animations>();
  clock->setFrame(60);
  gd->setAnimator(clock);
  EXPECT_FLOAT_EQ(levelFinishedRunTime(*gd), 2000.0f);
}

TEST_F(LevelFinishedTest, TestRideComparesWithTheSlotsCreatorTime) {
  gd->setLe_can_edit(true);
  gd->setActual_les(1);
  info.best_time[0][0] = INT_MAX;  // the level record is not what counts
  store();
  save_slot_info slot;
  slot.creator_best_time = 61234;
  ASSERT_TRUE(gd->save_slots_append(save_slot_info{}));
  ASSERT_TRUE(gd->save_slots_append(slot));
  EXPECT_TRUE(showsNewRecord(*gd, 61234.0f));
  EXPECT_FALSE(showsNewRecord(*gd, 61235.0f));
  // A slot that is not there, and a checkpoint setting past the record's rows, compare with
  // nothing.
  for (std::int32_t les : {2, -1, INT_MIN, INT_MAX}) {
    gd->setActual_les(les);
    EXPECT_FALSE(showsNewRecord(*gd, 1.0f)) << les;
  }
  gd->setLe_can_edit(false);
  for (std::int32_t row : {3, -1, INT_MAX}) {
    gd->setPlayer_checkpoints(row);
    EXPECT_FALSE(showsNewRecord(*gd, 1.0f)) << row;
    draw();  // and the screen draws without reading past a table
    EXPECT_TRUE(models.of(kGoalWonStarModel).empty());
  }
}

TEST_F(LevelFinishedTest, WhichButtonsShow) {
  const float W = kScreenW, H = kScreenH;
  struct Case {
    const char* name;
    std::function<void()> setUp;
    std::vector<std::string> normal;
    std::vector<float> centres;
    std::vector<std::uint16_t> keys;
    float firstBrightness;
    const char* firstPressed;
  };
  const std::vector<Case> cases = {
      {"downloaded level",
       [&] { gd->setOnline_level(3); },
       {kLevelListButton, kPlayAgainButton},
       {W * 0.5f - 0.25f * H, W * 0.5f + 0.25f * H},
       {kKeyLeft, 'A'},
       1.0f,
       kLevelListButtonPressed},
      {"test ride",
       [&] { gd->setLe_can_edit(true); },
       {kEditLevelButton, kLevelListButton, kPlayAgainButton},
       {W * 0.5f + 0.35f * H, W * 0.5f - 0.35f * H, W * 0.5f},
       {kKeyRight, kKeyLeft, 'A'},
       1.0f,
       kEditLevelButtonPressed},
      {"next level open",
       [&] { nextLevelIs(true); },
       {kNextLevelButton, kLevelListButton, kPlayAgainButton},
       {W * 0.5f + 0.35f * H, W * 0.5f - 0.35f * H, W * 0.5f},
       {kKeyRight, kKeyLeft, 'A'},
       1.0f,
       kNextLevelButtonPressed},
      {"next level locked, a star to spend",
       [&] {
         nextLevelIs(false);
         gd->setStars_bank(1);
       },
       {kUnlockNextButton, kLevelListButton, kPlayAgainButton},
       {W * 0.5f + 0.35f * H, W * 0.5f - 0.35f * H, W * 0.5f},
       {kKeyRight, kKeyLeft, 'A'},
       1.0f,
       kUnlockNextButtonPressed},
      {"being unlocked, up to tick 15",
       [&] {
         nextLevelIs(true);
         gd->setAnimate_level_unlock(true);
         gd->setLevel_unlock_timer(15);
       },
       {kUnlockNextButton, kLevelListButton, kPlayAgainButton},
       {W * 0.5f + 0.35f * H, W * 0.5f - 0.35f * H, W * 0.5f},
       {kKeyRight, kKeyLeft, 'A'},
       1.0f,
       kNextLevelButtonPressed},
      {"unlocked, from tick 16",
       [&] {
         nextLevelIs(true);
         gd->setAnimate_level_unlock(true);
         gd->setLevel_unlock_timer(16);
       },
       {kNextLevelButton, kLevelListButton, kPlayAgainButton},
       {W * 0.5f + 0.35f * H, W * 0.5f - 0.35f * H, W * 0.5f},
       {kKeyRight, kKeyLeft, 'A'},
       1.0f,
       kNextLevelButtonPressed},
      // The last hard level with every level locked and nothing in the bank: no next level.
      {"no next level",
       [&] {
         gd->setActual_luid(224);
         gd->setMenu_levels_tab(2);
       },
       {kNextLevelButton, kLevelListButton, kPlayAgainButton},
       {W * 0.5f + 0.35f * H, W * 0.5f - 0.35f * H, W * 0.5f},
       {kKeyRight, kKeyLeft, 'A'},
       100.0f / 255.0f,
       kNextLevelButtonPressed},
      // A tab that is no difficulty has no start to search from (and nothing overflows).
      {"tab past the difficulties",
       [&] { gd->setMenu_levels_tab(INT_MAX); },
       {kNextLevelButton, kLevelListButton, kPlayAgainButton},
       {W * 0.5f + 0.35f * H, W * 0.5f - 0.35f * H, W * 0.5f},
       {kKeyRight, kKeyLeft, 'A'},
       100.0f / 255.0f,
       kNextLevelButtonPressed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.setUp();
    std::array<FinishedButton, 3> buttons;
    const std::int32_t n = levelFinishedButtons(*gd, canvas.metrics(), buttons);
    ASSERT_EQ(static_cast<std::size_t>(n), c.normal.size());
    for (std::int32_t i = 0; i < n; ++i) {
      const FinishedButton& b = buttons[static_cast<std::size_t>(i)];
      EXPECT_EQ(b.normal, c.normal[static_cast<std::size_t>(i)]);
      EXPECT_FLOAT_EQ(b.centreX, c.centres[static_cast<std::size_t>(i)]);
      EXPECT_EQ(b.key, c.keys[static_cast<std::size_t>(i)]);
    }
    EXPECT_FLOAT_EQ(buttons[0].brightness, c.firstBrightness);
    EXPECT_STREQ(buttons[0].pressed, c.firstPressed);
    draw();
    EXPECT_EQ(buttonSprites(), c.normal);
    const std::vector<RecordedQuad> first = canvas.quadsOf(c.normal[0]);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_FLOAT_EQ(first[0].colour[0], c.firstBrightness);
    EXPECT_FLOAT_EQ(first[0].colour[3], 1.0f);
  }
}

TEST_F(LevelFinishedTest, ButtonGeometryPressedLookAndKeyHints) {
  nextLevelIs(true);
  canvas.setSprite(kPlayAgainButton, 200, 80);
  canvas.setSprite(kPlayAgainButtonPressed, 220, 90);
  canvas.setSprite(kKeyFrameSprite, 300, 300);
  canvas.setSprite(kKeyArrowSprite, 120, 100);
  const float H = kScreenH, W = kScreenW;
  const float w = 200 * S * 1.13f, h = 80 * S * 1.13f;
  // The pointer inside the play-again button (touch units from the top and from the left).
  canvas.metrics().pointerFromTop = H - 0.2f * H + h / 2.0f;
  canvas.metrics().pointerFromLeft = W * 0.5f + w / 2.0f - 1.0f;
  draw();
  const std::vector<RecordedQuad> pressed = canvas.quadsOf(kPlayAgainButtonPressed);
  ASSERT_EQ(pressed.size(), 1u);
  EXPECT_TRUE(canvas.quadsOf(kPlayAgainButton).empty());
  // Drawn at the pressed sprite's own size, centred, hanging from 0.2 H.
  const float pw = 220 * S * 1.13f, ph = 90 * S * 1.13f;
  EXPECT_NEAR(pressed[0].minX(), W * 0.5f - pw / 2.0f, 1e-3f);
  EXPECT_NEAR(pressed[0].maxX(), W * 0.5f + pw / 2.0f, 1e-3f);
  EXPECT_NEAR(pressed[0].maxY(), 0.2f * H, 1e-3f);
  EXPECT_NEAR(pressed[0].minY(), 0.2f * H - ph, 1e-3f);
  EXPECT_NEAR(pressed[0].z(), 10.0f, 1e-4f);

  // Just outside its right edge it is not pressed; the screen turned by 180 degrees tests the
  // turned pointer.
  canvas.metrics().pointerFromLeft = W * 0.5f + w / 2.0f + 1.0f;
  draw();
  EXPECT_TRUE(canvas.quadsOf(kPlayAgainButtonPressed).empty());
  gd->setFlip_screen(true);
  canvas.metrics().pointerFromTop = 0.2f * H - h / 2.0f;
  canvas.metrics().pointerFromLeft = W * 0.5f;
  draw();
  EXPECT_EQ(canvas.quadsOf(kPlayAgainButtonPressed).size(), 1u);
  gd->setFlip_screen(false);

  // Key hints: a frame under each button, the left arrow turned 180 degrees under the level
  // list, the right arrow unturned under the next level, the letter under play again.
  canvas.metrics().pointerFromTop = -1e6f;
  draw();
  const float fw = 300 * S * 0.22f, fh = 300 * S * 0.22f;
  const std::vector<RecordedQuad> frames = canvas.quadsOf(kKeyFrameSprite);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_NEAR(frames[2].minX(), W * 0.5f - fw / 2.0f, 1e-3f);
  EXPECT_NEAR(frames[2].maxY(), 0.2f * H - h - 0.02f * fh, 1e-3f);
  EXPECT_NEAR(frames[2].z(), 7.0f, 1e-4f);
  const std::vector<RecordedQuad> arrows = canvas.quadsOf(kKeyArrowSprite);
  ASSERT_EQ(arrows.size(), 2u);
  const float ah = 100 * S * 0.22f;
  const float nextH = canvas.defaultHeight * S * 1.13f;  // the next-level sprite's default size
  EXPECT_NEAR(arrows[0].model.m[0], 1.0f, 1e-5f);        // right: not turned
  EXPECT_NEAR((arrows[0].minX() + arrows[0].maxX()) / 2.0f, W * 0.5f + 0.35f * H, 1e-3f);
  EXPECT_NEAR((arrows[0].minY() + arrows[0].maxY()) / 2.0f, 0.2f * H - nextH - 0.17f * fh - ah / 2.0f, 1e-3f);
  EXPECT_NEAR(arrows[1].model.m[0], -1.0f, 1e-5f);  // left: turned half round
  EXPECT_NEAR((arrows[1].minX() + arrows[1].maxX()) / 2.0f, W * 0.5f - 0.35f * H, 1e-3f);
  EXPECT_NEAR(arrows[1].z(), 110.0f, 1e-4f);
  const RecordedText* letter = canvas.textOf("A");
  ASSERT_NE(letter, nullptr);
  EXPECT_EQ(letter->font, 1);
  EXPECT_LE(letter->scale, F * 1.1f);
  EXPECT_NEAR(0.5f * (letter->left + letter->right), W * 0.5f, 1e-3f);
  expectOnKeyCap(canvas, kKeyFrameSprite, *letter, "A");
}

TEST_F(LevelFinishedTest, DownloadedLevelsAndTestRidesLeaveOutGoalsAndCounter) {
  winNow({0});
  gd->setStars_bank(4);
  draw();
  EXPECT_EQ(models.of(kCounterStarModel).size(), 1u);
  EXPECT_NE(canvas.textOf("4"), nullptr);
  EXPECT_EQ(models.stars.size(), 4u);  // three goals and the counter

  for (int kind = 0; kind < 2; ++kind) {
    SCOPED_TRACE(kind == 0 ? "downloaded" : "test ride");
    gd->setOnline_level(kind == 0 ? 9 : 0);
    gd->setLe_can_edit(kind == 1);
    gd->setGame_finished_timer(16);
    draw();
    EXPECT_TRUE(models.stars.empty());
    EXPECT_EQ(canvas.textOf("4"), nullptr);
    EXPECT_EQ(canvas.textOf("REACH"), nullptr);
    EXPECT_TRUE(sound.played.empty());
    // The unlock flight shows for every kind of level.
    gd->setAnimate_level_unlock(true);
    gd->setLevel_unlock_timer(3);
    draw();
    EXPECT_EQ(models.of(kCounterStarModel).size(), 1u);
    gd->setAnimate_level_unlock(false);
  }
}

TEST_F(LevelFinishedTest, EverythingFadesInTogetherExceptTheFlight) {
  winNow({0});
  info.best_time[0][0] = 61234;
  store();
  gd->setAnimate_level_unlock(true);
  gd->setLevel_unlock_timer(2);
  for (int t : {5, 13, 40}) {
    SCOPED_TRACE(t);
    gd->setGame_finished_timer(t);
    draw();
    const float a = levelFinishedFade(t);
    ASSERT_FALSE(canvas.quads.empty());
    for (const RecordedQuad& q : canvas.quads) {
      const float want = q.sprite == "Tutorial-Gradient-01.tga" ? 0.82f * a : a;
      EXPECT_FLOAT_EQ(q.colour[3], want) << q.sprite;
    }
    for (const RecordedText& text : canvas.texts) {
      if (text.text.rfind("FINISH TIME", 0) == 0 || text.text.rfind("BEST TIME", 0) == 0) continue;  // own fade
      EXPECT_FLOAT_EQ(text.colour[3], a) << text.text;
    }
    int flights = 0;
    for (const DrawnStar& s : models.stars) {
      if (s.model == kCounterStarModel && s.opacity == 1.0f && a < 1.0f) ++flights;
    }
    if (a < 1.0f) {
      EXPECT_EQ(flights, 1);
    }
  }
  // The backdrop first in the multiplying mode, then the overlay's own mode; font 0 at the end.
  EXPECT_EQ(canvas.events.front(), "mode 9");
  EXPECT_EQ(canvas.font, 0);
  EXPECT_EQ(canvas.quads[0].sprite, "Tutorial-Gradient-01.tga");
  EXPECT_EQ(canvas.quads[2].sprite, "Tutorial-Gradient-02.tga");
  EXPECT_NEAR(canvas.quads[2].minX(), kScreenW * 0.5f - 0.4f * kScreenH, 1e-3f);
  EXPECT_NEAR(canvas.quads[2].maxX(), kScreenW * 0.5f + 0.4f * kScreenH, 1e-3f);
  EXPECT_NEAR(canvas.quads[1].maxX(), kScreenW, 1e-3f);
}

TEST_F(LevelFinishedTest, TheButtonRowIsDrawnOnItsRectangles) {
  canvas.setSprite(kNextLevelButton, 180, 90);
  canvas.setSprite(kNextLevelButtonPressed, 170, 84);
  canvas.setSprite(kLevelListButton, 150, 80);
  canvas.setSprite(kLevelListButtonPressed, 140, 76);
  canvas.setSprite(kPlayAgainButton, 160, 82);
  canvas.setSprite(kPlayAgainButtonPressed, 150, 78);
  for (const ScreenSize& s : kLayoutSizes) {
    gd->setScreen_max_x(s.w);
    gd->setScreen_max_y(s.h);
    initUiMetrics(canvas.metrics(), *gd, 0.0);
    gd->setGame_finished_timer(30);
    std::array<FinishedButton, 3> buttons;
    const std::int32_t count = levelFinishedButtons(*gd, canvas.metrics(), buttons);
    ASSERT_EQ(count, 3);
    for (std::size_t i = 0; i < 3; ++i) {
      const FinishedButton& b = buttons[i];
      const LayoutButton layout = menuRowButton(canvas.metrics(), canvas, b.centreX, b.normal, b.pressed, b.tested);
      noPointer(canvas.metrics());
      canvas.clear();
      drawLevelFinished(*gd, canvas, models, sound, latch);
      expectSameRect(quadOf(canvas, b.normal), layout.drawn, at(s, b.normal));
      pointAt(canvas.metrics(), layout.area);
      canvas.clear();
      drawLevelFinished(*gd, canvas, models, sound, latch);
      expectSameRect(quadOf(canvas, b.pressed), layout.pressed, at(s, b.pressed));
    }
  }
}

TEST_F(FinishedScreenFixture, EachGameKeepsItsOwnMemoryOfTheAwardSounds) {
  winNow({1});
  ScreenServices services;
  services.overlayModels = &models;
  services.soundSink = &sound;
  const std::int32_t t = starAwardSoundTick(0);
  gd->setGame_finished_timer(t);
  for (int frame = 0; frame < 3; ++frame) {
    canvas.clear();
    drawLevelFinished(*gd, canvas, services);
  }
  ASSERT_EQ(sound.played.size(), 1u);  // one sound however many frames the tick is drawn

  // A second game in the same process, at the same tick: its star sounds too.
  auto first = std::move(gd);
  SetUp();
  winNow({1});
  gd->setGame_finished_timer(t);
  canvas.clear();
  drawLevelFinished(*gd, canvas, services);
  EXPECT_EQ(sound.played.size(), 2u);
  EXPECT_EQ(first->star_award_sound.tick, t);
}

}  // namespace
