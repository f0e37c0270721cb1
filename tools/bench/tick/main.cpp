// bench_tick: the time of one riding tick (the game update with its physics step, as the
// frame loop runs it) on a built-in level ridden to its finish: the stored finishing ride
// of "hard_10" (assets/levels/rides), replayed key for key in the checkpoint mode it was
// found in, over and over in fresh games. A run whose ride does not reach the finish says
// so and fails, since its ticks would not be the ones of a whole course.
// Prints the median and the 95th percentile over every riding tick.
//
//   bench_tick [rides]     (default 5 rides of the course)
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "tools/harness/HeadlessGame.h"
#include "tools/harness/KeyScript.h"

namespace {

constexpr const char* kLevel = "hard_10";
constexpr std::int32_t kLuid = 210;
constexpr std::int32_t kCheckpointMode = 1;

}  // namespace

int main(int argc, char** argv) {
  const int rides = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  std::ifstream in(std::string(RV_RIDES_DIR) + "/" + kLevel + ".keys");
  std::stringstream text;
  text << in.rdbuf();
  KeyScript script;
  std::string error;
  if (!in || !parseKeyScript(text.str(), script, error)) {
    std::fprintf(stderr, "bench_tick: the stored ride of %s cannot be read: %s\n", kLevel, error.c_str());
    return 1;
  }

  std::vector<double> us;
  float farthest = 0.0f, finishTime = 0.0f;
  int elements = 0, bodies = 0;
  for (int ride = 0; ride < rides; ++ride) {
    HeadlessGame::Options options;
    options.seed = 1;
    options.resources = RV_RESOURCES_DIR;
    options.checkpointMode = kCheckpointMode;
    HeadlessGame game(options);
    if (!game.startUp()) {
      std::fprintf(stderr, "bench_tick: the game did not start\n");
      return 1;
    }
    const std::string path = std::string(RV_RESOURCES_DIR) + "/myResources/Levels/" + kLevel + ".dat";
    if (const std::int32_t r = game.loadLevel(path, kLuid); r != 0) {
      std::fprintf(stderr, "bench_tick: loading %s answered %d\n", path.c_str(), r);
      return 1;
    }
    GameData& gd = game.gd();
    const float startX = gd.mainBody() ? -gd.mainBody()->GetPosition().y : 0.0f;
    std::size_t next = 0;
    for (std::int64_t t = 0; t < script.length(); ++t) {
      game.deliverKeys(script, next, t);
      const bool riding = gd.game_state() == kStateRiding;
      const auto t0 = std::chrono::steady_clock::now();
      if (!game.tick()) {
        std::fprintf(stderr, "bench_tick: the frame loop did not run exactly one tick\n");
        return 1;
      }
      const auto t1 = std::chrono::steady_clock::now();
      if (riding) us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
      if (gd.mainBody()) farthest = std::max(farthest, -gd.mainBody()->GetPosition().y - startX);
    }
    if (!gd.isFinished()) {
      std::fprintf(stderr, "bench_tick: ride %d of %s did not reach the finish (%.1f m from the start)\n", ride + 1,
                   kLevel, static_cast<double>(farthest));
      return 1;
    }
    finishTime = gd.race_finished_time();
    elements = gd.propCount();
    bodies = gd.myWorld() ? gd.myWorld()->GetBodyCount() : 0;
  }
  if (us.empty()) {
    std::fprintf(stderr, "bench_tick: no riding tick ran\n");
    return 1;
  }
  std::sort(us.begin(), us.end());
  const auto at = [&](double q) { return us[static_cast<std::size_t>(q * static_cast<double>(us.size() - 1))]; };
  std::printf(
      "riding tick on %s: median %.3f ms, p95 %.3f ms over %zu ticks of %d rides (min %.3f, max %.3f); %d elements, "
      "%d bodies; every ride finished (race time %.0f ms, %.1f m from the start)\n",
      kLevel, at(0.5) / 1000.0, at(0.95) / 1000.0, us.size(), rides, us.front() / 1000.0, us.back() / 1000.0, elements,
      bodies, static_cast<double>(finishTime), static_cast<double>(farthest));
  return 0;
}
