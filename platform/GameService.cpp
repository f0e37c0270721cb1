#include "platform/GameService.h"

#include <utility>

#include "platform/MainQueue.h"

namespace platform {

namespace {

GameServiceError notAvailable() {
  return {GameServiceError::Code::NotAvailable, "The game service is not available"};
}

}  // namespace

void NullGameService::authenticate(Completion done) {
  if (!done) return;
  queue_.post([done = std::move(done)] { done(notAvailable()); });
}

void NullGameService::reportScore(const std::string&, std::int64_t, Completion done) {
  if (!done) return;
  queue_.post([done = std::move(done)] { done(notAvailable()); });
}

void NullGameService::loadScores(const LeaderboardRequest&, ScoresCompletion done) {
  if (!done) return;
  queue_.post([done = std::move(done)] { done(LeaderboardScores{}, notAvailable()); });
}

void NullGameService::loadPlayers(const std::vector<std::string>&, PlayersCompletion done) {
  if (!done) return;
  queue_.post([done = std::move(done)] { done({}, notAvailable()); });
}

void NullGameService::reportAchievement(const std::string&, double, Completion done) {
  if (!done) return;
  queue_.post([done = std::move(done)] { done(notAvailable()); });
}

void NullGameService::resetAchievements(Completion done) {
  if (!done) return;
  queue_.post([done = std::move(done)] { done(notAvailable()); });
}

GameServiceResult checkLeaderboardRequest(const LeaderboardRequest& request) {
  if (request.leaderboard_id.empty()) {
    return GameServiceError{GameServiceError::Code::InvalidRequest, "No leaderboard identifier"};
  }
  if (request.first_rank < 1 || request.count < 1) {
    return GameServiceError{GameServiceError::Code::InvalidRequest, "Invalid leaderboard range"};
  }
  return std::nullopt;
}

}  // namespace platform
