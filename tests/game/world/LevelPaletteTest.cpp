// What the palette makes of a kind's template, what the level reader copies from it, and
// the extent every stored position and angle is checked against.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "game/world/ElementStore.h"
#include "game/world/LevelExtent.h"
#include "game/world/LevelFile.h"
#include "game/world/LevelPalette.h"
#include "game/world/PropFixtures.h"
#include "game/world/WorldServices.h"
#include "tests/game/world/GeneratedLevel.h"
#include "tests/game/world/WorldTestSupport.h"

namespace {

TEST(LevelPalette, MovingKindsAreDynamicAndGatesSignAndBackWallStandBack) {
  const struct {
    std::int32_t uid;
    bool dynamic;
    float setBack;
  } cases[] = {
      {20, true, 0},  {21, true, 0},  {22, true, 0},   {28, true, 0},   {30, true, 0},   {31, true, 0},
      {32, true, 0},  {53, true, 0},  {54, true, 0},   {55, true, 0},   {56, true, 0},   {57, true, 0},
      {60, true, 0},  {61, true, 0},  {11, false, 60}, {58, false, 60}, {16, false, 70}, {52, false, 65},
      {27, false, 0}, {40, false, 0}, {10, false, 0},  {15, false, 0},  {59, false, 0},  {7, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uid);
    myElement t;
    t.setTranslation(12.0f, -7.0f, -4.5f);
    preparePaletteTemplate(c.uid, t);
    EXPECT_EQ(t.dynamic, c.dynamic);
    EXPECT_EQ(t.translation, (GameVec3{12.0f, -7.0f, -4.5f - c.setBack}));
    // The physics and the drawing agree on which kinds move.
    t.type = c.uid;
    EXPECT_EQ(isDynamicPropKind(t), c.dynamic);
  }
}

// A prepared palette: the reader gives every element its kind's flag and depth.
TEST(LevelPalette, LoadedElementsTakeTheTemplatesFlagAndDepth) {
  WorldResources resources;
  const WorldServices services{nullptr, &resources};
  TempFolders folders;
  auto gd = newStore();
  gd->setPlayer_checkpoints(0);
  for (std::int32_t uid : {53, 11, 41}) {
    le_object entry = boxPaletteEntry(uid);
    entry.element->setTranslation(0.0f, 0.0f, -2.0f);
    preparePaletteTemplate(uid, *entry.element);
    gd->le_objects_append(entry);
  }
  GeneratedLevel level;
  level.elements = {{53, 400.0f, 50.0f}, {11, 900.0f, 0.0f}, {41, 1200.0f, 50.0f}, {41, 1500.0f, 50.0f, 0.0f, 4}};
  const std::string path = folders.root + "/level.dat";
  ASSERT_TRUE(writeGeneratedLevel(path, level));
  LogCapture log;
  ASSERT_EQ(loadLevelFile(*gd, services, path), kLevelFileOk);
  const struct {
    std::int32_t index;
    bool dynamic;
    float z;
  } expected[] = {{0, true, -2.0f}, {1, false, -62.0f}, {2, false, -2.0f}, {3, true, -2.0f}};
  for (const auto& e : expected) {
    SCOPED_TRACE(e.index);
    const auto element = getElement(*gd, e.index);
    ASSERT_TRUE(element);
    EXPECT_EQ(element->dynamic, e.dynamic);
    EXPECT_EQ(element->translation.z, e.z);
  }
  // The box and the loose texture-4 box move; the gate and the plain box stand.
  EXPECT_TRUE(log.contains("staticElementCount: 2, dynamicElementCount: 2"));
}

// Slots count visible entries only; a slot outside the strip creates nothing, even where
// the table holds an (invisible) entry at that index.
TEST(LevelPalette, StripSlotsOutsideTheVisibleEntriesAreEmpty) {
  auto gd = newStore();
  for (const auto& [uid, visible] : {std::pair{2, false}, {40, true}, {20, false}, {41, true}, {59, false}}) {
    le_object entry = boxPaletteEntry(uid);
    entry.visible = visible;
    entry.user_data = 100 + uid;
    gd->le_objects_append(entry);
  }
  EXPECT_EQ(getVisibleObjectsCount(*gd), 2);
  const struct {
    std::int32_t slot;
    std::int32_t uid;  // 0: the empty entry
  } cases[] = {{0, 40}, {1, 41}, {2, 0}, {4, 0}, {-1, 0}, {100, 0}, {-2147483647 - 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slot);
    const le_object entry = getVisibleLeObject(*gd, c.slot);
    EXPECT_EQ(entry.uid, c.uid);
    EXPECT_EQ(static_cast<bool>(entry.element), c.uid != 0);
  }
  EXPECT_EQ(getLeObjectUDataByUid(*gd, 20), 120);
  EXPECT_EQ(getLeObjectUDataByUid(*gd, 999), 2);
  EXPECT_FALSE(getLeObjectElementByUid(*gd, 999));
}

TEST(LevelExtent, FiniteAndWithinTheLevel) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float x, y, angle;
    bool sane;
  } places[] = {
      {0, 0, 0, true},
      {1.0e6f, -1.0e6f, 36000, true},
      {-1.0e6f, 1.0e6f, -36000, true},
      {1.0001e6f, 0, 0, false},
      {0, -1.0001e6f, 0, false},
      {0, 0, 36001, false},
      {nan, 0, 0, false},
      {0, inf, 0, false},
      {0, 0, -inf, false},
      {0, 0, nan, false},
      {3.4e38f, 0, 0, false},
      {0, 0, 1.0e30f, false},
  };
  for (const auto& p : places) {
    SCOPED_TRACE(testing::Message() << p.x << ", " << p.y << ", " << p.angle);
    EXPECT_EQ(isSaneElementPlace(p.x, p.y, p.angle), p.sane);
    // The same place as a body pose: metres and radians.
    EXPECT_EQ(isSaneBodyPose(b2Vec2(0.01f * p.x, 0.01f * p.y), p.angle * (3.14159265358979323846f / 180.0f)), p.sane);
  }
}

}  // namespace
