// The game's own shell riding a level for the frame benchmark: a virtual clock of one tick
// a frame, the real resources, a 1280 x 720 window and the throttle held with the lean
// keys rocking the bike, restarting after a crash. It runs until the preloaded frame timer
// ends it (or 20000 frames).
//
//   rv_frames_ride [--level PATH] [--character N]
#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/GameShell.h"
#include "app/OpenGLRenderer.h"
#include "game/state/GameData.h"
#include "game/world/LevelLoader.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Window.h"
#include "render/ResourceContext.h"
#include "tools/screenshot/ShellDriving.h"

namespace {}  // namespace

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
  bool loaded = false;
  int tick = 0;
  options.afterFrame = [&](GameShell& shell) {
    clock.t += 1.0 / 30.0;
    ++tick;
    if (!loaded) {
      if (!gd.gameStarted()) return;
      gd.setPlayer_character(character);
      const std::string path = platform::resourcesDir() + "/myResources/" + level;
      ResourceContext* rc = shell.renderer()->renderServices().context();
      if (loadLevel(gd, shell.renderer()->worldServices(), path, true, true) != kLevelLoaded)
        std::fprintf(stderr, "could not load %s\n", path.c_str());
      if (rc) rc->loadThemeResources(gd.level_theme(), character);
      gd.setGame_state(5);
      loaded = true;
      tick = 0;
      return;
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
  return rc;
}
