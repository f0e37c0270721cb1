/*
 * Exercises the checkpoint table kept in GameData: adding in order, sorting by x, lookup and
 * removal by prop id, a capacity of 200 and the checked-gate animation. It also covers the
 * per-mode queue of checkpoint times, which player_checkpoints selects, and how flushing it copies
 * times into the current level's record. The last tests build props with a single outline edge and
 * check where recalculateCheckpointsEndPoints stops each gate's 100 m line. newStore gives every
 * test a fresh store, so no state carries between tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/state/GameStates.h"
#include "game/world/Checkpoints.h"
#include "game/world/ElementStore.h"
#include "tests/game/world/WorldTestSupport.h"

namespace {

// Collects the x positions in table order, so tests can compare order before and after sorting.
std::vector<float> xsOf(const GameData& gd) {
  std::vector<float> xs;
  for (std::int32_t i = 0; i < gd.checkpoints_size(); ++i) xs.push_back(getCheckpoint(gd, i).position.x);
  return xs;
}

TEST(Checkpoints, AddedInOrderAndSortedLeftToRight) {
  auto gd = newStore();
  LogCapture log;
  addCheckpoint(*gd, 5.0f, 0.0f, 0.0f, 50, 11);
  addCheckpoint(*gd, 1.0f, 0.5f, 10.0f, 10, 58);
  addCheckpoint(*gd, 3.0f, 0.0f, 0.0f, 30, 11);
  // Adding does not sort: the table keeps the call order until orderCheckpoints runs.
  EXPECT_EQ(xsOf(*gd), (std::vector<float>{5.0f, 1.0f, 3.0f}));
  EXPECT_TRUE(log.contains("[INFO] Adding checkpoint at pos 1.000000, 0.500000 with angle 10.000000"));

  const checkpoint fresh = getCheckpoint(*gd, 1);
  EXPECT_FALSE(fresh.checked);
  EXPECT_EQ(fresh.anim_frame, 0);
  // A new gate's end point starts at its own position until end points are recalculated.
  EXPECT_EQ(fresh.end_point, (GamePoint{1.0f, 0.5f}));
  EXPECT_EQ(fresh.end_point_distance, 2147483648.0f);
  EXPECT_EQ(fresh.type, 58);

  orderCheckpoints(*gd);
  EXPECT_EQ(xsOf(*gd), (std::vector<float>{1.0f, 3.0f, 5.0f}));
  // Whole records move with their positions.
  EXPECT_EQ(getCheckpoint(*gd, 0).prop_id, 10);
  EXPECT_EQ(getCheckpoint(*gd, 2).prop_id, 50);
}

TEST(Checkpoints, RemovalAndLookupByProp) {
  auto gd = newStore();
  for (std::int32_t i = 0; i < 3; ++i) addCheckpoint(*gd, static_cast<float>(i), 0.0f, 0.0f, 100 + i, 11);

  std::int32_t index = 7;
  // A prop id that is not found gives an empty record and sets the index to -1, overwriting the 7.
  EXPECT_EQ(getCheckpointByPropUid(*gd, 999, &index), checkpoint{});
  EXPECT_EQ(index, -1);
  EXPECT_FALSE(removeCheckpointByPropId(*gd, 999));
  EXPECT_EQ(gd->checkpoint_count(), 3);

  // Removing the middle record moves the later one down, so prop 102 moves from index 2 to index
  // 1.
  EXPECT_TRUE(removeCheckpointByPropId(*gd, 101));
  EXPECT_EQ(gd->checkpoint_count(), 2);
  EXPECT_EQ(getCheckpoint(*gd, 0).prop_id, 100);
  EXPECT_EQ(getCheckpoint(*gd, 1).prop_id, 102);
  EXPECT_EQ(getCheckpointByPropUid(*gd, 102, &index).prop_id, 102);
  EXPECT_EQ(index, 1);

  // Indices outside the records in use read empty and write nothing.
  EXPECT_EQ(getCheckpoint(*gd, 2), checkpoint{});
  EXPECT_FALSE(setCheckpoint(*gd, 2, getCheckpoint(*gd, 0)));
  EXPECT_FALSE(setCheckpoint(*gd, -1, getCheckpoint(*gd, 0)));
}

TEST(Checkpoints, TableHoldsTwoHundred) {
  auto gd = newStore();
  LogCapture log;
  for (std::int32_t i = 0; i < 200; ++i) ASSERT_TRUE(addCheckpoint(*gd, 0.0f, 0.0f, 0.0f, i, 11));
  // The 201st add fails, logs an error and leaves the count at 200.
  EXPECT_FALSE(addCheckpoint(*gd, 0.0f, 0.0f, 0.0f, 200, 11));
  EXPECT_EQ(gd->checkpoint_count(), 200);
  EXPECT_TRUE(log.contains("[ERROR] table checkpoints full (200 entries), entry not added"));
}

TEST(Checkpoints, CheckedAnimationStopsAtFourteen) {
  auto gd = newStore();
  addCheckpoint(*gd, 0.0f, 0.0f, 0.0f, 1, 11);
  addCheckpoint(*gd, 1.0f, 0.0f, 0.0f, 2, 11);
  checkpoint c = getCheckpoint(*gd, 0);
  c.checked = true;
  ASSERT_TRUE(setCheckpoint(*gd, 0, c));
  EXPECT_TRUE(isCheckpointCheckedByPropUid(*gd, 1));
  EXPECT_FALSE(isCheckpointCheckedByPropUid(*gd, 2));

  // A checked gate gains one frame per update and stops at 14.
  for (int tick = 1; tick <= 14; ++tick) updateCheckpoints(*gd);
  EXPECT_EQ(getCheckpointFrameByPropUid(*gd, 1), 14);
  for (int tick = 0; tick < 5; ++tick) updateCheckpoints(*gd);
  EXPECT_EQ(getCheckpointFrameByPropUid(*gd, 1), 14);
  EXPECT_EQ(getCheckpointFrameByPropUid(*gd, 2), 0);  // unchecked gates do not animate
  EXPECT_EQ(getCheckpointFrameByPropUid(*gd, 3), 0);  // no such gate

  gd->setLast_checked_checkpoint(0);
  // Unchecking clears the flags and frames and resets last_checked_checkpoint, but keeps the
  // records; clearCheckpoints is what empties the table.
  uncheckCheckpoints(*gd);
  EXPECT_FALSE(isCheckpointCheckedByPropUid(*gd, 1));
  EXPECT_EQ(getCheckpointFrameByPropUid(*gd, 1), 0);
  EXPECT_EQ(gd->last_checked_checkpoint(), -1);
  EXPECT_EQ(gd->checkpoint_count(), 2);

  clearCheckpoints(*gd);
  EXPECT_EQ(gd->checkpoint_count(), 0);
  EXPECT_EQ(gd->last_checked_checkpoint(), -1);
}

TEST(Checkpoints, TimesPerModeAndNoneInModeTwo) {
  auto gd = newStore();
  LogCapture log;
  gd->setPlayer_checkpoints(1);
  // Mode 1 writes into row 1 of the queue. Indices 0 to 49 are kept, while 50 and -1 are rejected,
  // and only 50 is expected to log.
  addCheckpointTimeToQueue(*gd, 0, 1500);
  addCheckpointTimeToQueue(*gd, 49, 9000);
  addCheckpointTimeToQueue(*gd, 50, 1234);  // beyond the 50 kept
  addCheckpointTimeToQueue(*gd, -1, 1234);
  EXPECT_EQ(getCheckpointTimeFromQueue(*gd, 0), 1500);
  EXPECT_EQ(getCheckpointTimeFromQueue(*gd, 49), 9000);
  EXPECT_EQ(getCheckpointTimeFromQueue(*gd, 50), 0);
  EXPECT_EQ(gd->checkpoint_times_queue[0][0], 0);  // the other mode's row is untouched
  EXPECT_TRUE(log.contains("[ERROR] checkpoint time 50 not kept: only 50 times are kept per mode"));

  gd->setPlayer_checkpoints(2);
  addCheckpointTimeToQueue(*gd, 1, 777);
  // Mode 2 neither stores nor reads times: the add is dropped, the read gives 0 and no row holds
  // 777.
  EXPECT_EQ(getCheckpointTimeFromQueue(*gd, 1), 0);
  for (const auto& row : gd->checkpoint_times_queue) {
    for (std::int32_t t : row) EXPECT_NE(t, 777);
  }

  // Mode 2 stores nothing in the level's record.
  gd->setActual_luid(5);
  gd->unlockLevel(5);
  const level_info before = gd->getLevelInfo(5);
  flushCheckpointTimesQueue(*gd);
  EXPECT_EQ(gd->getLevelInfo(5), before);
}

TEST(Checkpoints, FlushCopiesAtMostTheFiftyKept) {
  auto gd = newStore();
  gd->setActual_luid(7);
  gd->unlockLevel(7);
  gd->setPlayer_checkpoints(1);
  level_info info = gd->getLevelInfo(7);
  info.checkpoint_count[1] = 1000;  // as a damaged progress file could hold
  gd->setLevelInfo(7, info);
  // The fifty times are 100, 200, …, 5000.
  for (std::int32_t i = 0; i < 50; ++i) addCheckpointTimeToQueue(*gd, i, 100 * (i + 1));
  flushCheckpointTimesQueue(*gd);
  const level_info after = gd->getLevelInfo(7);
  EXPECT_EQ(after.checkpoint_times[1][0], 100);
  EXPECT_EQ(after.checkpoint_times[1][49], 5000);
  // The flush copies at most 50 times even when the record claims 1000, and it never changes the
  // count itself.
  EXPECT_EQ(after.checkpoint_count[1], 1000);
  EXPECT_EQ(after.checkpoint_times[0][0], 0);

  info.checkpoint_count[1] = 2;
  info.checkpoint_times[1][2] = 0;
  gd->setLevelInfo(7, info);
  // With the count at 2, only indices 0 and 1 are copied: index 1 gets 200 and index 2 stays 0.
  flushCheckpointTimesQueue(*gd);
  EXPECT_EQ(gd->getLevelInfo(7).checkpoint_times[1][1], 200);
  EXPECT_EQ(gd->getLevelInfo(7).checkpoint_times[1][2], 0);
}

TEST(Checkpoints, UncheckingManyGatesClearsOnlyTheTimesKept) {
  auto gd = newStore();
  gd->setPlayer_checkpoints(0);
  for (std::int32_t i = 0; i < 60; ++i) addCheckpoint(*gd, 0.0f, 0.0f, 0.0f, i, 11);
  for (std::int32_t i = 0; i < 50; ++i) {
    gd->checkpoint_times_queue[0][i] = 11;
    gd->checkpoint_times_queue[1][i] = 22;
  }
  // Sixty gates exceed the 50 kept times, yet only row 0 (the current mode) is cleared, and only
  // its 50 entries.
  uncheckCheckpoints(*gd);
  for (std::int32_t i = 0; i < 50; ++i) {
    EXPECT_EQ(gd->checkpoint_times_queue[0][i], 0);
    EXPECT_EQ(gd->checkpoint_times_queue[1][i], 22) << i;
  }
}

// A crate-like prop at the origin whose outline, once placed, runs in the level frame
// from (x1, y1) to (x2, y2) metres (at angle 0 a stored point (x, y) lands on (-y, x)).
std::shared_ptr<myElement> propWithEdge(std::int32_t type, float x1, float y1, float x2, float y2) {
  // Room is made for four edges, but edge_count of 1 limits the outline to the first one. The
  // stored point (y1, -x1) is what lands on (x1, y1).
  auto e = makeElement(type);
  e->initEdge(4);
  e->setEdge(0, y1, -x1, y2, -x2);
  e->edge_count = 1;
  return e;
}

TEST(Checkpoints, EndPointsMeetTheFirstSolidEdge) {
  struct Case {
    const char* what;
    std::int32_t type;
    bool visible;
    bool removed;
    bool dynamic;
    bool allElements;
    float expectDistance;
  };
  // The gate at the origin, angle 0: its line runs from (0, 0.5) to (0, 100.5), and the
  // prop's edge crosses it at y = 2, 1.5 m along.
  const Case cases[] = {
      {"solid prop", 40, false, false, false, true, 0.015f},
      {"only visible props count", 40, false, false, false, false, 100.0f},
      {"a visible prop", 40, true, false, false, false, 0.015f},
      {"removed prop", 40, true, true, false, true, 100.0f},
      {"moving prop", 40, true, false, true, true, 100.0f},
      {"coin", 15, true, false, false, true, 100.0f},
      {"another gate", 58, true, false, false, true, 100.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto gd = newStore();
    auto prop = propWithEdge(c.type, -1.0f, 2.0f, 1.0f, 2.0f);
    prop->visible = c.visible;
    prop->removed = c.removed;
    prop->dynamic = c.dynamic;
    ASSERT_GE(addElement(*gd, prop), 0);
    addCheckpoint(*gd, 0.0f, 0.0f, 0.0f, 99, 11);
    recalculateCheckpointsEndPoints(*gd, c.allElements);
    const checkpoint r = getCheckpoint(*gd, 0);
    EXPECT_NEAR(r.end_point_distance, c.expectDistance, 1e-5f);
    if (c.expectDistance == 100.0f) {
      // No hit: 100 m along the gate's direction.
      EXPECT_NEAR(r.end_point.x, 0.0f, 1e-4f);
      EXPECT_NEAR(r.end_point.y, 100.0f, 1e-4f);
    } else {
      EXPECT_NEAR(r.end_point.x, 0.0f, 1e-4f);
      EXPECT_NEAR(r.end_point.y, 2.0f, 1e-4f);
    }
  }
}

TEST(Checkpoints, EndPointTakesTheNearestHitAndFollowsThePropsPlacement) {
  auto gd = newStore();
  // Two edges across the line; the nearer one wins whatever their order.
  addElement(*gd, propWithEdge(40, -1.0f, 5.0f, 1.0f, 5.0f));
  addElement(*gd, propWithEdge(41, -1.0f, 3.0f, 1.0f, 3.0f));
  addCheckpoint(*gd, 0.0f, 0.0f, 0.0f, 99, 11);
  recalculateCheckpointsEndPoints(*gd, true);
  // The edges are added with the farther one first, so the result cannot come from the last edge
  // found.
  EXPECT_NEAR(getCheckpoint(*gd, 0).end_point.y, 3.0f, 1e-4f);

  // An edge from x = -0.5 to 1.5 at y = 1, on a prop 1 m to the right: it misses the line
  // (0.5 .. 2.5) unless mirrored about the prop's centre (-0.5 .. 1.5).
  for (const bool mirrored : {false, true}) {
    auto g = newStore();
    auto prop = propWithEdge(40, -0.5f, 1.0f, 1.5f, 1.0f);
    // A translation of 100 is 1 m in the level frame, the same scale as 300 for 3 m in the drag
    // test.
    prop->setTranslation(100.0f, 0.0f, 0.0f);
    prop->mirrored = mirrored;
    addElement(*g, prop);
    addCheckpoint(*g, 0.0f, 0.0f, 0.0f, 99, 11);
    recalculateCheckpointsEndPoints(*g, true);
    // The edge is found only when the prop is mirrored, giving a fraction below 1.
    EXPECT_EQ(getCheckpoint(*g, 0).end_point_distance < 1.0f, mirrored);
  }

  // A gate turned by 90 degrees looks along -x.
  auto turned = newStore();
  addElement(*turned, propWithEdge(40, -4.0f, -1.0f, -4.0f, 1.0f));
  // At 90 degrees the line runs along -x and meets the vertical edge at x = -4.
  addCheckpoint(*turned, 0.0f, 0.0f, 90.0f, 99, 11);
  recalculateCheckpointsEndPoints(*turned, true);
  EXPECT_NEAR(getCheckpoint(*turned, 0).end_point.x, -4.0f, 1e-4f);
  EXPECT_NEAR(getCheckpoint(*turned, 0).end_point.y, 0.0f, 1e-4f);

  // An edge lying on the line stops the pole where it begins.
  auto along = newStore();
  addElement(*along, propWithEdge(40, 0.0f, 7.0f, 0.0f, 9.0f));
  addCheckpoint(*along, 0.0f, 0.0f, 0.0f, 99, 11);
  recalculateCheckpointsEndPoints(*along, true);
  // An edge lying on the line itself stops it where the two first overlap, at y = 7.
  EXPECT_NEAR(getCheckpoint(*along, 0).end_point.y, 7.0f, 1e-3f);
}

TEST(Checkpoints, DraggedGateUsesTheDragOffsets) {
  auto gd = newStore();
  auto gate = makeElement(11, 300.0f, 0.0f);
  const std::int32_t uid = addElement(*gd, gate);
  addElement(*gd, propWithEdge(40, -1.0f, 2.0f, 1.0f, 2.0f));
  addCheckpoint(*gd, 3.0f, 0.0f, 0.0f, uid, 11);
  // The editor drags the gate from x = 0 to x = 3 m: the end point follows where it was.
  gd->setGame_state(kStateEditor);
  gd->setLe_snap_on(true);
  gd->setLe_selected_element(0);
  gd->setLe_selected_element_snap_position({300.0f, 0.0f});
  recalculateCheckpointsEndPoints(*gd, true);
  EXPECT_NEAR(getCheckpoint(*gd, 0).end_point_distance, 0.015f, 1e-5f);

  gd->setLe_snap_on(false);
  recalculateCheckpointsEndPoints(*gd, true);
  // Without snap, the line runs from x 3, clear of the edge from -1 to 1, so it misses and stores
  // 100.
  EXPECT_EQ(getCheckpoint(*gd, 0).end_point_distance, 100.0f);
}

}  // namespace
