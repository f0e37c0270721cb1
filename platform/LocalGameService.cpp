/*
 * Keeps the local player's best leaderboard scores and achievement percents in a property-list
 * file and answers the GameService calls from them. The constructor reads the file into a shared
 * State. Each report builds a changed copy of one table, and State::save writes both tables,
 * adopting the copy only when the write worked. Every call but authenticate checks the sign-in
 * flag first, and each answer is handed to postAnswer with the main queue. The flag turns on only
 * inside the closure authenticate posts, so the game thread must drain the queue before any report
 * can succeed.
 */
#include "platform/LocalGameService.h"

#include <pwd.h>
#include <unistd.h>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/Files.h"
#include "platform/MainQueue.h"
#include "platform/Paths.h"
#include "platform/Plist.h"
#include "platform/PlistFile.h"

namespace platform {

namespace {

constexpr const char* kScoresKey = "scores";
constexpr const char* kAchievementsKey = "achievements";

GameServiceError notSignedIn() { return {GameServiceError::Code::NotSignedIn, "The local player is not signed in"}; }

GameServiceError invalid(const char* what) { return {GameServiceError::Code::InvalidRequest, what}; }

// A score as the boards show it: its digits in groups of three ("4,489,656"), not the bare
// number a player has to count the digits of.
std::string formatScore(std::int64_t value) {
  const bool negative = value < 0;
  // Through the unsigned form, so that the lowest value has a magnitude too.
  std::uint64_t magnitude = negative ? 0u - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::string digits;
  int n = 0;
  // Digits are put in front, starting from the least significant one. n counts the digits already
  // placed, so a comma goes in before the fourth, seventh, and so on: 4489656 builds 656, then
  // 9,656, then 4,489,656. The do-while makes 0 come out as "0".
  do {
    if (n > 0 && n % 3 == 0) digits.insert(digits.begin(), ',');
    digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10));
    magnitude /= 10;
    ++n;
  } while (magnitude > 0);
  return negative ? "-" + digits : digits;
}

}  // namespace

struct LocalGameService::State {
  std::string folder;
  std::string path;
  GamePlayer player;
  bool authenticated = false;
  PlistValue scores = PlistValue::dictionary();        // leaderboard id -> best value
  PlistValue achievements = PlistValue::dictionary();  // achievement id -> percent

  void load() {
    PlistValue root;
    const PlistReadStatus status = readPlistFile(path, root);
    // No file yet is the normal first run, so nothing is logged.
    if (status == PlistReadStatus::Missing) return;
    if (status != PlistReadStatus::Ok || !root.isDictionary()) {
      std::fprintf(stderr, "[ERROR] game service file %s damaged; starting with no scores\n", path.c_str());
      return;
    }
    // Take only members of the kinds this service writes; anything else is skipped.
    for (const auto& [id, value] : root.objectForKey(kScoresKey).dictionaryItems()) {
      // Only Integer entries count as scores; a real or string stored under scores is dropped, not
      // converted.
      if (value.type() == PlistValue::Type::Integer) scores.setObject(id, value);
    }
    for (const auto& [id, value] : root.objectForKey(kAchievementsKey).dictionaryItems()) {
      // Achievements accept any number kind (bool, integer or real) and are stored as reals. NaN
      // is skipped and the rest is clamped to 0..100, so 150 is kept as 100.
      if (!value.isNumber()) continue;
      const double percent = value.doubleValue();
      if (std::isnan(percent)) continue;
      achievements.setObject(id, PlistValue::real(std::fmin(std::fmax(percent, 0.0), 100.0)));
    }
  }

  // Writes the given tables; only when that worked do they become the service's own.
  bool save(const PlistValue& new_scores, const PlistValue& new_achievements) {
    PlistValue root = PlistValue::dictionary();
    root.setObject(kScoresKey, new_scores);
    root.setObject(kAchievementsKey, new_achievements);
    // The folder is made first because the file's directory may not exist yet on a first run. On
    // failure the in-memory tables stay as they were, so memory never runs ahead of the file.
    if (!makeDirectories(folder) || !writePlistFile(path, root)) {
      std::fprintf(stderr, "[ERROR] game service could not write %s\n", path.c_str());
      return false;
    }
    scores = new_scores;
    achievements = new_achievements;
    return true;
  }
};

