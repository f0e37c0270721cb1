// autorider: finds a key script that rides a built-in level to its finish, and stores it.
//
//   autorider [--resources DIR] [--out DIR] [--seed N] [--search-seed N] [--rides N]
//             [--polish N] [--window W] [--max-seconds S] [stem ...]
//
// Each level is ridden headless through the harness's game, from the level file the build
// wrote ("<resources>/myResources/Levels/<stem>.dat"), with its catalogue luid so that its
// built-in goals count. A key script is a row of windows of W ticks (default 10), each
// holding one of: accelerate, accelerate and lean back, accelerate and lean forward,
// nothing, brake. The search starts from accelerate held throughout and evolves it: every
// generation makes eight copies of the best script, rewrites a few windows shortly before
// where the best ride failed (a crash, a stall or the tick limit), rides them all and keeps
// the one that got furthest (the fastest once one finishes). While no copy does better, the
// rewrites grow longer and reach further back. Only fixed seeds are used, so a
// run is repeatable. `--polish N` spends N more rides on a faster finish.
//
// The winner goes to "<out>/<stem>.keys" with a header naming the seed and the result;
// its "# check:" line holds the harness options the ride test replays it with.
// Without stems every level is searched, easiest tab first, in menu order.
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "game/state/GameData.h"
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
enum Action : std::uint8_t { kAccelerate, kAccelerateBack, kAccelerateForward, kCoast, kBrake, kActionCount };

struct Settings {
  std::string resources = RV_RESOURCES_DIR;
  std::string out = RV_RIDES_DIR;
  std::uint32_t seed = 1;
  std::uint32_t searchSeed = 1;
  int rides = 400;
  int polish = 0;
  int window = 10;
  double maxSeconds = 600.0;
  std::int64_t maxTicks = 30 * 240;
  std::int64_t stallTicks = 120;  // a ride that gains no ground for this long has stalled
};

struct Outcome {
  bool finished = false;
  bool crashed = false;
  std::int64_t ticks = 0;  // ticks ridden
  float progress = 0.0f;   // furthest metres along the level from the start
  float timeMs = 0.0f;
  int stars = 0;
  int coins = 0, allCoins = 0, pumpkins = 0, allPumpkins = 0, backflips = 0, frontflips = 0;

