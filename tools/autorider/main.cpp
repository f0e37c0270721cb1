// autorider: finds a key script that rides a built-in level to its finish, or wins chosen
// goals of it, and stores it.
//
//   autorider [--resources DIR] [--out DIR] [--seed N] [--search-seed N] [--rides N]
//             [--polish N] [--window W] [--max-seconds S] [--max-ticks N]
//             [--checkpoint-mode M] [--goals LIST] [--name NAME] [--from FILE]
//             [--verify-modes LIST] [--keep-unfinished] [--restamp] [stem ...]
//
// Each level is ridden headless through the harness's game, from the level file the build
// wrote ("<resources>/myResources/Levels/<stem>.dat"), with its catalogue luid so that its
// built-in goals count, in checkpoint mode M (default 1, the game's own). A key script is a
// row of windows of W ticks (default 10), each holding one of: accelerate, accelerate and
// lean back, accelerate and lean forward, nothing, brake, lean back, lean forward. The
// search starts from accelerate held throughout (or from the ride in `--from`) and evolves
// it: every generation makes eight copies of the best script, rewrites a few windows, rides
// them all and keeps the best. Rewrites land shortly before where the best ride failed (a
// crash, a stall or the tick limit), before a coin or pumpkin it rode past, or, once it
// finishes, anywhere. While no copy does better the rewrites grow longer and reach further
// back. Only fixed seeds are used, so a run is repeatable.
//
// What "best" means: without `--goals`, the fastest finish (`--polish N` spends N more rides
// on a faster one). With `--goals 0,2` (goal indices of the level), a finish that the game
// judges to win more of those goals in mode M, then more of what they count (coins,
// pumpkins, flips up to the number asked), then the faster; the search stops once all are
// won and the polish is spent. An unfinished ride is ranked by the ground it covered plus a
// few metres for every coin, pumpkin or flip it counted toward the goals.
//
// The winner goes to "<out>/<stem>.keys" (or "<stem>.<NAME>.keys") with a header naming the
// seeds and the result. It is then ridden once more in each of the `--verify-modes` (default
// 0,1,2): the physics depends on the mode (the pick-up reach and the rider's size), so each
// mode is judged by the game itself, and its "# check:" line names, per mode it finishes in,
// the goals won there; the ride test replays it with exactly those expectations.
// `--keep-unfinished`: a search that ends without a finish still writes its best script, all
// `--max-ticks` of it, to "<out>/<stem>[.<NAME>].keys.partial" (no check line, and not a
// ".keys" file, so the ride tests and the level maps never pick it up); `--from` that file
// resumes the search where it stopped, so a long level can be searched in several runs.
// `--restamp` searches nothing: it rides the stored "<stem>[.<NAME>].keys" again in the
// modes to verify and writes its header and check line anew (after a change to its level),
// tick by tick and to the ride's own end whatever `--window` and `--max-ticks` say; a ride
// that presses keys the search never uses (a restart) is refused, to be checked with the
// harness instead.
// Without stems every level is searched, easiest tab first, in menu order.
#include <box2d/box2d.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "game/state/GameData.h"
#include "game/world/myElement.h"
#include "tools/harness/GoalCheck.h"
#include "tools/harness/HeadlessGame.h"
#include "tools/harness/KeyScript.h"
#include "tools/levels/LevelCatalogue.h"

#ifndef RV_RESOURCES_DIR
#define RV_RESOURCES_DIR ""
#endif
#ifndef RV_RIDES_DIR
#define RV_RIDES_DIR "assets/levels/rides"
#endif

