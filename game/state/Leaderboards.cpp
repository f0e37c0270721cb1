// The three leaderboards of the game service: posting the overall scores and loading the
// top lists and the leaderboard screen's rows back into the store.
#include "game/state/Leaderboards.h"

#include <algorithm>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "game/state/GameData.h"
#include "game/state/GameLog.h"
#include "platform/GameService.h"

namespace {

constexpr const char* kBoardIds[kCheckpointModeCount] = {
    "rallyvane.mac.test",
    "rallyvane.mac.zadodiz_best",
    "rallyvane.mac.no_checkpoints",
};

// Rows the leaderboard screen shows, and the leaders the global top list names.
constexpr int kPageRows = 15;
constexpr int kGlobalLeaders = 2;
constexpr int kFriendsRows = 5;

bool validBoard(std::int32_t board) { return board >= 0 && board < kCheckpointModeCount; }

// Inserts (name, rank) into parallel lists kept in rank order: before the first entry of a
// larger rank, else at the end. `uniqueRanks` drops an entry whose rank is already there.
// A full list refuses the entry with a log line.
template <typename Name, std::size_t N>
void insertByRank(Name (&names)[N], std::int32_t (&ranks)[N], std::int32_t& count,
                  const Name& name, std::int32_t rank, bool uniqueRanks, const char* list) {
  const int n = std::clamp<std::int32_t>(count, 0, static_cast<std::int32_t>(N));
  if (uniqueRanks && std::find(ranks, ranks + n, rank) != ranks + n) return;
  if (n >= static_cast<int>(N)) {
    gameLog("[ERROR] %s full (%d entries), rank %d not added", list, n, rank);
    return;
  }
  int at = 0;
  while (at < n && ranks[at] <= rank) ++at;
  for (int i = n; i > at; --i) {
    names[i] = std::move(names[i - 1]);
    ranks[i] = ranks[i - 1];
  }
  names[at] = name;
  ranks[at] = rank;
  count = n + 1;
}

std::string describeScores(const std::vector<platform::LeaderboardScore>& scores) {
  std::string text = "(";
  for (std::size_t i = 0; i < scores.size(); ++i) {
    const platform::LeaderboardScore& s = scores[i];
    char line[128];
    std::snprintf(line, sizeof line, "%s{player: %s, rank: %d, value: %" PRId64 "}", i ? ", " : "",
                  s.player_id.c_str(), s.rank, s.value);
    text += line;
  }
  return text + ")";
}

// The first lines every answered load logs.
void logLocalScore(const platform::LeaderboardScores& answer) {
  const auto& local = answer.local_player_score;
  gameLog("localvalue: %s, local rank: %d", local ? local->formatted_value.c_str() : "(null)",
          local ? local->rank : 0);
}

std::vector<std::string> playerIds(const std::vector<platform::LeaderboardScore>& scores) {
  std::vector<std::string> ids;
  ids.reserve(scores.size());
  for (const auto& s : scores) ids.push_back(s.player_id);
  return ids;
}

platform::LeaderboardRequest request(std::int32_t mode, platform::PlayerScope scope, int count) {
  platform::LeaderboardRequest r;
  r.leaderboard_id = leaderboardIdentifier(mode);
  r.player_scope = scope;
  r.time_scope = platform::TimeScope::AllTime;
  r.first_rank = 1;
  r.count = count;
  return r;
}

bool signedIn(const GameData& data) {
  return data.gc_available() && data.gc_authenticated() && data.gameService();
}

}  // namespace

const char* leaderboardIdentifier(std::int32_t mode) {
  return validBoard(mode) ? kBoardIds[mode] : kBoardIds[0];
}

// ---- The store's lists -----------------------------------------------------------------------

void GameData::addLeaderboardEntry(std::int32_t board, const std::string& name, std::int32_t rank,
                                   const std::string& score) {
  if (!validBoard(board)) {
    gameLog("[ERROR] no leaderboard %d", board);
    return;
  }
  leaderboard_item* rows = leaderboard[board];
  const int capacity = static_cast<int>(std::size(leaderboard[0]));
  const int n = std::clamp<std::int32_t>(leaderboard_count[board], 0, capacity);
  for (int i = 0; i < n; ++i) {
    if (rows[i].rank == rank) return;
  }
  if (n >= capacity) {
    gameLog("[ERROR] leaderboard %d full (%d rows), rank %d not added", board, n, rank);
    return;
  }
  int at = 0;
  while (at < n && rows[at].rank <= rank) ++at;
  for (int i = n; i > at; --i) rows[i] = std::move(rows[i - 1]);
  rows[at] = leaderboard_item{name, rank, score};
  leaderboard_count[board] = n + 1;
}

leaderboard_item GameData::getLeaderboardEntry(std::int32_t board, std::int32_t index) const {
  if (!validBoard(board) || index < 0 || index >= getLeaderboardCount(board)) return {};
  return leaderboard[board][index];
}

