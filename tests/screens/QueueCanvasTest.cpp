// The game's canvas over the real render queue on the recording GL stand-in: each quad of
// a nine-patch keeps its own texture coordinates in the flat batch, texts are never taken
// as formats, and the stencil test is left alone (the world pass darkens the shadow).
#include <gtest/gtest.h>

#include <memory>

#include "FakeDevice.h"
#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/world/WorldServices.h"
#include "render/RenderQueue.h"
#include "render/ResourceContext.h"
#include "screens/OverlayCanvas.h"
#include "screens/OverlayFrame.h"
#include "screens/OverlayToolkit.h"
#include "screens/ScreenServices.h"
#include "screens/UiMetrics.h"
#include "xt/FileSystem.h"

namespace {

class QueueCanvasTest : public FakeDevice {
 protected:
  void SetUp() override {
    FakeDevice::SetUp();
    context = std::make_unique<ResourceContext>(files);
    context->renderQueue = std::make_unique<RenderQueue>();
    ASSERT_EQ(context->renderQueue->createBatches(), 0);
    ASSERT_EQ(context->renderQueue->createNullTexture(), 0);
    gd = std::make_unique<GameData>();
    gd->setScreen_max_x(800);
    gd->setScreen_max_y(600);
    initUiMetrics(metrics, *gd, 0.0);
  }
  void TearDown() override {
    context->renderQueue->shutdown();
    context.reset();
    FakeDevice::TearDown();
  }
  const QuadVertex* vertices() const {
    return reinterpret_cast<const QuadVertex*>(context->renderQueue->state().batches[0].desc.vertices);
  }

  xt::IOSFileSystem files;
  std::unique_ptr<ResourceContext> context;
  std::unique_ptr<GameData> gd;
  UiMetrics metrics;
};

TEST_F(QueueCanvasTest, EveryQuadOfANinePatchKeepsItsOwnTextureCoordinates) {
  QueueCanvas canvas(*context, metrics);
  RenderQueue& queue = *context->renderQueue;
  queue.beginFlatQuads();
  queue.setMode(RenderMode::DepthlessAlphaBlendColorize);
  xt::Sprite sprite;
  sprite.width = 100;
  sprite.height = 100;
  drawNinePatch(canvas, {0, 100}, 300, 200, 40, &sprite, true, 0, kOverlayWhite);
  ASSERT_EQ(queue.state().batches[0].used, 36);
  const QuadVertex* v = vertices();
  // Top-left cell: u 0..0.4; centre cell: u 0.4..0.6; bottom-right cell: u 0.6..1.
  EXPECT_FLOAT_EQ(v[0].texCoord[0], 0.0f);
  EXPECT_FLOAT_EQ(v[2].texCoord[0], 0.4f);
  EXPECT_FLOAT_EQ(v[16].texCoord[0], 0.4f);
  EXPECT_FLOAT_EQ(v[18].texCoord[0], 0.6f);
  EXPECT_FLOAT_EQ(v[32].texCoord[0], 0.6f);
  EXPECT_FLOAT_EQ(v[34].texCoord[0], 1.0f);
  EXPECT_FLOAT_EQ(v[32].texCoord[1], 1.0f);
  queue.endFlatQuads();
}

TEST_F(QueueCanvasTest, TextsAreNotFormatsAndTheStencilIsLeftAlone) {
  QueueCanvas canvas(*context, metrics);
  EXPECT_FALSE(canvas.overlayDarkensShadows());
  EXPECT_FLOAT_EQ(canvas.textWidth("%s%n"), 0.0f);  // no font loaded: nothing to measure
  canvas.drawText(0, 0, "%s%s%s%n");                // must not read arguments that are not there
  gd->setShadows_on(true);
  gd->setGame_state(kStateRiding);
  gd->setFade_in(true);
  gd->setUi_alert_on(true);
  gd->setUi_alert_title("100% %s");
  gd->setUi_alert_ok_button_title("%n");
  fake.clearCalls();
  context->renderQueue->beginFlatQuads();
  SoundSink silent;
  const GameScreenServices services(*context, silent);
  drawOverlay(*gd, canvas, services.view(), 1.0);
  context->renderQueue->endFlatQuads();
  for (const fake::Call& c : fake.calls) {
    if (c.name == "glEnable" || c.name == "glDisable") {
      EXPECT_NE(c.i(0), static_cast<int64_t>(GL_STENCIL_TEST));
    }
  }
}

}  // namespace