namespace {

const char* const kDifficultyNames[4] = {"easy", "medium", "hard", "extreme"};

// What one window holds down.
enum Action : std::uint8_t {
  kAccelerate,
  kAccelerateBack,
  kAccelerateForward,
  kCoast,
  kBrake,
  kBack,
  kForward,
  kActionCount
};

constexpr std::int32_t kCoinKind = 15;
constexpr std::int32_t kPumpkinKind = 56;

struct Settings {
  std::string resources = RV_RESOURCES_DIR;
  std::string out = RV_RIDES_DIR;
  std::string name;  // stored as "<stem>.<name>.keys" when set
  std::string from;  // a stored ride to start from
  std::uint32_t seed = 1;
  std::uint32_t searchSeed = 1;
  int rides = 400;
  int polish = 0;
  int window = 10;
  double maxSeconds = 600.0;
  std::int64_t maxTicks = 30 * 240;
  std::int64_t stallTicks = 120;  // a ride that gains no ground for this long has stalled
  std::int32_t mode = 1;
  std::vector<std::int32_t> goals;  // goal indices to win; empty: finish fast
  std::vector<std::int32_t> verifyModes{0, 1, 2};
  bool restamp = false;         // check stored rides again instead of searching
  bool keepUnfinished = false;  // store the best unfinished script to resume from
};

struct Outcome {
  bool finished = false;
  bool crashed = false;
  std::int64_t ticks = 0;  // ticks ridden
  float progress = 0.0f;   // furthest metres along the level from the start
  float timeMs = 0.0f;
  int stars = 0;
  int coins = 0, allCoins = 0, pumpkins = 0, allPumpkins = 0, backflips = 0, frontflips = 0;
  std::array<JudgedGoal, 3> judged{};  // the level's goals in the ridden mode, as the finish judged them
  int targetsWon = 0;                  // of the goals searched for
  double credit = 0.0;                 // what the ride counted toward those goals
  std::vector<float> reached;          // metres along the level at every tick
  std::vector<float> missed;           // metres along the level of the coins and pumpkins left behind

