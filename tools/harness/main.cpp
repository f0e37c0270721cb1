// harness: rides a level headless. Loads the level, feeds the key script tick by tick
// through the same OpenGLRenderer::update the game runs (null graphics, sound and
// resources, a virtual clock, a fixed random seed) and prints the race.
//
//   harness LEVEL [options]
//
// LEVEL is a level file, or "generated:flat" / "generated:props300" for a level the
// harness writes itself (the props level rides on box-shaped palette kinds), or
// "editor:ramp" for a level built in the level editor (a new save slot: the start gate, a
// ramp, the finish) and ridden as its test ride from the editor.
//
//   --script FILE      the key script (see KeyScript.h for its lines)
//   --keys TEXT        the key script inline, lines separated by ";"
//   --ticks N          ticks to run (overrides the script's own length)
//   --seed N           seed of the game's random draws (default 1)
//   --every            print the state after every tick, not only at the end
//   --resources DIR    the resource folder holding myResources/ (default: the build's)
//   --no-resources     start without models (only box palettes then have bodies)
//   --luid N           the level's luid (default 1000, a level of no list)
//   --home DIR         ride in this data folder (the game's XDG_DATA_HOME): start from the
//                      saves found there and save the game's progress back after the ride,
//                      where the real game started on that folder finds it
//   --log              the game's log lines to stderr
//   --sounds           print the sound frames the race recorded ("sfx <tick> <id> <volume>")
//   --expect-forward M fail unless the bike ends at least M metres further along the level
//   --expect-upright   fail if the rider crashes or the frame tips past 0.8 rad on any tick
//   --checkpoint-mode LIST  the checkpoint modes to ride in, e.g. "0" or "0,1,2" (0 some
//                      checkpoints, 1 extra, 2 none; default: the game's own, 1). Each mode
//                      is a ride of its own in a fresh game; every expectation holds for each.
//   --goal TYPE[:VALUE] a goal of the level in the mode ridden (up to three, in order; e.g.
//                      "1:20000" a time goal, "6" finishing)
//   --expect-finish    fail unless the race was finished
//   --expect-stars N   fail unless the finish won N stars
//   --expect-goals G[,G]... / M:G[,G]...  fail unless the finish judged at least these goals
//                      of the level (0 to 2) won, in every mode ridden or only in mode M;
//                      repeatable. A miss is named: the goal, what it asks, what the ride did.
//   --expect-state N   fail unless game_state is N after the last tick
//   --expect-creator-time  (editor levels) fail unless the ride finished and its time is the
//                      save slot's creator best time after the last tick
//   --name NAME        the ride's name in a group (default: the script's file name
//                      without ".keys", or the level)
//   --next             what follows is another ride (a LEVEL and options of its own),
//                      replayed after this one in the same process, each mode again from a
//                      fresh game: a group of rides pays for one process start-up only
//
// A group of rides prints a "ride <name>" line before each ride's output (the name is the
// script's file name without ".keys", or the level), and every failure line names the
// ride: "harness: <name>: mode <m>: ...". A ride's output is the same byte for byte
// whether it is replayed alone or in a group.
//
// Output per mode: "tick <n> <state>" lines with --every, then "final <state>", "result
// finished <0|1> time_ms <finish time> stars <stars won>", "goals mode <m> <type:value:won>
// x3", for editor levels "editor slot <s> file <n> creator_best_time <ms> approved <0|1>",
// and "digest <hex>" (a hash of every body's place and motion); with more than one mode
// each mode's lines follow a "mode <m>" line. Exit 0, or 1 when an expectation failed, 2 on
// bad arguments or a level that does not load (a group rides on after such a ride and
// answers the worst of its rides).
#include <box2d/box2d.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/state/GameData.h"
#include "tools/harness/GoalCheck.h"
#include "tools/harness/HeadlessGame.h"
#include "tools/harness/KeyScript.h"

#ifndef RV_RESOURCES_DIR
#define RV_RESOURCES_DIR ""
#endif

