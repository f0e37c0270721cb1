// The level selection over the recording canvas: the row of a tab in menu order with the
// user entries after the built-in cards and the "more" card last, what each card shows from
// the level records (faces, icons, tags, texts, stars), the joker covers, scrolling and
// culling, the pressed looks, the star balance with the unlock star, and tabs, slots,
// counts and checkpoint settings outside their tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "RecordingCanvas.h"
#include "game/state/GameData.h"
#include "game/world/Animations.h"
#include "platform/Plist.h"
#include "screens/LevelSelect.h"
#include "screens/UiMetrics.h"

namespace {

constexpr float kW = 1024.0f;
constexpr float kH = 768.0f;
constexpr float kPw = 291.456f;   // 768 x 0.55 x 0.69
constexpr float kK = 0.55f * kH;  // the card's height
constexpr float kF = 0.06f * kH;  // base font size

struct StarDraw {
  std::string file;
  xt::Mat4 model;
  float opacity;
  float x() const { return model.m[12]; }
  float y() const { return model.m[13]; }
  float z() const { return model.m[14]; }
};

class RecordingModels final : public LevelSelectModels {
 public:
  std::vector<StarDraw> draws;
  void drawStar(const char* file, const xt::Mat4& model, float opacity) override {
    draws.push_back({file ? file : "", model, opacity});
  }
};

platform::PlistValue entry(const std::string& name, const char* idKey, std::int64_t id, std::int64_t difficulty = -1) {
  platform::PlistValue e = platform::PlistValue::dictionary();
  e.setObject("name", platform::PlistValue::string(name));
  e.setObject(idKey, platform::PlistValue::integer(id));
  if (difficulty >= 0) e.setObject("difficulty", platform::PlistValue::integer(difficulty));
  return e;
}

class LevelSelect : public ::testing::Test {
 protected:
  void SetUp() override {
    gd = std::make_unique<GameData>();
    gd->setScreen_max_x(static_cast<int>(kW));
    gd->setScreen_max_y(static_cast<int>(kH));
    gd->setPolaroid_width(kPw);
    initUiMetrics(canvas.metrics(), *gd, 0.0);
    noPointer();
    gd->levels_clear();
    gd->setPlayer_checkpoints(0);
    gd->setMenu_levels_tab(0);
    gd->setEasy_level_offset(0.0f);
    gd->setAnimate_level_unlock(false);
    if (gd->ianimator()) gd->ianimator()->setFrame(0);
  }

  void noPointer() {
    canvas.metrics().pointerFromTop = static_cast<float>(INT_MIN);
    canvas.metrics().pointerFromLeft = static_cast<float>(INT_MIN);
  }
  // The pointer on an overlay point (x from the left, y up).
  void pointAt(float x, float y) {
    canvas.metrics().pointerFromTop = kH - y;
    canvas.metrics().pointerFromLeft = x;
  }

  level_info unlocked(std::int32_t luid) {
    level_info info = GameData::freshLevelInfo(luid);
    info.unlocked = true;
    info.played = true;
    return info;
  }

  void draw(std::span<const float> angles = {}) {
    canvas.clear();
    models.draws.clear();
    drawLevelSelect(*gd, canvas, models, angles);
  }

  // Stores a level's record, appending it when the level has none yet.
  void put(std::int32_t luid, const level_info& info) {
    bool found = false;
    for (int i = 0; i < gd->levels_size(); ++i) found = found || gd->levels_at(i)->luid == luid;
    if (!found) {
      ASSERT_TRUE(gd->levels_append(GameData::freshLevelInfo(luid)));
    }
    gd->setLevelInfo(luid, info);
  }

  LevelCard card(std::int32_t slot) { return levelCard(*gd, levelSelectRow(*gd), slot); }

  // The quads of the card faces in slot order, nearest first (every face sprite is a
  // "Card-0..", "Card-10" or "Card-Locked" one).
  std::vector<RecordedQuad> faces() const {
    std::vector<RecordedQuad> out;
    for (const RecordedQuad& q : canvas.quads) {
      if ((q.sprite.rfind("Card-0", 0) == 0 || q.sprite.rfind("Card-1", 0) == 0 ||
           q.sprite.rfind("Card-Locked", 0) == 0))
        out.push_back(q);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const RecordedQuad& a, const RecordedQuad& b) { return a.z() > b.z(); });
    return out;
  }

  std::unique_ptr<GameData> gd;
  RecordingCanvas canvas;
  RecordingModels models;
};

