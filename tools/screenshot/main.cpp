// Screenshots of the game as it runs: the game's own shell (window, renderer, frame loop)
// with the real resources, on a virtual clock of one tick a frame. It writes the splash,
// then loads a level as the menus would and, for every theme asked for, shows that theme's
// sky and scenery at the level's start and again a few metres on (the layers slide at
// their own speeds) a few seconds later (the decorations have swayed).
//
//   xvfb-run -a -s "-screen 0 1280x800x24" rv_screenshot OUT_DIR [options]
//     --level PATH     level below the resource folder (default Levels/easy_01.dat)
//     --themes LIST    themes to show, e.g. 0,3,5 (default all six)
//     --night          the night tint
//     --check          fail unless every frame has a picture and the sky band shows the
//                      theme's own sky
//     --race-pieces    also the first theme's start with the race statistics line and
//                      the goal list drawn over it, as the pause screen shows them
//
// Files: OUT_DIR/splash.png, OUT_DIR/theme<N>-<Name>.png and OUT_DIR/theme<N>-<Name>-on.png;
// with --race-pieces OUT_DIR/race-pieces.png.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/FrameDrawing.h"
#include "app/GameShell.h"
#include "app/OpenGLRenderer.h"
#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/world/Animations.h"
#include "game/world/LevelLoader.h"
#include "game/world/Player.h"
#include "game/world/WorldServices.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Window.h"
#include "render/ResourceContext.h"
#include "screens/GoalList.h"
#include "screens/OverlayCanvas.h"
#include "screens/RaceStats.h"
#include "screens/ScreenServices.h"
#include "screens/UiMetrics.h"
#include "tools/screenshot/Capture.h"
#include "tools/screenshot/ShellDriving.h"
#include "tools/screenshot/SkyCheck.h"

namespace {

struct Options {
  std::string out = ".";
  std::string level = "Levels/easy_01.dat";
  std::vector<int> themes = {0, 1, 2, 3, 4, 5};
  bool night = false;
  bool check = false;
  bool racePieces = false;
};

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--level" && i + 1 < argc) {
      o.level = argv[++i];
    } else if (a == "--themes" && i + 1 < argc) {
      o.themes.clear();
      std::stringstream list(argv[++i]);
      for (std::string item; std::getline(list, item, ',');) o.themes.push_back(std::atoi(item.c_str()));
    } else if (a == "--night") {
      o.night = true;
    } else if (a == "--check") {
      o.check = true;
    } else if (a == "--race-pieces") {
      o.racePieces = true;
    } else {
      o.out = a;
    }
  }
  return o;
}

int failures = 0;

void report(bool ok, const std::string& what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAIL", what.c_str());
  if (!ok) ++failures;
}

// The statistics line and the goal list over the frame just drawn, as the pause screen
// draws them: the best-time line fully faded in, the middle goal won.
void drawRacePieces(ResourceContext* context, GameData& gd, UiMetrics& metrics) {
  if (!context || !context->renderQueue || !gd.ianimator()) return;
  level_info info = gd.getActualLevelInfo();
  info.goal_unlocked[gd.player_checkpoints()][1] = true;
  gd.setActualLevelInfo(info);
  gd.ianimator()->setFrame(60);

  QueueCanvas canvas(*context, metrics);
  SoundSink silent;
  const GameScreenServices services(*context, silent);
  RenderQueue& queue = *context->renderQueue;
  canvas.setProjection(metrics.projection);
  queue.beginFlatQuads();
  canvas.setMode(8);
  drawRaceStats(gd, canvas, 1.0f);
  canvas.setFont(1);
  drawGoalList(gd, canvas, info, 1.0f, GoalListScreen::kPause, services.view().overlay());
  canvas.flushAll();
  canvas.flushText(xt::Mat4::identity);
  queue.endFlatQuads();
}

// One frame of the world without the overlay: the level is held in the pause state so that
// nothing moves, and these pictures are of the scenery, not of the pause screen over it. The
// overlay draws nothing for a screen of no size.
void renderSceneryOnly(GameShell& shell, UiMetrics& m) {
  const float width = m.screenWidth;
  m.screenWidth = 0.0f;
  shell.renderer()->render();
  m.screenWidth = width;
}

// What the tool does next, one step per frame of the shell.
enum class Step { Splash, WaitForGame, LoadTheme, Settle, ShotStart, Ride, ShotOn, Done };

}  // namespace