std::int32_t GameData::getLeaderboardCount(std::int32_t board) const {
  if (!validBoard(board)) return 0;
  return std::clamp<std::int32_t>(leaderboard_count[board], 0,
                                  static_cast<std::int32_t>(std::size(leaderboard[0])));
}

void GameData::setLeaderboardCount(std::int32_t board, std::int32_t count) {
  if (!validBoard(board) || count < 0 || count > static_cast<std::int32_t>(std::size(leaderboard[0]))) {
    gameLog("[ERROR] leaderboard %d cannot hold %d rows", board, count);
    return;
  }
  leaderboard_count[board] = count;
}

void GameData::addTopTenGlobalLeaderboardEntry(const std::string& name, std::int32_t rank) {
  std::int32_t count = topTenGlobalCount();
  insertByRank(topTenGlobal, topTenGlobalRank, count, name, rank, true, "global top list");
  setTopTenGlobalCount(count);
}

void GameData::addTopTenFriendsLeaderboardEntry(const std::string& name, std::int32_t rank) {
  std::int32_t count = topTenFriendsCount();
  insertByRank(topTenFriends, topTenFriendsRank, count, name, rank, false, "friends top list");
  setTopTenFriendsCount(count);
}

std::string GameData::getTopTenGlobalLeaderboardEntry(std::int32_t index) const {
  if (index < 0 || index >= std::min<std::int32_t>(topTenGlobalCount(), std::size(topTenGlobal))) return {};
  return topTenGlobal[index];
}

std::int32_t GameData::getTopTenGlobalLeaderboardRank(std::int32_t index) const {
  if (index < 0 || index >= std::min<std::int32_t>(topTenGlobalCount(), std::size(topTenGlobalRank))) return 0;
  return topTenGlobalRank[index];
}

std::string GameData::getTopTenFriendsLeaderboardEntry(std::int32_t index) const {
  if (index < 0 || index >= std::min<std::int32_t>(topTenFriendsCount(), std::size(topTenFriends))) return {};
  return topTenFriends[index];
}

std::int32_t GameData::getTopTenFriendsLeaderboardRank(std::int32_t index) const {
  if (index < 0 || index >= std::min<std::int32_t>(topTenFriendsCount(), std::size(topTenFriendsRank))) return 0;
  return topTenFriendsRank[index];
}

// ---- Posting the overall score ---------------------------------------------------------------

void GameData::postOverallScore() {
  const std::int32_t scores[3] = {calculateOverallScore(0), calculateOverallScore(1),
                                  calculateOverallScore(2)};
  postOverallScores(*this, scores);
}

void postOverallScores(GameData& data, const std::int32_t (&scores)[3]) {
  if (std::any_of(std::begin(scores), std::end(scores), [](std::int32_t s) { return s > kMaxPostedScore; })) {
    return;
  }
  // A fresh game scores the same everywhere: nothing worth posting yet.
  if (scores[0] == scores[1] && scores[1] == scores[2]) return;

  using Setter = void (GameData::*)(std::int32_t);
  struct Posted {
    const char* name;
    std::int32_t value;
    Setter set;
  };
  const Posted posted[3] = {
      {"total_somecheckpoints_score_posted", data.total_somecheckpoints_score_posted(),
       &GameData::setTotal_somecheckpoints_score_posted},
      {"total_extracheckpoints_score_posted", data.total_extracheckpoints_score_posted(),
       &GameData::setTotal_extracheckpoints_score_posted},
      {"total_nocheckpoints_score_posted", data.total_nocheckpoints_score_posted(),
       &GameData::setTotal_nocheckpoints_score_posted},
  };
  for (std::int32_t mode = 0; mode < kCheckpointModeCount; ++mode) {
    gameLog("%s: %d", posted[mode].name, posted[mode].value);
    if (!signedIn(data)) continue;
    const std::string board = leaderboardIdentifier(mode);
    const std::int64_t value = scores[mode];
    const Setter set = posted[mode].set;
    GameData* store = &data;
    data.gameService()->reportScore(board, value, [store, board, value, set](const platform::GameServiceResult& error) {
      if (error) {
        gameLog("[ERROR] score posting to %s error!", board.c_str());
        return;
      }
      gameLog("[INFO] Score succesfully posted to %s! %" PRId64, board.c_str(), value);
      (store->*set)(static_cast<std::int32_t>(value));
    });
  }
}

// ---- Loading the lists -----------------------------------------------------------------------

void loadGlobalTopScores() { loadGlobalTopScores(GameData::instance()); }
void loadFriendsTopScores() { loadFriendsTopScores(GameData::instance()); }
void loadLeaderboardPage(std::int32_t mode) { loadLeaderboardPage(GameData::instance(), mode); }

