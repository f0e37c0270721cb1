/*
 * Implements the null game service, whose every request answers NotAvailable through postAnswer:
 * the completion runs later from the main queue, never inside the call, and nothing is posted when
 * no completion was given. Also checks leaderboard requests before a service runs them.
 */
#include "platform/GameService.h"

#include <utility>

namespace platform {

namespace {

GameServiceError notAvailable() { return {GameServiceError::Code::NotAvailable, "The game service is not available"}; }

}  // namespace

void NullGameService::authenticate(Completion done) {
  postAnswer(queue_, std::move(done), GameServiceResult(notAvailable()));
}

void NullGameService::reportScore(const std::string&, std::int64_t, Completion done) {
  postAnswer(queue_, std::move(done), GameServiceResult(notAvailable()));
}

void NullGameService::loadScores(const LeaderboardRequest&, ScoresCompletion done) {
  // Loads answer with empty results alongside the error, as their completions take both.
  postAnswer(queue_, std::move(done), LeaderboardScores{}, GameServiceResult(notAvailable()));
}

void NullGameService::loadPlayers(const std::vector<std::string>&, PlayersCompletion done) {
  postAnswer(queue_, std::move(done), std::vector<GamePlayer>{}, GameServiceResult(notAvailable()));
}

void NullGameService::reportAchievement(const std::string&, double, Completion done) {
  postAnswer(queue_, std::move(done), GameServiceResult(notAvailable()));
}

void NullGameService::resetAchievements(Completion done) {
  postAnswer(queue_, std::move(done), GameServiceResult(notAvailable()));
}

GameServiceResult checkLeaderboardRequest(const LeaderboardRequest& request) {
  // The identifier is checked first: an empty one with a count of 0 reports only the missing
  // identifier.
  if (request.leaderboard_id.empty()) {
    return GameServiceError{GameServiceError::Code::InvalidRequest, "No leaderboard identifier"};
  }
  if (request.first_rank < 1 || request.count < 1) {
    return GameServiceError{GameServiceError::Code::InvalidRequest, "Invalid leaderboard range"};
  }
  return std::nullopt;
}

}  // namespace platform
