// The achievements and leaderboards panels over the recording canvas: the rows of the five
// achievements with their pictures, texts and progress, the identifiers they are matched
// by, and the rows of a board from empty to full, with long names kept before the scores.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include "RecordingCanvas.h"
#include "game/state/GameData.h"
#include "screens/AchievementsPanel.h"
#include "screens/UiMetrics.h"

namespace {

constexpr float W = 1024.0f, H = 768.0f;  // ui scale 1, base font 46.08
// Base font size, 0.06 H = 46.08; the panels' text scales are multiples of it.
constexpr float B = 0.06f * H;

// SetUp sets a 1024 by 768 screen before initUiMetrics so the metrics are built for that size.
class AchievementsPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    gd.setScreen_max_x(1024);
    gd.setScreen_max_y(768);
    initUiMetrics(canvas.metrics(), gd, 0.0);
    // The pointer is placed at INT_MIN on both axes so that no button is drawn pressed.
    canvas.metrics().pointerFromTop = static_cast<float>(INT_MIN);
    canvas.metrics().pointerFromLeft = static_cast<float>(INT_MIN);
    // This picture is 200 wide, and every row picture is expected at 0.4 of that, 80 pixels.
    canvas.setSprite("Achievement-GameCompleted.png", 200, 150);
  }
  void draw() {
    canvas.clear();
    drawAchievementsPanel(gd, canvas);
  }
  void addAchievement(const std::string& id, bool unlocked, float percent) {
    achievement a;
    a.identifier = id;
    a.unlocked = unlocked;
    a.percent = percent;
    // ASSERT in a void helper ends only the helper; the test still goes on.
    ASSERT_TRUE(gd.achievements_append(a));
  }
  // Finds the first text within 0.01 of y in the given font, or null if there is none. Rows are
  // told apart by y, and title and status on one line by font.
  const RecordedText* textAt(float y, int font) {
    for (const RecordedText& t : canvas.texts)
      if (std::fabs(t.y - y) < 1e-2f && t.font == font) return &t;
    return nullptr;
  }

  GameData gd;
  RecordingCanvas canvas;
};

TEST_F(AchievementsPanel, WithNoRecordsOnlyTheFrameAndTitleShow) {
  gd.setAchievements_on(true);
  // Both pages are switched on, and only the achievements title is expected.
  gd.setGc_leaderboards_on(true);  // the achievements page wins
  draw();
  ASSERT_EQ(canvas.texts.size(), 1u);
  EXPECT_EQ(canvas.texts[0].text, "ACHIEVEMENTS");
  EXPECT_FLOAT_EQ(canvas.texts[0].x, 0.5f * W - 0.5f * RecordingCanvas::width("ACHIEVEMENTS", 1.4f * B));
  EXPECT_FLOAT_EQ(canvas.texts[0].y, 0.92f * H);
  for (const RecordedQuad& q : canvas.quads)
    EXPECT_TRUE(q.sprite == "black.png" || q.sprite == "Level-Editor-Pause-Background.png" ||
                q.sprite == "Menu-Item-Back.tga")
        << q.sprite;
  // at(0) throws if no Back quad was drawn; z 101 puts the button in front.
  EXPECT_EQ(canvas.quadsOf("Menu-Item-Back.tga").at(0).z(), 101.0f);
}

