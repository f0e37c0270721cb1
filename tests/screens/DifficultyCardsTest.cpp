// The difficulty cards over the recording canvas: where the four cards, the editor card and
// the bottom bar stand, the star percentage of each difficulty, which bubbles show with
// which number, the chosen tab in both looks, and a difficulty outside the table.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "RecordingCanvas.h"
#include "game/state/GameData.h"
#include "screens/DifficultyCards.h"
#include "screens/UiMetrics.h"

namespace {

constexpr float kH = 768.0f;
constexpr float kW = 1024.0f;
constexpr float kS = 1.065f;      // card scale at a ui scale of 1
constexpr float kF = 0.06f * kH;  // base font size

struct SpriteSize {
  const char* name;
  int w, h;
};
// Each card a different size, so a card placed or sized by another's sprite shows.
constexpr SpriteSize kSizes[] = {
    {"Menu-Item-Easy.tga", 180, 120},
    {"Menu-Item-Medium.tga", 190, 130},
    {"Menu-Item-Hard.tga", 200, 140},
    {"Menu-Item-Extreme.tga", 170, 110},
    {"Menu-Item-Bottom-Bar.tga", 1000, 40},
    {"Menu-Item-Editor.tga", 150, 160},
    {"Menu-Item-NotificationBubble.tga", 40, 30},
};
const char* const kPlain[4] = {"Menu-Item-Easy.tga", "Menu-Item-Medium.tga", "Menu-Item-Hard.tga",
                               "Menu-Item-Extreme.tga"};

class DifficultyCards : public ::testing::Test {
 protected:
  void SetUp() override {
    gd.setScreen_max_x(static_cast<int>(kW));
    gd.setScreen_max_y(static_cast<int>(kH));
    initUiMetrics(canvas.metrics(), gd, 0.0);
    // Selected and pressed looks are deliberately odd sizes: the cards are sized by their
    // plain sprite whatever they show.
    canvas.defaultWidth = 999;
    canvas.defaultHeight = 999;
    for (const SpriteSize& s : kSizes) canvas.setSprite(s.name, s.w, s.h);
    gd.setMenu_levels_tab(-1);
  }

  static float cardW(int d) { return kS * static_cast<float>(kSizes[d].w); }
  static float cardH(int d) { return kS * static_cast<float>(kSizes[d].h); }
  static float barLeft() { return 0.5f * kW - 0.5f * kS * 1000.0f; }
  static float cardX(int d) {
    const float xs[4] = {barLeft() + 7 * kS, barLeft() + 4 * kS + cardW(1), barLeft() + kS + 2 * cardW(2),
                         barLeft() + 3 * cardW(3)};
    return xs[d];
  }

  // Every level of every difficulty unlocked and played: no bubble anywhere.
  void playEverything() {
    for (int d = 0; d < 4; ++d) {
      const DifficultyCard* c = difficultyCard(d);
      for (int l = c->firstLevel; l <= c->lastLevel; ++l) setLevel(l, true, true);
    }
  }
  void setLevel(int luid, bool unlocked, bool played) {
    level_info info = GameData::freshLevelInfo(luid);
    info.unlocked = unlocked;
    info.played = played;
    for (int i = 0; i < gd.levels_size(); ++i) {
      if (gd.levels_at(i)->luid == luid) {
        *gd.levels_at(i) = info;
        return;
      }
    }
    ASSERT_TRUE(gd.levels_append(info));
  }

  // The white text drawn as `text`, after its black shadow one pixel right and down.
  const RecordedText* shadowed(const std::string& text) {
    for (std::size_t i = 1; i < canvas.texts.size(); ++i) {
      const RecordedText& t = canvas.texts[i];
      const RecordedText& s = canvas.texts[i - 1];
      if (t.text != text || t.colour[0] != 1.0f) continue;
      EXPECT_EQ(s.text, text);
      EXPECT_FLOAT_EQ(s.x, t.x + 1.0f);
      EXPECT_FLOAT_EQ(s.y, t.y - 1.0f);
      EXPECT_FLOAT_EQ(s.colour[0] + s.colour[1] + s.colour[2], 0.0f);
      EXPECT_FLOAT_EQ(s.colour[3], t.colour[3]);
      EXPECT_FLOAT_EQ(s.scale, t.scale);
      return &t;
    }
    ADD_FAILURE() << "no shadowed text " << text;
    return nullptr;
  }
  std::vector<std::string> bubbleTexts() const {
    std::vector<std::string> out;
    // At 0.8 F, or smaller where two digits are wider than the bubble's face.
    const float bubbleScale = 0.8f * kF;
    for (const RecordedText& t : canvas.texts)
      if (t.scale <= bubbleScale && t.colour[0] == 1.0f) out.push_back(t.text);
    return out;
  }