TEST(LevelCatalogue, KindsOfTheBuiltInLevels) {
  struct Case {
    std::int32_t tab;
    std::int32_t jokerGolden, jokerHero, contest, featured;
  } cases[] = {{0, 1, 1, 0, 20}, {1, 1, 1, 0, 9}, {2, 1, 1, 3, 7}, {3, 0, 1, 0, 4}};
  for (const Case& c : cases) {
    std::int32_t counts[10] = {};
    for (std::int32_t lv = 1; lv <= levelCountOfDifficulty(c.tab); ++lv) {
      const std::int32_t k = builtInLevelKind(c.tab, lv);
      ASSERT_TRUE(k == 0 || k == 1 || k == 2 || k == 8 || k == 9);
      ++counts[k];
      // The joker levels are the levels the game keeps closed until the stars before them.
      EXPECT_EQ(k == 1 || k == 2, isSpecialLevel(100 * c.tab + lv, c.tab)) << c.tab << " " << lv;
    }
    EXPECT_EQ(counts[1], c.jokerGolden) << c.tab;
    EXPECT_EQ(counts[2], c.jokerHero) << c.tab;
    EXPECT_EQ(counts[8], c.contest) << c.tab;
    EXPECT_EQ(counts[9], c.featured) << c.tab;
  }
  EXPECT_EQ(builtInLevelKind(2, 19), kLevelContestWinner);
  EXPECT_EQ(builtInLevelKind(0, 14), kLevelJokerHero);  // the last easy card
  const std::pair<std::int32_t, std::int32_t> outside[] = {{0, 0}, {0, 49}, {3, 11},
                                                           {4, 3}, {-1, 7}, {INT_MAX, INT_MAX}};
  for (const auto& [tab, lv] : outside) {
    EXPECT_EQ(builtInLevelKind(tab, lv), kLevelOrdinary) << tab << " " << lv;
  }
}

TEST_F(LevelSelect, RowOfEachTabAndItsUserEntries) {
  struct Case {
    std::int32_t tab, builtIn;
  } cases[] = {{0, 48}, {1, 45}, {2, 36}, {3, 10}};
  for (const Case& c : cases) {
    gd->setMenu_levels_tab(c.tab);
    setLevelTabOffset(*gd, c.tab, -10.0f * static_cast<float>(c.tab));
    const LevelSelectRow row = levelSelectRow(*gd);
    EXPECT_EQ(row.builtIn, c.builtIn);
    EXPECT_EQ(row.slots, c.builtIn + 1);
    EXPECT_FLOAT_EQ(row.offset, -10.0f * static_cast<float>(c.tab));
  }

  // Downloaded levels of the tab count only while it has no online entries.
  gd->setMenu_levels_tab(1);
  gd->addLevelToDownloadedList(entry("D0", "id", 9001, 1));
  gd->addLevelToDownloadedList(entry("OTHER TAB", "id", 9002, 2));
  gd->addLevelToDownloadedList(entry("D1", "id", 9003, 1));
  LevelSelectRow row = levelSelectRow(*gd);
  EXPECT_EQ(row.downloaded, 2);
  EXPECT_EQ(row.slots, 45 + 2 + 1);
  gd->online_levels[2][0] = entry("O0", "image", 7001);
  gd->online_levels_count[2] = 1;
  row = levelSelectRow(*gd);
  EXPECT_EQ(row.online, 1);
  EXPECT_EQ(row.downloaded, 0);
  EXPECT_EQ(row.slots, 45 + 1 + 1);

  // A stored count beyond its list, or below zero, never reaches past it.
  gd->online_levels_count[2] = 5000;
  EXPECT_EQ(levelSelectRow(*gd).online, 1000);
  gd->online_levels_count[2] = -3;
  EXPECT_EQ(levelSelectRow(*gd).online, 0);

  for (std::int32_t tab : {-1, 4, 99, INT_MIN}) {
    gd->setMenu_levels_tab(tab);
    EXPECT_EQ(levelSelectRow(*gd).slots, 0) << tab;
  }
}

