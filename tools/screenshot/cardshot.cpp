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
#include "screens/GoalList.h"
#include "screens/OverlayCanvas.h"
#include "screens/UiMetrics.h"
#include "tools/screenshot/Capture.h"
#include "tools/screenshot/LookShots.h"

namespace {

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

void drawCards(ResourceContext* context, GameData& gd, UiMetrics& m, const Look& look) {
  if (!context || !context->renderQueue) return;
  RenderQueue& queue = *context->renderQueue;
  QueueCanvas canvas(*context, m);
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
  shot::LookShots shots;
  shots.tool = "rv_cardshot";
  shots.looks = std::size(kLooks);
  shots.prepare = [](GameShell&, GameData& gd) { makeProgress(gd); };
  shots.show = [](GameShell& shell, GameData& gd, UiMetrics& metrics, std::size_t i) {
    shell.renderer()->render();
    drawCards(shell.renderer()->renderServices().context(), gd, metrics, kLooks[i]);
    return std::string(kLooks[i].file);
  };
  return shot::runLookShots(argc, argv, shots);
}