void loadGlobalTopScores(GameData& data) {
  if (!signedIn(data)) return;
  platform::GameService* service = data.gameService();
  GameData* store = &data;
  service->loadScores(
      request(data.player_checkpoints(), platform::PlayerScope::Global, kGlobalLeaders),
      [store, service](const platform::LeaderboardScores& answer, const platform::GameServiceResult& error) {
        if (error) {
          gameLog("[ERROR] error getting scores");
          return;
        }
        if (answer.scores.empty()) return;
        logLocalScore(answer);
        gameLog("leaderboardRequest.maxRange for global: %d", answer.max_range);
        store->setTopTenLocalRank(answer.local_player_score ? answer.local_player_score->rank : 0);
        gameLog("%s", describeScores(answer.scores).c_str());
        service->loadPlayers(
            playerIds(answer.scores),
            [store, service, answer](const std::vector<platform::GamePlayer>& players,
                                     const platform::GameServiceResult& playersError) {
              if (playersError) {
                gameLog("error GKPlayer in get_global_gc_leaderboards: %s", playersError->description.c_str());
                return;
              }
              store->setTopTenGlobalCount(0);
              const std::int32_t localRank = store->topTenLocalRank();
              int n = kGlobalLeaders;
              if (localRank >= 1) {
                store->addTopTenGlobalLeaderboardEntry(service->localPlayer().alias, localRank);
                // The player already stands in the list: one leader more is enough, unless
                // the player leads the board and the runner-up is wanted beside.
                n = localRank == 1 ? 2 : 1;
              }
              n = std::min({n, static_cast<int>(players.size()), static_cast<int>(answer.scores.size())});
              for (int i = 0; i < n; ++i) {
                gameLog("%s", players[i].alias.c_str());
                store->addTopTenGlobalLeaderboardEntry(players[i].alias, answer.scores[i].rank);
              }
              char total[64];
              std::snprintf(total, sizeof total, "%d players", answer.max_range);
              store->addTopTenGlobalLeaderboardEntry(total, INT_MAX);
            });
      });
}

void loadFriendsTopScores(GameData& data) {
  if (!signedIn(data)) return;
  platform::GameService* service = data.gameService();
  GameData* store = &data;
  service->loadScores(
      request(data.player_checkpoints(), platform::PlayerScope::Friends, kFriendsRows),
      [store, service](const platform::LeaderboardScores& answer, const platform::GameServiceResult& error) {
        if (error) {
          gameLog("[ERROR] error getting scores");
          return;
        }
        if (answer.scores.empty()) return;
        logLocalScore(answer);
        store->setTopTenLocalFriendsRank(answer.local_player_score ? answer.local_player_score->rank : 0);
        gameLog("%s", describeScores(answer.scores).c_str());
        service->loadPlayers(
            playerIds(answer.scores),
            [store, answer](const std::vector<platform::GamePlayer>& players,
                            const platform::GameServiceResult& playersError) {
              if (playersError) {
                gameLog("error GKPlayer in get_friends_gc_leaderboards: %s", playersError->description.c_str());
                return;
              }
              store->setTopTenFriendsCount(0);
              const int n = static_cast<int>(std::min(players.size(), answer.scores.size()));
              for (int i = 0; i < n; ++i) {
                gameLog("%s", players[i].alias.c_str());
                store->addTopTenFriendsLeaderboardEntry(players[i].alias, answer.scores[i].rank);
              }
            });
      });
}

void loadLeaderboardPage(GameData& data, std::int32_t mode) {
  if (!signedIn(data)) return;
  platform::GameService* service = data.gameService();
  GameData* store = &data;
  service->loadScores(
      request(mode, platform::PlayerScope::Global, kPageRows),
      [store, service, mode](const platform::LeaderboardScores& answer, const platform::GameServiceResult& error) {
        if (error) {
          gameLog("[ERROR] error getting scores");
          return;
        }
        if (answer.scores.empty()) return;
        logLocalScore(answer);
        gameLog("leaderboardRequest.maxRange for global: %d", answer.max_range);
        gameLog("%s", describeScores(answer.scores).c_str());
        service->loadPlayers(
            playerIds(answer.scores),
            [store, mode, answer](const std::vector<platform::GamePlayer>& players,
                                  const platform::GameServiceResult& playersError) {
              if (playersError) {
                gameLog("error GKPlayer in get_global_gc_leaderboards: %s", playersError->description.c_str());
                return;
              }
              // The rows belong to the board of the mode that was asked for; a mode with
              // no board of its own has nowhere to put them.
              if (!validBoard(mode)) {
                gameLog("[ERROR] no leaderboard %d", mode);
                return;
              }
              store->setLeaderboardCount(mode, 0);
              const int n = std::min({kPageRows, static_cast<int>(players.size()),
                                      static_cast<int>(answer.scores.size())});
              for (int i = 0; i < n; ++i) {
                gameLog("%s", players[i].alias.c_str());
                store->addLeaderboardEntry(mode, players[i].alias, answer.scores[i].rank,
                                           answer.scores[i].formatted_value);
              }
            });
      });
}