namespace {

int usage(const char* why) {
  std::fprintf(stderr,
               "harness: %s\nusage: harness LEVEL [--script FILE | --keys TEXT] [--ticks N] [--seed N] "
               "[--every] [--resources DIR | --no-resources] [--luid N] [--home DIR] [--log] [--sounds] "
               "[--checkpoint-mode LIST] "
               "[--expect-forward M] [--expect-upright] [--goal TYPE[:VALUE]]... [--expect-finish] [--expect-stars N] "
               "[--expect-goals [M:]G[,G]...]... [--expect-state N] [--expect-creator-time] [--name NAME] "
               "[--next LEVEL [options]]...\n",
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

struct Goal {
  std::int32_t type;
  float value;
};

struct Run {
  std::string level, resources, home;
  // What the failure lines start with: empty for a ride alone, "<name>: " in a group.
  std::string who;
  std::uint32_t seed = 1;
  std::int32_t luid = 1000;
  bool every = false, log = false, sounds = false;
  std::vector<Goal> goals;
  // Expectations.
  std::int32_t expectState = -1;
  bool upright = false, expectFinish = false, expectCreatorTime = false;
  float forward = NAN;
  int expectStars = -1;
  std::vector<std::int32_t> expectGoals[kHarnessModeCount];
};

// One ride of the script in one mode (-1: the game's own) in a fresh game. 0, 1 when an
// expectation failed, 2 when the ride could not be made.
int rideInMode(const Run& run, const KeyScript& script, long long ticks, std::int32_t mode) {
  HeadlessGame::Options options;
  options.seed = run.seed;
  options.resources = run.resources;
  options.log = run.log;
  options.checkpointMode = mode;
  options.home = run.home;
  HeadlessGame game(options);
  if (!game.startUp()) {
    std::fprintf(stderr, "harness: %sthe game did not start\n", run.who.c_str());
    return 2;
  }
  std::string path = run.level;
  const std::string generated = "generated:";
  const std::string edited = "editor:";
  const bool editorLevel = run.level.rfind(edited, 0) == 0;
  if (run.level.rfind(generated, 0) == 0) {
    const std::string name = run.level.substr(generated.size());
    path = game.root() + "/" + name + ".dat";
    if (!writeHarnessLevel(name, path)) return usage(("unknown generated level " + name).c_str());
    if (name == "props300") useBoxPalette(game.gd());
  }
  // Riding in a player's home, a level of the lists is one the player opened first: its
  // card shows the stars the ride wins.
  if (!run.home.empty() && !editorLevel) game.gd().unlockLevel(run.luid);
  const std::int32_t loaded =
      editorLevel ? game.startEditorTestRide(run.level.substr(edited.size())) : game.loadLevel(path, run.luid);
  if (loaded != 0) {
    std::fprintf(stderr, "harness: %sloading %s answered %d\n", run.who.c_str(), run.level.c_str(), loaded);
    return 2;
  }
  const std::int32_t ridden = game.gd().player_checkpoints();
  for (std::size_t j = 0; j < run.goals.size(); ++j) {
    game.gd().addLevelGoal(ridden, game.gd().actual_luid(), static_cast<std::int32_t>(j), run.goals[j].type,
                           run.goals[j].value);
  }

  const float startX = levelX(game.gd());
  bool tipped = false;
  bool finished = false;
  float finishTime = 0.0f;
  std::size_t next = 0;
  for (long long t = 0; t < ticks; ++t) {
    game.deliverKeys(script, next, t);
    if (!game.tick()) {
      std::fprintf(stderr, "harness: %sthe frame loop did not run exactly one tick\n", run.who.c_str());
      return 2;
    }
    if (!finished && game.gd().isFinished()) {
      finished = true;
      finishTime = game.gd().race_finished_time();
    }
    if (game.gd().isCrashed()) tipped = true;
    if (const b2Body* frame = game.gd().mainBody()) {
      if (std::fabs(std::atan2(frame->GetTransform().q.s, frame->GetTransform().q.c)) > 0.8f) tipped = true;
    }
    if (run.every) std::printf("tick %lld %s\n", t, game.stateLine().c_str());
  }
  const GameData& result = game.gd();
  if (run.sounds) {
    for (std::int32_t i = 0; i < result.replay_sfx_size(); ++i) {
      const replay_sfx_frame& f = *result.replay_sfx_at(i);
      std::printf("sfx %d %d %.9g\n", f.frame_time, f.sfx_id, static_cast<double>(f.sfx_volume));
    }
  }
  std::printf("final %s\n", game.stateLine().c_str());
  // A test ride leaves the race once it is over: its finish is the one the ride saw.
  if (!editorLevel) {
    finished = result.isFinished();
    finishTime = result.race_finished_time();
  }
  const int stars = finished ? result.new_stars() : 0;
  std::printf("result finished %d time_ms %.9g stars %d\n", finished ? 1 : 0,
              static_cast<double>(finished ? finishTime : 0.0f), stars);
  const bool knownMode = ridden >= 0 && ridden < kHarnessModeCount;
  if (knownMode) {
    std::printf("goals mode %d", ridden);
    for (const JudgedGoal& g : judgedGoals(result, ridden)) {
      std::printf(" %d:%.9g:%d", g.type, static_cast<double>(g.value), g.won ? 1 : 0);
    }
    std::printf("\n");
  }
  const save_slot_info* slot = editorLevel ? result.save_slots_at(result.actual_les()) : nullptr;
  if (slot != nullptr) {
    std::printf("editor slot %d file %d creator_best_time %d approved %d\n", result.actual_les(), slot->save_file_id,
                slot->creator_best_time, slot->approved ? 1 : 0);
  }
  std::printf("digest %016" PRIx64 "\n", game.digest());
  if (!run.home.empty()) game.gd().saveUserPrefs();

  int status = 0;
  const auto fail = [&](const std::string& why) {
    std::fprintf(stderr, "harness: %smode %d: %s\n", run.who.c_str(), ridden, why.c_str());
    status = 1;
  };
  char buf[160];
  const float moved = levelX(result) - startX;
  if (!std::isnan(run.forward) && !(moved >= run.forward)) {
    std::snprintf(buf, sizeof buf, "expected at least %.3f m forward, moved %.3f m", static_cast<double>(run.forward),
                  static_cast<double>(moved));
    fail(buf);
  }
  if (run.expectState >= 0 && result.game_state() != run.expectState) {
    fail("expected game state " + std::to_string(run.expectState) + ", it is " + std::to_string(result.game_state()));
  }
  if (run.upright && tipped) {
    fail(std::string("expected the rider upright, but it ") + (result.isCrashed() ? "crashed" : "tipped past 0.8 rad"));
  }
  if (run.expectFinish && !finished) fail("expected the race finished");
  if (run.expectCreatorTime &&
      (!finished || slot == nullptr || slot->creator_best_time != static_cast<std::int32_t>(finishTime))) {
    fail(std::string("expected the finish time kept as the slot's creator best time") +
         (slot ? ", it holds " + std::to_string(slot->creator_best_time) : ", there is no slot"));
  }
  if (run.expectStars >= 0 && stars != run.expectStars) {
    fail("expected " + std::to_string(run.expectStars) + " stars, the finish won " + std::to_string(stars));
  }
  if (knownMode) {
    // The goals the game itself judged at the finish; the record's won flags start clear in
    // a fresh game, so what they hold is this ride's doing.
    for (const std::string& line : missedGoals(result, ridden, run.expectGoals[ridden])) {
      std::fprintf(stderr, "harness: %s%s\n", run.who.c_str(), line.c_str());
      status = 1;
    }
  } else {
    for (const auto& goals : run.expectGoals) {
      if (!goals.empty()) fail("the game rides in no checkpoint mode, its goals cannot be judged");
    }
  }
  return status;
}

// One ride of a command line: its level, script, modes and expectations.
struct Ride {
  Run run;
  std::string name;
  KeyScript script;
  long long ticks = 0;
  std::vector<std::int32_t> modes;
};

// Reads one ride's arguments. 0, or 2 (told) when they are wrong.
int parseRide(const std::vector<std::string>& args, Ride& ride) {
  Run& run = ride.run;
  run.resources = RV_RESOURCES_DIR;
  std::string scriptText;
  long long ticksOverride = -1;
  std::vector<std::int32_t>& modes = ride.modes;
  struct GoalArg {
    std::int32_t mode;
    std::vector<std::int32_t> goals;
  };
  std::vector<GoalArg> goalArgs;
  std::string named;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= args.size()) {
        usage((std::string(name) + " needs a value").c_str());
        std::exit(2);
      }
      return args[++i].c_str();
    };
    std::string error;
    if (a == "--script") {
      const std::string path = value("--script");
      if (!readFile(path, scriptText)) return usage(("cannot read " + path).c_str());
      const std::filesystem::path file(path);
      ride.name = (file.extension() == ".keys" ? file.stem() : file.filename()).string();
    } else if (a == "--keys") {
      scriptText = value("--keys");
    } else if (a == "--name") {
      named = value("--name");
    } else if (a == "--ticks") {
      ticksOverride = std::atoll(value("--ticks"));
    } else if (a == "--seed") {
      run.seed = static_cast<std::uint32_t>(std::strtoul(value("--seed"), nullptr, 10));
    } else if (a == "--every") {
      run.every = true;
    } else if (a == "--resources") {
      run.resources = value("--resources");
    } else if (a == "--no-resources") {
      run.resources.clear();
    } else if (a == "--luid") {
      run.luid = std::atoi(value("--luid"));
    } else if (a == "--sounds") {
      run.sounds = true;
    } else if (a == "--home") {
      run.home = value("--home");
    } else if (a == "--log") {
      run.log = true;
    } else if (a == "--checkpoint-mode") {
      if (!parseIndexList(value("--checkpoint-mode"), kHarnessModeCount, modes, error)) {
        return usage(("--checkpoint-mode " + error).c_str());
      }
    } else if (a == "--expect-forward") {
      run.forward = std::strtof(value("--expect-forward"), nullptr);
    } else if (a == "--expect-upright") {
      run.upright = true;
    } else if (a == "--goal") {
      const char* text = value("--goal");
      char* end = nullptr;
      const long type = std::strtol(text, &end, 10);
      const float goalValue = *end == ':' ? std::strtof(end + 1, nullptr) : 0.0f;
      if (end == text || type < 1 || type > 8) return usage("--goal needs a type from 1 to 8");
      if (run.goals.size() == 3) return usage("a level has at most three goals");
      run.goals.push_back({static_cast<std::int32_t>(type), goalValue});
    } else if (a == "--expect-finish") {
      run.expectFinish = true;
    } else if (a == "--expect-stars") {
      run.expectStars = std::atoi(value("--expect-stars"));
    } else if (a == "--expect-goals") {
      GoalArg g;
      if (!parseGoalExpectation(value("--expect-goals"), g.mode, g.goals, error)) {
        return usage(("--expect-goals " + error).c_str());
      }
      goalArgs.push_back(g);
    } else if (a == "--expect-creator-time") {
      run.expectCreatorTime = true;
    } else if (a == "--expect-state") {
      run.expectState = std::atoi(value("--expect-state"));
    } else if (!a.empty() && a[0] == '-') {
      return usage(("unknown option " + a).c_str());
    } else if (run.level.empty()) {
      run.level = a;
    } else {
      return usage("more than one level given");
    }
  }
  if (run.level.empty()) return usage("no level given");
  if (!named.empty()) ride.name = named;
  if (ride.name.empty()) ride.name = run.level;
  if (modes.empty()) modes.push_back(-1);
  for (const GoalArg& g : goalArgs) {
    if (g.mode >= 0 && std::find(modes.begin(), modes.end(), g.mode) == modes.end()) {
      // A goal expectation for a mode that is never ridden would pass unseen.
      return usage(("--expect-goals names mode " + std::to_string(g.mode) + ", which is not ridden").c_str());
    }
    for (std::int32_t m = 0; m < kHarnessModeCount; ++m) {
      if (g.mode >= 0 && g.mode != m) continue;
      for (std::int32_t j : g.goals) {
        auto& list = run.expectGoals[m];
        if (std::find(list.begin(), list.end(), j) == list.end()) list.push_back(j);
      }
    }
  }

