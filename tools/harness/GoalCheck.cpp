/*
 * Reads one checkpoint mode's three goals from the current level's info, describes each goal and
 * what the finished race reached toward it, parses a command-line expectation of which goals a
 * ride must win, and lists the expected goals that were not won. judgedGoals takes the goal table
 * of the level named by the game's actual luid. goalText and goalProgress describe a goal and the
 * race's tally toward it, and missedGoals joins them into one line per missed goal.
 * parseGoalExpectation uses parseIndexList for both the mode and the goal indices.
 */
#include "tools/harness/GoalCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "game/state/GameData.h"

namespace {

// Both numbers are passed as long long so that the patterns' %lld reads them correctly; b is 0 for
// one-number patterns. Text longer than 95 characters is cut.
std::string format(const char* pattern, long long a, long long b = 0) {
  char buf[96];
  std::snprintf(buf, sizeof buf, pattern, a, b);
  return buf;
}

}  // namespace

std::array<JudgedGoal, 3> judgedGoals(const GameData& gd, std::int32_t mode) {
  std::array<JudgedGoal, 3> goals{};
  // A mode out of range gives three value-initialized goals, with nothing read from the level.
  if (mode < 0 || mode >= kHarnessModeCount) return goals;
  const level_info info = gd.getLevelInfo(gd.actual_luid());
  for (std::size_t j = 0; j < goals.size(); ++j) {
    goals[j] = {info.goal_type[mode][j], info.goal_value[mode][j], info.goal_unlocked[mode][j]};
  }
  return goals;
}

std::string goalText(std::int32_t type, float value) {
  // The value is truncated toward zero, so 2.9 becomes 2.
  const long long n = static_cast<long long>(std::trunc(value));
  switch (type) {
    case 0:
      return "no goal";
    case 1:
      return format("beat a time of %lld ms", n);
    case 2:
      return "pick up all coins";
    case 3:
      return format("%lld back flips", n);
    case 4:
      return format("%lld front flips", n);
    case 5:
      return "no crash until the finish";
    case 6:
      return "reach the finish";
    case 7:
      return "wheelie";
    case 8:
      return "destroy all pumpkins";
    default:
      return format("goal type %lld", type);
  }
}

std::string goalProgress(const GameData& gd, std::int32_t type) {
  if (!gd.isFinished()) return "the race was not finished";
  switch (type) {
    case 1:
      return format("the finish took %lld ms", static_cast<long long>(gd.race_finished_time()));
    case 2:
      // Each count adds its queued tally to the counted one, for example 3 counted and 1 queued
      // prints 4.
      return format("%lld of %lld coins", gd.race_coins_count() + gd.race_coins_queued_count(),
                    gd.race_all_coins_count());
    case 3:
      return format("%lld back flips", gd.race_backflip_count() + gd.race_backflip_queued_count());
    case 4:
      return format("%lld front flips", gd.race_frontflip_count() + gd.race_frontflip_queued_count());
    case 5:
      return format("%lld restarts after a crash", gd.race_retry_count());
    case 8:
      return format("%lld of %lld pumpkins", gd.race_pumpkins_count() + gd.race_pumpkins_queued_count(),
                    gd.race_all_pumpkins_count());
    default:
      return "the game does not judge it won";
  }
}

bool parseIndexList(const std::string& text, std::int32_t limit, std::vector<std::int32_t>& out, std::string& error) {
  out.clear();
  std::size_t at = 0;
  while (true) {
    const std::size_t comma = text.find(',', at);
    const std::string item = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    // Every item must be exactly one digit below limit; with limit 3, "0,2" passes, while "12", an
    // empty text or a trailing comma fails.
    if (item.size() != 1 || item[0] < '0' || item[0] >= '0' + limit) {
      error = "\"" + text + "\": expected numbers from 0 to " + std::to_string(limit - 1) + " separated by commas";
      return false;
    }
    const std::int32_t v = item[0] - '0';
    if (std::find(out.begin(), out.end(), v) != out.end()) {
      error = "\"" + text + "\" names " + item + " twice";
      return false;
    }
    out.push_back(v);
    if (comma == std::string::npos) return true;
    at = comma + 1;
  }
}

bool parseGoalExpectation(const std::string& text, std::int32_t& mode, std::vector<std::int32_t>& goals,
                          std::string& error) {
  mode = -1;
  std::string list = text;
  const std::size_t colon = text.find(':');
  if (colon != std::string::npos) {
    std::vector<std::int32_t> modes;
    // The part before the colon must name exactly one mode; "0,1:2" gets its own message.
    if (!parseIndexList(text.substr(0, colon), kHarnessModeCount, modes, error) || modes.size() != 1) {
      if (modes.size() > 1) error = "\"" + text + "\": one checkpoint mode before the colon";
      return false;
    }
    mode = modes[0];
    list = text.substr(colon + 1);
    // "1:-" expects mode 1 with no goals. Without a colon, mode stays -1.
    if (list == "-") {
      goals.clear();
      return true;
    }
  }
  return parseIndexList(list, 3, goals, error);
}

std::vector<std::string> missedGoals(const GameData& gd, std::int32_t mode, const std::vector<std::int32_t>& expected) {
  std::vector<std::string> lines;
  const std::array<JudgedGoal, 3> goals = judgedGoals(gd, mode);
  for (std::int32_t j : expected) {
    // Indices outside 0 to 2 are skipped silently.
    if (j < 0 || j >= static_cast<std::int32_t>(goals.size())) continue;
    const JudgedGoal& g = goals[static_cast<std::size_t>(j)];
    if (g.won) continue;
    std::string line = "mode " + std::to_string(mode) + ": goal " + std::to_string(j) + " (" +
                       goalText(g.type, g.value) + ") not won: ";
    // Type 0 is reported without reading the race's progress.
    line += g.type == 0 ? "the level sets no goal there" : goalProgress(gd, g.type);
    lines.push_back(line);
  }
  return lines;
}