  // Higher is better: any finish beats any unfinished ride; among finishes more goals won,
  // then more counted toward them, then the faster; else the ground covered and the
  // counted items, each worth a few metres.
  double score() const {
    if (finished) return 1e12 + 1e9 * targetsWon + 1e5 * credit - timeMs;
    return progress * 100.0 + credit * 300.0 + (crashed ? 0.0 : 1.0);
  }
};

struct Level {
  std::string stem;
  std::int32_t difficulty = -1;
  std::int32_t number = 0;
};

bool parseStem(const std::string& stem, Level& out) {
  for (int d = 0; d < 4; ++d) {
    const std::string prefix = std::string(kDifficultyNames[d]) + "_";
    if (stem.rfind(prefix, 0) != 0) continue;
    const int n = std::atoi(stem.c_str() + prefix.size());
    if (n < 1 || n > levels::levelCount(d)) return false;
    out = {stem, d, n};
    return true;
  }
  return false;
}

struct KeyUse {
  const char* name;
  bool (*held)(std::uint8_t);
};
const KeyUse kKeys[] = {
    {"accelerate", [](std::uint8_t a) { return a <= kAccelerateForward; }},
    {"back", [](std::uint8_t a) { return a == kAccelerateBack || a == kBack; }},
    {"forward", [](std::uint8_t a) { return a == kAccelerateForward || a == kForward; }},
    {"brake", [](std::uint8_t a) { return a == kBrake; }},
};

// The key script of a row of windows, ending after `ticks` ticks. Each key's held windows
// are merged into one hold, so a key stays down across windows that share it.
std::string scriptText(const std::vector<std::uint8_t>& genome, int window, std::int64_t ticks) {
  const std::int64_t windows = (ticks + window - 1) / window;
  std::string text;
  for (const KeyUse& key : kKeys) {
    std::int64_t from = -1;
    for (std::int64_t w = 0; w <= windows; ++w) {
      const std::uint8_t a = w < static_cast<std::int64_t>(genome.size()) ? genome[w] : std::uint8_t{kAccelerate};
      const bool held = w < windows && key.held(a);
      if (held && from < 0) from = w * window;
      if (!held && from >= 0) {
        const std::int64_t to = std::min<std::int64_t>(w * window, ticks) - 1;
        text += std::to_string(from) + "-" + std::to_string(to) + " hold " + key.name + "\n";
        from = -1;
      }
    }
  }
  text += "ticks " + std::to_string(ticks) + "\n";
  return text;
}

// A stored ride back into windows: each window takes the keys held on its first tick
// (scripts this tool wrote with the same window size come back exactly). Windows past the
// script's end hold accelerate.
void genomeFromScript(const KeyScript& script, int window, std::int64_t windows, std::vector<std::uint8_t>& out) {
  out.assign(static_cast<std::size_t>(windows), kAccelerate);
  bool down[4] = {};
  std::size_t next = 0;
  const std::int64_t last = std::min<std::int64_t>(windows, (script.length() + window - 1) / window);
  for (std::int64_t w = 0; w < last; ++w) {
    for (; next < script.events.size() && script.events[next].tick <= w * window; ++next) {
      for (int k = 0; k < 4; ++k) {
        if (script.events[next].key == kKeys[k].name) down[k] = script.events[next].down;
      }
    }
    const bool acc = down[0], back = down[1], fwd = down[2], brake = down[3];
    std::uint8_t a = kCoast;
    if (brake) {
      a = kBrake;
    } else if (acc) {
      a = back ? kAccelerateBack : (fwd ? kAccelerateForward : kAccelerate);
    } else if (back) {
      a = kBack;
    } else if (fwd) {
      a = kForward;
    }
    out[static_cast<std::size_t>(w)] = a;
  }
}

bool genomeFromScript(const std::string& text, int window, std::int64_t windows, std::vector<std::uint8_t>& out,
                      std::string& error) {
  KeyScript script;
  if (!parseKeyScript(text, script, error)) return false;
  genomeFromScript(script, window, windows, out);
  return true;
}

float levelX(const GameData& gd) { return gd.mainBody() ? -gd.mainBody()->GetPosition().y : 0.0f; }

// Rides a script as the harness does (the same key delivery, tick by tick) in `mode`,
// stopping at the finish, a crash, a stall or the end of the script.
Outcome ride(const Settings& s, const Level& level, const std::string& text, bool stopEarly, std::int32_t mode) {
  Outcome o;
  KeyScript script;
  std::string error;
  if (!parseKeyScript(text, script, error)) {
    std::fprintf(stderr, "autorider: bad script: %s\n", error.c_str());
    return o;
  }
  HeadlessGame::Options options;
  options.seed = s.seed;
  options.resources = s.resources;
  options.checkpointMode = mode;
  HeadlessGame game(options);
  if (!game.startUp()) return o;
  const std::string path = s.resources + "/myResources/Levels/" + level.stem + ".dat";
  if (game.loadLevel(path, levels::catalogueLuid(level.difficulty, level.number)) != 0) {
    std::fprintf(stderr, "autorider: %s does not load\n", path.c_str());
    return o;
  }
  const float startX = levelX(game.gd());
  float furthest = 0.0f;
  std::int64_t lastGain = 0;
  std::size_t next = 0;
  const std::int64_t ticks = script.length();
  o.reached.reserve(static_cast<std::size_t>(ticks));
  for (std::int64_t t = 0; t < ticks; ++t) {
    game.deliverKeys(script, next, t);
    if (!game.tick()) break;
    o.ticks = t + 1;
    const GameData& g = game.gd();
    const float moved = levelX(g) - startX;
    o.reached.push_back(moved);
    if (moved > furthest + 0.25f) {
      furthest = moved;
      lastGain = t;
    }
    if (!stopEarly) continue;
    if (g.isFinished() || g.isCrashed() || t - lastGain > s.stallTicks) break;
  }
  const GameData& g = game.gd();
  o.finished = g.isFinished();
  o.crashed = g.isCrashed();
  o.progress = furthest;
  o.timeMs = o.finished ? g.race_finished_time() : 0.0f;
  o.stars = o.finished ? g.new_stars() : 0;
  o.coins = g.race_coins_count() + g.race_coins_queued_count();
  o.allCoins = g.race_all_coins_count();
  o.pumpkins = g.race_pumpkins_count() + g.race_pumpkins_queued_count();
  o.allPumpkins = g.race_all_pumpkins_count();
  o.backflips = g.race_backflip_count() + g.race_backflip_queued_count();
  o.frontflips = g.race_frontflip_count() + g.race_frontflip_queued_count();
  o.judged = judgedGoals(g, g.player_checkpoints());
  bool wantCoins = false, wantPumpkins = false;
  for (std::int32_t j : s.goals) {
    const JudgedGoal& goal = o.judged[static_cast<std::size_t>(j)];
    if (o.finished && goal.won) ++o.targetsWon;
    const double asked = std::trunc(goal.value);
    switch (goal.type) {
      case 2:
        o.credit += o.coins;
        wantCoins = true;
        break;
      case 3:
        o.credit += std::min<double>(o.backflips, asked);
        break;
      case 4:
        o.credit += std::min<double>(o.frontflips, asked);
        break;
      case 8:
        o.credit += o.pumpkins;
        wantPumpkins = true;
        break;
      default:
        break;
    }
  }
  for (std::int32_t i = 0; i < g.elements_size(); ++i) {
    const auto* slot = g.elements_at(i);
    if (!slot || !*slot || (*slot)->removed) continue;
    const myElement& e = **slot;
    if ((wantCoins && e.type == kCoinKind) || (wantPumpkins && e.type == kPumpkinKind)) {
      o.missed.push_back(0.01f * e.translation.x - startX);
    }
  }
  return o;
}

struct Candidate {
  std::vector<std::uint8_t> genome;
  Outcome outcome;
};

bool done(const Settings& s, const Outcome& o) {
  return o.finished && o.targetsWon == static_cast<int>(s.goals.size());
}

// The window to rewrite around: before a coin or pumpkin the ride went past, shortly before
// where it failed, or (a finished ride) anywhere along it.
std::int64_t pickCentre(const Settings& s, const Outcome& o, int stale, std::mt19937& random) {
  const std::int64_t failed = o.ticks / s.window;
  std::vector<float> passed;
  for (float x : o.missed) {
    if (x < o.progress) passed.push_back(x);
  }
  if (!passed.empty() && (o.finished || std::uniform_int_distribution<int>(0, 2)(random) == 0)) {
    const float x = passed[std::uniform_int_distribution<std::size_t>(0, passed.size() - 1)(random)];
    // The tick the ride came within a few metres of it.
    std::int64_t tick = 0;
    while (tick < static_cast<std::int64_t>(o.reached.size()) && o.reached[static_cast<std::size_t>(tick)] < x - 4.0f) {
      ++tick;
    }
    const std::int64_t reach = std::min<std::int64_t>(3 + stale, 12);
    return tick / s.window + std::uniform_int_distribution<std::int64_t>(-1, reach)(random);
  }
  const std::int64_t reach = o.finished ? failed : std::min<std::int64_t>(failed, 15 + 3 * stale);
  return failed - std::uniform_int_distribution<std::int64_t>(0, std::max<std::int64_t>(reach, 0))(random);
}

std::string joined(const std::vector<std::int32_t>& list) {
  std::string text;
  for (std::int32_t v : list) {
    if (!text.empty()) text += ',';
    text += std::to_string(v);
  }
  return text;
}

std::string rideFile(const Settings& s, const Level& level) {
  return s.out + "/" + level.stem + (s.name.empty() ? "" : "." + s.name) + ".keys";
}

// Rides the script in every mode to verify and writes it with a header: the search that
// found it, each mode's result, and the "# check:" line naming per finished mode the goals
// the game judged won there. False when it finishes in none of them.
bool store(const Settings& s, const Level& level, const std::string& text, const std::string& origin) {
  std::string check;
  std::string results;
  std::vector<std::int32_t> finishedModes;
  for (std::int32_t m : s.verifyModes) {
    const Outcome replay = ride(s, level, text, false, m);
    char line[256];
    std::snprintf(line, sizeof line,
                  "# mode %d: %s time_ms %.0f stars %d coins %d/%d pumpkins %d/%d backflips %d frontflips %d\n", m,
                  replay.finished ? "finished" : "unfinished", static_cast<double>(replay.timeMs), replay.stars,
                  replay.coins, replay.allCoins, replay.pumpkins, replay.allPumpkins, replay.backflips,
                  replay.frontflips);
    results += line;
    if (!replay.finished) continue;
    finishedModes.push_back(m);
    std::vector<std::int32_t> won;
    for (std::int32_t j = 0; j < 3; ++j) {
      if (replay.judged[static_cast<std::size_t>(j)].won) won.push_back(j);
    }
    check += " --expect-goals " + std::to_string(m) + ":" + (won.empty() ? "-" : joined(won));
  }
  if (finishedModes.empty()) {
    std::fprintf(stderr, "autorider: %s: the script finishes in none of the modes to verify\n", level.stem.c_str());
    return false;
  }
  const std::int32_t luid = levels::catalogueLuid(level.difficulty, level.number);
  const std::string file = rideFile(s, level);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << "# autorider: " << level.stem << " \"" << levels::catalogueTitle(level.difficulty, level.number) << "\", "
      << origin << "\n";
  out << results;
  out << "# check: --luid " << luid << " --seed " << s.seed << " --checkpoint-mode " << joined(finishedModes)
      << " --expect-finish" << check << "\n";
  out << text;
  std::printf("%s stored %s:%s\n", level.stem.c_str(), file.c_str(), check.c_str());
  return static_cast<bool>(out);
}

// The script of a row of windows as it is stored: it ends on the last tick on which one of
// the modes to verify takes the finish (each mode rides a little differently: the pick-up
// reach and the rider's size follow it), so every mode that can finish does so in the
// replay. `searched` is what the search saw in its own mode; a replay that differs from it
// means the ride is not repeatable, and nothing is stored.
bool storeGenome(const Settings& s, const Level& level, const std::vector<std::uint8_t>& genome,
                 const Outcome& searched, const std::string& origin) {
  std::int64_t end = searched.finished ? searched.ticks : 0;
  for (std::int32_t m : s.verifyModes) {
    const Outcome full = ride(s, level, scriptText(genome, s.window, s.maxTicks), true, m);
    if (full.finished) end = std::max(end, full.ticks);
  }
  if (end == 0) {
    std::fprintf(stderr, "autorider: %s: the script finishes in none of the modes to verify\n", level.stem.c_str());
    return false;
  }
  const std::string text = scriptText(genome, s.window, end);
  if (searched.finished) {
    const Outcome again = ride(s, level, text, false, s.mode);
    if (!again.finished || again.timeMs != searched.timeMs || again.stars != searched.stars) {
      std::fprintf(stderr, "autorider: %s: the stored script does not ride the same\n", level.stem.c_str());
      return false;
    }
  }
  return store(s, level, text, origin);
}

// A stored ride checked again (after its level changed, or to judge it in more modes): its
// windows read back, its end and check line made anew from what every mode to verify
// makes of it.
bool restamp(const Settings& s, const Level& level) {
  const std::string file = rideFile(s, level);
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "autorider: cannot read %s\n", file.c_str());
    return false;
  }
  std::string line, text, origin = "restamped";
  while (std::getline(in, line)) {
    const std::string tag = "# autorider: ";
    if (line.rfind(tag, 0) == 0) {
      // Keep where it came from: what follows the title.
      const std::size_t comma = line.find("\", ");
      if (comma != std::string::npos) origin = line.substr(comma + 3);
    }
    text += line + "\n";
  }
  KeyScript script;
  std::string error;
  if (!parseKeyScript(text, script, error)) {
    std::fprintf(stderr, "autorider: %s: %s\n", file.c_str(), error.c_str());
    return false;
  }
  // A ride made by hand may press keys this tool never rides (a restart); read back, they
  // would be dropped and the ride rewritten into another one.
  for (const KeyEvent& e : script.events) {
    if (std::none_of(std::begin(kKeys), std::end(kKeys), [&](const KeyUse& k) { return e.key == k.name; })) {
      std::fprintf(stderr,
                   "autorider: %s: presses \"%s\", which the autorider does not ride; check it with the harness\n",
                   file.c_str(), e.key.c_str());
      return false;
    }
  }
  // Read back tick by tick and ridden to its own end, so a ride searched with a finer window
  // or longer than --max-ticks comes back exactly. The length comes from the file: an hour
  // of riding is far beyond any level, and a bigger count is refused before it sizes memory.
  constexpr std::int64_t kLongestRide = 60 * 60 * 30;
  if (script.length() > kLongestRide) {
    std::fprintf(stderr, "autorider: %s: a ride of %lld ticks is longer than any level\n", file.c_str(),
                 static_cast<long long>(script.length()));
    return false;
  }
  Settings exact = s;
  exact.window = 1;
  exact.maxTicks = std::max(s.maxTicks, script.length());
  std::vector<std::uint8_t> genome;
  genomeFromScript(script, exact.window, exact.maxTicks, genome);
  return storeGenome(exact, level, genome, Outcome{}, origin);
}

