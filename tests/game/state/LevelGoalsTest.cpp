/*
 * Tests the goal tables filled by initLevelGoals. It checks sample levels in the plain and eased
 * modes, weighted sums over every goal, the order of built-in levels in the level table, and that
 * a second run keeps progress.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"

namespace {

struct Goal {
  std::int32_t type;
  float value;
  bool operator==(const Goal&) const = default;
};

// Copies a level's info and returns its three goals for one mode as (type, value) pairs.
std::vector<Goal> goals(const GameData& gd, std::int32_t luid, int mode) {
  const level_info info = gd.getLevelInfo(luid);
  return {{info.goal_type[mode][0], info.goal_value[mode][0]},
          {info.goal_type[mode][1], info.goal_value[mode][1]},
          {info.goal_type[mode][2], info.goal_value[mode][2]}};
}

// Lets gtest print a Goal when a comparison fails.
void PrintTo(const Goal& g, std::ostream* os) { *os << "{" << g.type << ", " << g.value << "}"; }

class LevelGoals : public ::testing::Test {
 protected:
  void SetUp() override { gd->initLevelGoals(); }
  std::unique_ptr<GameData> gd = newStore();
};

TEST_F(LevelGoals, ModesZeroAndTwoHoldTheTablesAndModeOneEasesThem) {
  struct Case {
    std::int32_t luid;
    std::vector<Goal> plain;  // modes 0 and 2
    std::vector<Goal> eased;  // mode 1
  };
  // Mode 1 eases time goals by ×1.2, so 12500 becomes 15000 and 14251 becomes 17101. A type 5 goal
  // becomes type 6, and count goals such as {3, 7} stay unchanged.
  const Case cases[] = {
      {1, {{2, 0}, {1, 12500}, {6, 0}}, {{2, 0}, {1, 15000}, {6, 0}}},
      {4, {{1, 14251}, {1, 15250}, {6, 0}}, {{1, 17101}, {1, 18300}, {6, 0}}},
      {20, {{8, 0}, {3, 7}, {6, 0}}, {{8, 0}, {3, 7}, {6, 0}}},
      {102, {{2, 0}, {1, 22500}, {5, 0}}, {{2, 0}, {1, 27000}, {6, 0}}},
      {136, {{8, 0}, {1, 34555}, {5, 0}}, {{8, 0}, {1, 41466}, {6, 0}}},
      {218, {{2, 0}, {1, 600000}, {6, 0}}, {{2, 0}, {1, 720000}, {6, 0}}},
      {306, {{6, 0}, {1, 105000}, {2, 0}}, {{6, 0}, {1, 126000}, {2, 0}}},
      {308, {{2, 0}, {1, 290000}, {1, 45000}}, {{2, 0}, {1, 348000}, {1, 54000}}},
      {310, {{1, 350000}, {1, 150000}, {6, 0}}, {{1, 420000}, {1, 180000}, {6, 0}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(goals(*gd, c.luid, 0), c.plain) << c.luid;
    EXPECT_EQ(goals(*gd, c.luid, 2), c.plain) << c.luid;
    EXPECT_EQ(goals(*gd, c.luid, 1), c.eased) << c.luid;
  }
}

// Every entry of the eight goal tables, checked through sums over each difficulty that
// weigh each goal by its place (3 x luid + goal index): a wrong type or value, or one that
// moved to another level or goal, changes them. The sums were worked out separately from the
// level goal list, for the plain modes and for the eased mode 1.
TEST_F(LevelGoals, EveryGoalOfEveryLevelMatchesTheTables) {
  struct Sums {
    std::int64_t values, weightedValues, weightedTypes, types;
    bool operator==(const Sums&) const = default;
  };
  const Sums expected[2][4] = {
      {{1572263, 132923669, 34139, 464},
       {2232675, 855299463, 146636, 394},
       {3065409, 2052858669, 199969, 304},
       {5886500, 5400637500, 76134, 83}},
      {{1886713, 159508169, 34139, 464},
       {2679206, 1026358042, 156030, 420},
       {3678489, 2463429224, 220257, 335},
       {7063800, 6480765000, 77971, 85}},
  };
  // Modes 0 and 2 compare with the plain row of expected, mode 1 with the eased row.
  for (int mode = 0; mode < 3; ++mode) {
    for (int d = 0; d < 4; ++d) {
      Sums got{};
      for (int n = 1; n <= levelCountOfDifficulty(d); ++n) {
        const std::int32_t luid = 100 * d + n;
        const level_info info = gd->getLevelInfo(luid);
        for (int g = 0; g < 3; ++g) {
          const std::int64_t weight = 3 * luid + g;
          const auto value = static_cast<std::int64_t>(info.goal_value[mode][g]);
          // A value that survives the trip to int64 and back is a whole number, which keeps the
          // integer sums exact.
          EXPECT_EQ(static_cast<float>(value), info.goal_value[mode][g]) << luid;  // whole numbers
          got.values += value;
          got.weightedValues += weight * value;
          got.weightedTypes += weight * info.goal_type[mode][g];
          got.types += info.goal_type[mode][g];
        }
      }
      EXPECT_TRUE(got == expected[mode == 1 ? 1 : 0][d]) << "mode " << mode << ", difficulty " << d;
    }
  }
}

TEST_F(LevelGoals, AnEmptyTableGetsTheBuiltInLevelsInOrder) {
  // A new store starts with an empty table, so initLevelGoals adds every built-in level, in
  // difficulty order and locked.
  ASSERT_EQ(gd->levels_count, kBuiltInLevelCount);
  std::vector<std::int32_t> expected;
  for (int d = 0; d < 4; ++d) {
    for (int n = 1; n <= levelCountOfDifficulty(d); ++n) expected.push_back(100 * d + n);
  }
  std::vector<std::int32_t> luids;
  int goalsSet = 0;
  for (int i = 0; i < gd->levels_count; ++i) {
    luids.push_back((*gd->levels_at(i)).luid);
    for (int mode = 0; mode < 3; ++mode) {
      for (int g = 0; g < 3; ++g) goalsSet += (*gd->levels_at(i)).goal_type[mode][g] != 0;
    }
    EXPECT_FALSE((*gd->levels_at(i)).unlocked);
  }
  EXPECT_EQ(luids, expected);
  EXPECT_EQ(luids.front(), 1);
  // Difficulty 0 has 48 levels, so index 48 holds 101.
  EXPECT_EQ(luids[48], 101);
  EXPECT_EQ(luids.back(), 310);
  // A nonzero type in all 9 goal slots of each level means the total is 9 × level count, which is
  // 3 × kTotalStars.
  EXPECT_EQ(goalsSet, 3 * kTotalStars);  // every goal of every level in every mode
}

TEST_F(LevelGoals, RunningAgainChangesNothingAndKeepsProgress) {
  gd->setActual_luid(4);
  gd->setPlayer_checkpoints(0);
  gd->addBestTime(13000);
  level_info info = gd->getActualLevelInfo();
  info.goal_unlocked[0][0] = true;
  info.unlocked = true;
  gd->setActualLevelInfo(info);

  LogCapture log;
  // The second run adds no levels, leaves level 4's time, goal and unlock unchanged, and logs only
  // its begin and end lines.
  gd->initLevelGoals();
  EXPECT_EQ(gd->levels_count, kBuiltInLevelCount);
  EXPECT_EQ(gd->getLevelInfo(4), info);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"initLevelGoals begin", "initLevelGoals end"}));
}

TEST(LevelGoalsOrder, LevelsAlreadyKnownKeepTheirPlaceAndNewOnesFollow) {
  auto gd = newStore();
  // unlockLevel adds entries before the table is filled, so these two take the first places.
  gd->unlockLevel(29);
  gd->unlockLevel(405);  // a user level
  gd->initLevelGoals();
  ASSERT_EQ(gd->levels_count, kBuiltInLevelCount + 1);
  EXPECT_EQ((*gd->levels_at(0)).luid, 29);
  EXPECT_EQ((*gd->levels_at(1)).luid, 405);
  EXPECT_EQ((*gd->levels_at(2)).luid, 1);
  // The entry that was already there still receives its goals, and it stays unlocked.
  EXPECT_EQ(gd->getLevelInfo(29).goal_value[1][1], 31200.0f);
  EXPECT_TRUE(gd->getLevelInfo(29).unlocked);
}

}  // namespace
