// The game's own shell riding a level for the frame benchmark: a virtual clock of one tick
// a frame, the real resources, a 1280 x 720 window and the throttle held with the lean
// keys rocking the bike, restarting after a crash. It runs until the preloaded frame timer
// ends it (or 20000 frames).
//
//   rv_frames_ride [--level PATH] [--character N]
//
// With RV_PASS_LOG set it also finishes the drawing after every step of the world pass and
// keeps, per step, the processor time (all rasteriser threads) and wall time spent until
// the next step, rewriting that file with the per-frame means every 60 frames. The steps
// only queue; the queue draws at its flushes, so a step's time is that of the flushes in it.
// Where the driver answers the pipeline statistics queries it keeps, per step, the
// triangles sent, those that reach the rasteriser (after culling and clipping), the
// fragment shader invocations and the samples that passed the depth and stencil tests:
// counts of the work, which unlike the times do not depend on the machine's load.
#include <SDL.h>
#include <unistd.h>

#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "app/GameShell.h"
#include "app/OpenGLRenderer.h"
#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/world/LevelLoader.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Window.h"
#include "render/RenderServices.h"
#include "render/ResourceContext.h"
#include "render/WorldPass.h"
#include "tools/screenshot/ShellDriving.h"
#include "xt/gl/GLFunctions.h"

namespace {

// The query targets (ARB_pipeline_statistics_query and GL 1.5's occlusion query); their
// functions are fetched through SDL: the game's own GL table does not carry them.
constexpr int kCounters = 4;
constexpr GLenum kCounterTargets[kCounters] = {GL_PRIMITIVES_SUBMITTED_ARB, GL_CLIPPING_OUTPUT_PRIMITIVES_ARB,
                                               GL_FRAGMENT_SHADER_INVOCATIONS_ARB, GL_SAMPLES_PASSED};

struct QueryFunctions {
  void (*genQueries)(GLsizei, GLuint*) = nullptr;
  void (*beginQuery)(GLenum, GLuint) = nullptr;
  void (*endQuery)(GLenum) = nullptr;
  void (*getQueryObjectui64v)(GLuint, GLenum, std::uint64_t*) = nullptr;
  bool statistics = false;

