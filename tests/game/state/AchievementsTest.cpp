/*
 * Tests the achievement records of a store against a fake game service whose answers arrive only
 * when the main queue is drained. The fixture builds the five records, the built-in goals, the
 * start levels and the star total, then signs in. Each test changes percents or level goals, calls
 * syncAchievements to report records to the service, and drains the queue so the answers can mark
 * records submitted. The order matters: no record is marked before the drain, and a percent raised
 * between the report and its answer keeps the record unsubmitted. Star achievements are worked out
 * from the level goal flags during each synchronisation.
 */
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "platform/MainQueue.h"
#include "tests/platform/FakeGameService.h"

namespace {

using platform::GameServiceError;

// In the store's record order, so kIds[i] is the identifier of getAchievement(i): index 2 is the
// coin record and index 1 the one the fake refuses in the sync test.
const char* const kIds[5] = {
    "achievement.mac.all_stars",      "achievement.mac.build_a_level",   "achievement.mac.collect_5000_coins",
    "achievement.mac.all_easy_stars", "achievement.mac.zadodiz_restart",
};

// A store after start-up: the five achievements, the built-in goals, the start levels and
// the star total, signed in to the fake service.
class Achievements : public ::testing::Test {
 protected:
  void SetUp() override {
    gd->initAchievements();
    gd->initLevelGoals();
    for (std::int32_t luid : kStartLevels) gd->unlockLevel(luid);
    gd->setStars_total(kTotalStars);
    // The service and both signed-in flags are all set here; clearing gc_authenticated alone is
    // enough to stop every report.
    gd->setGameService(&service);
    service.authenticated = true;
    gd->setGc_available(true);
    gd->setGc_authenticated(true);
  }

  // Wins every goal of every built-in level in one checkpoint mode.
  void winAllStars(int mode, bool unlock) {
    // Luids are 100 * difficulty + n with n from 1, so difficulty 0 level 3 is luid 3 and
    // difficulty 2 level 1 is luid 201.
    for (int d = 0; d < 4; ++d) {
      for (int n = 1; n <= levelCountOfDifficulty(d); ++n) {
        const std::int32_t luid = 100 * d + n;
        // With unlock false the levels keep whatever lock they had.
        if (unlock) gd->unlockLevel(luid);
        level_info info = gd->getLevelInfo(luid);
        for (bool& won : info.goal_unlocked[mode]) won = true;
        gd->setLevelInfo(luid, info);
      }
    }
  }

