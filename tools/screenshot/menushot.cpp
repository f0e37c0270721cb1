// Pictures of the main menu in the running game: the game's own shell with the real
// resources, left at its menu once start-up has settled; each picture is the frame exactly as
// the game draws it, with the menu's fields set for that look first.
//
//   xvfb-run -a -s "-screen 0 1280x800x24" rv_menushot OUT_DIR [--size WxH]
//
// Files: OUT_DIR/menu-main.png (the menu with both top lists, some progress and the service
// buttons), OUT_DIR/menu-drifted.png (the same, its scene at the far end of its drift),
// OUT_DIR/menu-character.png (the character panel, the hero chosen),
// OUT_DIR/menu-switch.png (the panel fading in half way through a switch) and
// OUT_DIR/menu-carousel.png (the ring half a step on, Mr Cool chosen), and Zadodiz with his
// speech bubble: OUT_DIR/menu-zadodiz.png (the panel), OUT_DIR/menu-zadodiz-main.png and
// OUT_DIR/menu-zadodiz-drifted.png (the main view at both ends of the drift).
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>

#include "app/GameShell.h"
#include "app/OpenGLRenderer.h"
#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/world/SuspendedGame.h"
#include "platform/Clock.h"
#include "platform/Window.h"
#include "render/ResourceContext.h"
#include "screens/UiMetrics.h"
#include "tools/screenshot/Capture.h"
#include "tools/screenshot/LookShots.h"

namespace {

struct Look {
  const char* file;
  bool panel;
  float timer;        // of a switch of 20 ticks; 0 none
  float offsetSteps;  // carousel offset in steps: 2 brings the hero's card to the middle, as the panel opens on him
  std::int32_t character;
  float menuTimer;  // the scene's drift: 20 where a start leaves it, 10.47 at its left end
};
constexpr Look kLooks[] = {
    {"menu-main.png", false, 0.0f, 0.0f, 1, 20.0f},         {"menu-drifted.png", false, 0.0f, 0.0f, 1, 10.47f},
    {"menu-character.png", true, 0.0f, 2.0f, 1, 20.0f},     {"menu-switch.png", true, 5.0f, 2.0f, 1, 20.0f},
    {"menu-carousel.png", true, 0.0f, 0.5f, 5, 20.0f},      {"menu-zadodiz.png", true, 0.0f, 3.0f, 2, 20.0f},
    {"menu-zadodiz-main.png", false, 0.0f, 0.0f, 2, 20.0f}, {"menu-zadodiz-drifted.png", false, 0.0f, 0.0f, 2, 10.47f},
};

// Progress and top lists, so that every part of the menu has something to show.
void makeProgress(GameData& gd) {
  gd.setGc_available(true);
  gd.setPlayer_checkpoints(0);
  gd.setStars_unlocked(57);
  gd.setStars_total(417);
  gd.setGoldenPellino(0, 7, true);
  gd.setGoldenPellino(3, 206, true);
  gd.setStars_unlocked_easy(57);
  gd.setLevel_difficulty_buttons_offset(1.0f);  // the cards stood up, as after their slide
  gd.setTopTenGlobalCount(0);
  gd.setTopTenFriendsCount(0);
  gd.addTopTenGlobalLeaderboardEntry("SPEEDY MAGNUSSON", 1);
  gd.addTopTenGlobalLeaderboardEntry("A RATHER LONG PLAYER ALIAS", 2);
  gd.addTopTenGlobalLeaderboardEntry("YOU", 418);
  gd.addTopTenGlobalLeaderboardEntry("23851 players", 2147483647);
  gd.setTopTenLocalRank(418);
  for (const char* friendName : {"OLLI", "KAISA", "TUOMAS", "MIRJA", "JANNE", "PEKKA"})
    gd.addTopTenFriendsLeaderboardEntry(friendName, gd.topTenFriendsCount() + 1);
  gd.setTopTenLocalFriendsRank(3);
}

}  // namespace

int main(int argc, char** argv) {
  shot::LookShots shots;
  shots.tool = "rv_menushot";
  shots.looks = std::size(kLooks);
  shots.prepare = [](GameShell& shell, GameData& gd) {
    // A first run opens with a ride: back to the menu, as a level that fails to load goes.
    if (gd.game_state() != kStateLoading && gd.game_state() != kStateMainMenu)
      showMainMenuAtStart(gd, shell.renderer()->worldServices().resources(), true);
    makeProgress(gd);
  };
  shots.show = [](GameShell& shell, GameData& gd, UiMetrics& metrics, std::size_t i) {
    const Look& look = kLooks[i];
    shot::reportLook(gd.game_state() == kStateLoading || gd.game_state() == kStateMainMenu, "the game is at its menu");
    const auto setLook = [&] {
      gd.setCharacter_menu_on(look.panel);
      gd.setLe_cam_change_duration(20.0f);
      gd.setLe_cam_change_timer(look.timer);
      gd.setCharacter_menu_offset(look.offsetSteps * 0.35f * metrics.screenHeight);
      gd.setPlayer_character(look.character);
      gd.setMainMenuTimer(look.menuTimer);
    };
    // A tick puts the camera where the look's view has it; what it moves on is set again.
    setLook();
    shell.renderer()->updateGame();
    setLook();
    shell.renderer()->render();
    return std::string(look.file);
  };
  return shot::runLookShots(argc, argv, shots);
}