  GameData gd;
  RecordingCanvas canvas;
};

void expectQuad(const RecordedQuad& q, float x, float top, float w, float h, float z, float alpha) {
  EXPECT_FLOAT_EQ(q.minX(), x);
  EXPECT_FLOAT_EQ(q.maxY(), top);
  EXPECT_NEAR(q.maxX() - q.minX(), w, 1e-3);
  EXPECT_NEAR(q.maxY() - q.minY(), h, 1e-3);
  EXPECT_FLOAT_EQ(q.z(), z);
  EXPECT_FLOAT_EQ(q.colour[3], alpha);
}

TEST_F(DifficultyCards, CardsStandSideBySideOnTheBarWithTheEditorCardAtItsRightEnd) {
  playEverything();
  drawDifficultyCards(gd, canvas, false, 1.0f, 0.75f);
  // Four cards, the editor card, the bar last.
  ASSERT_EQ(canvas.quads.size(), 6u);
  const float top = cardH(0);  // slide 1: the easy card's height above the bottom
  for (int d = 0; d < 4; ++d) {
    SCOPED_TRACE(d);
    EXPECT_EQ(canvas.quads[size_t(d)].sprite, kPlain[d]);
    expectQuad(canvas.quads[size_t(d)], cardX(d), top, cardW(d), cardH(d), 6.8f, 0.75f);
  }
  // The easy card starts 7 card-scale pixels into the bar.
  EXPECT_NEAR(canvas.quads[0].minX(), 0.5f * 1024 - 0.5f * 1065 + 7 * 1.065f, 1e-3);
  EXPECT_EQ(canvas.quads[4].sprite, "Menu-Item-Editor.tga");
  expectQuad(canvas.quads[4], 0.5f * kW + 0.5f * kS * 1000 - kS * 150, 0.95f * cardH(3), kS * 150, kS * 160, 6.8f,
             0.75f);
  EXPECT_EQ(canvas.quads[5].sprite, "Menu-Item-Bottom-Bar.tga");
  expectQuad(canvas.quads[5], barLeft(), kS * 40, kS * 1000, kS * 40, 7.0f, 0.75f);
  EXPECT_NEAR(canvas.quads[5].minY(), 0.0f, 1e-3);  // the bar sits on the bottom edge
}

TEST_F(DifficultyCards, SlideMovesOnlyTheDifficultyCards) {
  playEverything();
  for (float slide : {0.0f, 0.5f, 1.4f}) {
    SCOPED_TRACE(slide);
    canvas.clear();
    drawDifficultyCards(gd, canvas, false, slide, 1.0f);
    ASSERT_EQ(canvas.quads.size(), 6u);
    for (int d = 0; d < 4; ++d) EXPECT_FLOAT_EQ(canvas.quads[size_t(d)].maxY(), cardH(0) * slide);
    EXPECT_FLOAT_EQ(canvas.quads[4].maxY(), 0.95f * cardH(3));
    EXPECT_FLOAT_EQ(canvas.quads[5].maxY(), kS * 40);
  }
}

TEST_F(DifficultyCards, PercentageIsTheFlooredShareOfTheDifficultysStars) {
  playEverything();
  struct Case {
    int d, stars;
    const char* text;
  };
  const Case cases[] = {
      {0, 0, "0%"},   {0, 144, "100%"}, {0, 143, "99%"}, {0, 1, "0%"},   {1, 134, "99%"}, {1, 27, "20%"},
      {2, 54, "50%"}, {2, 107, "99%"},  {3, 30, "100%"}, {3, 29, "96%"}, {3, 31, "103%"},  // not capped
      {3, -1, "-4%"},  // floored, not cut towards zero
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "difficulty " << c.d << " stars " << c.stars);
    gd.setStars_unlocked_easy(c.d == 0 ? c.stars : 0);
    gd.setStars_unlocked_medium(c.d == 1 ? c.stars : 0);
    gd.setStars_unlocked_hard(c.d == 2 ? c.stars : 0);
    gd.setStars_unlocked_extreme(c.d == 3 ? c.stars : 0);
    canvas.clear();
    drawDifficultyCards(gd, canvas, false, 1.0f, 0.5f);
    ASSERT_EQ(canvas.texts.size(), 8u);  // four percentages, each with its shadow
    const RecordedText& t = canvas.texts[size_t(2 * c.d + 1)];
    EXPECT_EQ(t.text, c.text);
    ASSERT_NE(shadowed(c.text), nullptr);
    EXPECT_FLOAT_EQ(t.scale, 1.25f * kF);
    EXPECT_FLOAT_EQ(t.colour[3], 0.5f);  // opacity x the overlay's text alpha
    // Centred across the card, 0.465 card heights below its top.
    EXPECT_FLOAT_EQ(t.x, cardX(c.d) + (cardW(c.d) - RecordingCanvas::width(c.text, 1.25f * kF)) / 2);
    EXPECT_FLOAT_EQ(t.y, cardH(0) - 0.465f * cardH(c.d));
  }
}

