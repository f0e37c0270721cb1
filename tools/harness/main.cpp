// harness: rides a level headless. Loads the level, feeds the key script tick by tick
// through the same OpenGLRenderer::update the game runs (null graphics, sound and
// resources, a virtual clock, a fixed random seed) and prints the race.
//
//   harness LEVEL [options]
//
// LEVEL is a level file, or "generated:flat" / "generated:props300" for a level the
// harness writes itself (the props level rides on box-shaped palette kinds).
//
//   --script FILE      the key script (see KeyScript.h for its lines)
//   --keys TEXT        the key script inline, lines separated by ";"
//   --ticks N          ticks to run (overrides the script's own length)
//   --seed N           seed of the game's random draws (default 1)
//   --every            print the state after every tick, not only at the end
//   --resources DIR    the resource folder holding myResources/ (default: the build's)
//   --no-resources     start without models (only box palettes then have bodies)
//   --luid N           the level's luid (default 1000, a level of no list)
//   --log              the game's log lines to stderr
//   --sounds           print the sound frames the race recorded ("sfx <tick> <id> <volume>")
//   --expect-forward M fail unless the bike ends at least M metres further along the level
//   --expect-upright   fail if the rider crashes or the frame tips past 0.8 rad on any tick
//   --goal TYPE[:VALUE] a goal of the level in the current checkpoint mode (up to three, in
//                      order; e.g. "1:20000" a time goal, "6" finishing)
//   --expect-finish    fail unless the race was finished
//   --expect-stars N   fail unless the finish won N stars
//   --expect-state N   fail unless game_state is N after the last tick
//
// Output: "tick <n> <state>" lines with --every, then "final <state>", "result finished <0|1>
// time_ms <finish time> stars <stars won>" and "digest <hex>" (a hash of every body's place
// and motion). Exit 0, or 1 when an expectation failed,
// 2 on bad arguments or a level that does not load.
#include <box2d/box2d.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/state/GameData.h"
#include "tools/harness/HeadlessGame.h"
#include "tools/harness/KeyScript.h"

#ifndef RV_RESOURCES_DIR
#define RV_RESOURCES_DIR ""
#endif

namespace {

int usage(const char* why) {
  std::fprintf(stderr,
               "harness: %s\nusage: harness LEVEL [--script FILE | --keys TEXT] [--ticks N] [--seed N] "
               "[--every] [--resources DIR | --no-resources] [--luid N] [--log] [--sounds] [--expect-forward M] "
               "[--expect-upright] [--goal TYPE[:VALUE]]... [--expect-finish] [--expect-stars N] "
               "[--expect-state N]\n",
               why);
  return 2;
}

bool readFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

float levelX(const GameData& gd) { return gd.mainBody() ? -gd.mainBody()->GetPosition().y : 0.0f; }

}  // namespace

