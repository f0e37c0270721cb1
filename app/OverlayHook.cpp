// The overlay is the screens' to draw: the frame hands them the render queue and the
// sprites of the resource context, and the frame rate is measured on the machine's clock.
#include "app/FrameDrawing.h"
#include "game/state/GameData.h"
#include "platform/Clock.h"
#include "render/RenderServices.h"
#include "render/ResourceContext.h"
#include "screens/GoalList.h"
#include "screens/OverlayCanvas.h"
#include "screens/OverlayFrame.h"
#include "screens/UiMetrics.h"

void drawOverlay(const RenderServices& services, GameData& gd) {
  ResourceContext* context = services.context();
  if (!context || !context->renderQueue) return;
  QueueCanvas canvas(*context);
  pointGameModelsAt(context);
  drawOverlay(gd, canvas, platform::monotonicSeconds());
  pointGameModelsAt(nullptr);
}

void GameFrameDrawer::initUiMetrics(GameData& gd) { ::initUiMetrics(gd, platform::monotonicSeconds()); }
