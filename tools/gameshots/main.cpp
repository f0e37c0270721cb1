// Pictures of the game as a player sees it, for judging how it looks: the game's own shell
// on a virtual display with a virtual clock and the real resources.
//
//   xvfb-run -a -s "-screen 0 1280x800x24" rv_gameshots OUT_DIR [--level PATH]
//
// Writes OUT_DIR/character-<name>.png for each of the six characters on its bike and
// OUT_DIR/theme-<name>.png for each of the six themes (the level drawn in that theme,
// ridden by the default rider), each a second after the throttle opened on the level's
// start, and OUT_DIR/game-shots.png, all twelve at a quarter size on one sheet.
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/GameShell.h"
#include "app/OpenGLRenderer.h"
#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/world/LevelLoader.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Window.h"
#include "render/ResourceContext.h"
#include "render/ResourceTables.h"
#include "tools/screenshot/Capture.h"
#include "tools/screenshot/ShellDriving.h"
#include "tools/screenshot/ShotRun.h"

namespace {

shot::Checks report;

// "driver_youngtolvar.pod" -> "youngtolvar".
std::string characterName(int character) {
  const CharacterResources* c = characterResources(character);
  std::string name = c && c->driverModel ? c->driverModel : "character" + std::to_string(character);
  if (name.rfind("driver_", 0) == 0) name.erase(0, 7);
  if (const auto dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
  return name;
}

std::string themeName(int theme) {
  const ThemeResources* t = themeResources(theme);
  std::string name = t && t->name ? t->name : "theme" + std::to_string(theme);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
  return name;
}

// Every shot at a quarter of its size (the mean of each 4 x 4 block), four to a row.
shot::Image contactSheet(const std::vector<shot::Image>& shots) {
  constexpr int kScale = 4, kColumns = 4, kGap = 6;
  shot::Image sheet;
  if (shots.empty()) return sheet;
  const int w = shots[0].width / kScale, h = shots[0].height / kScale;
  const int rows = (int(shots.size()) + kColumns - 1) / kColumns;
  sheet.width = kColumns * (w + kGap) + kGap;
  sheet.height = rows * (h + kGap) + kGap;
  sheet.rgba.assign(size_t(sheet.width) * size_t(sheet.height) * 4, 40);
  for (size_t i = 0; i < shots.size(); ++i) {
    const shot::Image& s = shots[i];
    const int ox = kGap + int(i % kColumns) * (w + kGap), oy = kGap + int(i / kColumns) * (h + kGap);
    for (int y = 0; y < h && (y + 1) * kScale <= s.height; ++y)
      for (int x = 0; x < w && (x + 1) * kScale <= s.width; ++x) {
        int sum[4] = {0, 0, 0, 0};
        for (int dy = 0; dy < kScale; ++dy)
          for (int dx = 0; dx < kScale; ++dx) {
            const uint8_t* p = s.at(x * kScale + dx, y * kScale + dy);
            for (int c = 0; c < 4; ++c) sum[c] += p[c];
          }
        uint8_t* out = sheet.rgba.data() + (size_t(oy + y) * size_t(sheet.width) + size_t(ox + x)) * 4;
        for (int c = 0; c < 3; ++c) out[c] = uint8_t(sum[c] / (kScale * kScale));
        out[3] = 255;
      }
  }
  return sheet;
}

enum class Step { Wait, Load, Settle, Ride, Shoot, Done };

struct Shot {
  bool character;  // a character on its bike, else a theme
  int index;
};

}  // namespace

int main(int argc, char** argv) {
  std::string out = ".", level = "Levels/easy_01.dat";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--level" && i + 1 < argc) {
      level = argv[++i];
    } else {
      out = a;
    }
  }
  std::filesystem::create_directories(out);
  const std::filesystem::path data = shot::useScratchGameData("rv_gameshots", RV_RESOURCES_DIR);

  std::vector<Shot> plan;
  for (int c = 0; c < kCharacterCount; ++c) plan.push_back({true, c});
  for (int t = 0; t < kThemeCount; ++t) plan.push_back({false, t});
  std::vector<shot::Image> taken;

  platform::ManualClock clock;
  GameShell::Options options = shot::windowedOnClock(clock);
  GameData& gd = GameData::instance();
  Step step = Step::Wait;
  size_t next = 0;
  int wait = 0;

  options.afterFrame = [&](GameShell& shell) {
    clock.t += 1.0 / 30.0;
    switch (step) {
      case Step::Wait:
        if (shot::startUpSettled(gd)) step = Step::Load;
        break;
      case Step::Load: {
        if (next >= plan.size()) {
          step = Step::Done;
          platform::Window::requestQuit();
          break;
        }
        const Shot& s = plan[next];
        const int character = s.character ? s.index : 1;
        gd.setPlayer_character(character);
        const std::string path = platform::resourcesDir() + "/myResources/" + level;
        shot::chooseLevel(gd, path);
        report(loadLevel(gd, shell.renderer()->worldServices(), path, true, true) == kLevelLoaded, "loaded " + path);
        const int theme = s.character ? gd.level_theme() : s.index;
        if (ResourceContext* rc = shell.renderer()->renderServices().context())
          report(rc->loadThemeResources(theme, character), "loaded theme " + std::to_string(theme));
        gd.setLevel_theme(theme);
        gd.setGame_state(kStateRiding);
        wait = 20;
        step = Step::Settle;
        break;
      }
      case Step::Settle:
        if (--wait > 0) break;
        shot::pushKey(SDLK_UP, true);  // the first key starts the race; a second of throttle
        wait = 30;
        step = Step::Ride;
        break;
      case Step::Ride:
        if (--wait <= 0) step = Step::Shoot;
        break;
      case Step::Shoot: {
        const Shot& s = plan[next];
        const std::string name =
            s.character ? "character-" + characterName(s.index) + ".png" : "theme-" + themeName(s.index) + ".png";
        taken.push_back(shot::shootPicture(shell, out, name, report));
        shot::pushKey(SDLK_UP, false);
        ++next;
        step = Step::Load;
        break;
      }
      case Step::Done:
        break;
    }
  };

  GameShell shell(gd, options);
  const int rc = shell.run();
  report(rc == 0, "the shell quit cleanly");
  report(step == Step::Done, "every shot was taken");
  const std::string sheet = (std::filesystem::path(out) / "game-shots.png").string();
  report(shot::writePng(sheet, contactSheet(taken)), "wrote " + sheet);
  std::filesystem::remove_all(data);
  return report.exitStatus();
}
