// The three leaderboards of the game service: posting the overall scores and loading the
// top lists and the leaderboard screen's rows back into the store.
#include "game/state/Leaderboards.h"

#include <algorithm>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "game/state/GameData.h"
#include "platform/GameService.h"
#include "xt/base/Log.h"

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

// Where an entry of `rank` goes in a list of `n` entries kept in rank order: before the
// first entry of a larger rank, else at the end. -1 when the entry is refused: its rank is
// already there and `uniqueRanks` is set, or the list is full (logged).
template <typename RankAt>
int rankInsertionPoint(int n, int capacity, std::int32_t rank, bool uniqueRanks, RankAt rankAt,
                       const std::string& list) {
  if (uniqueRanks) {
    for (int i = 0; i < n; ++i) {
      if (rankAt(i) == rank) return -1;
    }
  }
  if (n >= capacity) {
    gameLog("[ERROR] %s full (%d entries), rank %d not added", list.c_str(), n, rank);
    return -1;
  }
  int at = 0;
  while (at < n && rankAt(at) <= rank) ++at;
  return at;
}

// Moves entries at .. n-1 of a table one place down, freeing place `at`.
template <typename T>
void openGap(T* items, int n, int at) {
  std::move_backward(items + at, items + n, items + n + 1);
}

// The two top lists are a table of names beside a table of ranks.
template <std::size_t N>
void insertTopListEntry(std::string (&names)[N], std::int32_t (&ranks)[N], std::int32_t& count, const std::string& name,
                        std::int32_t rank, bool uniqueRanks, const char* list) {
  const int n = entriesInUse(count, ranks);
  const int at = rankInsertionPoint(
      n, static_cast<int>(N), rank, uniqueRanks, [&ranks](int i) { return ranks[i]; }, list);
  if (at < 0) return;
  openGap(names, n, at);
  openGap(ranks, n, at);
  names[at] = name;
  ranks[at] = rank;
  count = n + 1;
}

std::string describeScores(const std::vector<platform::LeaderboardScore>& scores) {
  std::string text = "(";
  for (std::size_t i = 0; i < scores.size(); ++i) {
    const platform::LeaderboardScore& s = scores[i];
    char line[128];
    std::snprintf(line, sizeof line, "%s{player: %s, rank: %d, value: %" PRId64 "}", i ? ", " : "", s.player_id.c_str(),
                  s.rank, s.value);
    text += line;
  }
  return text + ")";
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

bool signedIn(const GameData& data) { return data.gc_available() && data.gc_authenticated() && data.gameService(); }

using ScoresArrived = std::function<void(GameData& store, const platform::LeaderboardScores& answer)>;
using PlayersArrived = std::function<void(GameData& store, const std::vector<platform::GamePlayer>& players,
                                          const platform::LeaderboardScores& answer)>;

// Every load asks for a range of a board and then for the players behind its scores. An
// error or an empty board ends the load with the lists as they were; `onScores` takes
// what it needs of the scores before the players are asked for, `onPlayers` fills the
// lists. `logBoardSize` adds the line with the number of players on the board;
// `playersCall` names the load in the line of a failed players request.
void loadScoresThenPlayers(GameData& data, const platform::LeaderboardRequest& asked, bool logBoardSize,
                           const char* playersCall, ScoresArrived onScores, PlayersArrived onPlayers) {
  if (!signedIn(data)) return;
  platform::GameService* service = data.gameService();
  GameData* store = &data;
  service->loadScores(asked, [store, service, logBoardSize, playersCall, onScores = std::move(onScores),
                              onPlayers = std::move(onPlayers)](const platform::LeaderboardScores& answer,
                                                                const platform::GameServiceResult& error) {
    if (error) {
      gameLog("[ERROR] error getting scores");
      return;
    }
    if (answer.scores.empty()) return;
    const auto& local = answer.local_player_score;
    gameLog("localvalue: %s, local rank: %d", local ? local->formatted_value.c_str() : "(null)",
            local ? local->rank : 0);
    if (logBoardSize) gameLog("leaderboardRequest.maxRange for global: %d", answer.max_range);
    if (onScores) onScores(*store, answer);
    gameLog("%s", describeScores(answer.scores).c_str());
    service->loadPlayers(playerIds(answer.scores),
                         [store, playersCall, onPlayers, answer](const std::vector<platform::GamePlayer>& players,
                                                                 const platform::GameServiceResult& playersError) {
                           if (playersError) {
                             gameLog("error GKPlayer in %s: %s", playersCall, playersError->description.c_str());
                             return;
                           }
                           onPlayers(*store, players, answer);
                         });
  });
}

// How many of the players and scores that arrived can be paired, at most `limit`.
int pairedCount(const std::vector<platform::GamePlayer>& players, const platform::LeaderboardScores& answer,
                int limit) {
  return std::min({limit, static_cast<int>(players.size()), static_cast<int>(answer.scores.size())});
}

}  // namespace

const char* leaderboardIdentifier(std::int32_t mode) { return validBoard(mode) ? kBoardIds[mode] : kBoardIds[0]; }

// ---- The store's lists -----------------------------------------------------------------------