TEST_F(LevelSelect, BuiltInCardsFollowTheMenuOrder) {
  // Easy menu positions 0-4 are levels 1, 2, 3, 29, 44.
  const std::pair<std::int32_t, const char*> expected[] = {
      {1, "BABY I"}, {2, "BABY II"}, {3, "BABY III"}, {29, "BABY IV"}, {44, "ROUND IT GOES"}};
  for (std::int32_t i = 0; i < 5; ++i) {
    const LevelCard c = card(i);
    EXPECT_TRUE(c.builtIn);
    EXPECT_EQ(c.level, expected[i].first);
    EXPECT_EQ(c.luid, expected[i].first);
    EXPECT_STREQ(c.title.c_str(), expected[i].second);
    // Never touched: locked, and new. The first four show the tutorial face all the same.
    EXPECT_TRUE(c.locked);
    EXPECT_FALSE(c.played);
    EXPECT_STREQ(c.face, i < 4 ? kCardTutorial : "Card-Locked-01-Easy.tga");
  }
  put(44, unlocked(44));
  EXPECT_STREQ(card(4).face, "Card-01-Easy.tga");

  gd->setMenu_levels_tab(3);
  const LevelCard last = card(9);  // the last extreme position: level 3, a hero joker
  EXPECT_EQ(last.luid, 303);
  EXPECT_STREQ(last.face, kCardJokerHero);
  put(304, unlocked(304));
  const LevelCard first = card(0);
  EXPECT_EQ(first.luid, 304);
  EXPECT_STREQ(first.face, "Card-04-Extreme.tga");
  EXPECT_TRUE(first.featured);
  EXPECT_STREQ(card(10).face, kCardMore);
  EXPECT_TRUE(card(10).more);
}

TEST_F(LevelSelect, ModeIconsGoldenFigureAndStarsComeFromTheRecord) {
  level_info info = unlocked(1);
  info.best_time[1][0] = 40000;  // extra checkpoints
  info.best_time[2][0] = 50000;  // no checkpoints
  info.goal_unlocked[0][0] = true;
  info.goal_unlocked[0][2] = true;
  info.goal_unlocked[1][1] = true;
  put(1, info);

  LevelCard c = card(0);
  EXPECT_TRUE(c.modes[0]);
  EXPECT_FALSE(c.modes[1]);
  EXPECT_TRUE(c.modes[2]);
  EXPECT_FALSE(c.golden);
  EXPECT_EQ(c.starsWon, 2);
  gd->setPlayer_checkpoints(1);
  EXPECT_EQ(card(0).starsWon, 1);
  // A checkpoint setting outside the record's rows wins nothing and reads nothing.
  for (std::int32_t mode : {3, -1, INT_MAX}) {
    gd->setPlayer_checkpoints(mode);
    EXPECT_EQ(card(0).starsWon, 0) << mode;
  }
  gd->setPlayer_checkpoints(0);

  draw();
  // Three icons on card 0, two of them set; the locked cards beside it have none.
  EXPECT_EQ(canvas.quadsOf(kModeIcons[0]).size(), 1u);
  EXPECT_EQ(canvas.quadsOf(kModeIcons[1]).size(), 0u);
  EXPECT_EQ(canvas.quadsOf(kModeIcons[2]).size(), 1u);
  EXPECT_EQ(canvas.quadsOf(kIconEmpty).size(), 1u);
  EXPECT_EQ(canvas.quadsOf(kIconGolden).size(), 0u);
  const std::vector<RecordedQuad> icons = {canvas.quadsOf(kModeIcons[0])[0], canvas.quadsOf(kIconEmpty)[0],
                                           canvas.quadsOf(kModeIcons[2])[0]};
  // n = 3: icon j from (j - 1.5) x 0.9 icon widths, 0.22 K s below the card's centre.
  for (int j = 0; j < 3; ++j) {
    EXPECT_NEAR(icons[j].minX(), 0.55f * kPw + (j - 1.5f) * 0.9f * 100.0f * 1.03f, 1e-2f) << j;
    EXPECT_NEAR(icons[j].maxY(), 0.83f * kH - 0.5f * kK - 0.22f * kK * 1.03f, 1e-2f) << j;
  }
  // Card 0's stars, drawn k = 2, 1, 0: the first two (k below the two won) filled, all at depth 30 in mode 7.
  ASSERT_GE(models.draws.size(), 3u);
  EXPECT_EQ(models.draws[0].file, kEmptyStarModel);
  EXPECT_EQ(models.draws[1].file, kStarModel);
  EXPECT_EQ(models.draws[2].file, kStarModel);
  EXPECT_FLOAT_EQ(models.draws[2].z(), 30.0f);
  // With no tilt the stars stand at (k - 0.73) x 0.23 pw s from the centre.
  const float cx = 0.55f * kPw;
  EXPECT_NEAR(models.draws[2].x(), cx - 0.73f * 0.23f * kPw * 1.03f, 1e-3f);
  EXPECT_NEAR(models.draws[0].x(), cx + 1.27f * 0.23f * kPw * 1.03f, 1e-3f);
  gd->setIPad(true);
  gd->setIRetina(true);
  draw();
  EXPECT_FLOAT_EQ(models.draws[0].z(), 40.0f);

  // Level 6 (easy menu position 8) holds a golden figure: a fourth icon, the row centred.
  gd->initGoldenPellinos();
  put(6, unlocked(6));
  gd->setGoldenPellino(6, true);
  EXPECT_TRUE(card(8).golden);
  setLevelTabOffset(*gd, 0, -8.0f * kPw);
  draw();
  const std::vector<RecordedQuad> golden = canvas.quadsOf(kIconGolden);
  ASSERT_EQ(golden.size(), 1u);
  EXPECT_NEAR(golden[0].minX(), 0.55f * kPw + 0.9f * 100.0f * 1.03f, 1e-2f);
  EXPECT_EQ(canvas.quadsOf(kIconEmpty).size(), 3u);
}

