#pragma once
// What the tools that photograph one overlay piece in several looks share: the command line
// (OUT_DIR [--size WxH]), the game's own shell on a scratch folder with a virtual clock, and
// the loop that waits for start-up to settle, lets the tool set up its data once, and then
// draws and saves one look a frame.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "app/FrameDrawing.h"
#include "app/GameShell.h"
#include "app/OpenGLRenderer.h"
#include "game/state/GameData.h"
#include "platform/Clock.h"
#include "platform/Window.h"
#include "tools/screenshot/Capture.h"
#include "tools/screenshot/ShellDriving.h"

namespace shot {

// Prints "ok: …" or "FAIL: …"; a failure makes the run's exit code 1.
inline int& lookShotFailures() {
  static int failures = 0;
  return failures;
}
inline void reportLook(bool ok, const std::string& what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAIL", what.c_str());
  if (!ok) ++lookShotFailures();
}

struct LookShots {
  const char* tool = "";
  std::size_t looks = 0;
  // Once start-up has settled: the progress and lists the looks show.
  std::function<void(GameShell&, GameData&)> prepare;
  // Sets look `i` up and draws the frame; answers the file name it is saved under. The
  // metrics are those the shell's frame draws the overlay with.
  std::function<std::string(GameShell&, GameData&, UiMetrics&, std::size_t)> show;
};

// Runs the shell through every look; the process's exit code (0 when all went well).
inline int runLookShots(int argc, char** argv, const LookShots& shots) {
  const auto report = reportLook;
  std::string out = ".";
  GameShell::Options shellOptions;
  shellOptions.window.fullscreen = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--size" && i + 1 < argc) {
      int w = 0, h = 0;
      if (std::sscanf(argv[++i], "%dx%d", &w, &h) == 2 && w > 0 && h > 0) {
        shellOptions.window.width = w;
        shellOptions.window.height = h;
      }
    } else {
      out = a;
    }
  }
  std::filesystem::create_directories(out);
  const std::filesystem::path data = useScratchGameData(shots.tool, RV_RESOURCES_DIR);

  platform::ManualClock clock;
  shellOptions.clock = &clock;
  GameData& gd = GameData::instance();
  std::size_t next = 0;
  bool settled = false;
  int wait = 30;
  shellOptions.afterFrame = [&](GameShell& shell) {
    clock.t += 1.0 / 30.0;
    if (!settled) {
      settled = startUpSettled(gd);
      if (settled) shots.prepare(shell, gd);
      return;
    }
    if (--wait > 0) return;
    if (next >= shots.looks) {
      platform::Window::requestQuit();
      return;
    }
    const std::string file = shots.show(shell, gd, shell.renderer()->gameFrameDrawer()->metrics(), next++);
    const Image image = readBackBuffer(shell.window()->width(), shell.window()->height());
    const std::string path = (std::filesystem::path(out) / file).string();
    report(writePng(path, image), "wrote " + path);
  };

  GameShell shell(gd, shellOptions);
  const int rc = shell.run();
  report(rc == 0, "the shell quit cleanly");
  report(next == shots.looks, "every look was drawn");
  std::filesystem::remove_all(data);
  return lookShotFailures() == 0 ? 0 : 1;
}

}  // namespace shot
