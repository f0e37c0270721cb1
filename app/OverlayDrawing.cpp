// The overlay is the screens' to draw: the frame hands them the render queue and the
// sprites of the resource context, the drawer's metrics and the models and sound of the
// screens' services, and the frame rate is measured on the machine's clock.
#include "app/FrameDrawing.h"
#include "game/state/GameData.h"
#include "game/world/WorldServices.h"
#include "platform/Clock.h"
#include "render/ResourceContext.h"
#include "screens/OverlayCanvas.h"
#include "screens/OverlayFrame.h"
#include "screens/ScreenServices.h"
#include "screens/UiMetrics.h"

void drawOverlay(GameData& gd, ResourceContext& context, UiMetrics& metrics, SoundSink& sound) {
  if (!context.renderQueue) return;
  QueueCanvas canvas(context, metrics);
  const GameScreenServices services(context, sound);
  drawOverlay(gd, canvas, services.view(), platform::monotonicSeconds());
}

void GameFrameDrawer::initUiMetrics(GameData& gd) { ::initUiMetrics(metrics_, gd, platform::monotonicSeconds()); }