TEST_F(DifficultyCards, HugeStarCountsNeitherOverflowNorDivideByZero) {
  EXPECT_EQ(starPercent(INT_MAX, 30), INT_MAX);  // 7e9 %, held at the largest value
  EXPECT_EQ(starPercent(INT_MIN, 30), INT_MIN);
  EXPECT_EQ(starPercent(INT_MAX, 144), static_cast<int>(2147483647LL * 100 / 144));
  EXPECT_EQ(starPercent(5, 0), 0);
  EXPECT_EQ(starPercent(5, -3), 0);
  gd.setStars_unlocked_extreme(INT_MAX);
  drawDifficultyCards(gd, canvas, false, 1.0f, 1.0f);
  EXPECT_NE(canvas.textOf("2147483647%"), nullptr);
}

TEST_F(DifficultyCards, ChosenTabIsRaisedInItsSelectedSpriteOnlyInTheLevelSelection) {
  playEverything();
  struct Case {
    bool levelSelect;
    int tab;
    const char* sprites[5];
    float raise[4];  // in units of 0.1 x the card drawn before (easy: itself)
  };
  const Case cases[] = {
      // The main menu: no raise, no selected sprite, only the larger percentage.
      {false, 2, {kPlain[0], kPlain[1], kPlain[2], kPlain[3], "Menu-Item-Editor.tga"}, {0, 0, 0, 0}},
      {false, 4, {kPlain[0], kPlain[1], kPlain[2], kPlain[3], "Menu-Item-Editor.tga"}, {0, 0, 0, 0}},
      {true, 0, {"Menu-Item-Easy-Pressed.tga", kPlain[1], kPlain[2], kPlain[3], "Menu-Item-Editor.tga"}, {1, 0, 0, 0}},
      {true,
       2,
       {"Menu-Item-Easy-Blue.tga", kPlain[1], "Menu-Item-Hard-Pressed.tga", kPlain[3], "Menu-Item-Editor.tga"},
       {0, 0, 1, 0}},
      {true,
       3,
       {"Menu-Item-Easy-Blue.tga", kPlain[1], kPlain[2], "Menu-Item-Extreme-Pressed.tga", "Menu-Item-Editor.tga"},
       {0, 0, 0, 1}},
      {true,
       4,
       {"Menu-Item-Easy-Blue.tga", kPlain[1], kPlain[2], kPlain[3], "Menu-Item-Editor-Pressed.tga"},
       {0, 0, 0, 0}},
      // A tab that is no card chooses nothing.
      {true, 9, {"Menu-Item-Easy-Blue.tga", kPlain[1], kPlain[2], kPlain[3], "Menu-Item-Editor.tga"}, {0, 0, 0, 0}},
      {true,
       INT_MIN,
       {"Menu-Item-Easy-Blue.tga", kPlain[1], kPlain[2], kPlain[3], "Menu-Item-Editor.tga"},
       {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "levelSelect " << c.levelSelect << " tab " << c.tab);
    gd.setMenu_levels_tab(c.tab);
    canvas.clear();
    drawDifficultyCards(gd, canvas, c.levelSelect, 1.0f, 1.0f);
    ASSERT_EQ(canvas.quads.size(), 6u);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(canvas.quads[size_t(k)].sprite, c.sprites[k]) << k;
    for (int d = 0; d < 4; ++d) {
      const float before = d == 0 ? cardH(0) : cardH(d - 1);
      const RecordedQuad& q = canvas.quads[size_t(d)];
      EXPECT_FLOAT_EQ(q.maxY(), cardH(0) + c.raise[d] * 0.1f * before) << d;
      EXPECT_NEAR(q.maxX() - q.minX(), cardW(d), 1e-3) << "sized by the plain sprite";
      // The chosen tab's percentage is larger in both looks; in the level selection it is
      // shrunk, if need be, to the face between the name and the bottom bar.
      const float full = d == c.tab ? 1.6f * kF : 1.25f * kF;
      if (c.levelSelect) {
        EXPECT_LE(canvas.texts[size_t(2 * d + 1)].scale, full) << d;
      } else {
        EXPECT_FLOAT_EQ(canvas.texts[size_t(2 * d + 1)].scale, full) << d;
      }
    }
    EXPECT_NEAR(canvas.quads[4].maxX() - canvas.quads[4].minX(), kS * 150, 1e-3);
  }
}

TEST_F(DifficultyCards, BubbleCountsTheLevelsStillToPlay) {
  // No records at all: every counted level reads as fresh (locked, not played).
  EXPECT_EQ(levelsToPlay(gd, 0), 46);
  EXPECT_EQ(levelsToPlay(gd, 1), 43);
  EXPECT_EQ(levelsToPlay(gd, 2), 34);
  EXPECT_EQ(levelsToPlay(gd, 3), 9);
  drawDifficultyCards(gd, canvas, false, 1.0f, 1.0f);
  EXPECT_EQ(bubbleTexts(), (std::vector<std::string>{"46", "43", "34", "9"}));

  playEverything();
  struct Case {
    int luid;
    bool unlocked, played;
    int easy;  // easy's bubble afterwards
  };
  const Case cases[] = {
      {5, true, false, 1},                          // unlocked, not yet ridden
      {5, false, true, 1},                          // ridden but locked again
      {5, true, true, 0},                           // done
      {7, false, false, 0},                         // a hidden joker level never counts
      {14, true, false, 0}, {48, false, false, 1},  // the last level counts
  };
  for (const Case& c : cases) {
    setLevel(c.luid, c.unlocked, c.played);
    EXPECT_EQ(levelsToPlay(gd, 0), c.easy) << c.luid;
  }
  // The hidden levels of the others never count either.
  for (int luid : {107, 115, 206, 212, 303}) setLevel(luid, false, false);
  EXPECT_EQ(levelsToPlay(gd, 1), 0);
  EXPECT_EQ(levelsToPlay(gd, 2), 0);
  EXPECT_EQ(levelsToPlay(gd, 3), 0);
  // A level just outside a range belongs to no card.
  for (int luid : {0, 49, 100, 146, 237, 311}) setLevel(luid, false, false);
  EXPECT_EQ(levelsToPlay(gd, 1), 0);
  EXPECT_EQ(levelsToPlay(gd, 3), 0);

  // Only easy (level 48) is left to play: one bubble, on the easy card.
  canvas.clear();
  drawDifficultyCards(gd, canvas, false, 1.0f, 0.6f);
  EXPECT_EQ(bubbleTexts(), (std::vector<std::string>{"1"}));
  const auto bubbles = canvas.quadsOf("Menu-Item-NotificationBubble.tga");
  ASSERT_EQ(bubbles.size(), 1u);
  // Sized by the ui scale, not the card scale; over the card's right edge, standing on the
  // card's top-right corner with a tenth of the card's height under its top edge, above the
  // tab's name.
  expectQuad(bubbles[0], cardX(0) + cardW(0) - 0.8f * 40, cardH(0) + 30.0f - 0.1f * cardH(0), 40, 30, 8.0f, 0.6f);
  const RecordedText* n = shadowed("1");
  ASSERT_NE(n, nullptr);
  // Centred 0.36 bubbles left of the card's right edge, at most 0.8 F, shrunk to the face.
  EXPECT_LE(n->scale, 0.8f * kF);
  EXPECT_NEAR(n->x + RecordingCanvas::width("1", n->scale) / 2, cardX(0) + cardW(0) - 0.36f * 40, 1e-3f);
  // Its middle on the middle of the bubble's red face, 21 of the bubble's 44 pixels down.
  EXPECT_NEAR(0.5f * (n->top + n->bottom), cardH(0) + 30.0f - 0.1f * cardH(0) - 21.0f / 44.0f * 30.0f, 1e-3f);
  EXPECT_FLOAT_EQ(n->colour[3], 0.6f);
}

TEST_F(DifficultyCards, BubbleNumberSitsByEachCardsOwnFactor) {
  // One level left in each difficulty.
  playEverything();
  for (int luid : {1, 101, 201, 301}) setLevel(luid, true, false);
  drawDifficultyCards(gd, canvas, false, 1.0f, 1.0f);
  const float q[4] = {0.36f, 0.37f, 0.39f, 0.36f};
  std::vector<const RecordedText*> numbers;
  for (const RecordedText& t : canvas.texts)
    if (t.text == "1" && t.colour[0] == 1.0f) numbers.push_back(&t);
  ASSERT_EQ(numbers.size(), 4u);
  for (int d = 0; d < 4; ++d)
    EXPECT_NEAR(numbers[size_t(d)]->x + RecordingCanvas::width("1", numbers[size_t(d)]->scale) / 2,
                cardX(d) + cardW(d) - q[d] * 40, 1e-3f);
}

TEST_F(DifficultyCards, CountMatchesReadingEveryLevelThroughGetLevelInfo) {
  // A spread of records, including a second record for a luid that already has one: the
  // first is the one getLevelInfo answers.
  for (int luid = 1; luid <= 310; luid += 3) setLevel(luid, luid % 2 == 0, luid % 5 != 0);
  level_info duplicate = GameData::freshLevelInfo(4);  // first record of 4: not done
  duplicate.unlocked = duplicate.played = true;
  ASSERT_TRUE(gd.levels_append(duplicate));
  for (int d = 0; d < 4; ++d) {
    const DifficultyCard* c = difficultyCard(d);
    int expected = 0;
    for (int l = c->firstLevel; l <= c->lastLevel; ++l) {
      if (l == c->hiddenLevels[0] || l == c->hiddenLevels[1]) continue;
      const level_info info = gd.getLevelInfo(l);
      if (info.luid >= 0 && !(info.unlocked && info.played)) ++expected;
    }
    EXPECT_EQ(levelsToPlay(gd, d), expected) << d;
  }
}

TEST_F(DifficultyCards, DifficultyOutsideTheTableReadsAsNothing) {
  gd.setStars_unlocked_easy(144);
  for (int d : {-1, 4, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(d);
    EXPECT_EQ(difficultyCard(d), nullptr);
    EXPECT_EQ(difficultyStarsWon(gd, d), 0);
    EXPECT_EQ(difficultyStarPercent(gd, d), 0);
    EXPECT_EQ(levelsToPlay(gd, d), 0);
  }
  EXPECT_EQ(difficultyStarPercent(gd, 0), 100);
}

TEST_F(DifficultyCards, MissingSpritesDrawNothingVisibleAndStayFinite) {
  for (const SpriteSize& s : kSizes) canvas.setSprite(s.name, -1, -1);
  drawDifficultyCards(gd, canvas, true, 1.0f, 1.0f);
  for (const RecordedQuad& q : canvas.quads)
    for (float v : q.corners) EXPECT_TRUE(std::isfinite(v));
  for (const RecordedText& t : canvas.texts) EXPECT_TRUE(std::isfinite(t.x) && std::isfinite(t.y));
}

}  // namespace
