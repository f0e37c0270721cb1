/*
 * Tests the snapshot of placed elements. saveLevelState copies the store's elements into
 * elements_saved and records propCountSaved. restoreLevelState rebuilds the store from those
 * copies, bringing back deleted or collected elements and the palette entry's current_count. Each
 * test saves, changes the store, restores, then compares field by field with expectSameElement.
 * Restored elements lose their bodies and visibility, repeated restores agree, and a smaller
 * snapshot lets go of every copy of a larger one.
 */
#include <gtest/gtest.h>

#include "game/world/ElementStore.h"
#include "game/world/LevelState.h"
#include "tests/game/world/WorldTestSupport.h"

namespace {

// Allocates eight edge slots but stores two segments; x goes into both segments so each element's
// outline differs.
std::shared_ptr<myElement> outlinedElement(std::int32_t type, float x) {
  auto e = makeElement(type, x, 10.0f, 25.0f);
  e->initEdge(8);
  e->setEdge(0, x, 1, 2, 3);
  e->setEdge(1, 4, 5, 6, x);
  e->edge_count = 2;
  e->name = "le_plank";
  return e;
}

// What a restore must bring back, body and visibility aside.
void expectSameElement(const myElement& a, const myElement& b) {
  EXPECT_EQ(a.uid, b.uid);
  EXPECT_EQ(a.type, b.type);
  EXPECT_EQ(a.translation, b.translation);
  EXPECT_EQ(a.edge_count, b.edge_count);
  EXPECT_EQ(a.edge, b.edge);
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.removed, b.removed);
  EXPECT_EQ(a.remove_timer, b.remove_timer);
}

TEST(LevelState, RestoreBringsBackARemovedElementWithItsUidOutlineAndCount) {
  auto gd = newStore();
  gd->le_objects_append(paletteEntry(15));
  for (int i = 0; i < 3; ++i) addElement(*gd, outlinedElement(15, 100.0f * i));
  // Copied before saving, so the check after restore is against the element as it was when saved.
  const myElement before = *getElementById(*gd, 2);
  LogCapture log;
  saveLevelState(*gd);
  EXPECT_TRUE(log.contains("saveLevelState for propCount: 3"));
  EXPECT_EQ(gd->propCountSaved, 3);

  ASSERT_TRUE(removeElementById(*gd, 2));
  getElementById(*gd, 3)->removed = true;  // collected during the ride
  EXPECT_EQ(gd->le_objects_at(0)->current_count, 2);

  restoreLevelState(*gd);
  EXPECT_TRUE(log.contains("restoreLevelState, propCount: 2, propCountSaved: 3"));
  ASSERT_EQ(gd->propCount(), 3);
  // The deleted uid 2 element comes back at index 1, between uids 1 and 3.
  expectSameElement(*getElement(*gd, 1), before);
  EXPECT_FALSE(getElementById(*gd, 3)->removed);
  EXPECT_EQ(gd->le_objects_at(0)->current_count, 3);
  // The store holds copies: changing one leaves the snapshot as it was.
  getElement(*gd, 0)->setEdge(0, 99.0f);
  EXPECT_NE((*gd->elements_saved_at(0))->getEdge(0), 99.0f);
}

TEST(LevelState, RestoringTwiceGivesIdenticalStoresWithoutBodies) {
  auto gd = newStore();
  gd->le_objects_append(paletteEntry(3));
  for (int i = 0; i < 4; ++i) addElement(*gd, outlinedElement(3, 10.0f * i));
  // The pointer only has to be non-null; restore must drop it, as the loop below checks.
  getElement(*gd, 2)->bBody = reinterpret_cast<b2Body*>(0x10);  // a body of the running world
  getElement(*gd, 2)->visible = true;
  saveLevelState(*gd);

  restoreLevelState(*gd);
  std::vector<myElement> first;
  for (int i = 0; i < gd->propCount(); ++i) first.push_back(*getElement(*gd, i));
  restoreLevelState(*gd);
  ASSERT_EQ(gd->propCount(), 4);
  for (int i = 0; i < 4; ++i) {
    expectSameElement(*getElement(*gd, i), first[i]);
    EXPECT_EQ(getElement(*gd, i)->bBody, nullptr);
    EXPECT_FALSE(getElement(*gd, i)->visible);
  }
  // The store's elements must be other objects than the snapshot's, so a later restore still
  // starts from the saved copies.
  EXPECT_NE(getElement(*gd, 0), first.empty() ? nullptr : *gd->elements_saved_at(0));
  EXPECT_EQ(gd->le_objects_at(0)->current_count, 4);
}

TEST(LevelState, ASmallerSnapshotReplacesALargerOneWhole) {
  auto gd = newStore();
  for (int i = 0; i < 5; ++i) addElement(*gd, outlinedElement(1, 0));
  saveLevelState(*gd);
  // The larger snapshot's copies must all be let go, not only those the new one overwrites.
  const std::weak_ptr<myElement> lastOfOld = *gd->elements_saved_at(4);
  clearElements(*gd);
  addElement(*gd, outlinedElement(1, 0));
  saveLevelState(*gd);
  EXPECT_EQ(gd->propCountSaved, 1);
  EXPECT_TRUE(lastOfOld.expired());
  restoreLevelState(*gd);
  EXPECT_EQ(gd->propCount(), 1);
}

}  // namespace