  std::string error;
  if (!parseKeyScript(scriptText, ride.script, error)) return usage(("key script: " + error).c_str());
  ride.ticks = ticksOverride >= 0 ? ticksOverride : ride.script.length();
  return 0;
}

// Every mode of one ride, each from a fresh game. 0, 1 when an expectation failed, 2 when
// a mode could not be ridden (the modes after it are not ridden either).
int replay(const Ride& ride) {
  int status = 0;
  for (std::int32_t mode : ride.modes) {
    if (ride.modes.size() > 1) std::printf("mode %d\n", mode);
    std::printf("level %s seed %u ticks %lld\n", ride.run.level.c_str(), ride.run.seed, ride.ticks);
    const int rc = rideInMode(ride.run, ride.script, ride.ticks, mode);
    if (rc == 2) return 2;
    status = std::max(status, rc);
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // "--next" starts the next ride's arguments; all are read before anything is ridden, so
  // a wrong argument anywhere in a group rides nothing.
  std::vector<std::vector<std::string>> groups(1);
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--next") {
      groups.emplace_back();
    } else {
      groups.back().emplace_back(argv[i]);
    }
  }
  std::vector<Ride> rides(groups.size());
  for (std::size_t r = 0; r < groups.size(); ++r) {
    if (const int rc = parseRide(groups[r], rides[r]); rc != 0) return rc;
  }
  const bool grouped = rides.size() > 1;
  // Line by line, so that a failure line stands after the lines of the ride it is about.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  int status = 0;
  std::string failed;
  for (Ride& ride : rides) {
    if (grouped) {
      ride.run.who = ride.name + ": ";
      std::printf("ride %s\n", ride.name.c_str());
    }
    const int rc = replay(ride);
    if (rc != 0) failed += " " + ride.name;
    status = std::max(status, rc);
  }
  if (grouped && !failed.empty()) std::fprintf(stderr, "harness: rides that failed:%s\n", failed.c_str());
  return status;
}