// The best script of a search that found no finish, whole, so that `--from` carries on from
// it (a later run with more ticks or rides); a header says how far it got.
void keepPartial(const Settings& s, const Level& level, const std::vector<std::uint8_t>& genome, const Outcome& o,
                 int rides) {
  const std::string file = rideFile(s, level) + ".partial";
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << "# autorider: " << level.stem << " \"" << levels::catalogueTitle(level.difficulty, level.number)
      << "\", unfinished: game seed " << s.seed << ", search seed " << s.searchSeed << ", mode " << s.mode << ", goals "
      << (s.goals.empty() ? "-" : joined(s.goals)) << ", " << rides << " rides, " << (o.crashed ? "crashed" : "stopped")
      << " at tick " << o.ticks << " after " << o.progress << " m\n";
  out << scriptText(genome, s.window, s.maxTicks);
  if (!out) {
    std::fprintf(stderr, "autorider: cannot write %s\n", file.c_str());
    return;
  }
  std::printf("%s kept unfinished %s\n", level.stem.c_str(), file.c_str());
}

bool search(const Settings& s, const Level& level) {
  const auto started = std::chrono::steady_clock::now();
  const auto elapsed = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  };
  std::mt19937 random(s.searchSeed);
  const std::int64_t windows = (s.maxTicks + s.window - 1) / s.window;
  Candidate best;
  best.genome.assign(static_cast<std::size_t>(windows), kAccelerate);
  if (!s.from.empty()) {
    std::ifstream in(s.from, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    if (!in || !genomeFromScript(text.str(), s.window, windows, best.genome, error)) {
      std::fprintf(stderr, "autorider: cannot start from %s %s\n", s.from.c_str(), error.c_str());
      return false;
    }
  }
  best.outcome = ride(s, level, scriptText(best.genome, s.window, s.maxTicks), true, s.mode);
  int rides = 1;
  int polished = 0;
  int stale = 0;  // generations without a better ride: the changes then reach further back
  const int kChildren = 8;
  while (rides < s.rides + (done(s, best.outcome) ? s.polish : 0) && elapsed() < s.maxSeconds) {
    if (done(s, best.outcome) && polished >= s.polish) break;
    Candidate winner = best;
    for (int c = 0; c < kChildren; ++c) {
      Candidate child{best.genome, {}};
      const std::int64_t centre = pickCentre(s, best.outcome, stale, random);
      const int span = std::uniform_int_distribution<int>(1, std::min(4 + stale / 3, 12))(random);
      const std::uint8_t action =
          static_cast<std::uint8_t>(std::uniform_int_distribution<int>(0, kActionCount - 1)(random));
      for (int k = 0; k < span; ++k) {
        const std::int64_t w = centre - k;
        if (w >= 0 && w < windows) child.genome[static_cast<std::size_t>(w)] = action;
      }
      child.outcome = ride(s, level, scriptText(child.genome, s.window, s.maxTicks), true, s.mode);
      ++rides;
      if (done(s, best.outcome)) ++polished;
      if (child.outcome.score() >= winner.outcome.score()) winner = child;
    }
    stale = winner.outcome.score() > best.outcome.score() ? 0 : stale + 1;
    best = winner;
    std::fprintf(stderr, "%s: ride %d, %s at tick %lld, %.1f m, goals %d/%zu, credit %.0f\n", level.stem.c_str(), rides,
                 best.outcome.finished ? "finished" : (best.outcome.crashed ? "crashed" : "stopped"),
                 static_cast<long long>(best.outcome.ticks), static_cast<double>(best.outcome.progress),
                 best.outcome.targetsWon, s.goals.size(), best.outcome.credit);
  }
  const Outcome& o = best.outcome;
  std::printf(
      "%s mode %d %s ticks %lld time_ms %.0f stars %d goals %d/%zu coins %d/%d pumpkins %d/%d flips %d+%d "
      "rides %d %.0fs\n",
      level.stem.c_str(), s.mode, o.finished ? "finished" : "unfinished", static_cast<long long>(o.ticks),
      static_cast<double>(o.timeMs), o.stars, o.targetsWon, s.goals.size(), o.coins, o.allCoins, o.pumpkins,
      o.allPumpkins, o.backflips, o.frontflips, rides, elapsed());
  if (!o.missed.empty()) {
    std::printf("%s left behind at", level.stem.c_str());
    for (float x : o.missed) std::printf(" %.1f m", static_cast<double>(x));
    std::printf(" (metres from the start)\n");
  }
  std::fflush(stdout);
  if (!o.finished) {
    if (s.keepUnfinished) keepPartial(s, level, best.genome, o, rides);
    return false;
  }

  char header[256];
  std::snprintf(header, sizeof header, "game seed %u, search seed %u, mode %d, goals %s, %d rides", s.seed,
                s.searchSeed, s.mode, s.goals.empty() ? "-" : joined(s.goals).c_str(), rides);
  return storeGenome(s, level, best.genome, o, header);
}

