#pragma once
// A game service that lives on this machine: the local player goes by the account's full
// name (never a bare login such as "root"), and the best score of every leaderboard and the
// percent of every achievement are kept in one property-list file in the save folder,
// rewritten atomically after each change. The player is alone on every board, so a load
// answers at most the player's own entry (rank 1). Only the best score is kept, so every
// time scope answers the same.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/GameService.h"

namespace platform {

class LocalGameService final : public GameService {
 public:
  static constexpr const char* kFileName = "gameservice.plist";

  // <application support>/qd.games.mac.Rallyvane, beside the game's other saves.
  static std::string defaultFolder();
  // The user's login name; "Player" when the system knows none. It makes the local
  // player's identifier, which other players never see.
  static std::string loginName();
  // The name the local player goes by on the boards: the account's full name as the
  // desktop shows it (the first field of its passwd entry's comment), or "Player".
  static std::string playerName();
  // The same from an account's comment field and login: "&" stands for the login with a
  // capital first letter; an empty name, or one that is just the login, gives "Player"
  // (root's is "root", a service account's its own login).
  static std::string playerNameFrom(const std::string& gecos, const std::string& login);

  // Reads what an earlier run kept in folder/kFileName; a missing or damaged file starts
  // empty (damage is logged). Nobody is signed in until authenticate() completes.
  explicit LocalGameService(MainQueue& queue, std::string folder = defaultFolder());
  ~LocalGameService() override;

  LocalGameService(const LocalGameService&) = delete;
  LocalGameService& operator=(const LocalGameService&) = delete;

  bool isAvailable() const override { return true; }
  bool isAuthenticated() const override;
  GamePlayer localPlayer() const override;
  void authenticate(Completion done) override;
  void reportScore(const std::string& leaderboard_id, std::int64_t value, Completion done) override;
  void loadScores(const LeaderboardRequest& request, ScoresCompletion done) override;
  void loadPlayers(const std::vector<std::string>& player_ids, PlayersCompletion done) override;
  void reportAchievement(const std::string& identifier, double percent_complete, Completion done) override;
  void resetAchievements(Completion done) override;
  bool showServiceView() override { return false; }

  // What the file holds now, for the player's own look (and the tests).
  std::optional<std::int64_t> bestScore(const std::string& leaderboard_id) const;
  double achievementPercent(const std::string& identifier) const;  // 0 when never reported

  const std::string& filePath() const;

 private:
  struct State;
  // The sign-in completes on the game thread after the call returns; its closure shares
  // the state so that it stays valid even if the service is gone by then.
  std::shared_ptr<State> state_;
  MainQueue& queue_;
};

}  // namespace platform
