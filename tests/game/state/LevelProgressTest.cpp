/*
 * Tests the per-level progress records: the five best times of each checkpoint mode kept in order
 * as times are added, which reads, writes, goals and unlocks create a record and which refuse, the
 * 10000-record limit with its log lines, and the reset that empties the table and deletes replay
 * files. Each test builds its own store with newStore. A LogCapture sees only the lines logged
 * while it exists, so it is created just before the calls whose lines are checked.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TestSupport.h"
#include "platform/Paths.h"

namespace {

// E is kNoTime under a short name, so that the expected rows below stay readable; it marks an
// empty place in a best-time row.
constexpr std::int32_t E = kNoTime;

// Copies one mode's row of five best times into a vector, so that a whole row compares in one
// EXPECT_EQ and prints in full on failure.
std::vector<std::int32_t> row(const level_info& info, int mode) {
  return {std::begin(info.best_time[mode]), std::end(info.best_time[mode])};
}

TEST(BestTimes, InsertionKeepsTheFiveBestInOrder) {
  struct Case {
    std::vector<std::int32_t> before;
    std::int32_t time;
    std::vector<std::int32_t> after;
  };
  // Each case seeds mode 1 of level 12 with before, adds time and expects after. Adding 500 to
  // 1000..5000 moves every time one place right and 5000 falls off the fifth place. A time equal
  // to a stored one goes after it. A negative time is smaller than any stored time, so -5 goes
  // first.
  const Case cases[] = {
      {{10000, 12000, E, E, E}, 12000, {10000, 12000, 12000, E, E}},           // equal goes after
      {{1000, 2000, 3000, 4000, 5000}, 9000, {1000, 2000, 3000, 4000, 5000}},  // not good enough
      {{1000, 2000, 3000, 4000, 5000}, 500, {500, 1000, 2000, 3000, 4000}},    // the last drops
      {{1000, 2000, 3000, 4000, 5000}, 4500, {1000, 2000, 3000, 4000, 4500}},
      {{E, E, E, E, E}, 7000, {7000, E, E, E, E}},
      {{7000, E, E, E, E}, E, {7000, E, E, E, E}},  // "no time" is never stored
      {{1000, E, E, E, E}, -5, {-5, 1000, E, E, E}},
  };
  for (const auto& c : cases) {
    auto gd = newStore();
    // addBestTime writes into the actual level's record, in the row chosen by the player's
    // checkpoint setting, so both are set before the time is added; 1 selects best_time[1].
    gd->setActual_luid(12);
    gd->setPlayer_checkpoints(1);
    // For an unknown actual level this appends a fresh record, so the setActualLevelInfo that
    // follows has a record to replace.
    level_info info = gd->getActualLevelInfo();
    std::copy(c.before.begin(), c.before.end(), info.best_time[1]);
    gd->setActualLevelInfo(info);
    gd->addBestTime(c.time);
    EXPECT_EQ(row(gd->getLevelInfo(12), 1), c.after) << c.time;
  }
}

TEST(BestTimes, AFirstTimeCreatesTheRecordWithOnlyThatTime) {
  auto gd = newStore();
  gd->setActual_luid(33);
  gd->setPlayer_checkpoints(2);
  gd->addBestTime(41000);
  // Adding a time to an unknown actual level creates its record, with the time in the current
  // mode's row and the other two rows empty.
  ASSERT_EQ(gd->levels_count, 1);
  const level_info info = gd->getLevelInfo(33);
  EXPECT_EQ(row(info, 2), (std::vector<std::int32_t>{41000, E, E, E, E}));
  EXPECT_EQ(row(info, 0), (std::vector<std::int32_t>{E, E, E, E, E}));
  EXPECT_EQ(row(info, 1), (std::vector<std::int32_t>{E, E, E, E, E}));
  EXPECT_FALSE(info.unlocked);

  // A negative actual luid makes addBestTime a no-op: no record is created.
  gd->setActual_luid(-1);  // no level: nothing happens
  gd->addBestTime(1000);
  EXPECT_EQ(gd->levels_count, 1);
}

TEST(LevelRecords, ReadingAnUnknownLevelStoresNothingButTheActualOneIsAppended) {
  auto gd = newStore();
  // getLevelInfo on an unknown luid returns a fresh record without storing it; getActualLevelInfo
  // on the same luid stores one, and only once.
  const level_info fresh = gd->getLevelInfo(17);
  EXPECT_EQ(gd->levels_count, 0);
  EXPECT_EQ(fresh, GameData::freshLevelInfo(17));
  EXPECT_EQ(fresh.best_time[2][4], E);
  EXPECT_EQ(fresh.checkpoint_count[0], 0);

  gd->setActual_luid(17);
  EXPECT_EQ(gd->getActualLevelInfo(), fresh);
  EXPECT_EQ(gd->levels_count, 1);
  gd->getActualLevelInfo();
  EXPECT_EQ(gd->levels_count, 1);  // a luid has one record
}

TEST(LevelRecords, ReplacingAnAbsentRecordLogsAndStoresNothing) {
  auto gd = newStore();
  LogCapture log;
  level_info info = GameData::freshLevelInfo(5);
  info.played = true;
  // setLevelInfo and setActualLevelInfo only replace a record that exists; on an absent luid each
  // logs an error and stores nothing.
  gd->setLevelInfo(5, info);
  EXPECT_TRUE(log.contains("[ERROR] could not find level with id - something really bad happened"));
  gd->setActual_luid(5);
  gd->setActualLevelInfo(info);
  EXPECT_TRUE(log.contains("[ERROR] could not find level with actual id - something really bad happened"));
  EXPECT_EQ(gd->levels_count, 0);

  // unlockLevel creates the record, so the following setLevelInfo replaces it, including its
  // unlocked flag.
  gd->unlockLevel(5);
  gd->setLevelInfo(5, info);  // now present: replaced whole, unlocked flag included
  EXPECT_EQ(gd->getLevelInfo(5), info);
}

TEST(LevelRecords, GoalsAndUnlockingCreateRecordsAndIgnoreNegativeLuids) {
  auto gd = newStore();
  // Goal type 3 and value 4.0 land in goal_type[1][2] and goal_value[1][2], as the checks below
  // read them. Both negative-luid calls store nothing, so one record results.
  gd->addLevelGoal(1, 9, 2, 3, 4.0f);
  gd->unlockLevel(9);
  gd->unlockLevel(-3);
  gd->addLevelGoal(0, -3, 0, 1, 100.0f);
  ASSERT_EQ(gd->levels_count, 1);
  const level_info info = gd->getLevelInfo(9);
  EXPECT_TRUE(info.unlocked);
  EXPECT_EQ(info.goal_type[1][2], 3);
  EXPECT_EQ(info.goal_value[1][2], 4.0f);
  EXPECT_FALSE(info.goal_unlocked[1][2]);
}

TEST(LevelRecords, AFullTableRefusesNewLevelsWithALogLine) {
  auto gd = newStore();
  // Fills the table up to its limit with luids 1000 to 10999.
  for (int i = 0; i < 10000; ++i) gd->unlockLevel(1000 + i);
  ASSERT_EQ(gd->levels_count, 10000);
  LogCapture log;
  gd->unlockLevel(99999);
  gd->setActual_luid(99998);
  gd->addBestTime(1000);
  const level_info info = gd->getActualLevelInfo();
  // Three calls tried to add a level (unlockLevel on 99999, then addBestTime and
  // getActualLevelInfo on 99998), and each refusal logs two lines, the table's and the level's,
  // giving the six checked below.
  EXPECT_EQ(gd->levels_count, 10000);
  // A refused actual level still reads as a fresh record, and the refused unlock leaves 99999
  // locked.
  EXPECT_EQ(info, GameData::freshLevelInfo(99998));
  EXPECT_FALSE(gd->getLevelInfo(99999).unlocked);
  // Each refused level: the table's own line and the level it was.
  EXPECT_EQ(log.lines.size(), 6u);
  EXPECT_TRUE(log.contains("[ERROR] table levels full (10000 entries), entry not added"));
  EXPECT_TRUE(log.contains("[ERROR] level table full (10000 levels), level 99999 not added"));
  // Known levels still work.
  gd->setActual_luid(1000);
  // With no checkpoint mode set on this store, the time goes into row 0 of a record that is
  // already stored.
  gd->addBestTime(1000);
  EXPECT_EQ(gd->getLevelInfo(1000).best_time[0][0], 1000);
}

// The replay files are saved in the save folder; older installs kept them in Documents.
class ResetLevelInfos : public ::testing::Test {
 protected:
  // Both folders must exist before the test writes replay files into them.
  void SetUp() override {
    std::filesystem::create_directories(save);
    std::filesystem::create_directories(documents);
  }
  // Members initialise in declaration order, so folders is set up before save and documents are
  // read from GameData::userPrefsFolder and platform::documentsDir.
  TempFolders folders;
  const std::string save = GameData::userPrefsFolder();
  // A slash is appended here; save is used as returned when file names are appended to it.
  const std::string documents = platform::documentsDir() + "/";
};

TEST_F(ResetLevelInfos, ClearsEveryRecordAndDeletesTheReplays) {
  auto gd = newStore();
  gd->setActual_luid(4);
  gd->addBestTime(20000);
  level_info info = gd->getActualLevelInfo();
  info.unlocked = true;
  info.played = true;
  info.goal_unlocked[1][1] = true;
  info.checkpoint_count[0] = 2;
  info.checkpoint_times[0][0] = 5000;
  info.checkpoint_times[0][1] = 9000;
  gd->setActualLevelInfo(info);
  gd->unlockLevel(7);
  gd->unlockLevel(8);
  std::ofstream(save + "level_replay_4.dat") << "replay";
  std::ofstream(documents + "level_replay_4.dat") << "old replay";
  std::ofstream(documents + "level_replay_7.dat") << "old replay";
  // A replay of a level the store does not know stays.
  std::ofstream(save + "level_replay_5.dat") << "replay";
  // A replay path that cannot be removed (a folder with something in it).
  std::filesystem::create_directories(save + "level_replay_8.dat/inside");

  LogCapture log;
  // The store knows luids 4, 7 and 8; the replay of 5 is not touched because 5 has no record.
  gd->resetLevelInfos();
  EXPECT_EQ(gd->levels_count, 0);
  EXPECT_FALSE(std::filesystem::exists(save + "level_replay_4.dat"));
  EXPECT_FALSE(std::filesystem::exists(documents + "level_replay_4.dat"));
  EXPECT_FALSE(std::filesystem::exists(documents + "level_replay_7.dat"));
  EXPECT_TRUE(std::filesystem::exists(save + "level_replay_5.dat"));
  EXPECT_EQ(log.lines.front(), "resetLevelInfos begin");
  // For each known luid a deleting line is logged in both folders, even where the file is absent,
  // and an absent file logs no error.
  for (const std::string& folder : {save, documents}) {
    for (const char* name : {"level_replay_4.dat", "level_replay_7.dat", "level_replay_8.dat"})
      EXPECT_TRUE(log.contains("deleting file: " + folder + name)) << folder << name;  // absent ones: no error
  }
  ASSERT_EQ(log.lines.size(), 9u);
  EXPECT_EQ(log.lines[6].rfind("Unable to delete file: ", 0), 0u) << log.lines[6];
  EXPECT_EQ(log.lines.back(), "resetLevelInfos end");
  EXPECT_EQ(gd->getLevelInfo(4), GameData::freshLevelInfo(4));
  // A level recorded again starts from nothing, checkpoint times included.
  EXPECT_EQ(gd->levels_at(0), nullptr);
  // The record made again holds nothing from before the reset: it equals a fresh record with only
  // unlocked set.
  gd->unlockLevel(4);
  level_info again = GameData::freshLevelInfo(4);
  again.unlocked = true;
  EXPECT_EQ(gd->getLevelInfo(4), again);
}

}  // namespace
