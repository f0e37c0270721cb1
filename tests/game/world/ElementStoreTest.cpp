/*
 * Tests for the element store: the bounded outline buffer and the copies of myElement, uid
 * assignment, palette counts, removal by index and by uid, marking out of play, removal timers,
 * the collected-coin tables, sway offsets and the shadow notifications. Each test builds a fresh
 * store with newStore and drives it only through the free functions that take a GameData. The two
 * helpers flatten what the store holds into uid lists, so one comparison checks both which
 * elements remain and their order.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/world/ElementStore.h"
#include "tests/game/world/WorldTestSupport.h"

namespace {

// Walks indices 0 to propCount()-1, so the list shows the order left after removals have shifted
// elements down.
std::vector<std::int32_t> storedUids(const GameData& gd) {
  std::vector<std::int32_t> uids;
  for (std::int32_t i = 0; i < gd.propCount(); ++i) uids.push_back(getElement(gd, i)->uid);
  return uids;
}

// Entries come out in append order; the tests below show that removal by uid and marking out of
// play add to this list, while removal by index does not.
std::vector<std::int32_t> removedUids(const GameData& gd) {
  std::vector<std::int32_t> uids;
  for (std::int32_t i = 0; i < gd.removed_elements_size(); ++i) uids.push_back(*gd.removed_elements_at(i));
  return uids;
}

TEST(MyElement, StartsEmptyAndKeepsItsOutlineInBounds) {
  myElement e;
  EXPECT_EQ(e.uid, 0);
  EXPECT_EQ(e.translation, (GameVec3{}));
  EXPECT_EQ(e.bBody, nullptr);
  EXPECT_FALSE(e.visible || e.removed || e.to_remove || e.dynamic);
  EXPECT_EQ(e.model, nullptr);

  // Four-value setEdge fills floats 4*index to 4*index+3, and single-value setEdge writes one
  // float at that index: (1, 1,2,3,4) fills slots 4 to 7 and (0, 9) fills slot 0.
  e.initEdge(8);
  e.setEdge(1, 1.0f, 2.0f, 3.0f, 4.0f);
  e.setEdge(0, 9.0f);
  EXPECT_EQ(e.edge, (std::vector<float>{9, 0, 0, 0, 1, 2, 3, 4}));
  // Writes past the buffer are dropped, reads past it give 0.
  e.setEdge(2, 5.0f, 5.0f, 5.0f, 5.0f);
  // Index 2 would need slots 8 to 11 of an 8-float buffer, so the whole write is dropped, not just
  // its overflowing part.
  e.setEdge(-1, 5.0f, 5.0f, 5.0f, 5.0f);
  // The single-value form counts in floats, so 8 is already one past the last slot.
  e.setEdge(8, 5.0f);
  e.setEdge(-1, 5.0f);
  EXPECT_EQ(e.edge, (std::vector<float>{9, 0, 0, 0, 1, 2, 3, 4}));
  EXPECT_EQ(e.getEdge(7), 4.0f);
  EXPECT_EQ(e.getEdge(8), 0.0f);
  EXPECT_EQ(e.getEdge(-1), 0.0f);
  // A negative size is not an error; it leaves the buffer empty.
  e.initEdge(-3);
  EXPECT_TRUE(e.edge.empty());

  e.setTranslation(1, 2, 3);
  e.setBsCenter(4, 5, 6);
  EXPECT_EQ(e.getTranslation(), (GameVec3{1, 2, 3}));
  EXPECT_EQ(e.getBsCenter(), (GameVec3{4, 5, 6}));
}

// The outline is a std::vector, so plain copy assignment gives the copy its own buffer and later
// writes to it leave the template as it was.
TEST(MyElement, TemplateCopyOwnsItsOutline) {
  myElement templ;
  templ.type = 15;
  templ.initEdge(4);
  templ.setEdge(0, 1, 2, 3, 4);
  templ.edge_count = 1;
  myElement copy = templ;
  copy.setEdge(0, 7.0f);
  EXPECT_EQ(templ.getEdge(0), 1.0f);
  EXPECT_EQ(copy.type, 15);
}

TEST(MyElement, SnapshotCopyKeepsIdentityAndOutlineButNotBodyOrModelMatrix) {
  auto model = std::make_shared<PodScene>();
  myElement source;
  source.uid = 42;
  source.type = 11;
  source.translation = {100, 200, -5};
  source.bs_center = {1, 2, 3};
  source.bs_radius = 50;
  source.material_id = 2;
  source.tri_count = 12;
  source.texture_id = 3;
  source.mirrored = true;
  source.name = "le_crate";
  source.angle = 30;
  source.user_data = 7;
  source.can_change_texture = true;
  source.vbo_index = 5;
  source.ibo_index = 6;
  source.dynamic = source.exploded = source.removed = source.to_remove = true;
  source.remove_timer = 0.25f;
  source.initEdge(8);
  source.setEdge(0, 1, 2, 3, 4);
  source.setEdge(1, 5, 6, 7, 8);
  source.edge_count = 2;
  source.model = model;
  // Not carried over:
  source.local_transform.f[0] = 1;
  source.material.textureIndex = 4;
  source.width = 10;
  source.height = 11;
  source.n = {1, 1};
  source.visible = true;
  // This made-up pointer is only compared; the snapshot must come back with a null body.
  source.bBody = reinterpret_cast<b2Body*>(0x1000);

  const auto copy = copyElementForSnapshot(source);
  EXPECT_EQ(copy->uid, 42);
  EXPECT_EQ(copy->type, 11);
  EXPECT_EQ(copy->translation, source.translation);
  EXPECT_EQ(copy->bs_center, source.bs_center);
  EXPECT_EQ(copy->bs_radius, 50);
  EXPECT_EQ(copy->material_id, 2);
  EXPECT_EQ(copy->tri_count, 12);
  EXPECT_EQ(copy->texture_id, 3);
  EXPECT_TRUE(copy->mirrored && copy->can_change_texture && copy->dynamic && copy->exploded && copy->removed &&
              copy->to_remove);
  EXPECT_EQ(copy->name, "le_crate");
  EXPECT_EQ(copy->angle, 30);
  EXPECT_EQ(copy->user_data, 7);
  EXPECT_EQ(copy->vbo_index, 5u);
  EXPECT_EQ(copy->ibo_index, 6u);
  EXPECT_EQ(copy->remove_timer, 0.25f);
  EXPECT_EQ(copy->edge_count, 2);
  EXPECT_EQ(copy->edge, source.edge);
  // Equal contents at different addresses show the outline was duplicated, while the next check
  // shows the model pointer is shared.
  EXPECT_NE(copy->edge.data(), source.edge.data());
  EXPECT_EQ(copy->model, model);

  EXPECT_EQ(copy->bBody, nullptr);
  EXPECT_FALSE(copy->visible);
  EXPECT_EQ(copy->local_transform.f[0], 0.0f);
  EXPECT_EQ(copy->material.textureIndex, 0);
  EXPECT_EQ(copy->width, 0.0f);
  EXPECT_EQ(copy->height, 0.0f);
  EXPECT_EQ(copy->n, (GamePoint{}));
}

// The count is copied as given and not clamped to the buffer, so the copy's buffer stays 4 floats
// and reads beyond it give 0.
TEST(MyElement, SnapshotCopyOfAnOverstatedOutlineCountReadsZeros) {
  myElement source;
  source.initEdge(4);
  source.setEdge(0, 1, 2, 3, 4);
  source.edge_count = 1000000000;  // far more than the buffer holds
  const auto copy = copyElementForSnapshot(source);
  EXPECT_EQ(copy->edge_count, 1000000000);
  EXPECT_EQ(copy->edge, source.edge);
  EXPECT_EQ(copy->getEdge(400), 0.0f);
}

// New uid = max(count, largest stored uid) + 1. After ten adds and removing uid 4, 9 remain with a
// largest uid of 10, giving 11.
TEST(ElementStore, NewUidIsOneMoreThanTheLargestOfCountAndStoredUids) {
  auto gd = newStore();
  EXPECT_EQ(addElement(*gd, makeElement(1)), 1);

  clearElements(*gd);
  for (int i = 1; i <= 10; ++i) ASSERT_EQ(addElement(*gd, makeElement(1)), i);
  ASSERT_TRUE(removeElementById(*gd, 4));
  EXPECT_EQ(addElement(*gd, makeElement(1)), 11);

  // Five elements whose uids were given out of order, the highest 9.
  clearElements(*gd);
  for (int i = 0; i < 5; ++i) addElement(*gd, makeElement(1));
  const std::int32_t uids[] = {3, 9, 1, 2, 5};
  for (int i = 0; i < 5; ++i) getElement(*gd, i)->uid = uids[i];
  // Count 5, largest uid 9: max is 9, so 10.
  EXPECT_EQ(addElement(*gd, makeElement(1)), 10);
  // And uids all below the count: the count wins.
  clearElements(*gd);
  for (int i = 0; i < 5; ++i) addElement(*gd, makeElement(1));
  for (int i = 0; i < 5; ++i) getElement(*gd, i)->uid = 1;
  // Count 5, largest uid 1: max is 5, so 6.
  EXPECT_EQ(addElement(*gd, makeElement(1)), 6);
}

TEST(ElementStore, PaletteCountsFollowAddsRemovesAndClears) {
  auto gd = newStore();
  gd->le_objects_append(paletteEntry(15));
  gd->le_objects_append(paletteEntry(28));
  for (int i = 0; i < 3; ++i) addElement(*gd, makeElement(15));
  addElement(*gd, makeElement(28));
  // Kind 99 has no palette entry, so it still gets uid 5, but no current_count changes.
  addElement(*gd, makeElement(99));  // a kind without a palette entry counts nowhere
  EXPECT_EQ(gd->le_objects_at(0)->current_count, 3);
  EXPECT_EQ(gd->le_objects_at(1)->current_count, 1);

  removeElement(*gd, 0);      // a coin
  // Uid 4 is the fourth add, the only kind-28 element, so the second count drops to 0.
  removeElementById(*gd, 4);  // the bomb
  // The uid is already gone, so a second removal finds nothing and reports false.
  EXPECT_FALSE(removeElementById(*gd, 4));
  EXPECT_EQ(gd->le_objects_at(0)->current_count, 2);
  EXPECT_EQ(gd->le_objects_at(1)->current_count, 0);

  // Taking an element out of play leaves it counted: it is still in the level.
  markElementRemovedById(*gd, 2);
  EXPECT_EQ(gd->le_objects_at(0)->current_count, 2);

  // Clearing empties the elements and the removed-uid list and zeroes every palette count.
  clearElements(*gd);
  EXPECT_EQ(gd->propCount(), 0);
  EXPECT_EQ(gd->removed_elements_size(), 0);
  EXPECT_EQ(gd->le_objects_at(0)->current_count, 0);
}

TEST(ElementStore, FullStoreRefusesTheElementAndCountsNothing) {
  auto gd = newStore();
  gd->le_objects_append(paletteEntry(1));
  // Uids run from 1 to capacity, which the checks below show is 4000.
  for (int i = 0; i < GameData::elements_capacity; ++i) ASSERT_EQ(addElement(*gd, makeElement(1)), i + 1);
  LogCapture log;
  auto extra = makeElement(1);
  extra->uid = 77;
  // A refused element keeps its uid and adds to no palette count, so uids are assigned only on
  // success.
  EXPECT_EQ(addElement(*gd, extra), -1);
  EXPECT_EQ(extra->uid, 77);
  EXPECT_EQ(gd->propCount(), 4000);
  EXPECT_EQ(gd->le_objects_at(0)->current_count, 4000);
  EXPECT_TRUE(log.contains("[ERROR] table elements full (4000 entries), entry not added"));
  // A null element is refused with -1 as well.
  EXPECT_EQ(addElement(*gd, nullptr), -1);
}

TEST(ElementStore, RemovalByIndexAndByUid) {
  auto gd = newStore();
  for (int i = 0; i < 4; ++i) addElement(*gd, makeElement(1));

  // The last element only lowers the count.
  EXPECT_TRUE(removeElement(*gd, 3));
  EXPECT_EQ(storedUids(*gd), (std::vector<std::int32_t>{1, 2, 3}));
  // Index 0 moves every other one down, in order.
  EXPECT_TRUE(removeElement(*gd, 0));
  EXPECT_EQ(storedUids(*gd), (std::vector<std::int32_t>{2, 3}));
  // Two of four elements remain, so index 2 is past the end.
  EXPECT_EQ(getElement(*gd, 2), nullptr);
  // By index the uid is not listed; by uid it is.
  EXPECT_TRUE(removedUids(*gd).empty());
  EXPECT_TRUE(removeElementById(*gd, 3));
  EXPECT_EQ(removedUids(*gd), (std::vector<std::int32_t>{3}));

  // With one element left, only index 0 is valid; -1, 1 and 5 all fail and change nothing.
  for (std::int32_t bad : {-1, 1, 5}) EXPECT_FALSE(removeElement(*gd, bad)) << bad;
  EXPECT_FALSE(removeElementById(*gd, 99));
  EXPECT_EQ(storedUids(*gd), (std::vector<std::int32_t>{2}));
}

// Valid indices are 0 to propCount()-1, for both lookup and replacement.
TEST(ElementStore, LookupsAndSetElementStayInsideTheElementsInUse) {
  auto gd = newStore();
  auto a = makeElement(1);
  auto b = makeElement(1);
  addElement(*gd, a);
  addElement(*gd, b);
  EXPECT_EQ(getElementById(*gd, 2), b);
  EXPECT_EQ(getElementById(*gd, 3), nullptr);
  EXPECT_EQ(getElement(*gd, -1), nullptr);
  EXPECT_EQ(getElement(*gd, 2), nullptr);

  auto c = makeElement(5);
  EXPECT_TRUE(setElement(*gd, 0, c));
  EXPECT_EQ(getElement(*gd, 0), c);
  // setElement only replaces; it never appends or changes the count.
  EXPECT_FALSE(setElement(*gd, 2, c));
  EXPECT_FALSE(setElement(*gd, -1, c));
  EXPECT_EQ(gd->propCount(), 2);
}

// Marking keeps the element in the store, sets removed, clears visible and lists its uid; an
// unknown uid changes nothing.
TEST(ElementStore, MarkingRemovedKeepsTheElementAndListsItsUid) {
  auto gd = newStore();
  auto e = makeElement(15);
  addElement(*gd, e);
  e->visible = true;
  markElementRemovedById(*gd, 1);
  markElementRemovedById(*gd, 8);  // absent: nothing
  EXPECT_EQ(gd->propCount(), 1);
  EXPECT_TRUE(e->removed);
  EXPECT_FALSE(e->visible);
  EXPECT_EQ(removedUids(*gd), (std::vector<std::int32_t>{1}));
}

TEST(ElementStore, RemovedUidListIsBounded) {
  auto gd = newStore();
  addElement(*gd, makeElement(1));
  // The same uid is listed again on every call: duplicates are not filtered, so repeated marks
  // alone fill the 3000 slots.
  for (int i = 0; i < GameData::removed_elements_capacity; ++i) markElementRemovedById(*gd, 1);
  LogCapture log;
  markElementRemovedById(*gd, 1);
  EXPECT_EQ(gd->removed_elements_size(), 3000);
  EXPECT_TRUE(log.contains("[ERROR] table removed_elements full (3000 entries), entry not added"));
}

// The first call on a new timer sets to_remove and returns false. A later call keeps the shorter
// timer: it returns true when the old one is kept (1.0 after 0.5, or equal values) and false when
// the new one replaces it (0.5 after 1.0).
TEST(ElementStore, RemovalTimerNeverLengthens) {
  struct Case {
    float first, second;
    bool second_answer;
    float kept;
  };
  const Case cases[] = {{0.5f, 1.0f, true, 0.5f}, {1.0f, 0.5f, false, 0.5f}, {0.5f, 0.5f, true, 0.5f}};
  for (const Case& c : cases) {
    auto gd = newStore();
    auto e = makeElement(1);
    addElement(*gd, e);
    EXPECT_FALSE(setElementRemovedTimerById(*gd, 1, c.first));
    EXPECT_TRUE(e->to_remove);
    EXPECT_EQ(setElementRemovedTimerById(*gd, 1, c.second), c.second_answer) << c.first << " then " << c.second;
    EXPECT_EQ(e->remove_timer, c.kept);
  }
  auto gd = newStore();
  // An empty store has no uid 1, so the call reports false.
  EXPECT_FALSE(setElementRemovedTimerById(*gd, 1, 0.5f));
}

// Each call takes 0.033333335 off every running timer: three calls bring 1.0 down to about 0.9.
TEST(ElementStore, CountdownTicksOnlyRunningTimersOfElementsInPlay) {
  auto gd = newStore();
  auto running = makeElement(1);
  auto idle = makeElement(1);
  auto gone = makeElement(1);
  addElement(*gd, running);
  addElement(*gd, idle);
  addElement(*gd, gone);
  setElementRemovedTimerById(*gd, 1, 1.0f);
  setElementRemovedTimerById(*gd, 3, 1.0f);
  gone->removed = true;
  // Setting the timer directly leaves to_remove false, so this element never counts down; the
  // removed element is skipped as well.
  idle->remove_timer = 1.0f;
  for (int i = 0; i < 3; ++i) updateElementsRemoveTimer(*gd);
  EXPECT_FLOAT_EQ(running->remove_timer, 1.0f - 3 * 0.033333335f);
  EXPECT_EQ(idle->remove_timer, 1.0f);
  EXPECT_EQ(gone->remove_timer, 1.0f);
}

TEST(ElementStore, CollectedCoinsWaitInTheQueueUntilACheckpoint) {
  auto gd = newStore();
  for (int i = 0; i < 4; ++i) addElement(*gd, makeElement(15));
  // The direct call lists uid 1 at once; uids 2 and 3 wait in the queue until the flush.
  addRemovedCoindId(*gd, 1);
  addRemovedCoindIdToQueue(*gd, 2);
  addRemovedCoindIdToQueue(*gd, 3);
  gd->setRace_coins_queued_count(2);
  gd->setRace_pumpkins_queued_count(1);
  // The flush appends the queue in order (uid 3 lands at index 2), empties it and zeroes both
  // queued counters.
  flushRemovedCoinsQueue(*gd);
  EXPECT_EQ(gd->removed_coins_size(), 3);
  EXPECT_EQ(*gd->removed_coins_at(2), 3);
  EXPECT_EQ(gd->removed_coins_queue_size(), 0);
  EXPECT_EQ(gd->race_coins_queued_count(), 0);
  EXPECT_EQ(gd->race_pumpkins_queued_count(), 0);

  // A restart re-applies the kept coins; the queued one (4) comes back.
  addRemovedCoindIdToQueue(*gd, 4);
  gd->setRace_coins_queued_count(1);
  // Restarting marks every uid in removed_coins as removed again, drops the queue and zeroes its
  // counter, so uid 4 stays in play.
  removeCollectedCoins(*gd);
  EXPECT_EQ(gd->removed_coins_size(), 3);
  EXPECT_EQ(gd->removed_coins_queue_size(), 0);
  EXPECT_EQ(gd->race_coins_queued_count(), 0);
  for (int uid = 1; uid <= 3; ++uid) EXPECT_TRUE(getElementById(*gd, uid)->removed) << uid;
  EXPECT_FALSE(getElementById(*gd, 4)->removed);
}

TEST(ElementStore, CoinTablesAreBounded) {
  auto gd = newStore();
  // Both tables take 2000 entries; the next add to each is refused and logged.
  for (int i = 0; i < 2000; ++i) addRemovedCoindId(*gd, i);
  for (int i = 0; i < 2000; ++i) addRemovedCoindIdToQueue(*gd, i);
  LogCapture log;
  addRemovedCoindId(*gd, 1);
  addRemovedCoindIdToQueue(*gd, 1);
  // The queue is emptied even though removed_coins is full, so its entry is logged and lost.
  flushRemovedCoinsQueue(*gd);  // nothing more fits in removed_coins
  EXPECT_EQ(gd->removed_coins_size(), 2000);
  EXPECT_EQ(gd->removed_coins_queue_size(), 0);
  EXPECT_TRUE(log.contains("[ERROR] table removed_coins_queue full (2000 entries), entry not added"));
  EXPECT_TRUE(log.contains("[ERROR] table removed_coins full (2000 entries), entry not added"));
}

// The sway table has indices 0 to 499; any other index writes nothing and reads 0.
TEST(ElementStore, SwayOffsetsOutsideTheTableReadZeroAndIgnoreWrites) {
  auto gd = newStore();
  setSwayOffset(*gd, 499, 12.5f);
  setSwayOffset(*gd, 500, 3.0f);
  setSwayOffset(*gd, -1, 3.0f);
  EXPECT_EQ(getSwayOffset(*gd, 499), 12.5f);
  EXPECT_EQ(getSwayOffset(*gd, 500), 0.0f);
  EXPECT_EQ(getSwayOffset(*gd, -1), 0.0f);
}

class RecordingShadowLink : public ElementShadowLink {
 public:
  bool stencilShadows() const override { return true; }
  void elementAdded() override { calls.push_back("added"); }
  void elementRemoved(std::int32_t index, std::int32_t count) override {
    calls.push_back("removed " + std::to_string(index) + " of " + std::to_string(count));
  }
  void setShadowVisible(std::int32_t, std::int32_t, bool) override {}
  std::vector<std::string> calls;
};

// A notification goes only to the link passed in. The removal reports index 0 with the count after
// removal: three elements less one makes 2.
TEST(ElementStore, TellsTheShadowsWhenElementsComeAndGo) {
  RecordingShadowLink link;
  auto gd = newStore();
  addElement(*gd, makeElement(1), &link);
  addElement(*gd, makeElement(1), &link);
  addElement(*gd, makeElement(1));  // a store with no shadows tells nobody
  removeElement(*gd, 0, &link);
  // Index 5 is out of range, so nothing is removed and no notification follows.
  removeElement(*gd, 5, &link);  // nothing left the store
  EXPECT_EQ(link.calls, (std::vector<std::string>{"added", "added", "removed 0 of 2"}));
}

}  // namespace
