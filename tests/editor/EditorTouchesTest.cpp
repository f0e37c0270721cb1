// The level editor's press, drag and release: buttons, picking, moving with its clamps and
// snaps, turning with the angle snap, textures, deleting, the palette strip, and the save
// after every edit.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/world/Checkpoints.h"
#include "game/world/EditorHandles.h"
#include "game/world/ElementStore.h"
#include "tests/editor/EditorTouchSupport.h"

using editortest::EditorScreen;

namespace {

// The bottom row's buttons are 96 x 96 pixels at this screen's scale (768 high: 1).
constexpr float kTool = 96.0f;

TEST(EditorButtons, ZoomStepsThroughTheThreeLevelsAndBack) {
  struct Case {
    std::int32_t from, to;
  };
  for (const Case c : {Case{1, 2}, Case{2, 3}, Case{3, 1}}) {
    SCOPED_TRACE(c.from);
    EditorScreen ts;
    ts.gd->setLe_cam_type(c.from);
    // The zoom button answers on 1.2 x its picture, bottom edge at 0.55 W.
    ts.tap(0.55f * 1024.0f + 10.0f, 10.0f);
    EXPECT_EQ(ts.gd->le_cam_type(), c.to);
    EXPECT_EQ(ts.gd->le_prev_cam(), c.to);
    EXPECT_EQ(ts.gd->le_cam_change_duration(), 7.0f);
    EXPECT_EQ(ts.gd->le_cam_change_timer(), 7.0f);
    EXPECT_TRUE(ts.gd->le_keep_element_selected());
    EXPECT_EQ(ts.sound.count("press"), 1);
  }
}

TEST(EditorButtons, SnapTogglesAndKeepsTheSelection) {
  EditorScreen ts;
  auto box = ts.put(40, 0.0f, 2.0f);
  ts.select(box);
  ts.pressButton(0.1f * 1024.0f, kTool, kTool, kTool);
  EXPECT_FALSE(ts.gd->le_snap_on());
  EXPECT_EQ(ts.gd->le_selected_element(), ts.indexOf(box));
  ts.release(0.1f * 1024.0f + 48.0f, 48.0f);
  ts.pressButton(0.1f * 1024.0f, kTool, kTool, kTool);
  EXPECT_TRUE(ts.gd->le_snap_on());
  EXPECT_EQ(ts.store.saves, 0);  // a setting, not an edit
}

TEST(EditorButtons, NextLocationVisitsStartCheckpointsInOrderFinishAndStartAgain) {
  EditorScreen ts;
  ts.gd->setLevel_start({-5.0f, 1.0f});
  ts.gd->setLevel_finish({40.0f, 2.0f});
  // Placed right to left: the button goes by position, not by placing order.
  ts.put(11, 20.0f, 3.0f);
  ts.put(58, 10.0f, 4.0f);
  clearCheckpoints(*ts.gd);
  const GamePoint expected[] = {{-5.0f, 1.0f}, {10.0f, 4.0f}, {20.0f, 3.0f}, {40.0f, 2.0f}, {-5.0f, 1.0f}};
  const std::int32_t counters[] = {1, 2, 3, 0, 1};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    ts.tap(0.65f * 1024.0f + 48.0f, 48.0f);
    EXPECT_EQ(ts.gd->le_cam_pos(), expected[i]);
    EXPECT_EQ(ts.gd->le_locations_counter(), counters[i]);
  }
  EXPECT_EQ(ts.gd->checkpoint_count(), 2);
}

TEST(EditorButtons, DeleteTakesPropsAndCheckpointsButNeverTheGatesAndAlwaysSaves) {
  struct Case {
    std::int32_t type;
    bool deleted;
  };
  for (const Case c : {Case{7, false}, Case{8, false}, Case{40, true}, Case{11, true}}) {
    SCOPED_TRACE(c.type);
    EditorScreen ts;
    auto e = ts.put(c.type, 0.0f, 2.0f);
    ts.select(e);
    const std::int32_t before = ts.gd->propCount();
    // The delete button answers on 1.2 x its picture in the bottom-right corner.
    ts.tap(1024.0f - 10.0f, 10.0f);
    EXPECT_EQ(ts.gd->propCount(), c.deleted ? before - 1 : before);
    EXPECT_EQ(ts.gd->le_selected_element(), c.deleted ? -1 : ts.indexOf(e));
    EXPECT_EQ(ts.gd->checkpoint_count(), 0 + (c.type == 11 && !c.deleted ? 1 : 0));
    EXPECT_EQ(ts.store.saves, 1);
    ASSERT_FALSE(ts.store.approvals.empty());
    EXPECT_FALSE(ts.store.approvals.back());
  }
}