int main(int argc, char** argv) {
  std::string level, scriptText, resources = RV_RESOURCES_DIR;
  long long ticksOverride = -1;
  std::uint32_t seed = 1;
  std::int32_t luid = 1000;
  std::int32_t expectState = -1;
  bool every = false, log = false, upright = false, sounds = false;
  float forward = NAN;
  bool expectFinish = false;
  int expectStars = -1;
  struct Goal {
    std::int32_t type;
    float value;
  };
  std::vector<Goal> goals;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) {
        usage((std::string(name) + " needs a value").c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--script") {
      const std::string path = value("--script");
      if (!readFile(path, scriptText)) return usage(("cannot read " + path).c_str());
    } else if (a == "--keys") {
      scriptText = value("--keys");
    } else if (a == "--ticks") {
      ticksOverride = std::atoll(value("--ticks"));
    } else if (a == "--seed") {
      seed = static_cast<std::uint32_t>(std::strtoul(value("--seed"), nullptr, 10));
    } else if (a == "--every") {
      every = true;
    } else if (a == "--resources") {
      resources = value("--resources");
    } else if (a == "--no-resources") {
      resources.clear();
    } else if (a == "--luid") {
      luid = std::atoi(value("--luid"));
    } else if (a == "--sounds") {
      sounds = true;
    } else if (a == "--log") {
      log = true;
    } else if (a == "--expect-forward") {
      forward = std::strtof(value("--expect-forward"), nullptr);
    } else if (a == "--expect-upright") {
      upright = true;
    } else if (a == "--goal") {
      const char* text = value("--goal");
      char* end = nullptr;
      const long type = std::strtol(text, &end, 10);
      const float goalValue = *end == ':' ? std::strtof(end + 1, nullptr) : 0.0f;
      if (end == text || type < 1 || type > 8) return usage("--goal needs a type from 1 to 8");
      if (goals.size() == 3) return usage("a level has at most three goals");
      goals.push_back({static_cast<std::int32_t>(type), goalValue});
    } else if (a == "--expect-finish") {
      expectFinish = true;
    } else if (a == "--expect-stars") {
      expectStars = std::atoi(value("--expect-stars"));
    } else if (a == "--expect-state") {
      expectState = std::atoi(value("--expect-state"));
    } else if (!a.empty() && a[0] == '-') {
      return usage(("unknown option " + a).c_str());
    } else if (level.empty()) {
      level = a;
    } else {
      return usage("more than one level given");
    }
  }
  if (level.empty()) return usage("no level given");

  KeyScript script;
  std::string error;
  if (!parseKeyScript(scriptText, script, error)) return usage(("key script: " + error).c_str());
  const long long ticks = ticksOverride >= 0 ? ticksOverride : script.length();

  HeadlessGame::Options options;
  options.seed = seed;
  options.resources = resources;
  options.log = log;
  HeadlessGame game(options);
  if (!game.startUp()) {
    std::fprintf(stderr, "harness: the game did not start\n");
    return 2;
  }
  std::string path = level;
  const std::string generated = "generated:";
  if (level.rfind(generated, 0) == 0) {
    const std::string name = level.substr(generated.size());
    path = game.root() + "/" + name + ".dat";
    if (!writeHarnessLevel(name, path)) return usage(("unknown generated level " + name).c_str());
    if (name == "props300") useBoxPalette(game.gd());
  }
  const std::int32_t loaded = game.loadLevel(path, luid);
  if (loaded != 0) {
    std::fprintf(stderr, "harness: loading %s answered %d\n", level.c_str(), loaded);
    return 2;
  }
  for (std::size_t j = 0; j < goals.size(); ++j) {
    game.gd().addLevelGoal(game.gd().player_checkpoints(), luid, static_cast<std::int32_t>(j), goals[j].type,
                           goals[j].value);
  }
  std::printf("level %s seed %u ticks %lld\n", level.c_str(), seed, ticks);

  const float startX = levelX(game.gd());
  bool tipped = false;
  std::size_t next = 0;
  for (long long t = 0; t < ticks; ++t) {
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
    if (!game.tick()) {
      std::fprintf(stderr, "harness: the frame loop did not run exactly one tick\n");
      return 2;
    }
    if (game.gd().isCrashed()) tipped = true;
    if (const b2Body* frame = game.gd().mainBody()) {
      if (std::fabs(std::atan2(frame->GetTransform().q.s, frame->GetTransform().q.c)) > 0.8f) tipped = true;
    }
    if (every) std::printf("tick %lld %s\n", t, game.stateLine().c_str());
  }
  if (sounds) {
    const GameData& g = game.gd();
    for (std::int32_t i = 0; i < g.replay_sfx_size(); ++i) {
      const replay_sfx_frame& f = *g.replay_sfx_at(i);
      std::printf("sfx %d %d %.9g\n", f.frame_time, f.sfx_id, static_cast<double>(f.sfx_volume));
    }
  }
  std::printf("final %s\n", game.stateLine().c_str());
  const GameData& result = game.gd();
  const bool finished = result.isFinished();
  const int stars = finished ? result.new_stars() : 0;
  std::printf("result finished %d time_ms %.9g stars %d\n", finished ? 1 : 0,
              static_cast<double>(finished ? result.race_finished_time() : 0.0f), stars);
  std::printf("digest %016" PRIx64 "\n", game.digest());

  int status = 0;
  const float moved = levelX(game.gd()) - startX;
  if (!std::isnan(forward) && !(moved >= forward)) {
    std::fprintf(stderr, "harness: expected at least %.3f m forward, moved %.3f m\n", forward, moved);
    status = 1;
  }
  if (expectState >= 0 && game.gd().game_state() != expectState) {
    std::fprintf(stderr, "harness: expected game state %d, it is %d\n", expectState, game.gd().game_state());
    status = 1;
  }
  if (upright && tipped) {
    std::fprintf(stderr, "harness: expected the rider upright, but it %s\n",
                 game.gd().isCrashed() ? "crashed" : "tipped past 0.8 rad");
    status = 1;
  }
  if (expectFinish && !finished) {
    std::fprintf(stderr, "harness: expected the race finished\n");
    status = 1;
  }
  if (expectStars >= 0 && stars != expectStars) {
    std::fprintf(stderr, "harness: expected %d stars, the finish won %d\n", expectStars, stars);
    status = 1;
  }
  return status;
}
