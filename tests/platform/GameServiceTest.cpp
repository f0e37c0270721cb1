/*
 * Tests the game-service backends, all of which answer through a MainQueue: LocalGameService,
 * NullGameService and the scriptable FakeGameService. LocalGameService keeps scores and
 * achievements in a file inside a folder, and NullGameService refuses every request. The fixture
 * helpers start a request and then drain the queue, because an answer must never run inside the
 * call itself. Two LocalGameService objects made on the same folder share what the file holds,
 * which is how the restart tests read back an earlier instance's saves.
 */
#include "platform/GameService.h"
#include "platform/LocalGameService.h"
#include "platform/MainQueue.h"
#include "tests/platform/FakeGameService.h"
#include "xt/base/FileIO.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/Files.h"
#include "tests/TempFolder.h"

namespace {

using platform::GameServiceError;
using platform::GameServiceResult;
using platform::LeaderboardRequest;
using platform::LeaderboardScores;
using platform::LocalGameService;
using platform::MainQueue;
using platform::PlayerScope;

class LocalGameServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = temp.path();
    folder = dir + "/qd.games.mac.Rallyvane";  // created by the first save
  }
  TempFolder temp{"gameservice"};

  // Signs in and drains, as the start-up does.
  void signIn(LocalGameService& service) {
    bool answered = false;
    service.authenticate([&](const GameServiceResult& error) {
      EXPECT_FALSE(error);
      answered = true;
    });
    // The sign-in answer is queued, so only this drain runs the completion that sets answered.
    queue.drain();
    ASSERT_TRUE(answered);
  }

  // Runs one request to its answer and hands back the error.
  template <typename Start>
  GameServiceResult answerOf(Start start) {
    std::optional<GameServiceResult> got;
    start([&](const GameServiceResult& error) { got = error; });
    // got must still be empty here: a backend that called done synchronously fails at this point.
    EXPECT_FALSE(got) << "answered inside the call";
    queue.drain();
    EXPECT_TRUE(got) << "no answer after the drain";
    // With no answer, a default GameServiceError is returned. It still counts as an error, so
    // callers expecting success fail too.
    return got.value_or(GameServiceError{});
  }

  LeaderboardScores scoresOf(LocalGameService& service, const LeaderboardRequest& request,
                             GameServiceResult* error = nullptr) {
    LeaderboardScores got;
    bool answered = false;
    service.loadScores(request, [&](const LeaderboardScores& scores, const GameServiceResult& e) {
      got = scores;
      // error is optional, and callers pass a pointer only when they want to check the failure.
      if (error) *error = e;
      answered = true;
    });
    queue.drain();
    EXPECT_TRUE(answered);
    return got;
  }

  MainQueue queue;
  std::string dir;
  std::string folder;
};

TEST_F(LocalGameServiceTest, ScoreAndAchievementSurviveARestart) {
  {
    // The inner scope destroys the first service before the restart, so the second instance sees
    // only what was saved.
    LocalGameService service(queue, folder);
    EXPECT_TRUE(service.isAvailable());
    signIn(service);
    EXPECT_FALSE(answerOf([&](auto done) { service.reportScore("rallyvane.mac.test", 4200, done); }));
    EXPECT_FALSE(
        answerOf([&](auto done) { service.reportAchievement("achievement.mac.zadodiz_restart", 40.0, done); }));
  }
  LocalGameService restarted(queue, folder);
  // Sign-in is not kept across instances, but the best score and the achievement percent can be
  // read before signing in.
  EXPECT_FALSE(restarted.isAuthenticated());
  EXPECT_EQ(restarted.bestScore("rallyvane.mac.test"), 4200);
  EXPECT_EQ(restarted.achievementPercent("achievement.mac.zadodiz_restart"), 40.0);

  signIn(restarted);
  // The fields are board id, player scope, time scope, first rank and count. Ranks 1..2 over a
  // board with one entry give one row and max_range 1.
  const LeaderboardScores board =
      scoresOf(restarted, {"rallyvane.mac.test", PlayerScope::Global, platform::TimeScope::AllTime, 1, 2});
  ASSERT_EQ(board.scores.size(), 1u);
  EXPECT_EQ(board.scores[0].rank, 1);
  EXPECT_EQ(board.scores[0].value, 4200);
  EXPECT_EQ(board.scores[0].formatted_value, "4,200");  // grouped as the boards show it
  ASSERT_TRUE(board.local_player_score);
  EXPECT_EQ(board.local_player_score->player_id, restarted.localPlayer().player_id);
  EXPECT_EQ(board.max_range, 1);
}

