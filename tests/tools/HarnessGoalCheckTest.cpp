// The harness's goal check: the expectations it reads and how it names a goal the finish
// did not judge won.
#include <gtest/gtest.h>

#include <memory>

#include "game/state/GameData.h"
#include "tools/harness/GoalCheck.h"

namespace {

TEST(HarnessGoalCheckTest, ExpectationsNameGoalsAndOptionallyAMode) {
  struct Case {
    const char* text;
    std::int32_t mode;
    std::vector<std::int32_t> goals;
  };
  const Case good[] = {{"0,2", -1, {0, 2}}, {"2", -1, {2}}, {"1:0,1,2", 1, {0, 1, 2}}, {"0:2,0", 0, {2, 0}},
                       {"2:-", 2, {}}};
  for (const Case& c : good) {
    std::int32_t mode = 9;
    std::vector<std::int32_t> goals{7};
    std::string error;
    ASSERT_TRUE(parseGoalExpectation(c.text, mode, goals, error)) << c.text << ": " << error;
    EXPECT_EQ(mode, c.mode) << c.text;
    EXPECT_EQ(goals, c.goals) << c.text;
  }
  for (const char* bad : {"", "3", "0,0", "0,", ",1", "a", "-", "1:", "3:0", "0,1:1", "1:0;2", "10", " 1", "1:-1"}) {
    std::int32_t mode = 0;
    std::vector<std::int32_t> goals;
    std::string error;
    EXPECT_FALSE(parseGoalExpectation(bad, mode, goals, error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

TEST(HarnessGoalCheckTest, GoalsAreNamedWithTheirValue) {
  const std::pair<std::int32_t, float> goals[] = {{1, 12500.0f}, {2, 0.0f}, {3, 7.0f}, {4, 1.0f},
                                                  {5, 0.0f},     {6, 0.0f}, {8, 0.0f}, {0, 0.0f}};
  const char* const names[] = {"beat a time of 12500 ms", "pick up all coins", "7 back flips", "1 front flips",
                               "no crash until the finish", "reach the finish", "destroy all pumpkins", "no goal"};
  for (std::size_t i = 0; i < std::size(goals); ++i) {
    EXPECT_EQ(goalText(goals[i].first, goals[i].second), names[i]);
  }
}

// A finished race on level 1 of mode 0 with all coins, 12500 ms and finishing as goals, of
// which the finish judged only the last two won.
class MissedGoals : public ::testing::Test {
 protected:
  void SetUp() override {
    gd->setActual_luid(1);
    gd->addLevelGoal(0, 1, 0, 2, 0.0f);
    gd->addLevelGoal(0, 1, 1, 1, 12500.0f);
    gd->addLevelGoal(0, 1, 2, 6, 0.0f);
    level_info info = gd->getActualLevelInfo();
    info.goal_unlocked[0][1] = info.goal_unlocked[0][2] = true;
    info.goal_unlocked[2][0] = true;  // another mode's flags do not count for mode 0
    gd->setActualLevelInfo(info);
    gd->setIsFinished(true);
    gd->setRace_finished_time(10344.0f);
    gd->setRace_coins_count(16);
    gd->setRace_coins_queued_count(1);
    gd->setRace_all_coins_count(19);
  }
  std::unique_ptr<GameData> gd = std::make_unique<GameData>();
};

TEST_F(MissedGoals, EachMissIsOneLineNamingTheGoalAndWhatTheRideDid) {
  EXPECT_TRUE(missedGoals(*gd, 0, {1, 2}).empty());
  EXPECT_EQ(missedGoals(*gd, 0, {2, 0, 1}),
            std::vector<std::string>{"mode 0: goal 0 (pick up all coins) not won: 17 of 19 coins"});
  // Mode 1 has no goals set on this record.
  EXPECT_EQ(missedGoals(*gd, 1, {1}),
            std::vector<std::string>{"mode 1: goal 1 (no goal) not won: the level sets no goal there"});
  gd->setIsFinished(false);
  EXPECT_EQ(missedGoals(*gd, 0, {0}),
            std::vector<std::string>{"mode 0: goal 0 (pick up all coins) not won: the race was not finished"});
}

TEST_F(MissedGoals, JudgedGoalsAreTheRecordsRowOfTheMode) {
  const auto row = judgedGoals(*gd, 0);
  EXPECT_EQ(row[1].type, 1);
  EXPECT_EQ(row[1].value, 12500.0f);
  EXPECT_FALSE(row[0].won);
  EXPECT_TRUE(row[1].won && row[2].won);
  EXPECT_TRUE(judgedGoals(*gd, 2)[0].won);
  // Outside the modes: no goals, rather than a read past the record's rows.
  for (std::int32_t mode : {-1, 3}) EXPECT_EQ(judgedGoals(*gd, mode)[0].type, 0);
}

}  // namespace
