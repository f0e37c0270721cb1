/*
 * Tests leaderboard loading and score posting against a fake game service whose answers arrive on
 * a MainQueue. Each load posts a scores request and then a players lookup, so tests drain the
 * queue once per step before checking the store's lists. The checkpoint setting picks the board.
 * Posting checks limits and sign-in, and only confirmed posts update the stored posted score. A
 * final test restarts the local service on the same folder to show that posts and achievements are
 * kept.
 */
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "game/state/Leaderboards.h"
#include "platform/LocalGameService.h"
#include "platform/MainQueue.h"
#include "tests/platform/FakeGameService.h"

namespace {

using platform::GameServiceError;
using platform::PlayerScope;

// One list line, name and rank, compared as a whole.
struct Row {
  std::string name;
  std::int32_t rank;
  bool operator==(const Row&) const = default;
};

// A store signed in to the fake service, riding with extra checkpoints (mode 1).
class Leaderboards : public ::testing::Test {
 protected:
  // The fake service and the store's own flags are both set to signed in, so the loaders reach the
  // service.
  void SetUp() override {
    gd->setGameService(&service);
    service.authenticated = true;
    gd->setGc_available(true);
    gd->setGc_authenticated(true);
    gd->setPlayer_checkpoints(1);
  }

  // Reads the global top list by index up to its count.
  std::vector<Row> globalList() const {
    std::vector<Row> rows;
    for (int i = 0; i < gd->topTenGlobalCount(); ++i) {
      rows.push_back({gd->getTopTenGlobalLeaderboardEntry(i), gd->getTopTenGlobalLeaderboardRank(i)});
    }
    return rows;
  }
  std::vector<Row> friendsList() const {
    std::vector<Row> rows;
    for (int i = 0; i < gd->topTenFriendsCount(); ++i) {
      rows.push_back({gd->getTopTenFriendsLeaderboardEntry(i), gd->getTopTenFriendsLeaderboardRank(i)});
    }
    return rows;
  }