// What the boards call the local player, from the account's passwd comment and login: a
// player expects their name there, never "root".
TEST(LocalGameServicePlayer, GoesByTheAccountsFullNameNeverItsLogin) {
  const struct {
    const char* gecos;
    const char* login;
    const char* name;
  } cases[] = {
      {"Ada Lovelace,,,", "ada", "Ada Lovelace"},
      {"Ada Lovelace", "ada", "Ada Lovelace"},
      {"  Ada Lovelace ,Room 4,555", "ada", "Ada Lovelace"},
      {"& Smith", "john", "John Smith"},
      {"root", "root", "Player"},
      {"www-data", "www-data", "Player"},
      {"", "root", "Player"},
      {",,,", "ada", "Player"},
      {"   ", "ada", "Player"},
      {"", "", "Player"},
  };
  // The cases expect three things. The name is the text before the first comma, trimmed, and "&"
  // becomes the capitalised login. A blank name, or a name that is the login itself, becomes
  // "Player".
  for (const auto& c : cases) {
    EXPECT_EQ(LocalGameService::playerNameFrom(c.gecos, c.login), c.name) << "'" << c.gecos << "' / " << c.login;
  }
  // playerName reads the real account, whose name is unknown here, so only "not root" can be
  // checked.
  EXPECT_NE(LocalGameService::playerName(), "root");
}

TEST_F(LocalGameServiceTest, AnswersArriveOnlyWhenTheQueueIsDrained) {
  LocalGameService service(queue, folder);
  bool signed_in = false;
  service.authenticate([&](const GameServiceResult&) { signed_in = true; });
  EXPECT_FALSE(signed_in);
  EXPECT_FALSE(service.isAuthenticated());
  // drain returns how many queued tasks it ran, here the one sign-in answer.
  EXPECT_EQ(queue.drain(), 1u);
  EXPECT_TRUE(signed_in);
  EXPECT_TRUE(service.isAuthenticated());
  // The local player goes by the account's name, not its login.
  EXPECT_EQ(service.localPlayer().alias, LocalGameService::playerName());
  EXPECT_FALSE(service.localPlayer().alias.empty());
  // The player id is "local:" followed by the login.
  EXPECT_EQ(service.localPlayer().player_id, "local:" + LocalGameService::loginName());

  int answers = 0;
  service.reportScore("b", 1, [&](const GameServiceResult&) { ++answers; });
  service.loadScores({"b"}, [&](const LeaderboardScores&, const GameServiceResult&) { ++answers; });
  service.loadPlayers({service.localPlayer().player_id},
                      [&](const std::vector<platform::GamePlayer>& players, const GameServiceResult& e) {
                        EXPECT_FALSE(e);
                        ASSERT_EQ(players.size(), 1u);
                        EXPECT_EQ(players[0].alias, LocalGameService::playerName());
                        ++answers;
                      });
  service.reportAchievement("a", 10, [&](const GameServiceResult&) { ++answers; });
  service.resetAchievements([&](const GameServiceResult&) { ++answers; });
  EXPECT_EQ(answers, 0);
  // The five requests queued five answers, and none of them ran before this drain.
  EXPECT_EQ(queue.drain(), 5u);
  EXPECT_EQ(answers, 5);
}