TEST_F(LevelSelect, TagsOfLockedFeaturedAndContestCards) {
  // Easy menu position 10 is level 21, position 11 level 22: both featured.
  put(21, unlocked(21));
  level_info unplayed = unlocked(22);
  unplayed.played = false;
  put(22, unplayed);
  EXPECT_STREQ(card(5).face, "Card-Locked-01-Easy.tga");  // level 30, never touched

  struct Case {
    std::int32_t slot;
    const char* tag;
  } cases[] = {{5, nullptr}, {10, kTagFeatured}, {11, kTagNewLevel}};  // a locked card is no news
  for (const Case& c : cases) {
    setLevelTabOffset(*gd, 0, -static_cast<float>(c.slot) * kPw);  // the card in the first place
    draw();
    std::vector<RecordedQuad> tags;
    for (const char* t : {kTagNewLevel, kTagFeatured, kTagContest}) {
      for (const RecordedQuad& q : canvas.quadsOf(t))
        if (q.minX() > 0.5f * kPw && q.minX() < 0.6f * kPw) tags.push_back(q);  // the first card's
    }
    if (!c.tag) {
      EXPECT_TRUE(tags.empty()) << c.slot;
      continue;
    }
    ASSERT_EQ(tags.size(), 1u) << c.slot;
    EXPECT_EQ(tags[0].sprite, c.tag) << c.slot;
    // The tag hangs from (0.02 pw s, 0.505 K s) of the card, at its sprite size.
    EXPECT_NEAR(tags[0].minX(), 0.55f * kPw + 0.02f * kPw * 1.03f, 1e-2f);
    EXPECT_NEAR(tags[0].maxY(), 0.83f * kH - 0.5f * kK + 0.505f * kK * 1.03f, 1e-2f);
    EXPECT_NEAR(tags[0].maxX() - tags[0].minX(), 100.0f * 1.03f, 1e-2f);
  }

  // The locked card shows no icons, no texts and no stars.
  setLevelTabOffset(*gd, 0, -5.0f * kPw);
  draw();
  EXPECT_EQ(canvas.textOf("6"), nullptr);
  EXPECT_EQ(canvas.textOf("POPCORNIA I"), nullptr);  // level 5 at position 7, also locked

  gd->setMenu_levels_tab(2);
  put(219, unlocked(219));  // hard position 27 is level 19, a contest winner
  const LevelCard c = card(27);
  EXPECT_TRUE(c.contest);
  EXPECT_STREQ(c.face, "Card-03-Hard.tga");
  setLevelTabOffset(*gd, 2, -27.0f * kPw);
  draw();
  EXPECT_EQ(canvas.quadsOf(kTagContest).size(), 1u);
}