  bool load() {
    genQueries = reinterpret_cast<decltype(genQueries)>(SDL_GL_GetProcAddress("glGenQueries"));
    beginQuery = reinterpret_cast<decltype(beginQuery)>(SDL_GL_GetProcAddress("glBeginQuery"));
    endQuery = reinterpret_cast<decltype(endQuery)>(SDL_GL_GetProcAddress("glEndQuery"));
    getQueryObjectui64v =
        reinterpret_cast<decltype(getQueryObjectui64v)>(SDL_GL_GetProcAddress("glGetQueryObjectui64v"));
    statistics = SDL_GL_ExtensionSupported("GL_ARB_pipeline_statistics_query") == SDL_TRUE;
    return genQueries && beginQuery && endQuery && getQueryObjectui64v;
  }
};

double seconds(clockid_t id) {
  timespec t{};
  clock_gettime(id, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// Time from one step to the next is charged to the earlier step; the time from the end
// of the world pass to the frame's end is the overlay's and the swap's, and from there to
// the next pass the tick's and the clear's.
struct PassProfile {
  struct Totals {
    double cpu = 0.0, wall = 0.0;
    double counts[kCounters] = {0.0, 0.0, 0.0, 0.0};
  };
  std::map<std::string, Totals> steps;
  std::string current;
  double cpu = 0.0, wall = 0.0;
  int frames = 0;
  QueryFunctions q;
  // 0: not tried yet, 1: counting, -1: the driver cannot.
  int counting = 0;
  GLuint queries[kCounters] = {0, 0, 0, 0};
  bool open = false;

  bool counted(int i) const { return counting > 0 && (i == 3 || q.statistics); }

  void mark(const char* next) {
    if (counting == 0) {
      counting = q.load() ? 1 : -1;
      if (counting > 0) q.genQueries(kCounters, queries);
    }
    if (open) {
      for (int i = 0; i < kCounters; ++i)
        if (counted(i)) q.endQuery(kCounterTargets[i]);
    }
    if (xt::gl.glFinish) xt::gl.glFinish();
    const double c = seconds(CLOCK_PROCESS_CPUTIME_ID), w = seconds(CLOCK_MONOTONIC);
    if (!current.empty()) {
      Totals& t = steps[current];
      t.cpu += c - cpu;
      t.wall += w - wall;
      for (int i = 0; open && i < kCounters; ++i) {
        std::uint64_t n = 0;
        if (counted(i)) q.getQueryObjectui64v(queries[i], GL_QUERY_RESULT, &n);
        t.counts[i] += double(n);
      }
    }
    current = next;
    open = counting > 0;
    for (int i = 0; open && i < kCounters; ++i)
      if (counted(i)) q.beginQuery(kCounterTargets[i], queries[i]);
    cpu = c;
    wall = w;
  }
  void write(const char* path) const {
    if (FILE* f = std::fopen(path, "w")) {
      Totals sum;
      std::fprintf(f,
                   "%d frames; per frame: ms, triangles sent and rasterised, fragment shader invocations, samples "
                   "passed (k)\n%-24s %9s %9s %9s %9s %9s %9s\n",
                   frames, "step", "cpu", "wall", "tri_sent", "tri_rast", "frag_k", "pass_k");
      auto row = [&](const std::string& name, const Totals& t) {
        std::fprintf(f, "%-24s %9.3f %9.3f", name.c_str(), 1e3 * t.cpu / frames, 1e3 * t.wall / frames);
        for (int i = 0; i < kCounters; ++i) {
          if (!counted(i)) {
            std::fprintf(f, " %9s", "-");
          } else {
            const double perFrame = t.counts[i] / frames;
            std::fprintf(f, i < 2 ? " %9.0f" : " %9.1f", i < 2 ? perFrame : perFrame / 1e3);
          }
        }
        std::fprintf(f, "\n");
      };
      for (const auto& [name, t] : steps) {
        row(name, t);
        sum.cpu += t.cpu;
        sum.wall += t.wall;
        for (int i = 0; i < kCounters; ++i) sum.counts[i] += t.counts[i];
      }
      row("total", sum);
      std::fclose(f);
    }
  }
};

void onStep(void* user, const char* step) {
  auto* p = static_cast<PassProfile*>(user);
  p->mark(std::string(step) == "sceneEnd" ? "overlay+swap" : step);
}

}  // namespace

int main(int argc, char** argv) {
  std::string level = "Levels/easy_01.dat";
  int character = 1;
  for (int i = 1; i + 1 < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--level") level = argv[++i];
    if (a == "--character") character = std::atoi(argv[++i]);
  }
  const std::filesystem::path data = shot::useScratchGameData("rv_frames", RV_RESOURCES_DIR);

  platform::ManualClock clock;
  GameShell::Options options;
  options.clock = &clock;
  options.window.fullscreen = false;
  options.window.width = 1280;
  options.window.height = 720;
  GameData& gd = GameData::instance();
  bool loaded = false, levelMissing = false;
  int tick = 0;
  const char* passLog = std::getenv("RV_PASS_LOG");
  PassProfile profile;
  options.afterFrame = [&](GameShell& shell) {
    clock.t += 1.0 / 30.0;
    ++tick;
    if (!loaded) {
      // A first run opens the first level behind a fade: loaded earlier, ours would be
      // replaced by it (or, with our level's number, refused as altered).
      if (!shot::startUpSettled(gd)) return;
      gd.setPlayer_character(character);
      const std::string path = platform::resourcesDir() + "/myResources/" + level;
      ResourceContext* rc = shell.renderer()->renderServices().context();
      // As the menus do: a built-in level loaded under another level's number is refused
      // as altered, and the ride would show whatever level was loaded before.
      shot::chooseLevel(gd, path);
      if (loadLevel(gd, shell.renderer()->worldServices(), path, true, true) != kLevelLoaded) {
        // Timing some other level instead would be a figure for the wrong thing.
        std::fprintf(stderr, "could not load %s\n", path.c_str());
        levelMissing = true;
        platform::Window::requestQuit();
        return;
      }
      // A theme that did not load is logged by the loader; the frames are timed all the same.
      if (rc) static_cast<void>(rc->loadThemeResources(gd.level_theme(), character));
      std::fprintf(stderr, "riding %s in theme %d\n", path.c_str(), int(gd.level_theme()));
      // The frame timer's warm-up starts here, not at the menus before.
      setenv("RV_RIDING", "1", 1);
      gd.setGame_state(kStateRiding);
      loaded = true;
      tick = 0;
      if (passLog) {
        WorldPassState& pass = shell.renderer()->renderServices().pass();
        pass.stepHook = onStep;
        pass.stepUser = &profile;
      }
      return;
    }
    if (passLog) {
      // The first frames load and warm up: counting starts after them.
      if (tick == 60) profile.steps.clear(), profile.frames = 0;
      profile.mark("tick+clear");
      ++profile.frames;
      if (profile.frames % 60 == 0) profile.write(passLog);
    }
    const int phase = tick % 240;
    if (phase == 10) shot::pushKey(SDLK_UP, true);
    if (phase == 100) shot::pushKey(SDLK_LEFT, true);
    if (phase == 120) shot::pushKey(SDLK_LEFT, false);
    if (phase == 150) shot::pushKey(SDLK_RIGHT, true);
    if (phase == 165) shot::pushKey(SDLK_RIGHT, false);
    if (phase == 230) shot::pushKey(SDLK_UP, false);
    if (gd.isCrashed() && phase % 40 == 0) shot::pushKey(SDLK_r, true);
    if (phase % 40 == 1) shot::pushKey(SDLK_r, false);
    if (tick > 20000) platform::Window::requestQuit();
  };
  GameShell shell(gd, options);
  const int rc = shell.run();
  std::filesystem::remove_all(data);
  return levelMissing ? 1 : rc;
}