  // Higher is better: any finish beats any unfinished ride; among finishes the faster one,
  // with a little credit for coins; else the ground covered.
  double score() const {
    if (finished) return 1e8 - timeMs + 50.0 * coins;
    return progress * 100.0 + (crashed ? 0.0 : 1.0);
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

// The key script of a row of windows, ending after `ticks` ticks. Each key's held windows
// are merged into one hold, so a key stays down across windows that share it.
std::string scriptText(const std::vector<std::uint8_t>& genome, int window, std::int64_t ticks) {
  struct KeyUse {
    const char* name;
    bool (*held)(std::uint8_t);
  };
  const KeyUse keys[] = {
      {"accelerate", [](std::uint8_t a) { return a <= kAccelerateForward; }},
      {"back", [](std::uint8_t a) { return a == kAccelerateBack; }},
      {"forward", [](std::uint8_t a) { return a == kAccelerateForward; }},
      {"brake", [](std::uint8_t a) { return a == kBrake; }},
  };
  const std::int64_t windows = (ticks + window - 1) / window;
  std::string text;
  for (const KeyUse& key : keys) {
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

float levelX(const GameData& gd) { return gd.mainBody() ? -gd.mainBody()->GetPosition().y : 0.0f; }

// Rides a script as the harness does (the same key delivery, tick by tick), stopping at the
// finish, a crash, a stall or the end of the script.
Outcome ride(const Settings& s, const Level& level, const std::string& text, bool stopEarly) {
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
  for (std::int64_t t = 0; t < ticks; ++t) {
    for (; next < script.events.size() && script.events[next].tick <= t; ++next) {
      const KeyEvent& e = script.events[next];
      const GameData& g = game.gd();
      const KeyBindings now{g.key_accelerate(), g.key_brake(), g.key_lean_forward(), g.key_lean_backward(),
                            g.key_restart()};
      const std::uint16_t code = *keyCode(e.key, now);
      if (e.down) {
        game.keyDown(code);
      } else {
        game.keyUp(code);
      }
    }
    if (!game.tick()) break;
    o.ticks = t + 1;
    const GameData& g = game.gd();
    const float moved = levelX(g) - startX;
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
  o.coins = g.race_coins_count();
  o.allCoins = g.race_all_coins_count();
  o.pumpkins = g.race_pumpkins_count();
  o.allPumpkins = g.race_all_pumpkins_count();
  o.backflips = g.race_backflip_count();
  o.frontflips = g.race_frontflip_count();
  return o;
}

struct Candidate {
  std::vector<std::uint8_t> genome;
  Outcome outcome;
};

bool search(const Settings& s, const Level& level) {
  const auto started = std::chrono::steady_clock::now();
  const auto elapsed = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  };
  std::mt19937 random(s.searchSeed);
  const std::int64_t windows = (s.maxTicks + s.window - 1) / s.window;
  Candidate best;
  best.genome.assign(static_cast<std::size_t>(windows), kAccelerate);
  best.outcome = ride(s, level, scriptText(best.genome, s.window, s.maxTicks), true);
  int rides = 1;
  int polished = 0;
  int stale = 0;  // generations without a better ride: the changes then reach further back
  const int kChildren = 8;
  while (rides < s.rides + (best.outcome.finished ? s.polish : 0) && elapsed() < s.maxSeconds) {
    if (best.outcome.finished && polished >= s.polish) break;
    const std::int64_t failed = best.outcome.ticks / s.window;
    Candidate winner = best;
    for (int c = 0; c < kChildren; ++c) {
      Candidate child{best.genome, {}};
      // Change the windows just before the failure, where a different hand would have
      // saved the ride; a finished ride is changed anywhere to find a faster line.
      const std::int64_t reach = best.outcome.finished ? failed : std::min<std::int64_t>(failed, 15 + 3 * stale);
      const std::int64_t centre =
          failed - std::uniform_int_distribution<std::int64_t>(0, std::max<std::int64_t>(reach, 0))(random);
      const int span = std::uniform_int_distribution<int>(1, std::min(4 + stale / 3, 12))(random);
      const std::uint8_t action =
          static_cast<std::uint8_t>(std::uniform_int_distribution<int>(0, kActionCount - 1)(random));
      for (int k = 0; k < span; ++k) {
        const std::int64_t w = centre - k;
        if (w >= 0 && w < windows) child.genome[static_cast<std::size_t>(w)] = action;
      }
      child.outcome = ride(s, level, scriptText(child.genome, s.window, s.maxTicks), true);
      ++rides;
      if (best.outcome.finished) ++polished;
      if (child.outcome.score() >= winner.outcome.score()) winner = child;
    }
    stale = winner.outcome.score() > best.outcome.score() ? 0 : stale + 1;
    best = winner;
    std::fprintf(stderr, "%s: ride %d, %s at tick %lld, %.1f m\n", level.stem.c_str(), rides,
                 best.outcome.finished ? "finished" : (best.outcome.crashed ? "crashed" : "stopped"),
                 static_cast<long long>(best.outcome.ticks), static_cast<double>(best.outcome.progress));
  }
  const Outcome& o = best.outcome;
  std::printf("%s %s ticks %lld time_ms %.0f stars %d coins %d/%d pumpkins %d/%d flips %d+%d rides %d %.0fs\n",
              level.stem.c_str(), o.finished ? "finished" : "unfinished", static_cast<long long>(o.ticks),
              static_cast<double>(o.timeMs), o.stars, o.coins, o.allCoins, o.pumpkins, o.allPumpkins, o.backflips,
              o.frontflips, rides, elapsed());
  std::fflush(stdout);
  if (!o.finished) return false;

  // The stored script ends on the tick the finish was taken; it is ridden once more to the
  // end, as the replay check will, so the header states what the replay sees.
  const std::string text = scriptText(best.genome, s.window, o.ticks);
  const Outcome replay = ride(s, level, text, false);
  if (!replay.finished || replay.timeMs != o.timeMs || replay.stars != o.stars) {
    std::fprintf(stderr, "autorider: %s: the stored script does not ride the same\n", level.stem.c_str());
    return false;
  }
  const std::int32_t luid = levels::catalogueLuid(level.difficulty, level.number);
  std::ofstream file(s.out + "/" + level.stem + ".keys", std::ios::binary | std::ios::trunc);
  file << "# autorider: " << level.stem << " \"" << levels::catalogueTitle(level.difficulty, level.number)
       << "\", game seed " << s.seed << ", search seed " << s.searchSeed << ", " << rides << " rides\n";
  char line[256];
  std::snprintf(line, sizeof line,
                "# result: finished time_ms %.0f stars %d coins %d/%d pumpkins %d/%d backflips %d frontflips %d\n",
                static_cast<double>(replay.timeMs), replay.stars, replay.coins, replay.allCoins, replay.pumpkins,
                replay.allPumpkins, replay.backflips, replay.frontflips);
  file << line;
  file << "# check: --luid " << luid << " --seed " << s.seed << " --expect-finish --expect-stars " << replay.stars
       << "\n";
  file << text;
  return static_cast<bool>(file);
}

int usage(const char* why) {
  std::fprintf(stderr,
               "autorider: %s\nusage: autorider [--resources DIR] [--out DIR] [--seed N] [--search-seed N] "
               "[--rides N] [--polish N] [--window W] [--max-seconds S] [--max-ticks N] [stem ...]\n",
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
    if (!search(s, level)) ++unfinished;
  }
  return unfinished == 0 ? 0 : 1;
}