  // Declared first so it is built before the service that holds it, and destroyed after it.
  platform::MainQueue queue;
  platform::FakeGameService service{queue};
  std::unique_ptr<GameData> gd = newStore();
};

TEST_F(Leaderboards, GlobalTopListNamesThePlayerTheLeadersAndTheBoardSize) {
  struct Case {
    std::optional<int> local_rank;
    std::vector<Row> expected;
    int players = 40;
  };
  // The list shows the leaders and the local player at their ranks. A last row gives the board
  // size with rank INT_MAX, reading "1 player" in the singular. Without a local rank the top two
  // are shown.
  const Case cases[] = {
      {1, {{"LocalRider", 1}, {"1 player", INT_MAX}}, 1},
      {1, {{"LocalRider", 1}, {"P2", 2}, {"40 players", INT_MAX}}},
      {7, {{"P1", 1}, {"LocalRider", 7}, {"40 players", INT_MAX}}},
      {std::nullopt, {{"P1", 1}, {"P2", 2}, {"40 players", INT_MAX}}},
  };
  for (const Case& c : cases) {
    service.fillBoard("rallyvane.mac.zadodiz_best", c.players, c.local_rank);
    loadGlobalTopScores(*gd);
    // The first drain answers the scores request; the second answers the player lookup it queues.
    queue.drain();  // the scores
    queue.drain();  // the players
    EXPECT_EQ(globalList(), c.expected) << c.local_rank.value_or(0);
    EXPECT_EQ(gd->topTenLocalRank(), c.local_rank.value_or(0));
  }
  const platform::LeaderboardRequest& asked = service.score_requests.back();
  EXPECT_EQ(asked.leaderboard_id, "rallyvane.mac.zadodiz_best");
  EXPECT_EQ(asked.player_scope, PlayerScope::Global);
  EXPECT_EQ(asked.time_scope, platform::TimeScope::AllTime);
  EXPECT_EQ(asked.first_rank, 1);
  // Only the top two ranks are requested.
  EXPECT_EQ(asked.count, 2);
}

TEST_F(Leaderboards, FriendsTopListIsRankedAmongFriends) {
  // Checkpoint setting 2 reads the no_checkpoints board.
  gd->setPlayer_checkpoints(2);
  service.fillBoard("rallyvane.mac.no_checkpoints", 40, 5);
  service.friend_ids = {"P3", "P9"};
  loadFriendsTopScores(*gd);
  queue.drain();
  queue.drain();
  // Ranks are renumbered among friends: the local player is 2nd here even though the board ranks
  // them 5th.
  EXPECT_EQ(friendsList(), (std::vector<Row>{{"P3", 1}, {"LocalRider", 2}, {"P9", 3}}));
  EXPECT_EQ(gd->topTenLocalFriendsRank(), 2);
  EXPECT_EQ(service.score_requests.back().player_scope, PlayerScope::Friends);
  EXPECT_EQ(service.score_requests.back().count, 5);
}

TEST_F(Leaderboards, PageHoldsAtMostFifteenRowsOfItsBoard) {
  service.fillBoard("rallyvane.mac.test", 40);
  LogCapture log;
  loadLeaderboardPage(*gd, 0);
  queue.drain();
  queue.drain();
  // A page is capped at 15 rows. Filled scores fall by 1000 from 40000, so row 14 (P15) holds
  // 26000.
  ASSERT_EQ(gd->getLeaderboardCount(0), 15);
  EXPECT_EQ(gd->getLeaderboardEntry(0, 0), (leaderboard_item{"P1", 1, "40000"}));
  EXPECT_EQ(gd->getLeaderboardEntry(0, 14), (leaderboard_item{"P15", 15, "26000"}));
  EXPECT_TRUE(log.contains("leaderboardRequest.maxRange for global: 40"));
  // With no local score the log shows "(null)" and rank 0.
  EXPECT_TRUE(log.contains("localvalue: (null), local rank: 0"));

  // A reload replaces the rows.
  service.fillBoard("rallyvane.mac.test", 3);
  loadLeaderboardPage(*gd, 0);
  queue.drain();
  queue.drain();
  // The reload leaves 3 rows on page 0 and does not touch page 1.
  EXPECT_EQ(gd->getLeaderboardCount(0), 3);
  EXPECT_EQ(gd->getLeaderboardCount(1), 0);
}

TEST_F(Leaderboards, FailedLoadsLogAndKeepTheLists) {
  gd->addTopTenGlobalLeaderboardEntry("kept", 3);
  LogCapture log;
  // A failed scores answer logs an error and never asks for players.
  service.scores_answers.push_back({{}, GameServiceError{GameServiceError::Code::Failed, "down"}});
  loadGlobalTopScores(*gd);
  queue.drain();
  EXPECT_TRUE(log.contains("[ERROR] error getting scores"));
  EXPECT_TRUE(service.player_requests.empty());

  service.fillBoard("rallyvane.mac.zadodiz_best", 4);
  // A failed player lookup logs the service message and leaves the earlier list as it was.
  service.players_answers.push_back({{}, GameServiceError{GameServiceError::Code::Failed, "boom"}});
  loadGlobalTopScores(*gd);
  queue.drain();
  queue.drain();
  EXPECT_TRUE(log.contains("error GKPlayer in get_global_gc_leaderboards: boom"));
  EXPECT_EQ(globalList(), (std::vector<Row>{{"kept", 3}}));

  // Signed out, nothing is asked at all.
  gd->setGc_authenticated(false);
  const std::size_t asked = service.score_requests.size();
  loadGlobalTopScores(*gd);
  loadFriendsTopScores(*gd);
  loadLeaderboardPage(*gd, 1);
  EXPECT_EQ(service.score_requests.size(), asked);
}

TEST_F(Leaderboards, ListsStayInRankOrderAndRefuseEntriesWhenFull) {
  for (int rank : {5, 1, 3, 3}) gd->addLeaderboardEntry(2, std::string("r").append(std::to_string(rank)), rank, "s");
  // Entries are kept sorted by rank: 1, 3, 5.
  ASSERT_EQ(gd->getLeaderboardCount(2), 3);  // a rank already present is ignored
  EXPECT_EQ(gd->getLeaderboardEntry(2, 1).rank, 3);
  EXPECT_EQ(gd->getLeaderboardEntry(2, 2).rank, 5);

  LogCapture log;
  for (int rank = 10; rank < 40; ++rank) gd->addLeaderboardEntry(2, "x", rank, "s");
  // Only 17 of the 30 new entries fit the 20-row list. Each of the 13 refused ones logs one line.
  EXPECT_EQ(gd->getLeaderboardCount(2), 20);
  EXPECT_EQ(log.lines.size(), 13u);
  gd->addLeaderboardEntry(3, "x", 1, "s");  // no such board
  // A board index with no list also logs one line.
  EXPECT_EQ(log.lines.size(), 14u);

  // Friends may share a rank; the list holds ten.
  for (int i = 0; i < 11; ++i) gd->addTopTenFriendsLeaderboardEntry("f", 1);
  EXPECT_EQ(gd->topTenFriendsCount(), 10);
  EXPECT_EQ(log.lines.size(), 15u);
  // The 11th friend is refused and logged. Index 10 is past the end and reads as "".
  EXPECT_EQ(gd->getTopTenFriendsLeaderboardEntry(10), "");
}

TEST_F(Leaderboards, OverallScoresArePostedPerModeAndConfirmedOnes) {
  gd->initLevelGoals();
  for (std::int32_t luid : kStartLevels) gd->unlockLevel(luid);

  // A fresh game scores the same in every mode: nothing is posted.
  LogCapture log;
  gd->postOverallScore();
  EXPECT_TRUE(service.reported_scores.empty());
  EXPECT_TRUE(log.lines.empty());

  level_info info = gd->getLevelInfo(1);
  info.best_time[0][0] = 20000;
  for (bool& won : info.goal_unlocked[0]) won = true;
  gd->setLevelInfo(1, info);
  gd->setTotal_extracheckpoints_score_posted(77);
  // The three posts answer, in order: success, failure, success.
  service.score_results = {std::nullopt, GameServiceError{}, std::nullopt};
  gd->postOverallScore();
  // Before posting, each mode's previously posted value is logged.
  EXPECT_TRUE(log.contains("total_somecheckpoints_score_posted: 0"));
  EXPECT_TRUE(log.contains("total_extracheckpoints_score_posted: 77"));
  EXPECT_TRUE(log.contains("total_nocheckpoints_score_posted: 0"));
  ASSERT_EQ(service.reported_scores.size(), 3u);
  EXPECT_EQ(service.reported_scores[0].leaderboard_id, "rallyvane.mac.test");
  // Mode 0 is worth the same 4480000 worked out in the overall score tests; mode 2 is still at the
  // fresh value 1200000.
  EXPECT_EQ(service.reported_scores[0].value, 4480000);
  EXPECT_EQ(service.reported_scores[1].leaderboard_id, "rallyvane.mac.zadodiz_best");
  EXPECT_EQ(service.reported_scores[2].leaderboard_id, "rallyvane.mac.no_checkpoints");
  EXPECT_EQ(service.reported_scores[2].value, 1200000);

  queue.drain();
  EXPECT_TRUE(log.contains("[INFO] Score succesfully posted to rallyvane.mac.test! 4480000"));
  EXPECT_TRUE(log.contains("[ERROR] score posting to rallyvane.mac.zadodiz_best error!"));
  // Only confirmed posts store their value; the failed mode 1 keeps 77.
  EXPECT_EQ(gd->total_somecheckpoints_score_posted(), 4480000);
  EXPECT_EQ(gd->total_extracheckpoints_score_posted(), 77);
  EXPECT_EQ(gd->total_nocheckpoints_score_posted(), 1200000);

  // Signed out, the three lines are still logged but nothing is sent.
  gd->setGc_authenticated(false);
  log.lines.clear();
  gd->postOverallScore();
  EXPECT_EQ(log.lines.size(), 3u);
  EXPECT_EQ(service.reported_scores.size(), 3u);
}

TEST_F(Leaderboards, AScoreAboveTheLimitStopsEveryPost) {
  // One score above kMaxPostedScore blocks all three posts, while a score exactly at the limit
  // lets them through.
  const std::int32_t over[3] = {kMaxPostedScore + 1, 1, 2};
  postOverallScores(*gd, over);
  EXPECT_TRUE(service.reported_scores.empty());
  const std::int32_t atLimit[3] = {1, kMaxPostedScore, 2};
  postOverallScores(*gd, atLimit);
  EXPECT_EQ(service.reported_scores.size(), 3u);
}

// The service on this machine keeps what the game sends across a restart of the game.
TEST(LocalServiceRestart, KeepsAPostedScoreAndAnAchievement) {
  TempFolders folders;
  const std::string folder = folders.root;
  platform::MainQueue queue;
  {
    // The local service keeps its data in the given folder, which the restarted service reads
    // later.
    platform::LocalGameService service(queue, folder);
    service.authenticate(nullptr);
    queue.drain();
    auto gd = newStore();
    gd->setGameService(&service);
    gd->setGc_available(true);
    // The store's flag copies the service's sign-in state after authentication has been drained.
    gd->setGc_authenticated(service.isAuthenticated());
    gd->initAchievements();
    gd->initLevelGoals();
    gd->unlockLevel(1);
    level_info info = gd->getLevelInfo(1);
    info.best_time[0][0] = 0;
    for (bool& won : info.goal_unlocked[0]) won = true;
    gd->setLevelInfo(1, info);
    gd->setStars_total(kTotalStars);
    gd->updateAchievement("achievement.mac.collect_5000_coins", 40.0f);
    gd->postOverallScore();
    gd->syncAchievements();
    queue.drain();
    // Level 1 finished in time 0 with all goals gives mode 0 a score of 3600000.
    EXPECT_EQ(gd->total_somecheckpoints_score_posted(), 3600000);
    EXPECT_TRUE(gd->getAchievement(2).submitted);
  }
  // A new service on the same folder must report the best score and achievement percent the first
  // one stored.
  platform::LocalGameService restarted(queue, folder);
  EXPECT_EQ(restarted.bestScore("rallyvane.mac.test"), 3600000);
  EXPECT_EQ(restarted.achievementPercent("achievement.mac.collect_5000_coins"), 40.0);
}

}  // namespace
