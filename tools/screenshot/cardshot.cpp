// Pictures of the difficulty cards over the running game: the game's own shell with the real
// resources, left at its menu once start-up has settled; each picture is the frame as the
// game draws it with the card strip drawn over it through the game's own overlay canvas.
//
//   xvfb-run -a -s "-screen 0 1280x800x24" rv_cardshot OUT_DIR [--size WxH]
//
// Files: OUT_DIR/cards-menu.png (the main menu's look, the medium tab's percentage large),
// OUT_DIR/cards-select.png (the level selection's look, the hard tab raised) and
// OUT_DIR/cards-sliding.png (the main menu's cards half slid in, half faded).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>

#include "app/GameShell.h"
#include "app/OpenGLRenderer.h"
#include "game/state/GameData.h"
#include "platform/Clock.h"
#include "platform/Window.h"
#include "render/RenderQueue.h"
#include "render/ResourceContext.h"
#include "screens/DifficultyCards.h"
#include "screens/OverlayCanvas.h"
#include "screens/UiMetrics.h"
#include "tools/screenshot/Capture.h"
#include "tools/screenshot/ShellDriving.h"

namespace {

int failures = 0;

void report(bool ok, const std::string& what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAIL", what.c_str());
  if (!ok) ++failures;
}

struct Look {
  const char* file;
  bool levelSelect;
  std::int32_t tab;
  float slide, opacity;
};
constexpr Look kLooks[] = {
    {"cards-menu.png", false, 1, 1.0f, 1.0f},
    {"cards-select.png", true, 2, 1.0f, 1.0f},
    {"cards-sliding.png", false, 0, 0.5f, 0.5f},
};

// Some progress, so that every card shows a different share and some bubbles show.
void makeProgress(GameData& gd) {
  gd.setStars_unlocked_easy(143);
  gd.setStars_unlocked_medium(67);
  gd.setStars_unlocked_hard(12);
  gd.setStars_unlocked_extreme(0);
  for (std::int32_t luid = 1; luid <= 48; ++luid) {
    if (luid == 40) continue;  // one easy level left to play
    gd.unlockLevel(luid);
    level_info info = gd.getLevelInfo(luid);
    info.played = true;
    gd.setLevelInfo(luid, info);
  }
}

void drawCards(GameData& gd, const Look& look) {
  ResourceContext* context = resourceContext();
  if (!context || !context->renderQueue) return;
  RenderQueue& queue = *context->renderQueue;
  QueueCanvas canvas(*context);
  UiMetrics& m = uiMetrics();
  xt::Mat4 ortho;
  xt::Mat4::ortho(ortho, 0.0f, m.screenWidth, 0.0f, m.screenHeight, -110.0f, 110.0f);
  queue.beginFlatQuads();
  queue.setMode(RenderMode::DepthlessAlphaBlendColorize);
  canvas.setProjection(ortho);
  canvas.setFont(0);
  gd.setMenu_levels_tab(look.tab);
  drawDifficultyCards(gd, canvas, look.levelSelect, look.slide, look.opacity);
  canvas.flushAll();
  queue.endFlatQuads();
}

}  // namespace

int main(int argc, char** argv) {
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
  const std::filesystem::path data = shot::useScratchGameData("rv_cardshot", RV_RESOURCES_DIR);

  platform::ManualClock clock;
  shellOptions.clock = &clock;
  GameData& gd = GameData::instance();
  std::size_t next = 0;
  bool settled = false;
  int wait = 30;

  shellOptions.afterFrame = [&](GameShell& shell) {
    clock.t += 1.0 / 30.0;
    if (!settled) {
      settled = shot::startUpSettled(gd);
      if (settled) makeProgress(gd);
      return;
    }
    if (--wait > 0) return;
    if (next >= std::size(kLooks)) {
      platform::Window::requestQuit();
      return;
    }
    const Look& look = kLooks[next++];
    shell.renderer()->render();
    drawCards(gd, look);
    const shot::Image image = shot::readBackBuffer(shell.window()->width(), shell.window()->height());
    const std::string path = (std::filesystem::path(out) / look.file).string();
    report(shot::writePng(path, image), "wrote " + path);
  };

  GameShell shell(gd, shellOptions);
  const int rc = shell.run();
  report(rc == 0, "the shell quit cleanly");
  report(next == std::size(kLooks), "every look was drawn");
  std::filesystem::remove_all(data);
  return failures == 0 ? 0 : 1;
}