std::string LocalGameService::defaultFolder() { return applicationSupportDir() + "/" + kBundleFolder; }

std::string LocalGameService::loginName() {
  char name[256] = {};
  // Without a controlling terminal, getlogin_r either fails or gives an empty name; both cases
  // fall through to the account lookup.
  if (getlogin_r(name, sizeof name) == 0 && name[0] != '\0') return name;
  // No controlling terminal (started from a desktop menu, or in a test run): the name of
  // the account the game runs as.
  passwd entry{};
  passwd* found = nullptr;
  // getpwuid_r keeps the entry's strings in this caller storage, so it must stay alive while found
  // is used.
  std::vector<char> buffer(16384);
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name &&
      found->pw_name[0] != '\0') {
    return found->pw_name;
  }
  return "Player";
}

std::string LocalGameService::playerNameFrom(const std::string& gecos, const std::string& login) {
  std::string name;
  // Only the gecos text before the first comma counts; with no comma, find gives npos and substr
  // takes all of it. "&" becomes the login with an ASCII lower-case first letter raised: gecos
  // "&,,," with login "guest" gives "Guest". With an empty login, "&" is kept as it is.
  for (char c : gecos.substr(0, gecos.find(','))) {
    if (c == '&' && !login.empty()) {
      name += static_cast<char>(login[0] >= 'a' && login[0] <= 'z' ? login[0] - 'a' + 'A' : login[0]);
      name += login.substr(1);
    } else {
      name += c;
    }
  }
  // Leading and trailing spaces are cut, but tabs are not. An empty name or one of only spaces
  // gives "Player".
  const std::size_t first = name.find_first_not_of(' ');
  if (first == std::string::npos) return "Player";
  name = name.substr(first, name.find_last_not_of(' ') - first + 1);
  // The comparison is exact: "root" with login "root" gives "Player", but "Root" stays.
  return name == login ? "Player" : name;
}

std::string LocalGameService::playerName() {
  passwd entry{};
  passwd* found = nullptr;
  std::vector<char> buffer(16384);
  // A failed lookup or no entry gives "Player"; null gecos or name fields are passed on as empty
  // strings.
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return "Player";
  return playerNameFrom(found->pw_gecos ? found->pw_gecos : "", found->pw_name ? found->pw_name : "");
}

LocalGameService::LocalGameService(MainQueue& queue, std::string folder)
    : state_(std::make_shared<State>()), queue_(queue) {
  state_->folder = std::move(folder);
  state_->path = state_->folder + "/" + kFileName;
  // The identifier comes from the login and the shown name from the full name, so changing the
  // full name keeps the identifier.
  state_->player = GamePlayer{"local:" + loginName(), playerName()};
  // Loading happens here, before sign-in, so bestScore and achievementPercent see the saved tables
  // at once.
  state_->load();
}

LocalGameService::~LocalGameService() = default;

bool LocalGameService::isAuthenticated() const { return state_->authenticated; }

GamePlayer LocalGameService::localPlayer() const { return state_->authenticated ? state_->player : GamePlayer{}; }

const std::string& LocalGameService::filePath() const { return state_->path; }

void LocalGameService::authenticate(Completion done) {
  // The local player always signs in; like a real service, the player counts as signed
  // in from the moment the answer arrives on the game thread.
  queue_.post([state = state_, done = std::move(done)] {
    state->authenticated = true;
    if (done) done(std::nullopt);
  });
}

void LocalGameService::reportScore(const std::string& leaderboard_id, std::int64_t value, Completion done) {
  GameServiceResult result;
  // Checks run in order, sign-in and then the identifier; only the first one that fails is
  // reported.
  if (!state_->authenticated) {
    result = notSignedIn();
  } else if (leaderboard_id.empty()) {
    result = invalid("No leaderboard identifier");
  } else {
    const PlistValue& best = state_->scores.objectForKey(leaderboard_id);
    // A board keeps each player's best score; a lower one is accepted and changes nothing.
    if (best.isNone() || value > best.integerValue()) {
      PlistValue scores = state_->scores;
      scores.setObject(leaderboard_id, PlistValue::integer(value));
      if (!state_->save(scores, state_->achievements)) {
        result = GameServiceError{GameServiceError::Code::StorageFailed, "The score could not be saved"};
      }
    }
  }
  postAnswer(queue_, std::move(done), result);
}

