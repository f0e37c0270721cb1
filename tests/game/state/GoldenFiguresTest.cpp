/*
 * Tests the golden-figure table, the overall score for each play mode, and the progress summary
 * file. Figures are looked up by level id. The score is checked with worked totals as levels are
 * finished and figures are found. The summary is written to a temporary folder and compared line
 * by line.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PrefsTestSupport.h"
#include "TestSupport.h"

namespace {

// initGoldenPellinos fills seven entries with these level ids, each one locked.
TEST(GoldenFigures, SevenLevelsFoundOneByOne) {
  auto g = newStore();
  g->initGoldenPellinos();
  const std::int32_t levels[7] = {6, 28, 123, 135, 218, 303, 305};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(g->goldenpellinos[i], (goldenpellino{levels[i], false}));

  g->setGoldenPellino(28, true);
  // The two-argument form looks the figure up by level id. An id with no entry changes nothing and
  // is not counted.
  g->setGoldenPellino(999, true);  // no figure there
  EXPECT_TRUE(g->isGoldenPellinoUnlocked(28));
  EXPECT_FALSE(g->isGoldenPellinoUnlocked(6));
  EXPECT_FALSE(g->isGoldenPellinoUnlocked(999));
  EXPECT_EQ(g->getUnlockedGoldenPellinoCount(), 1);

  // The three-argument form finds the entry for level 6 and leaves level 40 unlocked. A first id
  // with no entry, such as 7, leaves the count at 2.
  g->setGoldenPellino(6, 40, true);
  g->setGoldenPellino(7, 41, true);  // no such entry
  EXPECT_TRUE(g->isGoldenPellinoUnlocked(40));
  EXPECT_EQ(g->getUnlockedGoldenPellinoCount(), 2);

  // Reset clears only the found flags. Level ids stay, so the same figure can be found again.
  g->resetGoldenPellinos();
  EXPECT_EQ(g->getUnlockedGoldenPellinoCount(), 0);
  EXPECT_EQ(g->goldenpellinos[1].luid, 28);
  g->setGoldenPellino(28, true);  // found again after the reset
  EXPECT_TRUE(g->isGoldenPellinoUnlocked(28));
}

class OverallScore : public ::testing::Test {
 protected:
  // Achievements and figures are set up before resetGameProgress(false), so a fresh game scores
  // only its start levels.
  void SetUp() override {
    g->initAchievements();
    g->initGoldenPellinos();
    g->resetGameProgress(false);
  }
  // Copies the level_info, writes the best time into slot 0 of the mode, sets or clears all goals
  // of that mode, and stores the copy back.
  void finish(std::int32_t luid, std::int32_t mode, std::int32_t time, bool goals) {
    level_info info = g->getLevelInfo(luid);
    info.best_time[mode][0] = time;
    std::fill(std::begin(info.goal_unlocked[mode]), std::end(info.goal_unlocked[mode]), goals);
    g->setLevelInfo(luid, info);
  }
  LogCapture log;
  std::unique_ptr<GameData> g = newStore();
};

TEST_F(OverallScore, FreshGameScoresTheStartLevels) {
  for (int mode = 0; mode < 3; ++mode) EXPECT_EQ(g->calculateOverallScore(mode), 1200000) << mode;
  // Mode 3 lies outside the three play modes and scores 0.
  EXPECT_EQ(g->calculateOverallScore(3), 0);
}

TEST_F(OverallScore, TimesGoalsFiguresAndLocks) {
  finish(1, 0, 20000, true);
  // Worked example: mode 0 goes from 1200000 to 1200000 - 300000 + 3580000 = 4480000. Level 1's
  // start value is replaced by its finished value, and modes 1 and 2 stay unchanged.
  EXPECT_EQ(g->calculateOverallScore(0), 1200000 - 300000 + 3580000);
  EXPECT_EQ(g->calculateOverallScore(1), 1200000);
  EXPECT_EQ(g->calculateOverallScore(2), 1200000);

  // A time of 3000000 with no goals leaves the total at 4480000, and so does the locked level 5.
  finish(2, 0, 3000000, false);  // slower than the cap counts as the cap
  finish(5, 0, 1000, true);      // locked: worth nothing
  EXPECT_EQ(g->calculateOverallScore(0), 4480000);

  g->setGoldenPellino(303, true);
  // Only the part below a million is checked. One found figure shifts every mode by the same
  // amount: 480000 becomes 780000 in mode 0, and 200000 becomes 500000 in modes 1 and 2.
  for (int mode = 0; mode < 3; ++mode) EXPECT_EQ(g->calculateOverallScore(mode) % 1000000, mode == 0 ? 780000 : 500000);

  // Everything won in no time, every figure found: the largest score.
  for (int d = 0; d < 4; ++d) {
    for (int n = 1; n <= levelCountOfDifficulty(d); ++n) {
      // Ids are 100 × difficulty + n, so difficulty 0 gives 1.., difficulty 1 gives 101.., and so
      // on.
      g->unlockLevel(100 * d + n);
      finish(100 * d + n, 2, 0, true);
    }
  }
  for (const goldenpellino& f : std::vector<goldenpellino>(g->goldenpellinos, g->goldenpellinos + 7)) {
    g->setGoldenPellino(f.luid, true);
  }
  // The largest possible mode 2 score: every built-in level finished in time 0 with all goals, and
  // all seven figures found.
  EXPECT_EQ(g->calculateOverallScore(2), 502500000);
}

TEST(ProgressSummary, TableOfLevelsThenTheStatistics) {
  TempFolders folders;
  LogCapture log;
  auto g = newStore();
  g->initLevelGoals();
  g->unlockLevel(1);
  // Unlocked but not built in, so its row has an empty name and empty goal columns.
  g->unlockLevel(500);  // not a built-in level: no name, no goals
  level_info one = g->getLevelInfo(1);
  one.best_time[0][0] = 20000;
  one.best_time[2][0] = 65432;
  one.goal_unlocked[0][0] = true;
  one.goal_unlocked[1][1] = true;
  g->setLevelInfo(1, one);
  g->setPlayer_checkpoints(1);
  g->setStars_unlocked(3);
  g->setStars_total(417);
  g->setStars_bank(2);
  g->setTotal_time_spent(3725);
  g->setTotal_coins_collected(10);
  g->setTotal_pumpkins_collected(4);
  g->setTotal_backflips(5);
  g->setTotal_frontflips(6);
  g->setTotal_times_crashed(7);
  g->setTotal_times_exploded(8);
  g->setTotal_times_finished(9);
  g->setTotal_games_played(11);
  g->setTotal_distance_driven(100000);
  g->setTotal_time_in_air(95);

  const std::string path = folders.root + "/progress.txt";
  // An existing file at the path is deleted before writing, as the log line confirms.
  writeBytes(path, {'o', 'l', 'd'});
  g->saveProgressInfo(path);
  EXPECT_TRUE(log.contains("deleting file.. " + path));

  const std::vector<std::uint8_t> bytes = readBytes(path);
  const std::string text(bytes.begin(), bytes.end());
  const std::string header =
      "level id, level name, level unlocked, best time, goal type, unlocked, goal type, unlocked, goal type, "
      "unlocked,\n";
  // rfind(header, 0) == 0 holds only when the text starts with the header.
  EXPECT_EQ(text.rfind(header, 0), 0u);
  for (const char* line : {
           "1, BABY I, YES, 00:20.000/na/01:05.432, all coins, no/YES/no, beat time 00:15.000, YES/no/no, finish, "
           "no/no/no, ",
           "20, PUMPKIN X-FIGHTERS, no, na/na/na, all pumpkins, no/no/no, 7x backflips, no/no/no, finish, no/no/no, ",
           "101, MARATHON, no, na/na/na, all coins, no/no/no, beat time 00:25.200, no/no/no, 3x frontflips, no/no/no, ",
           "500, , YES, na/na/na, , no/no/no, , no/no/no, , no/no/no, ",
       }) {
    // Each row is matched whole between newlines. Best times list modes 0/1/2 as mm:ss.mmm, so
    // 20000 shows as 00:20.000 and 65432 as 01:05.432; "na" marks a mode with no time.
    EXPECT_NE(text.find(std::string("\n") + line + "\n"), std::string::npos) << line;
  }
  // Total time 3725 seconds prints as 01:02:05 (3600 + 120 + 5).
  const std::string footer =
      "Stars collected: 3/417 \nStars bank: 2 \nTime spent in game: 01:02:05\n"
      "Total coins collected: 10\nTotal pumpkins collected: 4\nTotal backflips: 5\nTotal frontflips: 6\n"
      "Total times crashed: 7\nTotal times exploded: 8\nTotal times finished: 9\n"
      "Total times re/started level: 11\nTotal distance driven: 1.30 km\nTotal \"air time\": 00:00:03\n";
  ASSERT_GE(text.size(), footer.size());
  EXPECT_EQ(text.substr(text.size() - footer.size()), footer);
  // One header line, 140 level rows and 13 statistics lines.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 140 + 13);

  // A folder that cannot hold the file: nothing written, nothing thrown.
  g->saveProgressInfo(folders.root + "/no/such/folder/progress.txt");
  EXPECT_FALSE(platform::pathExists(folders.root + "/no"));
}

}  // namespace
