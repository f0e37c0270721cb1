// Which objects cast and where, read from what the volume set queues on the render queue
// (over the recording fake GL): the editor casts nothing, outlines never cast, signs cast
// only while they move, the fallen figure casts from its own body, and a prop taken out of
// play stops casting at the next frame.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <memory>
#include <vector>

#include "FakeDevice.h"
#include "ShadowTestSupport.h"
#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/world/ElementStore.h"
#include "game/world/WorldResources.h"
#include "render/ResourceContext.h"
#include "render/ResourceTables.h"
#include "render/ShadowPasses.h"
#include "render/WorldPass.h"
#include "xt/FileSystem.h"

namespace {

constexpr int32_t kSign = 40, kBox = 41, kOutline = 42;

class ShadowCasters : public FakeDevice {
 protected:
  void SetUp() override {
    FakeDevice::SetUp();
    context = std::make_unique<ResourceContext>(files);
    for (const char* name : kNoShadowNames) context->noShadowNames.emplace_back(name);
    context->stencilShadows = true;
    gd = std::make_unique<GameData>();
    gd->setGame_state(kStateRiding);
    gd->setPlayer_character(3);  // carries no figure unless a test says so
    fillTestScene(context->modelScenes[kSign], {testBox("le_sign_01", -10, 0, -5, 10, 80, 5)});
    fillTestScene(context->modelScenes[kBox], {testBox("le_box", -20, 0, -20, 20, 40, 20)});
    fillTestScene(context->modelScenes[kOutline], {testBox("lee_box_outline", -20, 0, -20, 20, 40, 20)});
    for (int32_t kind : {kSign, kBox, kOutline})
      context->modelMeshes[size_t(kind)].build(context->modelScenes[size_t(kind)]);
  }
  void TearDown() override {
    clearElements(*gd);
    context.reset();
    FakeDevice::TearDown();
  }
  int32_t add(int32_t type, float x, bool dynamic = false) {
    auto e = std::make_shared<myElement>();
    e->type = type;
    e->dynamic = dynamic;
    e->translation = {x, 0.0f, 0.0f};
    return addElement(*gd, e, &context->shadowLink());
  }
  // Reads the volumes, extrudes them and marks every element near enough to cast.
  void prepare() {
    context->prepareLevelShadows(*gd);
    updateElementShadowVolumes(*gd, *context, pass, true);
    context->elementShadowsStale = false;
    std::fill(context->elementVisible.begin(), context->elementVisible.end(), 1);
    updateDynamicShadowVolumes(*gd, *context);
  }
  // The x of every volume the set queues now.
  std::vector<float> queuedVolumes() {
    RenderQueueState& s = context->renderQueue->state();
    for (CommandBucket& b : s.buckets) b.clear();
    queueShadowVolumes(*gd, *context, pass);
    std::vector<float> xs;
    for (const DrawCommand& c : s.buckets[BucketKind::Opaque].commands) xs.push_back(c.modelMatrix.m[12]);
    for (CommandBucket& b : s.buckets) b.clear();
    return xs;
  }

  xt::IOSFileSystem files;
  std::unique_ptr<ResourceContext> context;
  WorldPassState pass;
  std::unique_ptr<GameData> gd;
};

TEST_F(ShadowCasters, OutlinesNeverCastAndSignsOnlyWhileMoving) {
  add(kBox, 100.0f);
  add(kOutline, 200.0f);
  add(kOutline, 300.0f, true);
  add(kSign, 400.0f);
  add(kSign, 500.0f, true);
  prepare();
  EXPECT_EQ(queuedVolumes(), (std::vector<float>{100.0f, 500.0f}));
}

TEST_F(ShadowCasters, NothingCastsInTheEditor) {
  add(kBox, 100.0f);
  add(kSign, 500.0f, true);
  prepare();
  gd->setGame_state(kStateEditor);
  EXPECT_TRUE(queuedVolumes().empty());
  EXPECT_FALSE(usesShadowedOrder(*gd, true)) << "and the editor's frame never darkens";
  EXPECT_FALSE(usesShadowedOrder(*gd, false));
  gd->setGame_state(kStateRiding);
  EXPECT_TRUE(usesShadowedOrder(*gd, true));
}

TEST_F(ShadowCasters, RemovedPropStopsCastingAtTheNextFrame) {
  add(kBox, 100.0f);
  const int32_t second = add(kBox, 200.0f);
  prepare();
  EXPECT_EQ(queuedVolumes().size(), 2u);
  markElementRemovedById(*gd, second);
  EXPECT_EQ(queuedVolumes(), (std::vector<float>{100.0f}));
  // Out of shadow range is out as well.
  context->elementVisible[0] = 0;
  EXPECT_TRUE(queuedVolumes().empty());
}

TEST_F(ShadowCasters, FallenFigureCastsFromItsOwnBody) {
  fillTestScene(context->figureScenes[0], {testBox("Pellino", -5, 0, -5, 5, 20, 5)});
  context->figureMeshes[0].build(context->figureScenes[0]);
  gd->setPlayer_character(1);
  b2World world(b2Vec2(0.0f, 0.0f));
  b2BodyDef def;
  def.type = b2_dynamicBody;
  def.position.Set(1.0f, 2.0f);
  gd->setPellinoBody(world.CreateBody(&def));
  gd->setIsCrashed(true);
  gd->setDriverCreated(true);
  prepare();
  bindShadowVolumes(*gd, *context, pass);
  ASSERT_TRUE(context->shadowVolumes[kFigureShadowVolume].initialised());

  RenderQueueState& s = context->renderQueue->state();
  queueShadowVolumes(*gd, *context, pass);
  ASSERT_EQ(s.buckets[BucketKind::Opaque].commands.size(), 1u);
  const xt::Mat4& m = s.buckets[BucketKind::Opaque].commands[0].modelMatrix;
  EXPECT_FLOAT_EQ(m.m[12], -200.0f);
  EXPECT_FLOAT_EQ(m.m[13], 100.0f);
  EXPECT_FLOAT_EQ(m.m[14], 0.0f);
  for (CommandBucket& b : s.buckets) b.clear();
  gd->setPellinoBody(nullptr);
}

TEST_F(ShadowCasters, GoldenFigureCastsStandingUpAsItIsDrawn) {
  fillTestScene(context->modelScenes[kElementGoldenFigure], {testBox("GoldFigure", -5, 0, -5, 5, 20, 5)});
  context->modelMeshes[kElementGoldenFigure].build(context->modelScenes[kElementGoldenFigure]);
  add(kElementGoldenFigure, 50.0f);
  prepare();
  xt::Mat4 pose;
  ASSERT_TRUE(elementShadowPose(*gd, *context, 0, pose));
  // A quarter turn about x: model y becomes world z.
  EXPECT_NEAR(pose.m[6], 1.0f, 1e-6f);
  EXPECT_NEAR(pose.m[5], 0.0f, 1e-6f);
}

}  // namespace