TEST_F(LocalGameServiceTest, RequestsBeforeSignInAndBadRequestsAnswerErrors) {
  LocalGameService service(queue, folder);
  // code maps "no error" to Failed. A request that wrongly succeeds then shows as a wrong code
  // rather than a dereference of an empty result.
  const auto code = [](const GameServiceResult& r) { return r ? r->code : GameServiceError::Code::Failed; };
  EXPECT_EQ(code(answerOf([&](auto done) { service.reportScore("b", 1, done); })), GameServiceError::Code::NotSignedIn);
  EXPECT_EQ(code(answerOf([&](auto done) { service.reportAchievement("a", 1, done); })),
            GameServiceError::Code::NotSignedIn);
  EXPECT_EQ(code(answerOf([&](auto done) { service.resetAchievements(done); })), GameServiceError::Code::NotSignedIn);
  // Requests refused before sign-in write nothing, so the file is never created.
  EXPECT_FALSE(platform::pathExists(service.filePath()));  // nothing was kept

  signIn(service);
  // After sign-in, an empty board id, a NaN percent and a first rank of 0 are each answered
  // InvalidRequest.
  EXPECT_EQ(code(answerOf([&](auto done) { service.reportScore("", 1, done); })),
            GameServiceError::Code::InvalidRequest);
  EXPECT_EQ(code(answerOf([&](auto done) { service.reportAchievement("a", std::nan(""), done); })),
            GameServiceError::Code::InvalidRequest);
  GameServiceResult error;
  scoresOf(service, {"b", PlayerScope::Global, platform::TimeScope::AllTime, 0, 5}, &error);
  EXPECT_EQ(code(error), GameServiceError::Code::InvalidRequest);

  bool answered = false;
  // Only the local player's id is known, so any other id answers UnknownPlayer with no players.
  service.loadPlayers({"someone else"},
                      [&](const std::vector<platform::GamePlayer>& players, const GameServiceResult& e) {
                        EXPECT_TRUE(players.empty());
                        EXPECT_EQ(code(e), GameServiceError::Code::UnknownPlayer);
                        answered = true;
                      });
  queue.drain();
  EXPECT_TRUE(answered);
}

TEST_F(LocalGameServiceTest, KeepsTheBestScoreAndTheHighestPercent) {
  LocalGameService service(queue, folder);
  signIn(service);
  const auto report = [&](std::int64_t v) {
    EXPECT_FALSE(answerOf([&](auto done) { service.reportScore("b", v, done); }));
  };
  const auto achieve = [&](double p) {
    EXPECT_FALSE(answerOf([&](auto done) { service.reportAchievement("a", p, done); }));
  };
  // The first report, -10, becomes the best even though it is negative. After 500 and then 300,
  // the best stays 500.
  report(-10);
  EXPECT_EQ(service.bestScore("b"), -10);
  report(500);
  report(300);
  EXPECT_EQ(service.bestScore("b"), 500);
  achieve(40);
  // A lower percent, 30 after 40, does not lower the kept value.
  achieve(30);
  EXPECT_EQ(service.achievementPercent("a"), 40.0);
  achieve(250);  // beyond complete is complete
  EXPECT_EQ(service.achievementPercent("a"), 100.0);

  // A range past the player's rank holds no rows, but the player's own entry still comes.
  const LeaderboardScores later = scoresOf(service, {"b", PlayerScope::Friends, platform::TimeScope::AllTime, 2, 5});
  EXPECT_TRUE(later.scores.empty());
  ASSERT_TRUE(later.local_player_score);
  EXPECT_EQ(later.local_player_score->value, 500);
  // A board nobody posted to is empty.
  const LeaderboardScores empty = scoresOf(service, {"other"});
  EXPECT_TRUE(empty.scores.empty());
  EXPECT_FALSE(empty.local_player_score);
  EXPECT_EQ(empty.max_range, 0);

  EXPECT_FALSE(answerOf([&](auto done) { service.resetAchievements(done); }));
  EXPECT_EQ(service.achievementPercent("a"), 0.0);
  LocalGameService restarted(queue, folder);
  EXPECT_EQ(restarted.achievementPercent("a"), 0.0);
  EXPECT_EQ(restarted.bestScore("b"), 500);  // a reset leaves the scores
}

