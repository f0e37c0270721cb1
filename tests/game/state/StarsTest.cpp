#include <gtest/gtest.h>

#include <vector>

#include "TestSupport.h"

namespace {

// The order in which each difficulty's row offers its levels, written out here rather than
// read from the game, so that a level moved in the game's table shows as a failure and the
// star tests below win the levels the row really holds.
const std::vector<std::int32_t> kWrittenMenuOrder[4] = {
    {1,  2,  3,  29, 44, 30, 40, 5,  6,  27, 21, 22, 26, 31, 28, 39, 4,  7,  8,  15, 24, 9,  47, 11,
     45, 25, 23, 43, 19, 33, 12, 16, 35, 20, 38, 13, 10, 18, 36, 17, 48, 32, 46, 34, 41, 37, 42, 14},
    {1,  2,  3,  4,  43, 38, 5,  41, 6,  37, 18, 7,  8,  9,  10, 20, 11, 12, 23, 39, 16, 19, 42,
     13, 17, 44, 14, 22, 45, 24, 25, 27, 36, 21, 35, 26, 40, 15, 28, 29, 30, 31, 32, 33, 34},
    {1,  2,  28, 17, 3,  35, 4,  26, 5,  6,  7,  29, 8,  9,  10, 16, 20, 30,
     25, 13, 14, 11, 15, 18, 31, 36, 21, 19, 34, 32, 27, 33, 12, 22, 23, 24},
    {4, 1, 10, 9, 2, 5, 7, 6, 8, 3},
};

// A store with the built-in goals, the start levels unlocked and mode 1 chosen, as after
// start-up.
class Stars : public ::testing::Test {
 protected:
  void SetUp() override {
    gd->initLevelGoals();
    for (std::int32_t luid : kStartLevels) gd->unlockLevel(luid);
    gd->setPlayer_checkpoints(1);
  }

  void winGoals(std::int32_t luid, int count, int mode = 1) {
    level_info info = gd->getLevelInfo(luid);
    for (int g = 0; g < count; ++g) info.goal_unlocked[mode][g] = true;
    gd->setLevelInfo(luid, info);
  }
  // Wins every goal of the first `count` levels of the difficulty's menu order.
  void winFirstInOrder(int difficulty, int count) {
    for (int p = 0; p < count; ++p) winGoals(100 * difficulty + kWrittenMenuOrder[difficulty][p], 3);
  }

  struct Next {
    bool found;
    std::int32_t luid;
    std::int32_t difficulty;
    bool playable;
  };
  Next next(std::int32_t luid, std::int32_t difficulty, bool includeCompleted = false) {
    Next n{};
    n.found = findNextLevel(*gd, luid, difficulty, &n.luid, &n.difficulty, &n.playable, includeCompleted);
    return n;
  }

