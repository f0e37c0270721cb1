#pragma once
// The game service: sign-in of the local player, leaderboards and achievements.
//
// The game talks to it only through this interface, so it runs the same against the
// local service (scores kept in the save folder), the null service (no service at all)
// and the scripted fake of the tests. Every request completes exactly once, successfully
// or with an error, and its completion runs on the game thread: the service posts it to
// the main queue, so it runs when the game loop drains the queue and never inside the
// call that made the request. Requests are made from the game thread.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/MainQueue.h"

namespace platform {

struct GameServiceError {
  enum class Code {
    NotAvailable,    // there is no service
    NotSignedIn,     // the request needs a signed-in player
    InvalidRequest,  // a bad identifier, range or value
    UnknownPlayer,   // a player identifier the service does not know
    StorageFailed,   // the service could not keep what it was sent
    Failed,          // anything else
  };
  Code code = Code::Failed;
  std::string description;  // for the log
};

// No error means success.
using GameServiceResult = std::optional<GameServiceError>;

struct GamePlayer {
  std::string player_id;
  std::string alias;  // the name shown to other players
  bool operator==(const GamePlayer&) const = default;
};

enum class PlayerScope { Global, Friends };
enum class TimeScope { Today, Week, AllTime };

// One load of a leaderboard: which board, whose scores, over which time, which ranks.
struct LeaderboardRequest {
  std::string leaderboard_id;
  PlayerScope player_scope = PlayerScope::Global;
  TimeScope time_scope = TimeScope::AllTime;
  int first_rank = 1;  // ranks count from 1
  int count = 25;      // how many ranks from first_rank, at least 1
};

struct LeaderboardScore {
  std::string player_id;
  int rank = 0;  // 1 is the best
  std::int64_t value = 0;
  std::string formatted_value;  // the value as the service shows it
};

struct LeaderboardScores {
  std::vector<LeaderboardScore> scores;                // the ranks of the requested range that exist, best first
  std::optional<LeaderboardScore> local_player_score;  // absent when the player has no score
  int max_range = 0;                                   // players on the board in the request's scope
};

class GameService {
 public:
  using Completion = std::function<void(const GameServiceResult& error)>;
  using ScoresCompletion = std::function<void(const LeaderboardScores& scores, const GameServiceResult& error)>;
  // Players arrive in the order of the identifiers asked for.
  using PlayersCompletion = std::function<void(const std::vector<GamePlayer>& players, const GameServiceResult& error)>;

  virtual ~GameService() = default;

  // Whether the service exists at all on this machine.
  virtual bool isAvailable() const = 0;
  // Whether the local player is signed in.
  virtual bool isAuthenticated() const = 0;
  // The signed-in player; empty identifier and alias while nobody is signed in.
  virtual GamePlayer localPlayer() const = 0;

  // Starts the sign-in; isAuthenticated() answers its outcome by the time done runs.
  virtual void authenticate(Completion done) = 0;

  // Sends a score to a leaderboard.
  virtual void reportScore(const std::string& leaderboard_id, std::int64_t value, Completion done) = 0;
  // Loads a range of a leaderboard with the local player's own entry.
  virtual void loadScores(const LeaderboardRequest& request, ScoresCompletion done) = 0;
  // Loads players (their aliases) by identifier.
  virtual void loadPlayers(const std::vector<std::string>& player_ids, PlayersCompletion done) = 0;

  // Sends how far an achievement has come, in percent (0 to 100).
  virtual void reportAchievement(const std::string& identifier, double percent_complete, Completion done) = 0;
  // Clears every achievement of the local player.
  virtual void resetAchievements(Completion done) = 0;

  // Shows the service's own view of leaderboards and achievements; false when the
  // service has none to show (the game's own panels show the same lists).
  virtual bool showServiceView() = 0;
};

// The service of a machine without one: never available, never signed in, and every
// request completes with a NotAvailable error.
class NullGameService final : public GameService {
 public:
  explicit NullGameService(MainQueue& queue) : queue_(queue) {}

  bool isAvailable() const override { return false; }
  bool isAuthenticated() const override { return false; }
  GamePlayer localPlayer() const override { return {}; }
  void authenticate(Completion done) override;
  void reportScore(const std::string& leaderboard_id, std::int64_t value, Completion done) override;
  void loadScores(const LeaderboardRequest& request, ScoresCompletion done) override;
  void loadPlayers(const std::vector<std::string>& player_ids, PlayersCompletion done) override;
  void reportAchievement(const std::string& identifier, double percent_complete, Completion done) override;
  void resetAchievements(Completion done) override;
  bool showServiceView() override { return false; }

 private:
  MainQueue& queue_;
};

// How a service answers a request: the completion runs with the answer on the game thread,
// when the loop next drains the queue. A request made without a completion posts nothing.
template <typename Done, typename... Answer>
void postAnswer(MainQueue& queue, Done done, Answer... answer) {
  if (!done) return;
  queue.post([done = std::move(done), ... answer = std::move(answer)] { done(answer...); });
}

// Checks a leaderboard request for what every service refuses: an empty identifier or an
// empty range. No answer means the request is sound.
GameServiceResult checkLeaderboardRequest(const LeaderboardRequest& request);

}  // namespace platform