int main(int argc, char** argv) {
  const Options options = parse(argc, argv);
  std::filesystem::create_directories(options.out);
  const std::filesystem::path data = shot::useScratchGameData("rv_screenshot", RV_RESOURCES_DIR);

  platform::ManualClock clock;
  GameShell::Options shellOptions;
  shellOptions.clock = &clock;
  shellOptions.window.fullscreen = false;
  GameData& gd = GameData::instance();

  Step step = Step::Splash;
  std::size_t themeIndex = 0;
  int wait = 0;
  auto capture = [&](GameShell& shell, const std::string& name) {
    renderSceneryOnly(shell, shell.renderer()->gameFrameDrawer()->metrics());
    shot::Image image = shot::readBackBuffer(shell.window()->width(), shell.window()->height());
    const std::string path = (std::filesystem::path(options.out) / name).string();
    report(shot::writePng(path, image), "wrote " + path);
    return image;
  };
  auto advanceSway = [&] {
    // The interface clock drives the sway; the tick's clocks are not the tool's to run.
    if (gd.ianimator()) gd.ianimator()->setFrame(gd.ianimator()->getFrame() + 1);
  };

  // Every picture is a drawing of its own (capture): the frames on the way, where the level
  // settles and rides on, need not be drawn.
  shellOptions.drawsFrame = [] { return false; };
  shellOptions.afterFrame = [&](GameShell& shell) {
    clock.t += 1.0 / 30.0;
    OpenGLRenderer* r = shell.renderer();
    switch (step) {
      case Step::Splash:
        if (r->firstStageDone() && !r->loaded()) {
          const shot::Image image = capture(shell, "splash.png");
          if (options.check) {
            report(shot::distinctColours(image) > 50, "the splash is a picture, not a plain screen");
          }
          step = Step::WaitForGame;
        }
        break;
      case Step::WaitForGame:
        if (shot::startUpSettled(gd)) step = Step::LoadTheme;
        break;
      case Step::LoadTheme: {
        if (themeIndex >= options.themes.size()) {
          step = Step::Done;
          platform::Window::requestQuit();
          break;
        }
        const std::string level = platform::resourcesDir() + "/myResources/" + options.level;
        shot::chooseLevel(gd, level);
        const std::int32_t code = loadLevel(gd, shell.renderer()->worldServices(), level, true, true);
        report(code == kLevelLoaded, "loaded " + level + " (" + std::to_string(code) + ")");
        const int theme = options.themes[themeIndex];
        if (ResourceContext* context = shell.renderer()->renderServices().context())
          report(context->loadThemeResources(theme, gd.player_character()), "loaded theme " + std::to_string(theme));
        gd.setLevel_theme(theme);
        gd.setIs_night(options.night);
        gd.setGame_state(kStatePaused);  // paused: the camera follows, nothing moves
        wait = 45;
        step = Step::Settle;
        break;
      }
      case Step::Settle:
        advanceSway();
        if (--wait <= 0) step = Step::ShotStart;
        break;
      case Step::ShotStart:
      case Step::ShotOn: {
        const int theme = options.themes[themeIndex];
        const ThemeResources* t = themeResources(theme);
        const std::string base = "theme" + std::to_string(theme) + "-" + (t ? t->name : "unknown");
        const shot::Image image = capture(shell, base + (step == Step::ShotOn ? "-on.png" : ".png"));
        if (options.check) {
          report(shot::distinctColours(image) > 100, base + ": the frame is a picture, not a plain screen");
          const shot::SkyVerdict v = shot::checkSky(image, theme);
          report(v.ok, base + ": " + v.detail);
        }
        if (step == Step::ShotStart && options.racePieces && themeIndex == 0) {
          renderSceneryOnly(shell, shell.renderer()->gameFrameDrawer()->metrics());
          drawRacePieces(shell.renderer()->renderServices().context(), gd,
                         shell.renderer()->gameFrameDrawer()->metrics());
          const std::string path = (std::filesystem::path(options.out) / "race-pieces.png").string();
          report(shot::writePng(path, shot::readBackBuffer(shell.window()->width(), shell.window()->height())),
                 "wrote " + path);
        }
        if (step == Step::ShotStart) {
          // A few metres on along the level, some seconds later.
          if (const auto& player = gd.player()) player->pos_y -= 6.0f;
          wait = 90;
          step = Step::Ride;
        } else {
          ++themeIndex;
          step = Step::LoadTheme;
        }
        break;
      }
      case Step::Ride:
        advanceSway();
        if (--wait <= 0) step = Step::ShotOn;
        break;
      case Step::Done:
        break;
    }
  };

  GameShell shell(gd, shellOptions);
  const int rc = shell.run();
  report(rc == 0, "the shell quit cleanly");
  report(step == Step::Done, "every theme was shown");
  std::filesystem::remove_all(data);
  return failures == 0 ? 0 : 1;
}