TEST_F(LevelSelect, JokerCoverShowsItsProgressUntilTheStarsAreWon) {
  // Easy level 7 is at menu position 17; 37% of the 51 stars before it are won (19 stars).
  std::int32_t stars = 0;
  const std::int32_t* order = levelMenuOrder(0);
  for (std::int32_t p = 0; p < 17; ++p) {
    level_info info = unlocked(order[p]);
    for (std::int32_t g = 0; g < 3 && stars < 19; ++g, ++stars) info.goal_unlocked[0][g] = true;
    put(order[p], info);
  }
  LevelCard c = card(17);
  EXPECT_EQ(c.level, 7);
  EXPECT_TRUE(c.percentHidden);
  EXPECT_TRUE(c.locked);
  EXPECT_TRUE(c.played);
  EXPECT_EQ(c.percent, 37);
  EXPECT_STREQ(c.face, kCardJokerGolden);

  setLevelTabOffset(*gd, 0, -17.0f * kPw);
  draw();
  // One per-cent sign, light yellow over a black shadow one pixel right and down.
  std::vector<RecordedText> percent;
  for (const RecordedText& t : canvas.texts)
    if (t.text == "37% UNLOCKED") percent.push_back(t);
  ASSERT_EQ(percent.size(), 2u);
  EXPECT_FLOAT_EQ(percent[0].colour[0], 0.0f);
  EXPECT_FLOAT_EQ(percent[0].x - percent[1].x, 1.0f);
  EXPECT_FLOAT_EQ(percent[0].y - percent[1].y, -1.0f);
  EXPECT_FLOAT_EQ(percent[1].colour[0], 1.0f);
  EXPECT_FLOAT_EQ(percent[1].colour[1], 0.945098f);
  EXPECT_FLOAT_EQ(percent[1].colour[2], 0.572549f);
  // 0.9 base font sizes would make it wider than the card's line: shrunk onto it.
  EXPECT_NEAR(percent[1].scale, kCardLineWidth * kPw * 1.03f / 6.0f, 1e-3f);
  // On a narrower card the line is shrunk onto it, as the title is.
  gd->setPolaroid_width(200.0f);
  setLevelTabOffset(*gd, 0, -17.0f * 200.0f);
  draw();
  const RecordedText* narrow = nullptr;
  for (const RecordedText& t : canvas.texts)
    if (t.text == "37% UNLOCKED") narrow = &t;
  ASSERT_NE(narrow, nullptr);
  EXPECT_NEAR(RecordingCanvas::width(narrow->text, narrow->scale), kCardLineWidth * 200.0f * 1.03f, 1e-2f);
  gd->setPolaroid_width(kPw);
  setLevelTabOffset(*gd, 0, -17.0f * kPw);
  EXPECT_NE(canvas.textOf("JOKER CAT I"), nullptr);
  EXPECT_NE(canvas.textOf("18"), nullptr);
  EXPECT_TRUE(canvas.quadsOf(kTagNewLevel).empty() ||
              canvas.quadsOf(kTagNewLevel)[0].minX() > kPw);  // none on the joker itself

  // Every star before it won: shown as an open card, no NEW tag, no cover text.
  for (std::int32_t p = 0; p < 17; ++p) {
    level_info info = unlocked(order[p]);
    for (bool& g : info.goal_unlocked[0]) g = true;
    put(order[p], info);
  }
  c = card(17);
  EXPECT_FALSE(c.percentHidden);
  EXPECT_FALSE(c.locked);
  EXPECT_STREQ(c.face, kCardJokerGolden);
  draw();
  EXPECT_EQ(canvas.textOf("100% UNLOCKED"), nullptr);
  EXPECT_NE(canvas.textOf("JOKER CAT I"), nullptr);

  // A best time in the current setting reveals it whatever the stars.
  gd->setPlayer_checkpoints(2);
  level_info joker = GameData::freshLevelInfo(7);
  joker.best_time[2][0] = 61000;
  put(7, joker);
  EXPECT_FALSE(card(17).percentHidden);
}

