// Pictures of the alert box in the running game: the wait box of a share with its progress
// bar at a few points, and the failure that may end it; each picture is the frame exactly
// as the game draws it over the main menu.
//
//   xvfb-run -a -s "-screen 0 1280x800x24" rv_alertshot OUT_DIR [--size WxH]
//
// Files: OUT_DIR/alert-sharing-0.png, alert-sharing-40.png, alert-sharing-100.png (the
// "Sharing Level" wait box with its bar empty, under half and full) and
// alert-upload-failed.png (the failure, with its OK button and no bar).
#include <iterator>
#include <string>

#include "app/GameShell.h"
#include "app/OpenGLRenderer.h"
#include "game/state/Alerts.h"
#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/world/SuspendedGame.h"
#include "screens/UiMetrics.h"
#include "tools/screenshot/LookShots.h"

namespace {

struct Look {
  const char* file;
  const char* title;
  const char* message;
  const char* ok;
  bool bar;
  float progress;
};
constexpr Look kLooks[] = {
    {"alert-sharing-0.png", "Sharing Level", "Please Wait...", "", true, 0.0f},
    {"alert-sharing-40.png", "Sharing Level", "Please Wait...", "", true, 0.4f},
    {"alert-sharing-100.png", "Sharing Level", "Please Wait...", "", true, 1.0f},
    {"alert-upload-failed.png", "Upload Failed", "Make sure your connection is ok, and try again later.", "OK", false,
     1.0f},
};

}  // namespace

int main(int argc, char** argv) {
  shot::LookShots shots;
  shots.tool = "rv_alertshot";
  shots.looks = std::size(kLooks);
  shots.prepare = [](GameShell& shell, GameData& gd) {
    if (gd.game_state() != kStateLoading && gd.game_state() != kStateMainMenu)
      showMainMenuAtStart(gd, shell.renderer()->worldServices().resources(), true);
  };
  shots.show = [](GameShell& shell, GameData& gd, UiMetrics&, std::size_t i) {
    const Look& look = kLooks[i];
    showAlert(gd, -1, look.title, look.message, look.ok, "");
    gd.setUi_alert_progress_on(look.bar);
    gd.setUi_alert_progress(look.progress);
    shell.renderer()->render();
    return std::string(look.file);
  };
  return shot::runLookShots(argc, argv, shots);
}