void LocalGameService::loadScores(const LeaderboardRequest& request, ScoresCompletion done) {
  LeaderboardScores answer;
  // The request check runs first, but a missing sign-in overwrites its result, so NotSignedIn wins
  // when both fail.
  GameServiceResult result = checkLeaderboardRequest(request);
  if (!state_->authenticated) result = notSignedIn();
  if (!result) {
    const PlistValue& best = state_->scores.objectForKey(request.leaderboard_id);
    // With no score for the board, the answer keeps its default fields and still counts as a
    // success.
    if (!best.isNone()) {
      // The player's own entry and max_range are filled whatever first_rank asks for; only the
      // scores list depends on it.
      LeaderboardScore own{state_->player.player_id, 1, best.integerValue(), formatScore(best.integerValue())};
      answer.max_range = 1;
      answer.local_player_score = own;
      // The only rank there is, 1, lies in the range when the range starts there.
      if (request.first_rank == 1) answer.scores.push_back(own);
    }
  }
  postAnswer(queue_, std::move(done), std::move(answer), result);
}

void LocalGameService::loadPlayers(const std::vector<std::string>& player_ids, PlayersCompletion done) {
  std::vector<GamePlayer> players;
  GameServiceResult result;
  if (!state_->authenticated) {
    result = notSignedIn();
  } else {
    // An empty list gets an empty success. A repeated own identifier is answered once per
    // occurrence.
    for (const std::string& id : player_ids) {
      if (id != state_->player.player_id) {
        // One unknown identifier fails the whole call, and any players found before it are
        // dropped.
        result = GameServiceError{GameServiceError::Code::UnknownPlayer, "Unknown player " + id};
        players.clear();
        break;
      }
      players.push_back(state_->player);
    }
  }
  postAnswer(queue_, std::move(done), std::move(players), result);
}

void LocalGameService::reportAchievement(const std::string& identifier, double percent_complete, Completion done) {
  GameServiceResult result;
  if (!state_->authenticated) {
    result = notSignedIn();
  } else if (identifier.empty()) {
    result = invalid("No achievement identifier");
  } else if (std::isnan(percent_complete)) {
    result = invalid("Achievement percent is not a number");
  } else {
    const double percent = std::fmin(std::fmax(percent_complete, 0.0), 100.0);
    const PlistValue& stored = state_->achievements.objectForKey(identifier);
    // An achievement never goes back: a lower percent is accepted and changes nothing.
    if (stored.isNone() || percent > stored.doubleValue()) {
      PlistValue achievements = state_->achievements;
      achievements.setObject(identifier, PlistValue::real(percent));
      if (!state_->save(state_->scores, achievements)) {
        result = GameServiceError{GameServiceError::Code::StorageFailed, "The achievement could not be saved"};
      }
    }
  }
  postAnswer(queue_, std::move(done), result);
}

void LocalGameService::resetAchievements(Completion done) {
  GameServiceResult result;
  if (!state_->authenticated) {
    result = notSignedIn();
  } else if (!state_->save(state_->scores, PlistValue::dictionary())) {
    result = GameServiceError{GameServiceError::Code::StorageFailed, "The achievements could not be reset"};
  }
  postAnswer(queue_, std::move(done), result);
}

// Neither lookup checks sign-in, so both work before authenticate completes.
std::optional<std::int64_t> LocalGameService::bestScore(const std::string& leaderboard_id) const {
  const PlistValue& best = state_->scores.objectForKey(leaderboard_id);
  if (best.isNone()) return std::nullopt;
  return best.integerValue();
}

double LocalGameService::achievementPercent(const std::string& identifier) const {
  // A missing identifier gives the none value, whose doubleValue is 0.
  return state_->achievements.objectForKey(identifier).doubleValue();
}

}  // namespace platform