TEST(EditorButtons, DeleteWithoutASelectionIsNoButton) {
  EditorScreen ts;
  ts.tap(1024.0f - 10.0f, 10.0f);
  EXPECT_EQ(ts.store.saves, 0);
}

TEST(EditorButtons, LevelMenuButtonOpensTheLevelMenu) {
  EditorScreen ts;
  ts.press(1024.0f - 40.0f, 768.0f - 40.0f);
  EXPECT_EQ(ts.gd->game_state(), kStateEditorMenu);
}

TEST(EditorTextures, EachKindCyclesThroughItsLooks) {
  struct Case {
    std::int32_t type, from, to;
    bool dynamic;
  };
  const Case cases[] = {
      {40, 0, 1, false}, {40, 1, 2, false}, {40, 2, 3, false},   {40, 3, 4, true},   {51, 4, 0, false},
      {29, 0, 1, false}, {29, 1, 2, false}, {29, 2, 0, false},   {16, 0, 1, false},  {16, 1, 2, false},
      {16, 2, 5, false}, {16, 5, 6, false}, {16, 23, 24, false}, {16, 24, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " from " + std::to_string(c.from));
    EXPECT_EQ(editor::nextTextureId(c.type, c.from), c.to);
    EditorScreen ts;
    auto e = ts.put(c.type, 0.0f, 2.0f);
    e->can_change_texture = true;
    e->texture_id = c.from;
    e->dynamic = c.from == 4;
    ts.gd->setLe_last_texture_id(-7);
    ts.select(e);
    ts.tap(0.31f * 1024.0f + 48.0f, 48.0f);
    EXPECT_EQ(e->texture_id, c.to);
    EXPECT_EQ(e->dynamic, c.dynamic);
    // The sign's faces are not a texture for the next object.
    EXPECT_EQ(ts.gd->le_last_texture_id(), c.type == 16 ? -7 : c.to);
    EXPECT_EQ(ts.store.saves, 1);
    EXPECT_EQ(ts.gd->le_selected_element(), ts.indexOf(e));
  }
}

TEST(EditorTextures, AnObjectWithOneLookHasNoTextureButton) {
  EditorScreen ts;
  auto e = ts.put(15, 3.0f, 2.0f);
  ts.select(e);
  ts.tap(0.31f * 1024.0f + 48.0f, 48.0f);
  EXPECT_EQ(e->texture_id, 0);
  EXPECT_EQ(ts.store.saves, 0);
}

// ---- Picking ----