TEST_F(LocalGameServiceTest, DamagedFileStartsEmptyAndFailedSaveIsAnError) {
  ASSERT_TRUE(platform::makeDirectories(folder));
  const std::string path = folder + "/" + LocalGameService::kFileName;
  // The 24 bytes are a truncated start of a file. Loading them must neither fail construction nor
  // produce scores.
  ASSERT_TRUE(writeFileAtomic(path, "<plist><dict><key>scores", 24));
  {
    LocalGameService service(queue, folder);
    EXPECT_FALSE(service.bestScore("b"));
    signIn(service);
    // A folder in the file's place: the score cannot be kept, and the service says so.
    ASSERT_TRUE(platform::removePath(path));
    ASSERT_TRUE(platform::makeDirectories(path));
    const GameServiceResult error = answerOf([&](auto done) { service.reportScore("b", 9, done); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, GameServiceError::Code::StorageFailed);
    // The failed save also leaves no best score in memory.
    EXPECT_FALSE(service.bestScore("b"));
  }
}

TEST(NullGameServiceTest, NeverSignedInAndEveryRequestFailsThroughTheQueue) {
  MainQueue queue;
  platform::NullGameService service(queue);
  EXPECT_FALSE(service.isAvailable());
  EXPECT_FALSE(service.showServiceView());
  int errors = 0;
  const auto expectError = [&](const GameServiceResult& e) {
    EXPECT_TRUE(e && e->code == GameServiceError::Code::NotAvailable);
    ++errors;
  };
  service.authenticate(expectError);
  service.reportScore("b", 1, expectError);
  service.loadScores({"b"}, [&](const LeaderboardScores&, const GameServiceResult& e) { expectError(e); });
  service.loadPlayers({"p"},
                      [&](const std::vector<platform::GamePlayer>&, const GameServiceResult& e) { expectError(e); });
  service.reportAchievement("a", 1, expectError);
  service.resetAchievements(expectError);
  EXPECT_EQ(errors, 0);
  // Every request, including the sign-in, is answered only by the drain, and all six answers are
  // NotAvailable.
  EXPECT_EQ(queue.drain(), 6u);
  EXPECT_EQ(errors, 6);
  EXPECT_FALSE(service.isAuthenticated());
}

// The fake is what the game's leaderboard and achievement code is tested against; its
// default board answers must behave like a real service's.
TEST(FakeGameServiceTest, BoardAnswersCutTheRangeAndFindTheLocalPlayer) {
  MainQueue queue;
  platform::FakeGameService fake(queue);
  fake.authenticated = true;
  // This makes 40 entries, ids P1..P40 and values falling by 1000 per rank, with the local player
  // taking rank 7 in place of P7.
  fake.fillBoard("rallyvane.mac.test", 40, 7);
  // The Friends scope keeps P2, the local player and P9, ranked 1, 2 and 3 among themselves.
  fake.friend_ids = {"P2", "P9"};

  std::vector<LeaderboardScores> answers;
  const auto keep = [&](const LeaderboardScores& s, const GameServiceResult& e) {
    EXPECT_FALSE(e);
    answers.push_back(s);
  };
  fake.loadScores({"rallyvane.mac.test", PlayerScope::Global, platform::TimeScope::AllTime, 1, 15}, keep);
  fake.loadScores({"rallyvane.mac.test", PlayerScope::Friends, platform::TimeScope::AllTime, 1, 5}, keep);
  // A scripted answer is taken by the next loadScores whatever that request asks, so the third
  // request fails.
  fake.scores_answers.push_back({{}, GameServiceError{GameServiceError::Code::Failed, "scripted"}});
  bool failed = false;
  fake.loadScores({"rallyvane.mac.test"},
                  [&](const LeaderboardScores&, const GameServiceResult& e) { failed = e.has_value(); });
  ASSERT_TRUE(answers.empty());
  queue.drain();
  // The scripted failure goes to its own completion rather than to keep, so only two answers are
  // stored.
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0].scores.size(), 15u);
  EXPECT_EQ(answers[0].max_range, 40);
  ASSERT_TRUE(answers[0].local_player_score);
  EXPECT_EQ(answers[0].local_player_score->rank, 7);
  // Friends: P2, the local player (7) and P9, ranked among themselves.
  ASSERT_EQ(answers[1].scores.size(), 3u);
  EXPECT_EQ(answers[1].scores[1].player_id, fake.local_player.player_id);
  EXPECT_EQ(answers[1].local_player_score->rank, 2);
  EXPECT_TRUE(failed);
  // Every request is recorded, including the one answered from the script.
  EXPECT_EQ(fake.score_requests.size(), 3u);
}

}  // namespace