int usage(const char* why) {
  std::fprintf(stderr,
               "autorider: %s\nusage: autorider [--resources DIR] [--out DIR] [--seed N] [--search-seed N] "
               "[--rides N] [--polish N] [--window W] [--max-seconds S] [--max-ticks N] [--checkpoint-mode M] "
               "[--goals LIST] [--name NAME] [--from FILE] [--verify-modes LIST] [--keep-unfinished] [--restamp] "
               "[stem ...]\n",
               why);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Settings s;
  std::vector<Level> todo;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) {
        usage((std::string(name) + " needs a value").c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    std::string error;
    if (a == "--resources") {
      s.resources = value("--resources");
    } else if (a == "--out") {
      s.out = value("--out");
    } else if (a == "--seed") {
      s.seed = static_cast<std::uint32_t>(std::strtoul(value("--seed"), nullptr, 10));
    } else if (a == "--search-seed") {
      s.searchSeed = static_cast<std::uint32_t>(std::strtoul(value("--search-seed"), nullptr, 10));
    } else if (a == "--rides") {
      s.rides = std::atoi(value("--rides"));
    } else if (a == "--polish") {
      s.polish = std::atoi(value("--polish"));
    } else if (a == "--window") {
      s.window = std::max(1, std::atoi(value("--window")));
    } else if (a == "--max-seconds") {
      s.maxSeconds = std::atof(value("--max-seconds"));
    } else if (a == "--max-ticks") {
      s.maxTicks = std::max(1LL, std::atoll(value("--max-ticks")));
    } else if (a == "--checkpoint-mode") {
      std::vector<std::int32_t> modes;
      if (!parseIndexList(value("--checkpoint-mode"), kHarnessModeCount, modes, error) || modes.size() != 1) {
        return usage("--checkpoint-mode takes one mode from 0 to 2");
      }
      s.mode = modes[0];
    } else if (a == "--goals") {
      if (!parseIndexList(value("--goals"), 3, s.goals, error)) return usage(("--goals " + error).c_str());
    } else if (a == "--verify-modes") {
      if (!parseIndexList(value("--verify-modes"), kHarnessModeCount, s.verifyModes, error)) {
        return usage(("--verify-modes " + error).c_str());
      }
    } else if (a == "--name") {
      s.name = value("--name");
      if (s.name.empty() || s.name.find_first_of("/. ") != std::string::npos) {
        return usage("--name takes a plain word");
      }
    } else if (a == "--keep-unfinished") {
      s.keepUnfinished = true;
    } else if (a == "--restamp") {
      s.restamp = true;
    } else if (a == "--from") {
      s.from = value("--from");
    } else if (!a.empty() && a[0] == '-') {
      return usage(("unknown option " + a).c_str());
    } else {
      Level level;
      if (!parseStem(a, level)) return usage(("no built-in level " + a).c_str());
      todo.push_back(level);
    }
  }
  if (todo.empty()) {
    for (int d = 0; d < 4; ++d) {
      for (int p = 0; p < levels::levelCount(d); ++p) {
        for (int n = 1; n <= levels::levelCount(d); ++n) {
          if (levels::catalogueMenuPosition(d, n) != p) continue;
          char stem[32];
          std::snprintf(stem, sizeof stem, "%s_%02d", kDifficultyNames[d], n);
          todo.push_back({stem, d, n});
        }
      }
    }
  }
  int unfinished = 0;
  for (const Level& level : todo) {
    if (!(s.restamp ? restamp(s, level) : search(s, level))) ++unfinished;
  }
  return unfinished == 0 ? 0 : 1;
}