TEST(EditorPicking, ExactHitsBeatNearOnesAndPropsLieOverGatesWallsAndSigns) {
  struct Case {
    const char* what;
    std::int32_t first, second;
    float secondX;  // the second element's x; the first stands at 0
    float pressX;   // where the press lands (y 2)
    int picked;     // 0 the first, 1 the second, -1 none
  };
  const Case cases[] = {
      {"a box over a checkpoint", 11, 40, 0.0f, 0.0f, 1},
      {"a box under a checkpoint placed later", 40, 11, 0.0f, 0.0f, 0},
      {"a back wall over the sign", 16, 27, 0.0f, 0.0f, 1},
      {"two boxes: the earlier", 40, 41, 0.0f, 0.0f, 0},
      {"an exact checkpoint over a near box", 40, 11, 1.6f, 1.3f, 1},
      {"just beside a box", 40, 41, 5.0f, 0.55f, 0},
      {"far from both", 40, 41, 5.0f, 2.5f, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditorScreen ts;
    auto a = ts.put(c.first, 0.0f, 2.0f);
    auto b = ts.put(c.second, c.secondX, 2.0f);
    ts.pressAt(c.pressX, 2.0f);
    const std::int32_t expected = c.picked < 0 ? -1 : ts.indexOf(c.picked == 0 ? a : b);
    EXPECT_EQ(ts.gd->le_selected_element(), expected);
    EXPECT_EQ(ts.gd->le_move_down(), expected >= 0);
  }
}

TEST(EditorPicking, APressOnThePaletteStripNeverSelects) {
  EditorScreen ts;
  // A box right under the strip (the strip is the left tenth of the screen).
  const GamePoint left = ts.pixelOf(0.0f, 2.0f);
  ts.look(4.8f, 2.0f);
  auto box = ts.put(40, 0.0f, 2.0f, 1.0f);
  const GamePoint p = ts.pixelOf(0.0f, 2.0f);
  ASSERT_LT(p.x, 0.1f * 1024.0f) << left.x;
  ts.press(p.x, p.y);
  EXPECT_EQ(ts.gd->le_selected_element(), -1);
  EXPECT_TRUE(ts.gd->le_drag_down());
  EXPECT_FALSE(ts.gd->le_move_down());
  (void)box;
}

// ---- Moving ----

TEST(EditorMoving, OutlinePointsNearTheGroundSnapOntoItOnRelease) {
  struct Case {
    float gap;  // from the outline's lowest points to the ground line
    bool snaps;
  };
  for (const Case c : {Case{0.1f, true}, Case{0.2f, false}}) {
    SCOPED_TRACE(c.gap);
    EditorScreen ts;
    auto box = ts.put(40, 0.0f, 0.5f + c.gap);
    ts.pressAt(0.0f, 0.5f + c.gap);
    ASSERT_TRUE(ts.gd->le_move_down());
    ts.moveTo(0.0f, 0.5f + c.gap);
    const float held = box->translation.y;
    EXPECT_NEAR(ts.gd->le_selected_element_snap_position().y, c.snaps ? 100.0f * c.gap : 0.0f, 0.5f);
    // Until the release the element follows the pointer freely.
    EXPECT_NEAR(held, 100.0f * (0.5f + c.gap), 0.5f);
    ts.releaseAt(0.0f, 0.5f + c.gap);
    EXPECT_NEAR(box->translation.y, c.snaps ? 50.0f : 100.0f * (0.5f + c.gap), 0.5f);
    EXPECT_EQ(ts.gd->le_selected_element_snap_position(), (GamePoint{0.0f, 0.0f}));
    EXPECT_EQ(ts.store.saves, 1);
  }
}

TEST(EditorMoving, AnotherElementsCornerWinsOverTheGround) {
  EditorScreen ts;
  // The moved box's lowest corners are 0.1 m above the ground; its top-right corner is
  // 0.2 m from the other box's bottom-left corner.
  auto moved = ts.put(40, 0.0f, 0.6f);
  auto other = ts.put(41, 0.7f + 0.5f, 1.1f + 0.5f);
  ts.pressAt(0.0f, 0.6f);
  ts.moveTo(0.0f, 0.6f);
  const GamePoint snap = ts.gd->le_selected_element_snap_position();
  EXPECT_NEAR(snap.x, -20.0f, 0.5f);
  EXPECT_NEAR(snap.y, 0.0f, 0.5f);
  ts.releaseAt(0.0f, 0.6f);
  EXPECT_NEAR(moved->translation.x, 20.0f, 0.5f);
  EXPECT_NEAR(moved->translation.y, 60.0f, 0.5f);
  (void)other;
}

TEST(EditorMoving, TheFloorHoldsTheElementAndTheReleaseLiftsItToTheGround) {
  EditorScreen ts;
  ts.gd->setLe_snap_on(false);
  auto box = ts.put(40, 0.0f, 2.0f);
  ts.pressAt(0.0f, 2.0f);
  ts.moveTo(1.0f, -1.0f);
  EXPECT_NEAR(box->translation.x, 100.0f, 1.0f);
  EXPECT_EQ(box->translation.y, 0.0f);
  ts.releaseAt(1.0f, -1.0f);
  // One placed below the ground line (a hand-made level) comes up on its release.
  box->translation.y = -40.0f;
  ts.pressAt(1.0f, 0.0f);
  ts.releaseAt(1.0f, 0.0f);
  EXPECT_EQ(box->translation.y, 0.0f);
  EXPECT_EQ(ts.store.saves, 2);
}

TEST(EditorMoving, TheStartGateStandsAboveTheGroundAndCarriesTheLevelStart) {
  EditorScreen ts;
  ts.gd->setLe_snap_on(false);
  auto gate = ts.put(7, 0.0f, 2.0f);
  ts.pressAt(0.0f, 2.0f);
  ts.moveTo(2.0f, 0.0f);
  EXPECT_NEAR(gate->translation.y, 60.0f, 0.01f);
  EXPECT_NEAR(ts.gd->level_start().x, 2.0f, 0.02f);
  EXPECT_NEAR(ts.gd->level_start().y, 0.6f, 0.001f);
}

TEST(EditorMoving, ACheckpointTakesItsRecordAlong) {
  EditorScreen ts;
  ts.gd->setLe_snap_on(false);
  auto gate = ts.put(11, 0.0f, 2.0f);
  ts.pressAt(0.0f, 2.0f);
  ts.moveTo(3.0f, 2.5f);
  std::int32_t index = -1;
  const checkpoint c = getCheckpointByPropUid(*ts.gd, gate->uid, &index);
  ASSERT_EQ(index, 0);
  EXPECT_NEAR(c.position.x, 3.0f, 0.02f);
  EXPECT_NEAR(c.position.y, 2.5f, 0.02f);
}

TEST(EditorMoving, ACameraWithoutAWorldPointMovesNothing) {
  EditorScreen ts;
  auto box = ts.put(40, 0.0f, 2.0f);
  ts.pressAt(0.0f, 2.0f);
  ASSERT_TRUE(ts.gd->le_move_down());
  const GameVec3 before = box->translation;
  Matrix4 broken{};
  for (float& v : broken.m) v = std::numeric_limits<float>::quiet_NaN();
  ts.gd->setM_view_unscaled(broken.m);
  ts.gd->setM_unrotated_view(broken.m);
  ts.move(600.0f, 300.0f);
  EXPECT_EQ(box->translation, before);
  ts.gd->setLe_rotate_down(true);
  ts.gd->setLe_move_down(false);
  ts.move(700.0f, 200.0f);
  EXPECT_EQ(box->angle, 0.0f);
}

// ---- Turning ----

// Presses on the ring of `e` at `from` degrees round its centre, where it is drawn, and
// turns the pointer on to `to` degrees.
void turn(EditorScreen& ts, const std::shared_ptr<myElement>& e, float from, float to) {
  const float R = editorRingRadius(e->bs_radius, 1.0f);
  const float cx = e->translation.x / 100.0f, cy = e->translation.y / 100.0f;
  const float z = editorHandleDepth(e->translation.z);
  const float k = 3.14159265f / 180.0f;
  ts.pressAt(cx + R * std::cos(from * k), cy + R * std::sin(from * k), z);
  ts.moveTo(cx + R * std::cos(to * k), cy + R * std::sin(to * k), z);
}

TEST(EditorHandles, APressGrabsTheHandlesWhereTheyAreDrawn) {
  // An element standing 2 m in front of the level, off the camera's axis: its handles are
  // drawn 0.3 m in front of it, and the press must find them there, not on the level's
  // plane behind. Fractions of the ring's radius, at a few angles round it.
  struct Case {
    float radius;
    bool moves, turns;
  };
  const Case cases[] = {{0.0f, true, false}, {0.5f, true, false},  {0.85f, false, true},
                        {1.0f, false, true}, {1.15f, false, true}, {1.5f, false, false}};
  for (const Case& c : cases) {
    for (const float degrees : {0.0f, 100.0f, 215.0f}) {
      SCOPED_TRACE(testing::Message() << c.radius << " of the ring at " << degrees);
      EditorScreen ts;
      auto box = ts.put(40, 3.0f, 2.5f);
      box->translation.z = 200.0f;
      setElement(*ts.gd, ts.indexOf(box), box);
      ts.select(box);
      const float R = editorRingRadius(box->bs_radius, 1.0f);
      const float a = degrees * 3.14159265f / 180.0f;
      ts.pressAt(3.0f + c.radius * R * std::cos(a), 2.5f + c.radius * R * std::sin(a), 2.3f);
      EXPECT_EQ(ts.gd->le_move_down(), c.moves);
      EXPECT_EQ(ts.gd->le_rotate_down(), c.turns);
    }
  }
  // The ring is as large as the handle picture is drawn: 40 of its 96 pixels, the picture
  // twice the handle scale in level units per pixel.
  EXPECT_NEAR(editorRingRadius(100.0f, 1.0f), 2.0f * 1.2f * 40.0f / 100.0f, 1e-5f);
  EXPECT_NEAR(editorRingRadius(1000.0f, 1.6470588f), 2.0f * 1.35f * 1.6470588f * 40.0f / 100.0f, 1e-5f);
}

TEST(EditorTurning, TheAngleSnapsDownToSteps) {
  struct Case {
    float to, shown, stored;
  };
  for (const Case c : {Case{50.0f, 45.0f, 45.0f}, Case{-10.0f, -22.5f, -22.5f}, Case{22.0f, 0.0f, 0.0f}}) {
    SCOPED_TRACE(c.to);
    EditorScreen ts;
    auto box = ts.put(40, 0.0f, 3.0f);
    ts.select(box);
    turn(ts, box, 0.0f, c.to);
    ASSERT_TRUE(ts.gd->le_rotate_down());
    EXPECT_NEAR(box->angle, c.to, 0.5f);
    EXPECT_NEAR(box->angle - ts.gd->le_selected_element_snap_angle(), c.shown, 1e-3f);
    EXPECT_FLOAT_EQ(ts.gd->le_last_angle(), c.shown);
    ts.release(0.0f, 0.0f);
    EXPECT_NEAR(box->angle, c.stored, 1e-3f);
    EXPECT_EQ(ts.store.saves, 1);
  }
}

TEST(EditorTurning, GatesCoinsAndACrashedRiderDoNotTurnTheSameWay) {
  struct Case {
    const char* what;
    std::int32_t type;
    bool crashed, snap, turns, snaps;
  };
  const Case cases[] = {
      {"the finish", 8, false, true, false, false},       {"a coin", 15, false, true, false, false},
      {"after a crash", 40, true, true, false, false},    {"the start gate", 7, false, true, true, false},
      {"a box, snap off", 40, false, false, true, false}, {"a checkpoint", 11, false, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditorScreen ts;
    ts.gd->setIsCrashed(c.crashed);
    ts.gd->setLe_snap_on(c.snap);
    auto e = ts.put(c.type, 0.0f, 3.0f);
    ts.select(e);
    turn(ts, e, 0.0f, 50.0f);
    EXPECT_EQ(ts.gd->le_rotate_down(), c.turns);
    if (c.turns) {
      EXPECT_NEAR(e->angle, 50.0f, 0.5f);
    }
    EXPECT_EQ(ts.gd->le_selected_element_snap_angle() != 0.0f, c.snaps);
    if (c.type == 7) {
      EXPECT_NEAR(ts.gd->level_start_angle(), 50.0f, 0.5f);
    }
  }
}

TEST(EditorMirroring, ADoubleClickOnTheCentreMirrorsButGatesOnlySave) {
  struct Case {
    std::int32_t type;
    bool mirrors;
  };
  for (const Case c : {Case{40, true}, Case{11, false}, Case{16, false}}) {
    SCOPED_TRACE(c.type);
    EditorScreen ts;
    auto e = ts.put(c.type, 0.0f, 3.0f);
    ts.select(e);
    ts.gd->setDouble_tap(true);
    ts.pressAt(0.0f, 3.0f);
    EXPECT_EQ(e->mirrored, c.mirrors);
    EXPECT_EQ(ts.store.saves, 1);
    EXPECT_FALSE(ts.gd->le_move_down());
  }
}

// ---- The palette strip ----

// The pixel height of slot `slot`'s centre in the strip, from the bottom of the screen.
float slotY(std::int32_t slot) { return 768.0f - (90.0f * static_cast<float>(slot) + 45.0f); }

TEST(EditorPalette, DraggingInsideTheStripScrollsIt) {
  EditorScreen ts;
  ts.press(30.0f, slotY(2));
  ts.move(30.0f, slotY(2) + 120.0f);
  EXPECT_EQ(ts.gd->le_dash_off(), -120.0f);
  EXPECT_EQ(ts.gd->propCount(), 0);
  // Never past its first slot at the top.
  ts.move(30.0f, slotY(2) - 300.0f);
  EXPECT_EQ(ts.gd->le_dash_off(), 0.0f);
  ts.release(30.0f, slotY(2));
  EXPECT_EQ(ts.gd->propCount(), 0);
}

TEST(EditorPalette, LeavingTheStripCreatesTheSlotsKindUnderThePointer) {
  EditorScreen ts;
  ts.gd->setLe_last_angle(30.0f);
  ts.gd->setLe_last_texture_id(3);
  // Slot 8 is the first textured box (40).
  ts.press(30.0f, slotY(8));
  const GamePoint at = ts.pixelOf(3.0f, 2.0f);
  ts.move(at.x, at.y);
  ASSERT_EQ(ts.gd->propCount(), 1);
  auto e = getElement(*ts.gd, 0);
  EXPECT_EQ(e->type, 40);
  EXPECT_NEAR(e->translation.x, 300.0f, 1.0f);
  EXPECT_NEAR(e->translation.y, 200.0f, 1.0f);
  EXPECT_EQ(e->translation.z, -2.0f);
  EXPECT_EQ(e->angle, 30.0f);
  EXPECT_EQ(e->texture_id, 3);
  EXPECT_EQ(e->user_data, 140);
  // The template's outline (0.5, -0.25)-(1, 2) in the level's frame.
  EXPECT_EQ(e->edge_count, 1);
  EXPECT_EQ(e->getEdge(0), 0.25f);
  EXPECT_EQ(e->getEdge(1), -0.5f);
  EXPECT_EQ(e->getEdge(2), -2.0f);
  EXPECT_EQ(e->getEdge(3), -1.0f);
  // Selected and dragged on at once.
  EXPECT_EQ(ts.gd->le_selected_element(), 0);
  EXPECT_TRUE(ts.gd->le_move_down());
  EXPECT_FALSE(ts.gd->le_drag_down());
  ts.releaseAt(3.0f, 2.0f);
  EXPECT_EQ(ts.store.saves, 1);
}

TEST(EditorPalette, KindsWithoutTurnsOrTexturesStartPlain) {
  struct Case {
    std::int32_t slot, type;
    float angle;
    std::int32_t texture;
  };
  // Slots: 0 checkpoint 11, 2 coin 15, 3 sign 16, 8 box 40.
  for (const Case c : {Case{0, 11, 0.0f, 0}, Case{2, 15, 0.0f, 0}, Case{3, 16, 30.0f, 0}, Case{8, 40, 30.0f, 4}}) {
    SCOPED_TRACE(c.type);
    EditorScreen ts;
    ts.gd->setLe_last_angle(30.0f);
    ts.gd->setLe_last_texture_id(4);
    ts.press(30.0f, slotY(c.slot));
    ts.move(500.0f, 400.0f);
    ASSERT_EQ(ts.gd->propCount(), 1);
    auto e = getElement(*ts.gd, 0);
    EXPECT_EQ(e->type, c.type);
    EXPECT_EQ(e->angle, c.angle);
    EXPECT_EQ(e->texture_id, c.texture);
    EXPECT_EQ(e->dynamic, c.texture == 4);
    EXPECT_EQ(ts.gd->checkpoint_count(), c.type == 11 ? 1 : 0);
  }
}

TEST(EditorPalette, AKindAtItsLimitIsNotCreated) {
  EditorScreen ts;
  le_object* checkpoints = ts.gd->le_objects_at(0);
  ASSERT_EQ(checkpoints->uid, 11);
  checkpoints->max_count = 25;
  checkpoints->current_count = 25;
  ts.press(30.0f, slotY(0));
  ts.move(500.0f, 400.0f);
  EXPECT_EQ(ts.gd->propCount(), 0);
  EXPECT_FALSE(ts.gd->le_drag_down());
  EXPECT_FALSE(ts.gd->le_move_down());
}

TEST(EditorPalette, FullTablesRefuseANewElementWithOneLogLine) {
  struct Case {
    const char* what;
    std::int32_t slot;
    bool fillElements;
  };
  for (const Case c : {Case{"elements", 8, true}, Case{"checkpoints", 0, false}}) {
    SCOPED_TRACE(c.what);
    EditorScreen ts;
    if (c.fillElements) {
      for (int i = 0; i < 4000; ++i) addElement(*ts.gd, makeElement(40, 0.0f, 0.0f, 10.0f));
    } else {
      for (int i = 0; i < 200; ++i) addCheckpoint(*ts.gd, static_cast<float>(i), 0.0f, 0.0f, 9000 + i, 11);
    }
    const std::int32_t props = ts.gd->propCount();
    const std::int32_t gates = ts.gd->checkpoint_count();
    const int errorsBefore = ts.errorLines();
    ts.press(30.0f, slotY(c.slot));
    ts.move(500.0f, 400.0f);
    EXPECT_EQ(ts.gd->propCount(), props);
    EXPECT_EQ(ts.gd->checkpoint_count(), gates);
    EXPECT_EQ(ts.errorLines() - errorsBefore, 1);
    EXPECT_FALSE(ts.gd->le_move_down());
  }
}

}  // namespace
