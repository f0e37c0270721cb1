// The element catalogue as start-up registers it: 49 kinds in order, 28 in the dashboard,
// no start or finish among them, and templates loaded from the generated models.
#include <set>
#include <string>

#include "ShellTestSupport.h"
#include "app/ElementCatalogue.h"
#include "game/world/LevelPalette.h"
#include "game/world/ModelOutline.h"
#include "game/world/WorldResources.h"
#include "game/world/myElement.h"

namespace shelltest {
namespace {

using ElementCatalogueTest = ShellFixture;

TEST_F(ElementCatalogueTest, StartUpRegistersTheWholePalette) {
  auto r = startedRenderer();
  GameData& g = *gd_;
  ASSERT_EQ(g.le_objects_size(), 49);
  std::vector<std::int32_t> uids;
  std::vector<std::int32_t> visible;
  for (std::int32_t i = 0; i < g.le_objects_size(); ++i) {
    const le_object* o = g.le_objects_at(i);
    uids.push_back(o->uid);
    if (o->visible) visible.push_back(o->uid);
    EXPECT_EQ(o->current_count, 0);
    ASSERT_TRUE(o->element) << o->uid;
    EXPECT_EQ(o->element->can_change_texture, kElementCatalogue[i].canChangeTexture) << o->uid;
  }
  const std::vector<std::int32_t> dashboard = {40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 9,  50, 51, 10,
                                               28, 56, 57, 30, 32, 11, 58, 15, 17, 16, 25, 52, 31, 60};
  EXPECT_EQ(visible, dashboard);
  const std::set<std::int32_t> distinct(uids.begin(), uids.end());
  EXPECT_EQ(distinct.size(), 49u);
  EXPECT_EQ(distinct.count(7), 0u);
  EXPECT_EQ(distinct.count(8), 0u);
  EXPECT_TRUE(g.le_start());
  EXPECT_TRUE(g.le_finish());

  // Kinds told apart only by uid keep their own codes and limits.
  const le_object* plankStatic = g.le_objects_at(5);    // uid 24
  const le_object* plankDynamic = g.le_objects_at(14);  // uid 22
  EXPECT_EQ(plankStatic->uid, 24);
  EXPECT_EQ(plankDynamic->uid, 22);
  EXPECT_EQ(plankStatic->name, plankDynamic->name);
  EXPECT_EQ(plankStatic->user_data, 2);
  EXPECT_EQ(plankDynamic->user_data, 10);
  EXPECT_EQ(g.le_objects_at(36)->max_count, 10);  // sheep
  EXPECT_EQ(g.le_objects_at(48)->max_count, 3);   // tube

  // The generated models give the templates their collision outlines.
  EXPECT_GT(g.le_objects_at(18)->element->edge_count, 0);  // square box

  // Moving kinds are dynamic, so their elements are drawn at their bodies and recorded.
  for (std::int32_t i = 0; i < g.le_objects_size(); ++i) {
    const le_object* o = g.le_objects_at(i);
    EXPECT_EQ(o->element->dynamic, isMovingPaletteKind(o->uid)) << o->uid;
  }
  // The gates, the sign and the back wall stand behind the track, further back than their
  // models put them.
  const struct {
    std::int32_t uid;
    const char* model;
    float setBack;
  } setBack[] = {{11, "le_checkpoint_animated_01.pod", 60.0f},
                 {58, "le_checkpoint_animated_02.pod", 60.0f},
                 {16, "le_sign.pod", 70.0f},
                 {52, "le_backwall_10.pod", 65.0f},
                 {41, "le_box_11.pod", 0.0f}};
  for (const auto& c : setBack) {
    const auto model = loadPodToElement(g, WorldResources().dataPath(), std::string("Constant/") + c.model);
    const auto templ = getLeObjectElementByUid(g, c.uid);
    ASSERT_TRUE(model && templ) << c.uid;
    EXPECT_EQ(templ->translation.z, model->translation.z - c.setBack) << c.uid;
    EXPECT_EQ(templ->translation.x, model->translation.x) << c.uid;
  }
}

// The strip as the editor offers it after start-up: 28 slots over the 49 kinds.
TEST_F(ElementCatalogueTest, TheStripOffersTheVisibleKindsInOrder) {
  auto r = startedRenderer();
  const GameData& g = *gd_;
  ASSERT_EQ(g.le_objects_size(), 49);
  ASSERT_EQ(getVisibleObjectsCount(g), 28);
  const le_object first = getVisibleLeObject(g, 0);
  EXPECT_EQ(first.uid, 40);
  EXPECT_EQ(first.name, "square box");
  EXPECT_TRUE(first.element);
  EXPECT_EQ(getVisibleLeObject(g, 27).uid, 60);
  EXPECT_EQ(getVisibleLeObject(g, 27).name, "big round pumpkin");
  // A kind no entry has: plain ground and no template.
  EXPECT_EQ(getLeObjectUDataByUid(g, 999), 2);
  EXPECT_FALSE(getLeObjectElementByUid(g, 999));
  // uid 30 and 31 are the sheep and the stool the level files and sounds know them as.
  EXPECT_EQ(getVisibleLeObject(g, 17).uid, 30);
  EXPECT_EQ(getVisibleLeObject(g, 17).name, "sheep 1");
  EXPECT_EQ(getVisibleLeObject(g, 26).uid, 31);
}

TEST_F(ElementCatalogueTest, LowPolygonModelsOnlyOnSmallScreens) {
  const CatalogueEntry& bomb = kElementCatalogue[33];
  ASSERT_EQ(bomb.uid, 28);
  EXPECT_EQ(catalogueModelPath(bomb, true), "Constant/le_bomb_01.pod");
  EXPECT_EQ(catalogueModelPath(bomb, false), "Constant/le_bomb_01_low.pod");
  EXPECT_EQ(catalogueModelPath(kElementCatalogue[0], false), "Constant/le_box_02.pod");
}

TEST_F(ElementCatalogueTest, AFullPaletteRefusesWithoutLoading) {
  for (std::int32_t i = 0; i < GameData::le_objects_capacity; ++i) {
    le_object o;
    o.uid = 1000 + i;
    ASSERT_TRUE(gd_->le_objects_append(o));
  }
  resources.calls.clear();
  EXPECT_FALSE(addLeObject(*gd_, resources, WorldResources().dataPath(), 40, true, "Constant/le_box_10.pod",
                           "square box", 2, true, 0));
  EXPECT_TRUE(resources.calls.empty());
  EXPECT_EQ(gd_->le_objects_size(), GameData::le_objects_capacity);
  EXPECT_TRUE(logged("[ERROR] table le_objects full (100 entries), entry not added"));
}

}  // namespace
}  // namespace shelltest
