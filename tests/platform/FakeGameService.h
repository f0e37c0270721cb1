#pragma once
// A scriptable game service for tests: it records every request and answers with what
// the test scripted, through the main queue like a real service (so nothing arrives
// until the test drains the queue).
//
// Answers, per request kind: the next scripted answer in its queue when there is one;
// otherwise a default. The defaults: sign-in answers sign_in_result; score, achievement
// and reset reports succeed; loadScores cuts the requested range out of `boards`;
// loadPlayers answers each identifier with its alias from `aliases` (the identifier
// itself when it has none). Every default but the sign-in answers NotSignedIn while
// `authenticated` is false.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/GameService.h"
#include "platform/MainQueue.h"

namespace platform {

class FakeGameService final : public GameService {
 public:
  struct ScoreReport {
    std::string leaderboard_id;
    std::int64_t value = 0;
  };
  struct AchievementReport {
    std::string identifier;
    double percent = 0.0;
  };
  struct ScoresAnswer {
    LeaderboardScores scores;
    GameServiceResult error;
  };
  struct PlayersAnswer {
    std::vector<GamePlayer> players;
    GameServiceResult error;
  };

  explicit FakeGameService(MainQueue& queue) : queue_(queue) {}

  // ---- the script ----
  bool available = true;
  bool authenticated = false;
  GamePlayer local_player{"G:local", "LocalRider"};
  GameServiceResult sign_in_result;  // an error makes the sign-in fail

  std::deque<GameServiceResult> score_results;
  std::deque<GameServiceResult> achievement_results;
  std::deque<GameServiceResult> reset_results;
  std::deque<ScoresAnswer> scores_answers;
  std::deque<PlayersAnswer> players_answers;

  // Leaderboard id -> its entries (any order; each carries its rank).
  std::map<std::string, std::vector<LeaderboardScore>> boards;
  // Players counted as friends of the local player (the local player always is one).
  std::set<std::string> friend_ids;
  std::map<std::string, std::string> aliases;

  // Fills a board with `players` players ranked 1..players, ids "P<rank>", values falling
  // with the rank; with local_rank, the local player holds that rank instead.
  void fillBoard(const std::string& leaderboard_id, int players, std::optional<int> local_rank = std::nullopt) {
    std::vector<LeaderboardScore>& board = boards[leaderboard_id];
    board.clear();
    for (int rank = 1; rank <= players; ++rank) {
      const std::int64_t value = 1000 * static_cast<std::int64_t>(players - rank + 1);
      const std::string id =
          local_rank && *local_rank == rank ? local_player.player_id : std::string("P").append(std::to_string(rank));
      board.push_back({id, rank, value, std::to_string(value)});
    }
  }

  // ---- what the game asked for ----
  int authenticate_calls = 0;
  int reset_calls = 0;
  int show_view_calls = 0;
  std::vector<ScoreReport> reported_scores;
  std::vector<AchievementReport> reported_achievements;
  std::vector<LeaderboardRequest> score_requests;
  std::vector<std::vector<std::string>> player_requests;

  // ---- GameService ----
  bool isAvailable() const override { return available; }
  bool isAuthenticated() const override { return authenticated; }
  GamePlayer localPlayer() const override { return authenticated ? local_player : GamePlayer{}; }

  void authenticate(Completion done) override {
    ++authenticate_calls;
    queue_.post([this, done = std::move(done)] {
      authenticated = !sign_in_result.has_value();
      if (done) done(sign_in_result);
    });
  }

  void reportScore(const std::string& leaderboard_id, std::int64_t value, Completion done) override {
    reported_scores.push_back({leaderboard_id, value});
    answer(score_results, std::move(done));
  }

  void loadScores(const LeaderboardRequest& request, ScoresCompletion done) override {
    score_requests.push_back(request);
    ScoresAnswer a;
    if (!scores_answers.empty()) {
      a = std::move(scores_answers.front());
      scores_answers.pop_front();
    } else if (!authenticated) {
      a.error = notSignedIn();
    } else if (GameServiceResult bad = checkLeaderboardRequest(request)) {
      a.error = bad;
    } else {
      a.scores = cut(request);
    }
    postAnswer(queue_, std::move(done), std::move(a.scores), a.error);
  }

  void loadPlayers(const std::vector<std::string>& player_ids, PlayersCompletion done) override {
    player_requests.push_back(player_ids);
    PlayersAnswer a;
    if (!players_answers.empty()) {
      a = std::move(players_answers.front());
      players_answers.pop_front();
    } else if (!authenticated) {
      a.error = notSignedIn();
    } else {
      for (const std::string& id : player_ids) a.players.push_back({id, aliasOf(id)});
    }
    postAnswer(queue_, std::move(done), std::move(a.players), a.error);
  }

  void reportAchievement(const std::string& identifier, double percent_complete, Completion done) override {
    reported_achievements.push_back({identifier, percent_complete});
    answer(achievement_results, std::move(done));
  }

  void resetAchievements(Completion done) override {
    ++reset_calls;
    answer(reset_results, std::move(done));
  }

  bool showServiceView() override {
    ++show_view_calls;
    return available && authenticated;
  }

 private:
  static GameServiceError notSignedIn() { return {GameServiceError::Code::NotSignedIn, "not signed in"}; }

  void answer(std::deque<GameServiceResult>& script, Completion done) {
    GameServiceResult result;
    if (!script.empty()) {
      result = script.front();
      script.pop_front();
    } else if (!authenticated) {
      result = notSignedIn();
    }
    postAnswer(queue_, std::move(done), result);
  }

  std::string aliasOf(const std::string& id) const {
    if (const auto it = aliases.find(id); it != aliases.end()) return it->second;
    if (id == local_player.player_id) return local_player.alias;
    return id;
  }

  // The request's range of its board, in its scope; friends are ranked among themselves.
  LeaderboardScores cut(const LeaderboardRequest& request) const {
    LeaderboardScores out;
    const auto it = boards.find(request.leaderboard_id);
    if (it == boards.end()) return out;
    std::vector<LeaderboardScore> scope = it->second;
    std::sort(scope.begin(), scope.end(),
              [](const LeaderboardScore& a, const LeaderboardScore& b) { return a.rank < b.rank; });
    if (request.player_scope == PlayerScope::Friends) {
      std::erase_if(scope, [this](const LeaderboardScore& s) {
        return s.player_id != local_player.player_id && friend_ids.count(s.player_id) == 0;
      });
      for (std::size_t i = 0; i < scope.size(); ++i) scope[i].rank = static_cast<int>(i) + 1;
    }
    out.max_range = static_cast<int>(scope.size());
    const std::int64_t last = static_cast<std::int64_t>(request.first_rank) + request.count - 1;
    for (const LeaderboardScore& s : scope) {
      if (s.player_id == local_player.player_id) out.local_player_score = s;
      if (s.rank >= request.first_rank && s.rank <= last) out.scores.push_back(s);
    }
    return out;
  }

  MainQueue& queue_;
};

}  // namespace platform