  // Declared before the service, which is built holding this queue; members are built in
  // declaration order.
  platform::MainQueue queue;
  platform::FakeGameService service{queue};
  std::unique_ptr<GameData> gd = newStore();
};

TEST_F(Achievements, FiveIdentifiersInOrderAndEmptyRecordsOutside) {
  ASSERT_EQ(gd->achievements_count(), 5);
  for (int i = 0; i < 5; ++i) {
    // The fields are identifier, unlocked, submitted and percent, as the later expectations show.
    EXPECT_EQ(gd->getAchievement(i), (achievement{kIds[i], false, false, 0.0f})) << i;
  }
  // Any index outside 0..4, negative included, reads as an empty record.
  EXPECT_EQ(gd->getAchievement(5), achievement{});
  EXPECT_EQ(gd->getAchievement(-1), achievement{});

  LogCapture log;
  // The table holds five records, so a sixth is refused with one log line and the count stays 5.
  gd->addAchievement("achievement.mac.sixth", 0.0f, false, false);
  EXPECT_EQ(gd->achievements_count(), 5);
  EXPECT_EQ(log.lines.size(), 1u);
}

TEST_F(Achievements, PercentOnlyRisesAndAHundredCompletes) {
  const std::string coins = kIds[2];
  gd->updateAchievement(coins, 40.0f);
  gd->setAchievementSubmitted(coins);
  // A lower percent is ignored and does not clear the submitted flag.
  gd->updateAchievement(coins, 30.0f);
  EXPECT_EQ(gd->getAchievement(2), (achievement{coins, false, true, 40.0f}));
  // The same percent again is no rise: the confirmation stands, and nothing is sent anew.
  gd->updateAchievement(coins, 40.0f);
  EXPECT_EQ(gd->getAchievement(2), (achievement{coins, false, true, 40.0f}));
  EXPECT_EQ(gd->countAchievementsUnlocked(), 0);

  // Reaching 100 sets unlocked and clears submitted, so the completed value is reported again at
  // the next sync.
  gd->updateAchievement(coins, 100.0f);
  EXPECT_EQ(gd->getAchievement(2), (achievement{coins, true, false, 100.0f}));
  EXPECT_EQ(gd->countAchievementsUnlocked(), 1);

  // An identifier of no record changes nothing.
  gd->updateAchievement("achievement.mac.unknown", 100.0f);
  gd->setAchievementSubmitted("achievement.mac.unknown");
  EXPECT_EQ(gd->countAchievementsUnlocked(), 1);
}

TEST_F(Achievements, SyncMarksConfirmedRecordsAndResendsTheFailedOne) {
  // One answer per report, in report order: only the second, index 1, fails.
  service.achievement_results = {std::nullopt, GameServiceError{}, std::nullopt, std::nullopt, std::nullopt};
  gd->updateAchievement(kIds[4], 20.0f);
  LogCapture log;
  gd->syncAchievements();
  // All five are reported, though only one percent changed, because none is submitted yet.
  ASSERT_EQ(service.reported_achievements.size(), 5u);
  EXPECT_EQ(service.reported_achievements[4].identifier, kIds[4]);
  EXPECT_EQ(service.reported_achievements[4].percent, 20.0);
  EXPECT_TRUE(log.contains("[INFO] syncAchievements"));
  EXPECT_FALSE(gd->getAchievement(0).submitted);  // nothing before the answers arrive

  queue.drain();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(gd->getAchievement(i).submitted, i != 1) << i;
  EXPECT_TRUE(log.contains("Error submitting achievement achievement.mac.build_a_level"));
  EXPECT_TRUE(log.contains("Submitted achievement value of 20.000000 for achievement.mac.zadodiz_restart"));

  service.reported_achievements.clear();
  // Only the record still unsubmitted, index 1, is reported again.
  gd->syncAchievements();
  queue.drain();
  ASSERT_EQ(service.reported_achievements.size(), 1u);
  EXPECT_EQ(service.reported_achievements[0].identifier, kIds[1]);
  EXPECT_TRUE(gd->getAchievement(1).submitted);
}

TEST_F(Achievements, APercentRaisedWhileOnItsWayIsSentAgain) {
  gd->updateAchievement(kIds[2], 10.0f);
  gd->syncAchievements();
  // The answer to the report of 10 arrives after the rise to 60, so the record stays unsubmitted
  // and is sent again later.
  gd->updateAchievement(kIds[2], 60.0f);
  queue.drain();
  EXPECT_FALSE(gd->getAchievement(2).submitted);
  EXPECT_TRUE(gd->getAchievement(0).submitted);
}

TEST_F(Achievements, NothingIsSentWhileSignedOut) {
  gd->setGc_authenticated(false);
  LogCapture log;
  gd->syncAchievements();
  queue.drain();
  EXPECT_TRUE(service.reported_achievements.empty());
  EXPECT_TRUE(log.contains("[INFO] syncAchievements"));
}

TEST_F(Achievements, AllStarsOfOneModeCompleteTheStarAchievements) {
  // Every star of mode 2, locked levels included, and none elsewhere: 417.
  winAllStars(2, false);
  ASSERT_EQ(gd->getUnlockedStarsCount(2), 417);
  gd->syncAchievements();
  EXPECT_TRUE(gd->getAchievement(0).unlocked);
  EXPECT_FALSE(gd->getAchievement(3).unlocked);
  // stars_unlocked counts mode 1 only, so stars won in mode 2 leave it at 0.
  EXPECT_EQ(gd->stars_unlocked(), 0);  // left counted for mode 1

  // One star short completes nothing.
  auto other = newStore();
  other->initAchievements();
  other->initLevelGoals();
  other->setStars_total(kTotalStars);
  for (int d = 0; d < 4; ++d) {
    for (int n = 1; n <= levelCountOfDifficulty(d); ++n) {
      level_info l = other->getLevelInfo(100 * d + n);
      for (bool& won : l.goal_unlocked[2]) won = true;
      // Luid 1 loses one goal, leaving 416 of the 417 stars.
      if (d == 0 && n == 1) l.goal_unlocked[2][0] = false;
      other->setLevelInfo(100 * d + n, l);
    }
  }
  other->syncAchievements();
  EXPECT_FALSE(other->getAchievement(0).unlocked);
}

TEST_F(Achievements, AllEasyStarsOfUnlockedLevelsInModeOne) {
  // One easy star short of all 144: not yet.
  winAllStars(1, true);
  level_info first = gd->getLevelInfo(1);
  // The third mode-1 goal of luid 1 is one of the 144 easy stars, so 143 remain.
  first.goal_unlocked[1][2] = false;
  gd->setLevelInfo(1, first);
  gd->syncAchievements();
  EXPECT_EQ(gd->stars_unlocked_easy(), 143);
  EXPECT_FALSE(gd->getAchievement(3).unlocked);
  // An incomplete star achievement keeps 0 percent rather than a partial value.
  EXPECT_EQ(gd->getAchievement(3).percent, 0.0f);
  queue.drain();

  winAllStars(1, true);
  gd->syncAchievements();
  EXPECT_TRUE(gd->getAchievement(3).unlocked);
  EXPECT_TRUE(gd->getAchievement(0).unlocked);
  EXPECT_EQ(gd->stars_unlocked_easy(), 144);
  queue.drain();
  EXPECT_TRUE(gd->getAchievement(3).submitted);

  // Every later synchronisation finds them complete again, and sends nothing once the
  // service has them.
  service.reported_achievements.clear();
  // This sync completes the records again, but since they are already submitted nothing is
  // reported.
  gd->syncAchievements();
  queue.drain();
  EXPECT_TRUE(service.reported_achievements.empty());
  EXPECT_TRUE(gd->getAchievement(3).submitted);
}

}  // namespace
