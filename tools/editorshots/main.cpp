// Pictures of the level editor as a player sees it: the game's own shell on a virtual
// display with a virtual clock and the real resources.
//
//   xvfb-run -a -s "-screen 0 1280x800x24" rv_editorshots OUT_DIR [--size WxH] [--character N]
//
// Opens a new level the way the level list's new-level card does (the fade with the editor
// behind it) with the player's character N (default 0) and writes
// OUT_DIR/editor-new-level.png, then closes the help as a first touch does and writes
// OUT_DIR/editor-start.png (the bike and rider standing at the start); starts its test
// ride and writes OUT_DIR/test-ride-start.png on its third frame, before any key, and
// OUT_DIR/test-ride.png a second after the throttle opened, rides on to the finish, leans
// forward to go back and writes OUT_DIR/editor-after-ride.png.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/GameShell.h"
#include "app/OpenGLRenderer.h"
#include "editor/LevelTest.h"
#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "platform/Clock.h"
#include "platform/Window.h"
#include "tools/screenshot/Capture.h"
#include "tools/screenshot/ShellDriving.h"
#include "tools/screenshot/ShotRun.h"

namespace {

shot::Checks report;

enum class Step { Wait, Open, Editor, Start, RideStart, Ride, Finish, Press, Back, Check, Done };

}  // namespace

int main(int argc, char** argv) {
  const std::string out = argc > 1 ? argv[1] : ".";
  std::filesystem::create_directories(out);
  const std::filesystem::path data = shot::useScratchGameData("rv_editorshots", RV_RESOURCES_DIR);

  platform::ManualClock clock;
  GameShell::Options options = shot::windowedOnClock(clock);
  // [--size WxH]: the window, the game's smallest one included; [--character N]: the rider.
  int character = 0;
  for (int i = 2; i + 1 < argc; ++i) {
    int w = 0, h = 0;
    if (std::string(argv[i]) == "--size" && std::sscanf(argv[i + 1], "%dx%d", &w, &h) == 2 && w > 0 && h > 0) {
      options.window.width = w;
      options.window.height = h;
    }
    if (std::string(argv[i]) == "--character") character = std::atoi(argv[i + 1]);
  }
  GameData& gd = GameData::instance();
  Step step = Step::Wait;
  int wait = 0;

  const auto shoot = [&](GameShell& shell, const std::string& name) { shot::shootPicture(shell, out, name, report); };

  options.afterFrame = [&](GameShell& shell) {
    clock.t += 1.0 / 30.0;
    switch (step) {
      case Step::Wait:
        if (shot::startUpSettled(gd)) step = Step::Open;
        break;
      case Step::Open:
        // What the new-level card does: the editor opens behind a fade.
        gd.setPlayer_character(character);
        gd.setLe_can_edit(true);
        gd.setEditlevel_slot_id(0);
        gd.fadeIn(3);
        wait = 150;
        step = Step::Editor;
        break;
      case Step::Editor:
        if (gd.game_state() != kStateEditor || gd.fade_in() || gd.fade_out()) {
          if (--wait <= 0) {
            report(false, "the editor opened");
            step = Step::Done;
            platform::Window::requestQuit();
          }
          break;
        }
        shoot(shell, "editor-new-level.png");
        // The player's first touch closes the help that covers the start.
        gd.setShow_le_help(false);
        wait = 2;
        step = Step::Start;
        break;
      case Step::Start:
        if (--wait > 0) break;
        shoot(shell, "editor-start.png");
        editor::startLevelTest(gd, shell.renderer()->worldServices());
        report(gd.game_state() == kStateRiding, "the test ride started");
        wait = 3;
        step = Step::RideStart;
        break;
      case Step::RideStart:
        // The ride's first frames, to hold against the editor's picture of the start.
        if (--wait > 0) break;
        shoot(shell, "test-ride-start.png");
        shot::pushKey(SDLK_UP, true);
        wait = 30;
        step = Step::Ride;
        break;
      case Step::Ride:
        if (--wait > 0) break;
        shoot(shell, "test-ride.png");
        wait = 300;
        step = Step::Finish;
        break;
      case Step::Finish:
        if (gd.isFinished() && gd.game_finished_timer() >= 20) {
          // The finished ride's keys act on a press with no other key held.
          shot::pushKey(SDLK_UP, false);
          wait = 5;
          step = Step::Press;
        } else if (--wait <= 0) {
          report(false, "the test ride finished");
          step = Step::Done;
          platform::Window::requestQuit();
        }
        break;
      case Step::Press:
        if (--wait > 0) break;
        shot::pushKey(SDLK_RIGHT, true);
        wait = 5;
        step = Step::Back;
        break;
      case Step::Back:
        if (--wait > 0) break;
        shot::pushKey(SDLK_RIGHT, false);
        wait = 10;
        step = Step::Check;
        break;
      case Step::Check:
        if (--wait > 0) break;
        report(gd.game_state() == kStateEditor, "lean forward went back to the editor");
        report(gd.save_slots_at(0) &&
                   gd.save_slots_at(0)->creator_best_time == static_cast<std::int32_t>(gd.race_finished_time()),
               "the slot keeps the ride's time");
        shoot(shell, "editor-after-ride.png");
        step = Step::Done;
        platform::Window::requestQuit();
        break;
      case Step::Done:
        break;
    }
  };

  GameShell shell(gd, options);
  const int rc = shell.run();
  report(rc == 0, "the shell quit cleanly");
  report(step == Step::Done, "every shot was taken");
  std::filesystem::remove_all(data);
  return report.exitStatus();
}