TEST_F(AchievementsPanel, RowsShowPicturesTextsAndStateFromTheirRecords) {
  // Ids with and without the "mac." part, plus one that matches no entry.
  addAchievement("achievement.mac.all_stars", true, 100.0f);
  addAchievement("achievement.build_a_level", false, 0.0f);
  addAchievement("achievement.mac.collect_5000_coins", false, 12.5f);
  addAchievement("achievement.all_easy_stars", true, 100.0f);
  addAchievement("achievement.mac.something_new", false, 50.0f);
  gd.setAchievements_on(true);
  // The 30 shifts every row down: row 1 sits at 614.4 - 115.2 - 30 = 469.2.
  gd.setSettings_pos_y(30.0f);
  draw();

  struct Row {
    const char* picture;
    float alpha;
    const char* title;
    const char* line1;
    const char* status;
    const char* line2;
  };
  // Locked rows draw their picture at alpha 0.2. The unknown id falls back to the GameCompleted
  // picture with empty texts.
  const Row rows[5] = {
      {"Achievement-GameCompleted.png", 1.0f, "Get All Stars", "Helped Tolvar to complete his star collection!", "",
       "It's... Marvelous!"},
      {"Achievement-SharingIsCaring.png", 0.2f, "Secret No. 1", "Hint: sharing is caring!", "LOCKED", ""},
      {"Achievement-TavernDoor.png", 0.2f, "Tavern Door", "Collect 5000 coins to pay for the broken tavern door.",
       "12.50%", ""},
      {"Achievement-EasyStars.png", 1.0f, "Get All Stars On Easy Levels", "Well done, you're awesome!", "", ""},
      {"Achievement-GameCompleted.png", 0.2f, "", "", "", ""},
  };
  // The text column is at 512 - 960 / 4.3 ≈ 288.74, and the picture column is centred at 512 - 960
  // / 2.8 ≈ 169.14.
  const float xt = 0.5f * W - 1.25f * H / 4.3f;
  const float xp = 0.5f * W - 1.25f * H / 2.8f;
  const auto pictureQuads = [&](const std::string& name) { return canvas.quadsOf(name); };
  int completedSeen = 0;
  for (int i = 0; i < 5; ++i) {
    const float y = 0.8f * H - 0.15f * H * float(i) - 30.0f;
    const auto pictures = pictureQuads(rows[i].picture);
    const RecordedQuad* picture = nullptr;
    for (const RecordedQuad& q : pictures)
      if (std::fabs(q.maxY() - y) < 1e-2f) picture = &q;
    ASSERT_NE(picture, nullptr) << i;
    if (std::string(rows[i].picture) == "Achievement-GameCompleted.png") ++completedSeen;
    EXPECT_FLOAT_EQ(picture->colour[3], rows[i].alpha) << i;
    EXPECT_NEAR(0.5f * (picture->minX() + picture->maxX()), xp, 1e-2f);
    // Every picture is 80 wide, even those whose sprite size was never set.
    EXPECT_NEAR(picture->maxX() - picture->minX(), 200.0f * 0.4f, 1e-3f);  // every picture the first one's size

    const RecordedText* title = textAt(y, 0);
    ASSERT_NE(title, nullptr) << i;
    EXPECT_EQ(title->text, rows[i].title);
    EXPECT_FLOAT_EQ(title->x, xt);
    // The first line is 0.045 H under the title in font 0, and the status shares that y in font 1,
    // centred on the picture column.
    const RecordedText* line1 = textAt(y - 0.045f * H, 0);
    ASSERT_NE(line1, nullptr) << i;
    EXPECT_EQ(line1->text, rows[i].line1);
    const RecordedText* status = textAt(y - 0.045f * H, 1);
    ASSERT_NE(status, nullptr) << i;
    EXPECT_EQ(status->text, rows[i].status);
    EXPECT_NEAR(status->x + 0.5f * RecordingCanvas::width(status->text, status->scale), xp, 1e-2f);
    EXPECT_FLOAT_EQ(status->colour[0], 1.0f);
    const RecordedText* line2 = textAt(y - 0.08f * H, 0);
    ASSERT_NE(line2, nullptr) << i;
    EXPECT_EQ(line2->text, rows[i].line2);
    EXPECT_FLOAT_EQ(line2->colour[0], 0.04f);
  }
  // Row 0 and the unknown row 4 both use this picture.
  EXPECT_EQ(completedSeen, 2);
  // The statuses share one size, also beside a first line that had to shrink (row 3's).
  const RecordedText* locked = canvas.textOf("LOCKED");
  const RecordedText* progress = canvas.textOf("12.50%");
  ASSERT_TRUE(locked && progress);
  EXPECT_FLOAT_EQ(locked->scale, progress->scale);
  // The long first line shrinks, but the status beside it keeps the common size.
  EXPECT_LT(canvas.textOf("Collect 5000 coins to pay for the broken tavern door.")->scale, progress->scale);
  // Every line ends inside the panel.
  for (const RecordedText& t : canvas.texts)
    EXPECT_LE(t.x + RecordingCanvas::width(t.text, t.scale), 0.5f * W + 0.65f * H) << t.text;
}