  std::unique_ptr<GameData> gd = newStore();
};

TEST_F(Stars, NextLevelFollowsTheMenuOrder) {
  Next n = next(1, 0);
  EXPECT_TRUE(n.found);
  EXPECT_EQ(n.luid, 2);
  EXPECT_EQ(n.difficulty, 0);
  EXPECT_TRUE(n.playable);

  // A completed level is skipped unless completed ones are asked for.
  winGoals(2, 3);
  EXPECT_EQ(next(1, 0).luid, 3);
  EXPECT_EQ(next(1, 0, true).luid, 2);
  // From the difficulty itself the walk starts at its first level.
  EXPECT_EQ(next(0, 0).luid, 1);
}

TEST_F(Stars, WithNothingLeftToRideTheSearchFails) {
  for (std::int32_t luid : kStartLevels) winGoals(luid, 3);
  Next n = next(29, 0);
  EXPECT_FALSE(n.found);
  EXPECT_EQ(n.luid, 0);
  EXPECT_EQ(n.difficulty, 0);
  EXPECT_FALSE(n.playable);
}

TEST_F(Stars, AStarInTheBankOffersTheNextLockedLevel) {
  gd->setStars_bank(1);
  for (std::int32_t luid : kStartLevels) winGoals(luid, 3);
  Next n = next(29, 0);
  EXPECT_TRUE(n.found);
  EXPECT_EQ(n.luid, 44);  // next in the easy order after 29
  EXPECT_FALSE(n.playable);
}

TEST_F(Stars, TheWalkGoesOnIntoMediumAndHardButNeverExtreme) {
  for (std::int32_t luid : kStartLevels) winGoals(luid, 3);
  gd->unlockLevel(102);
  Next n = next(29, 0);
  EXPECT_EQ(n.luid, 102);
  EXPECT_EQ(n.difficulty, 1);

  gd->unlockLevel(201);
  EXPECT_EQ(next(134, 1).luid, 201);  // 134 is last in the medium order: on into hard
  EXPECT_EQ(next(134, 1).difficulty, 2);

  gd->unlockLevel(301);
  EXPECT_FALSE(next(224, 2).found);  // 224 is last in the hard order; extreme not walked
  EXPECT_EQ(next(300, 3).luid, 301);
}

TEST_F(Stars, SpecialLevelsOpenWithEveryStarBeforeThem) {
  struct Case {
    int difficulty;
    std::int32_t luid;
    int position;  // in the difficulty's menu order
  };
  const Case cases[] = {{0, 7, 17}, {0, 14, 47}, {1, 107, 11}, {1, 115, 37}, {2, 206, 9}, {2, 212, 32}, {3, 303, 9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.luid);
    gd = newStore();
    SetUp();
    ASSERT_EQ(kWrittenMenuOrder[c.difficulty][c.position], c.luid - 100 * c.difficulty);
    EXPECT_TRUE(isSpecialLevel(c.luid, c.difficulty));
    // All but one star before it: not open, although unlocked levels may stand around it.
    winFirstInOrder(c.difficulty, c.position);
    level_info info = gd->getLevelInfo(100 * c.difficulty + kWrittenMenuOrder[c.difficulty][c.position - 1]);
    info.goal_unlocked[1][2] = false;
    gd->setLevelInfo(info.luid, info);
    Next n = next(100 * c.difficulty, c.difficulty);
    EXPECT_FALSE(n.found && n.luid == c.luid);

    winFirstInOrder(c.difficulty, c.position);
    n = next(100 * c.difficulty, c.difficulty);
    EXPECT_TRUE(n.found);
    EXPECT_EQ(n.luid, c.luid);
    EXPECT_TRUE(n.playable);
    EXPECT_FALSE(gd->getLevelInfo(c.luid).unlocked);

    // Once all its own goals are won it is passed over.
    winGoals(c.luid, 3);
    EXPECT_NE(next(100 * c.difficulty, c.difficulty).luid, c.luid);
  }
  EXPECT_FALSE(isSpecialLevel(7, 1));
  EXPECT_FALSE(isSpecialLevel(303, 4));
  EXPECT_FALSE(isSpecialLevel(8, 0));
}

// A hidden level is uncovered by the stars of the cards before it in its row, found by its
// number; a number the row does not hold is uncovered by nothing.
TEST_F(Stars, HiddenLevelCountsTheCardsBeforeItInTheRow) {
  struct Case {
    std::int32_t tab, level, position;
  };
  const Case cases[] = {{0, 7, 17}, {0, 14, 47}, {1, 7, 11}, {1, 15, 37}, {2, 6, 9}, {2, 12, 32}, {3, 3, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tab << " " << c.level);
    gd = newStore();
    SetUp();
    std::int32_t percent = -1;
    // Every level numbered below it won, which are fewer than the cards before it.
    winFirstInOrder(c.tab, c.level - 1);
    EXPECT_FALSE(hiddenLevelStarsWon(*gd, c.tab, c.level, &percent));
    EXPECT_EQ(percent, (c.level - 1) * 100 / c.position);
    winFirstInOrder(c.tab, c.position - 1);
    EXPECT_FALSE(hiddenLevelStarsWon(*gd, c.tab, c.level, &percent));
    winFirstInOrder(c.tab, c.position);
    EXPECT_TRUE(hiddenLevelStarsWon(*gd, c.tab, c.level, &percent));
    EXPECT_EQ(percent, 100);
    EXPECT_TRUE(hiddenLevelStarsWon(*gd, c.tab, c.level, nullptr));
  }
  const Case outside[] = {{0, 49, 0}, {0, 0, 0}, {3, 11, 0}, {4, 1, 0}, {-1, 7, 0}};
  for (const Case& c : outside) {
    std::int32_t percent = -1;
    EXPECT_FALSE(hiddenLevelStarsWon(*gd, c.tab, c.level, &percent)) << c.tab << " " << c.level;
    EXPECT_EQ(percent, 0);
  }
}

TEST_F(Stars, DifficultyProgressCountsWonStarsInMenuOrder) {
  // 100 of the 144 easy stars: 33 whole levels and one more star.
  winFirstInOrder(0, 33);
  winGoals(100 * 0 + kWrittenMenuOrder[0][33], 1);
  std::int32_t percent = -1;
  EXPECT_FALSE(difficultyStarProgress(*gd, 0, 48, &percent));
  EXPECT_EQ(percent, 69);

  EXPECT_TRUE(difficultyStarProgress(*gd, 0, 33, &percent));
  EXPECT_EQ(percent, 100);
  EXPECT_TRUE(difficultyStarProgress(*gd, 100, 0, &percent));
  EXPECT_EQ(percent, 100);
  EXPECT_FALSE(difficultyStarProgress(*gd, 100, 45, &percent));
  EXPECT_EQ(percent, 0);
  // Stars of another checkpoint mode do not count.
  gd->setPlayer_checkpoints(0);
  EXPECT_FALSE(difficultyStarProgress(*gd, 0, 33, &percent));
  EXPECT_EQ(percent, 0);
}

TEST_F(Stars, LockedLevelsCountInTheTotalButNotAsUnlockedStars) {
  winGoals(1, 3);
  winGoals(29, 1);
  winGoals(102, 2);      // medium level still locked
  gd->unlockLevel(405);  // a user level
  winGoals(405, 3);
  winGoals(2, 3, 0);  // another mode
  EXPECT_EQ(gd->getUnlockedStarsCount(1), 9);
  EXPECT_EQ(gd->getUnlockedStarsCount(0), 3);

  gd->countStarsUnlocked(1);
  EXPECT_EQ(gd->stars_unlocked(), 4);
  EXPECT_EQ(gd->stars_unlocked_easy(), 4);
  EXPECT_EQ(gd->stars_unlocked_medium(), 0);

  gd->unlockLevel(102);
  gd->countStarsUnlocked(1);
  EXPECT_EQ(gd->stars_unlocked(), 6);
  EXPECT_EQ(gd->stars_unlocked_medium(), 2);
  EXPECT_EQ(gd->stars_unlocked_hard(), 0);
  EXPECT_EQ(gd->stars_unlocked_extreme(), 0);
}

TEST_F(Stars, AllStarsOfAllLevels) {
  int levels = 0;
  for (int d = 0; d < 4; ++d) {
    levels += levelCountOfDifficulty(d);
    for (int n = 1; n <= levelCountOfDifficulty(d); ++n) {
      gd->unlockLevel(100 * d + n);
      winGoals(100 * d + n, 3);
    }
  }
  EXPECT_EQ(levels, kBuiltInLevelCount);
  gd->countStarsUnlocked(1);
  EXPECT_EQ(gd->stars_unlocked(), 417);
  EXPECT_EQ(gd->stars_unlocked(), kTotalStars);
  EXPECT_EQ(gd->getUnlockedStarsCount(1), 417);
}

TEST(MenuOrder, EachDifficultyOffersItsLevelsInTheWrittenOrder) {
  for (int d = 0; d < 4; ++d) {
    SCOPED_TRACE(d);
    ASSERT_EQ(levelCountOfDifficulty(d), static_cast<int>(kWrittenMenuOrder[d].size()));
    const std::int32_t* order = levelMenuOrder(d);
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(std::vector<std::int32_t>(order, order + kWrittenMenuOrder[d].size()), kWrittenMenuOrder[d]);
    // Each card's place in the row (counted from 1) is found again from its level number.
    for (std::size_t p = 0; p < kWrittenMenuOrder[d].size(); ++p)
      EXPECT_EQ(levelMenuPosition(d, kWrittenMenuOrder[d][p]), static_cast<std::int32_t>(p) + 1) << p;
  }
}

TEST(MenuOrder, EachDifficultyOffersEachOfItsLevelsOnce) {
  for (int d = 0; d < 4; ++d) {
    const int count = levelCountOfDifficulty(d);
    std::vector<bool> seen(count + 1, false);
    for (int p = 0; p < count; ++p) {
      const std::int32_t n = levelMenuOrder(d)[p];
      ASSERT_TRUE(n >= 1 && n <= count) << d;
      EXPECT_FALSE(seen[n]) << d << " " << n;
      seen[n] = true;
    }
  }
  EXPECT_EQ(levelMenuOrder(4), nullptr);
  // The start levels are the first four of the easy order.
  EXPECT_TRUE(std::equal(std::begin(kStartLevels), std::end(kStartLevels), levelMenuOrder(0)));
}

}  // namespace
