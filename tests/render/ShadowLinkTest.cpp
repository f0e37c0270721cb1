// The element shadow volumes of the resource context as the element store moves: which
// prop nodes they are read from, how they follow removals, and the culling's casting bytes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "FakeDevice.h"
#include "ShadowTestSupport.h"
#include "game/state/GameData.h"
#include "game/world/ElementStore.h"
#include "game/world/WorldResources.h"
#include "render/ResourceContext.h"
#include "render/ResourceTables.h"
#include "xt/FileSystem.h"

namespace {

class ShadowLink : public FakeDevice {
 protected:
  void SetUp() override {
    FakeDevice::SetUp();
    context = std::make_unique<ResourceContext>(files);
    for (const char* name : kNoShadowNames) context->noShadowNames.emplace_back(name);
    context->stencilShadows = true;
    gd = std::make_unique<GameData>();
    // Kind 30: an outline, then a sign board, then the post. Kind 31: a plain box.
    fillTestScene(context->modelScenes[30],
                  {testBox("lee_outline", 0, 0, 0, 1, 1, 1), testBox("le_sign_board", 0, 0, 0, 2, 2, 2),
                   testBox("le_post", 0, 0, 0, 3, 3, 3)});
    fillTestScene(context->modelScenes[31], {testBox("le_box", 0, 0, 0, 1, 1, 1)});
    fillTestScene(context->modelScenes[32], {testBox("lee_only", 0, 0, 0, 1, 1, 1)});
  }
  void TearDown() override {
    clearElements(*gd);
    context.reset();
    FakeDevice::TearDown();
  }
  int32_t add(int32_t type, bool dynamic = false, bool removed = false) {
    auto e = std::make_shared<myElement>();
    e->type = type;
    e->dynamic = dynamic;
    e->removed = removed;
    return addElement(*gd, e, &context->shadowLink());
  }

  xt::IOSFileSystem files;
  std::unique_ptr<ResourceContext> context;
  std::unique_ptr<GameData> gd;
};

TEST_F(ShadowLink, EachPropCastsFromItsFirstNodeThatMay) {
  add(30);               // static sign: the post
  add(30, true);         // moving sign: the board casts
  add(31);               // box
  add(32);               // only an outline: nothing
  add(31, false, true);  // removed: nothing
  add(0);                // no kind: nothing
  context->elementShadowsStale = false;
  context->prepareLevelShadows(*gd);
  EXPECT_TRUE(context->elementShadowsStale);
  ASSERT_EQ(context->elementShadowVolumes.size(), 6u);
  ASSERT_EQ(context->elementVisible.size(), 6u);
  const char* expected[6] = {"le_post", "le_sign_board", "le_box", "", "", ""};
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(context->elementShadowVolumes[i].name(), expected[i]);
    EXPECT_EQ(context->elementShadowVolumes[i].initialised(), *expected[i] != '\0');
  }
  EXPECT_FALSE(context->nodeCastsShadow("x_lee_y", true));
  EXPECT_FALSE(context->nodeCastsShadow("le_sign_01", false));
  EXPECT_TRUE(context->nodeCastsShadow("le_sign_01", true));
  EXPECT_FALSE(context->nodeCastsShadow("Tree_Glow", false));
}

TEST_F(ShadowLink, VolumesMoveDownWithTheirElements) {
  add(31);
  add(30);
  add(31);
  context->prepareLevelShadows(*gd);
  context->elementShadowsStale = false;
  ASSERT_STREQ(context->elementShadowVolumes[1].name(), "le_post");

  ASSERT_TRUE(removeElement(*gd, 0, &context->shadowLink()));
  ASSERT_EQ(context->elementShadowVolumes.size(), 2u);
  EXPECT_STREQ(context->elementShadowVolumes[0].name(), "le_post");
  EXPECT_STREQ(context->elementShadowVolumes[1].name(), "le_box");
  EXPECT_EQ(context->elementVisible.size(), 2u);

  // A new element asks for a rebuild.
  add(31);
  EXPECT_TRUE(context->elementShadowsStale);
}

TEST_F(ShadowLink, CullingWritesTheCastingBytes) {
  ElementShadowLink& link = context->shadowLink();
  EXPECT_EQ(worldServicesOf(context.get()).shadowLink(), &link);
  EXPECT_TRUE(link.stencilShadows());
  link.setShadowVisible(2, 4, true);
  ASSERT_EQ(context->elementVisible.size(), 4u);
  EXPECT_EQ(context->elementVisible[2], 1);
  link.setShadowVisible(2, 4, false);
  EXPECT_EQ(context->elementVisible[2], 0);
  link.setShadowVisible(9, 4, true);  // outside: ignored
  EXPECT_EQ(context->elementVisible.size(), 4u);
  link.elementRemoved(7, 3);  // an index the volumes never had
  EXPECT_EQ(context->elementShadowVolumes.size(), 3u);
  context->stencilShadows = false;
  EXPECT_FALSE(link.stencilShadows());
}

}  // namespace