TEST_F(LevelSelect, UserEntriesFollowTheBuiltInCardsAndTheMoreCardEndsTheRow) {
  gd->setMenu_levels_tab(3);
  gd->online_levels[4][0] = entry("FIRST ONLINE", "image", 5001);
  gd->online_levels[4][1] = entry("SECOND ONLINE", "image", 5002);
  gd->online_levels_count[4] = 2;
  level_info played = GameData::freshLevelInfo(5002);
  played.played = true;
  put(5002, played);

  LevelCard c = card(10);
  EXPECT_FALSE(c.builtIn);
  EXPECT_STREQ(c.title.c_str(), "FIRST ONLINE");
  EXPECT_EQ(c.luid, 5001);
  EXPECT_FALSE(c.locked);
  EXPECT_FALSE(c.played);
  EXPECT_STREQ(c.face, "Card-04-Extreme.tga");
  c = card(11);
  EXPECT_STREQ(c.title.c_str(), "SECOND ONLINE");
  EXPECT_TRUE(c.played);
  EXPECT_TRUE(card(12).more);
  EXPECT_EQ(card(12).title.length, 0);

  // A slot outside the row reads no list and answers the empty "more" card.
  for (std::int32_t slot : {-1, 13, 1000, INT_MAX, INT_MIN}) {
    const LevelCard out = card(slot);
    EXPECT_TRUE(out.more) << slot;
    EXPECT_EQ(out.luid, 0) << slot;
  }

  // An entry without a name is still a level, titled as the finish screen titles it.
  gd->online_levels[4][1] = entry("", "image", 5002);
  EXPECT_STREQ(card(11).title.c_str(), "Level");

  // A missing or damaged entry is an empty, unplayed card with level id 0.
  gd->online_levels[4][1] = platform::PlistValue::string("not a dictionary");
  c = card(11);
  EXPECT_EQ(c.title.length, 0);
  EXPECT_EQ(c.luid, 0);

  // A name longer than the text holds is cut, not dropped, and shrunk onto the card.
  gd->online_levels[4][0] = entry(std::string(300, 'W'), "image", 5001);
  const auto kept = static_cast<std::size_t>(card(10).title.length);
  EXPECT_GE(kept, 255u);
  EXPECT_LE(kept, 256u);
  setLevelTabOffset(*gd, 3, -10.0f * kPw);
  draw();
  const RecordedText* title = canvas.textOf(std::string(kept, 'W'));
  ASSERT_NE(title, nullptr);
  EXPECT_NEAR(RecordingCanvas::width(title->text, title->scale), kCardLineWidth * kPw * 1.03f, 1e-2f);
  // A line starts a twentieth of the card right of centred, unless it would then end past
  // the card's text area (0.42 of the card right of the centre).
  const struct {
    float width, left;
  } lines[] = {{100.0f, -50.0f + 15.0f}, {222.0f, -111.0f + 15.0f}, {240.0f, -114.0f}, {252.0f, -126.0f}};
  for (const auto& l : lines) EXPECT_NEAR(cardLineLeft(l.width, 300.0f), l.left, 1e-4f) << l.width;
  // The user cards have no stars and only empty icons; the "more" card has no texts.
  EXPECT_EQ(models.draws.size(), 1u);  // the balance star alone
  EXPECT_EQ(canvas.quadsOf(kIconEmpty).size(), 6u);
  for (const char* icon : kModeIcons) EXPECT_TRUE(canvas.quadsOf(icon).empty());
  EXPECT_EQ(canvas.textOf("13"), nullptr);

  // The downloaded levels of the tab in the same places when it has no online entries.
  gd->online_levels_count[4] = 0;
  gd->addLevelToDownloadedList(entry("DOWNLOADED", "id", 6001, 3));
  EXPECT_STREQ(card(10).title.c_str(), "DOWNLOADED");
  EXPECT_EQ(card(10).luid, 6001);
  EXPECT_TRUE(card(11).more);
}

TEST_F(LevelSelect, ScrollOffsetPlacesAndCullsTheCards) {
  // Offset 0 on 1024 x 768: slots 0-3 drawn, slot 4 starts past the right edge.
  draw();
  std::vector<RecordedQuad> shadows = canvas.quadsOf(kCardShadow);
  ASSERT_EQ(shadows.size(), 4u);
  std::vector<RecordedQuad> f = faces();
  ASSERT_EQ(f.size(), 4u);
  EXPECT_NEAR((f[0].minX() + f[0].maxX()) / 2.0f, 160.3008f, 1e-3f);
  EXPECT_NEAR((f[0].minY() + f[0].maxY()) / 2.0f, 426.24f, 1e-3f);
  EXPECT_NEAR((f[3].minX() + f[3].maxX()) / 2.0f, 3.55f * kPw, 1e-2f);
  EXPECT_NEAR(f[0].maxX() - f[0].minX(), kPw * 1.03f, 1e-3f);
  EXPECT_NEAR(shadows[3].maxX() - shadows[3].minX(), kPw * 1.03f * 347.0f / 330.0f, 1e-3f);
  // Each later card a hundredth further back, its face over its shadow; drawn from the far
  // end, so that a nearer card lies over the one behind it though each is flushed alone.
  EXPECT_NEAR(f[0].z(), 6.0075f, 1e-5f);
  EXPECT_NEAR(f[1].z(), 5.9975f, 1e-5f);
  EXPECT_LT(shadows[3].z(), f[0].z());
  const std::vector<RecordedQuad> drawn = canvas.quadsOf(kCardShadow);
  for (std::size_t k = 1; k < drawn.size(); ++k) EXPECT_GT(drawn[k].z(), drawn[k - 1].z());

  // Scrolled by 2.5 cards: slots 0 and 1 end before the left edge (x + 1.2 pw <= 0).
  setLevelTabOffset(*gd, 0, -2.5f * kPw);
  draw();
  f = faces();
  ASSERT_EQ(f.size(), 5u);  // slots 2-6: slot 6 starts 4 pixels inside the right edge
  EXPECT_NEAR((f[0].minX() + f[0].maxX()) / 2.0f, 0.05f * kPw, 1e-2f);
  EXPECT_NEAR((f[2].minX() + f[2].maxX()) / 2.0f, 2.05f * kPw, 1e-2f);

  // Scrolled to the end of the row: the "more" card shows last, with no texts.
  setLevelTabOffset(*gd, 0, -47.0f * kPw);
  draw();
  f = faces();
  ASSERT_EQ(f.size(), 3u);  // slot 46 still reaches onto the screen
  EXPECT_EQ(f[2].sprite, kCardMore);
  EXPECT_EQ(canvas.textOf("49"), nullptr);
}

