// bench_tick: the time of one riding tick (the game update with its physics step, as the
// frame loop runs it) on a generated level of 300 box props, with accelerate held so the
// bike rides through them; a crash is restarted by a new key press once the wreck has
// fallen.
// Prints the median and the 95th percentile over every riding tick.
//
//   bench_tick [ticks]     (default 600: the ride through all the props)
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/state/GameData.h"
#include "tools/harness/HeadlessGame.h"

int main(int argc, char** argv) {
  const int ticks = argc > 1 ? std::max(10, std::atoi(argv[1])) : 600;

  HeadlessGame::Options options;
  options.seed = 1;
  HeadlessGame game(options);
  if (!game.startUp()) {
    std::fprintf(stderr, "bench_tick: the game did not start\n");
    return 1;
  }
  const std::string path = game.root() + "/props300.dat";
  if (!writeHarnessLevel("props300", path)) {
    std::fprintf(stderr, "bench_tick: could not write %s\n", path.c_str());
    return 1;
  }
  useBoxPalette(game.gd());
  if (const std::int32_t r = game.loadLevel(path, 1000); r != 0) {
    std::fprintf(stderr, "bench_tick: loadLevel answered %d\n", r);
    return 1;
  }
  GameData& gd = game.gd();
  const std::uint16_t accelerate = gd.key_accelerate();

  std::vector<double> us;
  us.reserve(static_cast<std::size_t>(ticks));
  int crashes = 0;
  bool held = false;
  int pressedAt = 0;
  float farthest = 0.0f;
  for (int t = 0; t < ticks; ++t) {
    // A crashed race takes a new press to restart, and the restarted one another to start.
    if (!held) {
      game.keyDown(accelerate);
      held = true;
      pressedAt = t;
    } else if ((gd.isCrashed() && gd.game_crash_timer() >= 10) || (!gd.controls_enabled() && t > pressedAt + 2)) {
      game.keyUp(accelerate);  // pressed again on the next tick
      held = false;
      if (gd.isCrashed()) ++crashes;
    }
    const auto t0 = std::chrono::steady_clock::now();
    if (!game.tick()) {
      std::fprintf(stderr, "bench_tick: the frame loop did not run exactly one tick\n");
      return 1;
    }
    const auto t1 = std::chrono::steady_clock::now();
    if (gd.game_state() == 5) us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    if (gd.mainBody()) farthest = std::max(farthest, -gd.mainBody()->GetPosition().y);
  }
  if (us.empty()) {
    std::fprintf(stderr, "bench_tick: no riding tick ran\n");
    return 1;
  }
  std::sort(us.begin(), us.end());
  const auto at = [&](double q) { return us[static_cast<std::size_t>(q * static_cast<double>(us.size() - 1))]; };
  std::printf(
      "riding tick: median %.3f ms, p95 %.3f ms over %zu ticks (min %.3f, max %.3f); %d elements, %d bodies, "
      "%d restarts, farthest %.1f m\n",
      at(0.5) / 1000.0, at(0.95) / 1000.0, us.size(), us.front() / 1000.0, us.back() / 1000.0, gd.propCount(),
      gd.myWorld() ? gd.myWorld()->GetBodyCount() : 0, crashes, farthest);
  return 0;
}