TEST_F(AchievementsPanel, IdentifiersMatchWithOrWithoutTheMacPartAndNothingElse) {
  struct Case {
    const char* id;
    const char* title;  // null: no entry
  };
  // The "mac." part after "achievement." is optional. A bare key, an empty key, a trailing space
  // or an added suffix each find nothing.
  const Case cases[] = {{"achievement.mac.all_stars", "Get All Stars"},
                        {"achievement.all_stars", "Get All Stars"},
                        {"achievement.mac.zadodiz_restart", "Vedaredoz"},
                        {"achievement.zadodiz_restart", "Vedaredoz"},
                        {"achievement.collect_5000_coins", "Tavern Door"},
                        {"all_stars", nullptr},
                        {"achievement.mac.", nullptr},
                        {"achievement.all_stars2", nullptr},
                        {"achievement.mac.all_stars ", nullptr},
                        {"", nullptr}};
  for (const Case& c : cases) {
    const AchievementText* t = achievementText(c.id);
    if (!c.title) {
      EXPECT_EQ(t, nullptr) << c.id;
      continue;
    }
    ASSERT_NE(t, nullptr) << c.id;
    EXPECT_STREQ(t->title, c.title);
  }
}

TEST_F(AchievementsPanel, ProgressIsAPercentHeldBetweenNoneAndAll) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float percent;
    const char* text;
  } cases[] = {
      {0.0f, "0.00%"},  {12.5f, "12.50%"},  {99.999f, "100.00%"}, {100.0f, "100.00%"},
      {-4.0f, "0.00%"}, {1e30f, "100.00%"}, {nan, "0.00%"},       {-std::numeric_limits<float>::infinity(), "0.00%"}};
  // Two decimals, clamped to 0 to 100: 99.999 rounds to "100.00%", and NaN and negative infinity
  // give "0.00%".
  for (const auto& c : cases) EXPECT_EQ(achievementProgressText(c.percent), c.text) << c.percent;
}

TEST_F(AchievementsPanel, ACountBeyondTheTableListsOnlyTheRecordsHeld) {
  for (int i = 0; i < 5; ++i) addAchievement("achievement.all_stars", false, 0.0f);
  gd.setAchievements_on(true);
  // A count above the five records held still draws only five rows.
  gd.setAchievements_count(1000);
  draw();
  EXPECT_EQ(canvas.quadsOf("Achievement-GameCompleted.png").size(), 5u);
  // A negative count draws no rows.
  gd.setAchievements_count(-3);
  draw();
  EXPECT_TRUE(canvas.quadsOf("Achievement-GameCompleted.png").empty());
}