TEST_F(LevelSelect, CardsTiltByTheirAngleAndRowsPastTheTableStayUpright) {
  std::vector<float> angles(1000, 0.0f);
  angles[1] = 0.05f;
  put(2, unlocked(2));
  draw(angles);
  const RecordedQuad face = faces()[1];
  // Turned about its centre by 0.05 rad (frame 0: no swing): the top-left corner (index 3)
  // moved by the rotation.
  const float cx = kPw + 0.55f * kPw, cy = 0.83f * kH - 0.5f * kK;
  const float hx = -0.5f * kPw * 1.03f, hy = 0.5f * kK * 1.03f;
  EXPECT_NEAR(face.corners[9], cx + hx * std::cos(0.05f) - hy * std::sin(0.05f), 1e-2f);
  EXPECT_NEAR(face.corners[10], cy + hx * std::sin(0.05f) + hy * std::cos(0.05f), 1e-2f);

  EXPECT_FLOAT_EQ(cardBaseTilt(angles, 1), 0.05f);
  EXPECT_FLOAT_EQ(cardBaseTilt(angles, 1000), 0.0f);
  EXPECT_FLOAT_EQ(cardBaseTilt(angles, -1), 0.0f);
  EXPECT_FLOAT_EQ(cardBaseTilt({}, 0), 0.0f);
  angles[2] = NAN;
  EXPECT_FLOAT_EQ(cardBaseTilt(angles, 2), 0.0f);

  // A full online list puts slots past the angle table on screen: drawn upright, no read past it.
  gd->setMenu_levels_tab(1);
  for (int k = 0; k < 1000; ++k) gd->online_levels[2][k] = entry("U" + std::to_string(k), "image", 9000 + k);
  gd->online_levels_count[2] = 1000;
  setLevelTabOffset(*gd, 1, -1040.0f * kPw);
  const std::span<const float> short_table(angles.data(), 1000);
  draw(short_table);
  const std::vector<RecordedQuad> far = faces();
  ASSERT_EQ(far.size(), 5u);  // slots 1039-1043; the "more" card (1045) is further on
  for (const RecordedQuad& q : far) EXPECT_NEAR(q.corners[9], q.corners[0], 1e-3f);  // upright
  EXPECT_NE(canvas.textOf("U995"), nullptr);
}

TEST_F(LevelSelect, PointerPressesACardOrTheBackButton) {
  const float cx = 0.55f * kPw, cy = 0.83f * kH - 0.5f * kK;
  pointAt(cx, cy);
  draw();
  std::vector<RecordedQuad> f = faces();
  EXPECT_NEAR(f[0].maxX() - f[0].minX(), kPw * 1.133f, 1e-3f);
  EXPECT_NEAR(f[1].maxX() - f[1].minX(), kPw * 1.03f, 1e-3f);
  EXPECT_EQ(canvas.quadsOf(kLevelSelectBackPressed).size(), 0u);

  // On the back button: its pressed look, and no card grows.
  pointAt(0.05f * kW + 10.0f, 0.99f * kH - 10.0f);
  draw();
  const std::vector<RecordedQuad> back = canvas.quadsOf(kLevelSelectBackPressed);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_NEAR(back[0].minX(), 0.05f * kW, 1e-3f);
  EXPECT_NEAR(back[0].maxY(), 0.99f * kH, 1e-3f);
  EXPECT_FLOAT_EQ(back[0].z(), 30.0f);
  for (const RecordedQuad& q : faces()) EXPECT_NEAR(q.maxX() - q.minX(), kPw * 1.03f, 1e-3f);
}