void GameData::addLeaderboardEntry(std::int32_t board, const std::string& name, std::int32_t rank,
                                   const std::string& score) {
  if (!validBoard(board)) {
    gameLog("[ERROR] no leaderboard %d", board);
    return;
  }
  leaderboard_item* rows = leaderboard[board];
  const int n = getLeaderboardCount(board);
  const int at = rankInsertionPoint(
      n, static_cast<int>(std::size(leaderboard[board])), rank, true, [rows](int i) { return rows[i].rank; },
      "leaderboard " + std::to_string(board));
  if (at < 0) return;
  openGap(rows, n, at);
  rows[at] = leaderboard_item{name, rank, score};
  leaderboard_count[board] = n + 1;
}

leaderboard_item GameData::getLeaderboardEntry(std::int32_t board, std::int32_t index) const {
  if (!validBoard(board)) return {};
  return entryAt(leaderboard[board], leaderboard_count[board], index);
}

std::int32_t GameData::getLeaderboardCount(std::int32_t board) const {
  if (!validBoard(board)) return 0;
  return entriesInUse(leaderboard_count[board], leaderboard[board]);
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
  insertTopListEntry(topTenGlobal, topTenGlobalRank, count, name, rank, true, "global top list");
  setTopTenGlobalCount(count);
}

void GameData::addTopTenFriendsLeaderboardEntry(const std::string& name, std::int32_t rank) {
  std::int32_t count = topTenFriendsCount();
  insertTopListEntry(topTenFriends, topTenFriendsRank, count, name, rank, false, "friends top list");
  setTopTenFriendsCount(count);
}

std::string GameData::getTopTenGlobalLeaderboardEntry(std::int32_t index) const {
  return entryAt(topTenGlobal, topTenGlobalCount(), index);
}

std::int32_t GameData::getTopTenGlobalLeaderboardRank(std::int32_t index) const {
  return entryAt(topTenGlobalRank, topTenGlobalCount(), index);
}

std::string GameData::getTopTenFriendsLeaderboardEntry(std::int32_t index) const {
  return entryAt(topTenFriends, topTenFriendsCount(), index);
}

std::int32_t GameData::getTopTenFriendsLeaderboardRank(std::int32_t index) const {
  return entryAt(topTenFriendsRank, topTenFriendsCount(), index);
}

// ---- Posting the overall score ---------------------------------------------------------------

void GameData::postOverallScore() {
  const std::int32_t scores[3] = {calculateOverallScore(0), calculateOverallScore(1), calculateOverallScore(2)};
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
  loadScoresThenPlayers(
      data, request(data.player_checkpoints(), platform::PlayerScope::Global, kGlobalLeaders), true,
      "get_global_gc_leaderboards",
      [](GameData& store, const platform::LeaderboardScores& answer) {
        store.setTopTenLocalRank(answer.local_player_score ? answer.local_player_score->rank : 0);
      },
      [](GameData& store, const std::vector<platform::GamePlayer>& players, const platform::LeaderboardScores& answer) {
        store.setTopTenGlobalCount(0);
        const std::int32_t localRank = store.topTenLocalRank();
        int n = kGlobalLeaders;
        if (localRank >= 1 && store.gameService()) {
          store.addTopTenGlobalLeaderboardEntry(store.gameService()->localPlayer().alias, localRank);
          // The player already stands in the list: one leader more is enough, unless the
          // player leads the board and the runner-up is wanted beside.
          n = localRank == 1 ? 2 : 1;
        }
        n = pairedCount(players, answer, n);
        for (int i = 0; i < n; ++i) {
          gameLog("%s", players[i].alias.c_str());
          store.addTopTenGlobalLeaderboardEntry(players[i].alias, answer.scores[i].rank);
        }
        char total[64];
        std::snprintf(total, sizeof total, "%d %s", answer.max_range, answer.max_range == 1 ? "player" : "players");
        store.addTopTenGlobalLeaderboardEntry(total, INT_MAX);
      });
}

void loadFriendsTopScores(GameData& data) {
  loadScoresThenPlayers(
      data, request(data.player_checkpoints(), platform::PlayerScope::Friends, kFriendsRows), false,
      "get_friends_gc_leaderboards",
      [](GameData& store, const platform::LeaderboardScores& answer) {
        store.setTopTenLocalFriendsRank(answer.local_player_score ? answer.local_player_score->rank : 0);
      },
      [](GameData& store, const std::vector<platform::GamePlayer>& players, const platform::LeaderboardScores& answer) {
        store.setTopTenFriendsCount(0);
        const int n = pairedCount(players, answer, static_cast<int>(players.size()));
        for (int i = 0; i < n; ++i) {
          gameLog("%s", players[i].alias.c_str());
          store.addTopTenFriendsLeaderboardEntry(players[i].alias, answer.scores[i].rank);
        }
      });
}

void loadLeaderboardPage(GameData& data, std::int32_t mode) {
  loadScoresThenPlayers(
      data, request(mode, platform::PlayerScope::Global, kPageRows), true, "get_global_gc_leaderboards", nullptr,
      [mode](GameData& store, const std::vector<platform::GamePlayer>& players,
             const platform::LeaderboardScores& answer) {
        // The rows belong to the board of the mode that was asked for; a mode with no
        // board of its own has nowhere to put them.
        if (!validBoard(mode)) {
          gameLog("[ERROR] no leaderboard %d", mode);
          return;
        }
        store.setLeaderboardCount(mode, 0);
        const int n = pairedCount(players, answer, kPageRows);
        for (int i = 0; i < n; ++i) {
          gameLog("%s", players[i].alias.c_str());
          store.addLeaderboardEntry(mode, players[i].alias, answer.scores[i].rank, answer.scores[i].formatted_value);
        }
      });
}
