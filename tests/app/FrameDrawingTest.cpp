// The game's frame over the recording GL stand-in: the splash's size and place, the shadow
// map and the pass modes, the splash freed on the first game frame, and a frame that
// touches nothing while the game shuts down.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FakeDevice.h"
#include "app/FrameDrawing.h"
#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "render/RenderServices.h"
#include "render/ResourceContext.h"
#include "render/WorldPass.h"
#include "xt/FileSystem.h"

namespace {

// An image higher than the screen is scaled to the screen's height with its aspect kept: 1024×1536
// on a 900-high screen becomes 600×900 at x = (1440 − 600) / 2 = 420. Otherwise the image keeps
// its size and is centred across, so one wider than the screen gets a negative x. In every case y
// is half the screen height plus the drawn height.
TEST(SplashPlacement, TallerThanTheScreenFitsItsHeightSmallerKeepsItsSize) {
  struct Case {
    float w, h, screenW, screenH;
    SplashPlacement at;
  };
  const Case cases[] = {
      {1024, 1536, 1440, 900, {(1440 - 600) * 0.5f, (900 + 900) * 0.5f, 600, 900}},
      {1024, 768, 1440, 900, {(1440 - 1024) * 0.5f, (900 + 768) * 0.5f, 1024, 768}},
      {2048, 900, 1280, 900, {(1280 - 2048) * 0.5f, 900, 2048, 900}},  // as high as the screen: as it is
      {100, 50, 0, 0, {0, 0, 0, 0}},                                   // no screen yet: nothing to see
  };
  for (const Case& c : cases) {
    const SplashPlacement at = splashPlacement(c.w, c.h, c.screenW, c.screenH);
    EXPECT_FLOAT_EQ(at.x, c.at.x);
    EXPECT_FLOAT_EQ(at.y, c.at.y);
    EXPECT_FLOAT_EQ(at.width, c.at.width);
    EXPECT_FLOAT_EQ(at.height, c.at.height);
  }
}

// Sets up a resource context over the fake device and a world pass whose trace collects the
// drawer's lines. The game is in the riding state on an 800×600 screen with an identity view
// matrix.
class FrameDrawingTest : public FakeDevice {
 protected:
  void SetUp() override {
    FakeDevice::SetUp();
    context = std::make_unique<ResourceContext>(files);
    context->createResourceManagers();
    services.resourceContext = context.get();
    pass.trace = &trace;
    gd.setGame_state(kStateRiding);
    gd.setScreen_max_x(800);
    gd.setScreen_max_y(600);
    gd.setM_view(view.data());
  }
  void TearDown() override {
    // Members are destroyed in reverse order, so view goes before gd; the pointer into view's data
    // is cleared here so gd never holds it dangling.
    gd.setM_view(nullptr);
    // The context is released while the fake device it drew through is still set up.
    context.reset();
    FakeDevice::TearDown();
  }
  // Keeps, in order, only the trace lines that begin with "pass ", which are the world pass modes
  // one frame ran.
  std::vector<std::string> passes() const {
    std::vector<std::string> out;
    for (const std::string& s : trace)
      if (s.rfind("pass ", 0) == 0) out.push_back(s);
    return out;
  }

  xt::IOSFileSystem files;
  std::unique_ptr<ResourceContext> context;
  GameData gd;
  WorldPassState pass;
  // Only the world pass is supplied; the first two services stay null.
  RenderServices services{nullptr, nullptr, &pass};
  GameFrameDrawer drawer{services};
  SoundSink silent;
  std::vector<std::string> trace;
  std::array<float, 16> view{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

TEST_F(FrameDrawingTest, WithoutShadowMapsTheWorldPassRunsInModeZero) {
  // The splash frame is what readies the GPU; with shadow maps off it creates no shadow texture.
  drawer.drawSplash(gd);
  EXPECT_TRUE(drawer.gpuReady());
  EXPECT_EQ(context->renderQueue->getShadowMap().texture, nullptr);
  drawer.drawFrame(gd, silent);
  EXPECT_EQ(passes(), std::vector<std::string>{"pass 0"});
}

TEST_F(FrameDrawingTest, WithShadowMapsTheLightPassComesFirst) {
  gd.setShadowmaps_on(true);
  drawer.drawSplash(gd);
  const xt::Sprite& map = context->renderQueue->getShadowMap();
  ASSERT_NE(map.texture, nullptr);
  EXPECT_EQ(map.width, kShadowMapSize);
  EXPECT_EQ(map.height, kShadowMapSize);
  // Drops the splash's calls so only one frame's viewports are counted: the light pass's viewport
  // is 2048 wide, and the screen pass's is 800×600.
  fake.clearCalls();
  drawer.drawFrame(gd, silent);
  EXPECT_EQ(passes(), (std::vector<std::string>{"pass 10", "pass 1"}));
  const auto viewports = fake.callsTo("glViewport");
  ASSERT_EQ(viewports.size(), 2u);
  EXPECT_EQ(viewports[0].i(2), 2048);
  EXPECT_EQ(viewports[1].i(2), 800);
  EXPECT_EQ(viewports[1].i(3), 600);
}

TEST_F(FrameDrawingTest, TheSplashGoesOnTheFirstGameFrame) {
  xt::Sprite splash;
  splash.width = 64;
  splash.height = 32;
  context->splashSprite = &splash;
  context->splashLoaded = true;
  drawer.drawSplash(gd);
  EXPECT_TRUE(context->splashLoaded);  // the splash frames keep it
  drawer.drawFrame(gd, silent);
  EXPECT_FALSE(context->splashLoaded);
  EXPECT_EQ(context->splashSprite, nullptr);
}

TEST_F(FrameDrawingTest, NothingWhileShuttingDown) {
  drawer.drawSplash(gd);
  context->splashLoaded = true;
  // While the game is shutting down, a frame must issue no GL call and leave no trace line.
  gd.setShutting_down(true);
  fake.clearCalls();
  trace.clear();
  drawer.drawFrame(gd, silent);
  EXPECT_TRUE(fake.calls.empty());
  EXPECT_TRUE(trace.empty());
  EXPECT_TRUE(context->splashLoaded);  // not even the splash is touched
}

TEST_F(FrameDrawingTest, ClearColourIsTheContextsOrSlateWithoutOne) {
  context->clearColour = {0.5f, 1.0f, 0.0f, 1.0f};
  float rgba[4];
  drawer.clearColor(rgba);
  EXPECT_FLOAT_EQ(rgba[0], 0.5f);
  EXPECT_FLOAT_EQ(rgba[1], 1.0f);
  // With no context, the drawer's colour has to match NullFrameDrawer's slate colour.
  context.reset();
  services.resourceContext = nullptr;
  drawer.clearColor(rgba);
  float slate[4];
  NullFrameDrawer().clearColor(slate);
  EXPECT_FLOAT_EQ(rgba[0], slate[0]);
  EXPECT_FLOAT_EQ(rgba[2], slate[2]);
}

}  // namespace