TEST_F(LevelSelect, StarBalanceAndTheUnlockStar) {
  gd->setStars_bank(17);
  draw();
  const float q = 0.25f * kPw;
  const RecordedText* number = canvas.textOf("17");
  ASSERT_NE(number, nullptr);
  EXPECT_FLOAT_EQ(number->scale, 1.25f * kF);
  EXPECT_FLOAT_EQ(number->colour[0], 1.0f);
  EXPECT_NEAR(number->x, 0.96f * kW - RecordingCanvas::width("17", 1.25f * kF) - std::floor(1.1f * q), 1e-3f);
  EXPECT_FLOAT_EQ(number->y, std::floor(0.98f * kH - 0.1f * q));
  ASSERT_EQ(models.draws.size(), 1u);  // every card locked: the balance star alone
  const StarDraw balance = models.draws[0];
  EXPECT_EQ(balance.file, kStarModel);
  EXPECT_NEAR(balance.x(), 0.96f * kW - q / 2.0f, 1e-3f);
  EXPECT_NEAR(balance.y(), 0.98f * kH - q / 2.0f, 1e-3f);
  EXPECT_FLOAT_EQ(balance.z(), 30.0f);

  // At tick 0 the unlock star lies on the balance star; at 10 it reached the card; it
  // fades to nothing at 30 and a timer past either end holds there.
  gd->setAnimate_level_unlock(true);
  gd->setLevel_unlock_slot_id(3);
  const LevelSelectRow row = levelSelectRow(*gd);
  const float gx = 2.0f * kPw + 0.5f * kPw;
  struct Case {
    std::int32_t t;
    float x, y, scale, alpha;
  } cases[] = {
      {0, 0.96f * kW - q / 2.0f, 0.98f * kH - q / 2.0f, 0.4f, 1.0f},
      {10, gx, 0.5f * kH, 0.55f, 1.0f},
      {20, gx, 0.5f * kH, 1.55f, 0.5f},
      {30, gx, 0.5f * kH, 2.55f, 0.0f},
      {500, gx, 0.5f * kH, 2.55f, 0.0f},
      {-7, 0.96f * kW - q / 2.0f, 0.98f * kH - q / 2.0f, 0.4f, 1.0f},
  };
  for (const Case& c : cases) {
    const UnlockStar s = unlockStar(*gd, canvas.metrics(), row, c.t);
    EXPECT_NEAR(s.x, c.x, 1e-3f) << c.t;
    EXPECT_NEAR(s.y, c.y, 1e-3f) << c.t;
    EXPECT_NEAR(s.scale, c.scale, 1e-5f) << c.t;
    EXPECT_NEAR(s.alpha, c.alpha, 1e-6f) << c.t;
  }
  gd->setLevel_unlock_timer(0);
  if (gd->ianimator()) gd->ianimator()->setFrame(25);  // the balance star swings, the unlock star does not
  draw();
  ASSERT_EQ(models.draws.size(), 2u);
  EXPECT_FLOAT_EQ(models.draws[1].x(), models.draws[0].x());
  EXPECT_FLOAT_EQ(models.draws[1].y(), models.draws[0].y());
  EXPECT_FLOAT_EQ(models.draws[1].opacity, 1.0f);
}

TEST_F(LevelSelect, FrameOrderAndATabOutsideTheLists) {
  put(1, unlocked(1));
  draw();
  ASSERT_FALSE(canvas.quads.empty());
  EXPECT_EQ(canvas.quads[0].sprite, kLevelSelectBackground);
  EXPECT_NEAR(canvas.quads[0].maxX(), kW, 1e-3f);
  EXPECT_NEAR(canvas.quads[0].maxY(), kH, 1e-3f);
  // The difficulty cards come last, in the level selection's look with the easy tab chosen.
  EXPECT_EQ(canvas.quadsOf("Menu-Item-Easy-Pressed.tga").size(), 1u);
  EXPECT_EQ(canvas.quads.back().sprite, "Menu-Item-Bottom-Bar.tga");
  // Stars in mode 7, the overlay back in 8 after them.
  const auto seven = std::find(canvas.events.begin(), canvas.events.end(), "mode 7");
  ASSERT_NE(seven, canvas.events.end());
  EXPECT_EQ(*std::next(seven), "mode 8");
  EXPECT_EQ(canvas.events.back(), "mode 8");
  EXPECT_EQ(canvas.metrics().elementWidth, 100.0f);  // the back button's size, stored again

  for (std::int32_t tab : {-1, 4, 1000}) {
    gd->setMenu_levels_tab(tab);
    draw();
    EXPECT_TRUE(faces().empty()) << tab;
    EXPECT_TRUE(canvas.quadsOf(kCardShadow).empty()) << tab;
    EXPECT_EQ(canvas.quadsOf(kLevelSelectBack).size(), 1u) << tab;
    EXPECT_EQ(models.draws.size(), 1u) << tab;
  }
}

}  // namespace