// An empty board says so under its icon, rather than leave the panel blank as if it were
// still loading; it shows no column headings.
TEST_F(AchievementsPanel, AnEmptyBoardSaysItHasNoScoresYet) {
  // Only the leaderboards page is on, so that page is drawn.
  gd.setGc_leaderboards_on(true);
  const char* icons[3] = {"Menu-Item-Checkpoints-02-Some.tga", "Menu-Item-Checkpoints-01-Extra.tga",
                          "Menu-Item-Checkpoints-03-None.tga"};
  // The three settings' pictures share one size, as the art has them.
  for (const char* icon : icons) canvas.setSprite(icon, 80, 60);
  // Boards 0, 1 and 2 show the Some, Extra and None icons, in that order.
  for (int board = 0; board < 3; ++board) {
    gd.setLeaderboard_checkpoints(board);
    draw();
    // The title plus the two lines of the empty message.
    ASSERT_EQ(canvas.texts.size(), 3u);
    EXPECT_EQ(canvas.texts[0].text, "LEADERBOARDS");
    const RecordedText* none = canvas.textOf("NO SCORES YET");
    ASSERT_NE(none, nullptr);
    EXPECT_NE(canvas.textOf("FINISH LEVELS TO SCORE POINTS"), nullptr);
    // Centred on the rows' span, below the icon.
    const float leftX = 0.5f * W - 1.25f * H / 2.5f, panelRight = 0.5f * W + 0.6f * H;
    // leftX = 128 and panelRight = 972.8, so the message is centred on 550.4.
    EXPECT_NEAR(none->x + 0.5f * RecordingCanvas::width(none->text, none->scale), 0.5f * (leftX + panelRight), 1e-3f);
    EXPECT_LT(none->y, 0.72f * H);
    EXPECT_EQ(canvas.textOf("PLAYER"), nullptr);
    const auto icon = canvas.quadsOf(icons[board]);
    ASSERT_EQ(icon.size(), 1u);
    // The 80-wide icon is drawn 96 wide, centred: minX = 512 - 48 = 464.
    EXPECT_FLOAT_EQ(icon[0].minX(), 0.5f * W - 0.5f * 96.0f);
    EXPECT_FLOAT_EQ(icon[0].maxY(), 0.82f * H);
    EXPECT_FLOAT_EQ(icon[0].maxX() - icon[0].minX(), 96.0f);
  }
  // A board that does not exist shows no icon and no rows.
  gd.addLeaderboardEntry(0, "someone", 1, "10");
  // Board numbers out of range, INT_MAX included, draw neither rows nor icon.
  for (int board : {-1, 3, INT_MAX}) {
    gd.setLeaderboard_checkpoints(board);
    draw();
    EXPECT_EQ(canvas.textOf("1. someone"), nullptr);
    for (const char* name : icons) EXPECT_TRUE(canvas.quadsOf(name).empty());
  }
}

TEST_F(AchievementsPanel, BoardRowsShowRankNameAndScoreAndAFullBoardStaysInsideThePanel) {
  gd.setGc_leaderboards_on(true);
  gd.setLeaderboard_checkpoints(1);
  // The 12 moves headings and rows down by 12.
  gd.setSettings_pos_y(12.0f);
  const float leftX = 0.5f * W - 1.25f * H / 2.5f;
  // 512 + 0.25 * 960 = 752, the left edge of the score column.
  const float rightX = 0.5f * W + 0.25f * 1.25f * H;
  for (int e = 0; e < 20; ++e)
    gd.addLeaderboardEntry(1, "Player " + std::to_string(e + 1), e + 1, std::to_string(5000 - e));
  ASSERT_EQ(gd.getLeaderboardCount(1), 20);
  draw();
  // The headings take the first row: what the columns hold, and the scores' unit.
  const LeaderboardRowLayout rows = leaderboardRowLayout(21, H, B);
  EXPECT_LT(rows.pitch, 0.04f * H);
  EXPECT_NEAR(rows.scale / (0.7f * B), rows.pitch / (0.04f * H), 1e-5f);  // shrunk alike
  const RecordedText* player = canvas.textOf("PLAYER");
  const RecordedText* score = canvas.textOf("SCORE (POINTS)");
  ASSERT_NE(player, nullptr);
  ASSERT_NE(score, nullptr);
  // The headings sit one pitch below 0.72 H.
  EXPECT_NEAR(player->y, 0.72f * H - rows.pitch - 12.0f, 1e-3f);
  EXPECT_NEAR(score->y, player->y, 1e-3f);
  EXPECT_FLOAT_EQ(player->x, leftX);
  EXPECT_FLOAT_EQ(score->x, rightX);
  EXPECT_EQ(canvas.textOf("NO SCORES YET"), nullptr);
  for (int e = 0; e < 20; ++e) {
    const RecordedText* left = canvas.textOf(std::to_string(e + 1) + ". Player " + std::to_string(e + 1));
    const RecordedText* right = canvas.textOf(std::to_string(5000 - e));
    ASSERT_NE(left, nullptr) << e;
    ASSERT_NE(right, nullptr) << e;
    // The headings take row 1, so entry e sits e + 2 pitches below 0.72 H.
    const float y = 0.72f * H - float(e + 2) * rows.pitch - 12.0f;
    EXPECT_NEAR(left->y, y, 1e-3f);
    EXPECT_NEAR(right->y, y, 1e-3f);
    EXPECT_FLOAT_EQ(left->x, leftX);
    EXPECT_FLOAT_EQ(right->x, rightX);
    EXPECT_FLOAT_EQ(left->scale, rows.scale);
    EXPECT_FLOAT_EQ(left->colour[0], 0.0f);
    EXPECT_EQ(left->font, 0);
  }
  // The last row, hanging down by its scale, stays above the panel's bottom rim (at 0.025 H).
  EXPECT_GE(0.72f * H - 21.0f * rows.pitch - rows.scale, 0.025f * H);

  // Up to fifteen rows keep the plain pitch and size.
  for (int n : {0, 1, 15}) {
    // At fifteen rows or fewer, the pitch is 0.04 H = 30.72 and the scale is 0.7 B = 32.256.
    const LeaderboardRowLayout l = leaderboardRowLayout(n, H, B);
    EXPECT_FLOAT_EQ(l.pitch, 0.04f * H) << n;
    EXPECT_FLOAT_EQ(l.scale, 0.7f * B) << n;
  }
}

