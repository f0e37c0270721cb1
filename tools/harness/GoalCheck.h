#pragma once
// Naming and checking a level's goals after a ride: which goals the finish judged won in a
// checkpoint mode (the won flags the race finish wrote into the level's record), what each
// goal asks for, and what the ride did instead when one was missed.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class GameData;

// The modes the harness and the rider know: 0 some checkpoints, 1 extra, 2 none.
constexpr std::int32_t kHarnessModeCount = 3;

// One goal of the ridden level in one mode, as its record holds it.
struct JudgedGoal {
  std::int32_t type = 0;
  float value = 0.0f;
  bool won = false;
};

// The three goals of the actual level in `mode` (0 to 2) with their won flags.
std::array<JudgedGoal, 3> judgedGoals(const GameData& gd, std::int32_t mode);

// What a goal asks for: "beat a time of 12500 ms", "pick up all coins", "3 back flips" ...
std::string goalText(std::int32_t type, float value);
// What the ride did toward that goal: "the finish took 13210 ms", "14 of 19 coins" ...
std::string goalProgress(const GameData& gd, std::int32_t type);

// "0,2" -> {0, 2}: distinct whole numbers from 0 to `limit` - 1, in any order, at least one.
// False with the reason otherwise.
bool parseIndexList(const std::string& text, std::int32_t limit, std::vector<std::int32_t>& out, std::string& error);

// One `--expect-goals` argument: "0,2" (goals 0 and 2, in every mode ridden) or "1:0,1,2"
// (in mode 1 only; `mode` is -1 for every mode). "1:-" expects no goal of mode 1, which
// only makes sense to state that a mode is ridden for its finish alone.
bool parseGoalExpectation(const std::string& text, std::int32_t& mode, std::vector<std::int32_t>& goals,
                          std::string& error);

// One line per expected goal the finish did not judge won in `mode`, naming the goal and
// what the ride did: "mode 0: goal 1 (beat a time of 12500 ms) not won: the finish took
// 13210 ms". Empty when all were won.
std::vector<std::string> missedGoals(const GameData& gd, std::int32_t mode, const std::vector<std::int32_t>& expected);