TEST_F(AchievementsPanel, LongNamesShrinkThenLoseTheirEndBeforeTheScore) {
  gd.setGc_leaderboards_on(true);
  gd.setLeaderboard_checkpoints(2);
  const std::string longer(40, 'N');  // shrinks to fit
  const std::string huge(300, 'M');   // beyond the overlay's text, cut
  std::string wide;
  // A hundred two-byte UTF-8 characters, 200 bytes in all.
  for (int i = 0; i < 100; ++i) wide += "\xC3\xA9";  // two bytes a character
  gd.addLeaderboardEntry(2, longer, 1, "99:99:999");
  gd.addLeaderboardEntry(2, huge, 2, "12");
  gd.addLeaderboardEntry(2, wide, 3, "11");
  draw();
  const float leftX = 0.5f * W - 1.25f * H / 2.5f;
  const float rightX = 0.5f * W + 0.25f * 1.25f * H;
  const RecordedText* a = canvas.textOf("1. " + longer);
  ASSERT_NE(a, nullptr);
  EXPECT_LT(a->scale, 0.7f * B);
  EXPECT_FLOAT_EQ(a->x, leftX);
  // The shrunk name still ends before the score column.
  EXPECT_LE(a->x + RecordingCanvas::width(a->text, a->scale), rightX);
  int cut = 0;
  for (const RecordedText& t : canvas.texts) {
    // rfind at position 0 tests for a prefix; only rows 2 and 3 are counted.
    if (t.text.rfind("2. MMM", 0) != 0 && t.text.rfind("3. \xC3\xA9", 0) != 0) continue;
    ++cut;
    EXPECT_EQ(t.text.substr(t.text.size() - 3), "...");
    EXPECT_LE(t.x + RecordingCanvas::width(t.text, t.scale), rightX);
    // Shrinking stops at 0.6 of the row scale; text that still overflows is then cut.
    EXPECT_FLOAT_EQ(t.scale, 0.6f * 0.7f * B);
    // Cut between characters: never a lead byte without its continuation.
    if (t.text[0] == '3') {
      // The "3. " prefix and the "..." suffix are stripped so only the name's bytes remain.
      const std::string body = t.text.substr(3, t.text.size() - 6);
      ASSERT_EQ(body.size() % 2, 0u);
      for (std::size_t i = 0; i < body.size(); i += 2) EXPECT_EQ(body.substr(i, 2), "\xC3\xA9");
    }
  }
  // Both the 300-character name and the two-byte one had to be cut.
  EXPECT_EQ(cut, 2);
  // The long score text is still drawn next to the shrunk name.
  EXPECT_NE(canvas.textOf("99:99:999"), nullptr);
}

}  // namespace
