// The rider, bike and element poses the drawing and the shadows share: the ragdoll and the
// recorded frames must draw a rider exactly where the live pose drew it.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <cmath>
#include <memory>

#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/world/Animations.h"
#include "game/world/Motorbike.h"
#include "game/world/Ragdoll.h"
#include "game/world/Replay.h"
#include "game/world/myElement.h"
#include "render/ElementPose.h"
#include "render/RiderPose.h"

namespace {

struct PoseWorld {
  PoseWorld() {
    gd->setMyWorld(world.get());
    gd->setAnimator(std::make_shared<Animations>());
    gd->setGame_state(kStateRiding);
    createMotorbike(*gd, 2.0f, 1.0f, 0.0f);
    // A seated rider, leaning a little, as the pose code leaves one.
    const b2Vec2 p = gd->mainBody()->GetPosition();
    gd->setDriver_angle(-0.6f);
    gd->setDriver_pos({p.x + 0.35f, p.y + 0.2f});
    gd->setHead_pos({p.x + 0.6f, p.y - 0.05f});
    gd->setHead_angle(0.1f);
    gd->setArmb({p.x + 0.55f, p.y + 0.1f});
    gd->setArmm({p.x + 0.45f, p.y - 0.2f});
    gd->setArme({p.x + 0.3f, p.y - 0.45f});
    gd->setDriver_angle_arm_r_s1(std::atan2(-0.3f, -0.1f) + 1.5707964f);
    gd->setDriver_angle_arm_r_s2(std::atan2(-0.25f, -0.15f) + 1.5707964f);
    gd->setLegb({p.x + 0.2f, p.y + 0.25f});
    gd->setLegm({p.x + 0.1f, p.y - 0.15f});
    gd->setLege({p.x - 0.2f, p.y - 0.3f});
    gd->setDriver_angle_leg_r_s1(std::atan2(-0.4f, -0.1f) + 1.5707964f);
    gd->setDriver_angle_leg_r_s2(std::atan2(-0.15f, -0.3f) + 1.5707964f);
  }
  std::unique_ptr<b2World> world = std::make_unique<b2World>(b2Vec2(0.0f, 0.0f));
  std::unique_ptr<GameData> gd = std::make_unique<GameData>();
};

void expectSameMatrix(const xt::Mat4& a, const xt::Mat4& b, const char* what, int part) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], 2e-3f) << what << " part " << part << " element " << i;
}

}  // namespace

TEST(RiderPose, RagdollAtItsStartDrawsWhereTheLivePoseDid) {
  PoseWorld w;
  xt::Mat4 live[kRiderPartCount];
  for (int part = 0; part < kRiderPartCount; ++part) riderPartTransforms(*w.gd, live[part], part);
  createDriver(*w.gd, false);
  w.gd->setIsCrashed(true);
  w.gd->setDriverCreated(true);
  for (int part = 0; part < kRiderPartCount; ++part) {
    xt::Mat4 ragdoll;
    riderPartTransforms(*w.gd, ragdoll, part);
    expectSameMatrix(ragdoll, live[part], "ragdoll", part);
    EXPECT_FLOAT_EQ(ragdoll.m[14], kRiderPartDepth[part]);
  }
  // Once the ragdoll moves, the drawing follows it, not the pose fields.
  w.gd->ragdollArmR1()->SetTransform(w.gd->ragdollArmR1()->GetPosition() + b2Vec2(1.0f, 0.0f), 0.0f);
  xt::Mat4 moved;
  riderPartTransforms(*w.gd, moved, 2);
  EXPECT_NEAR(moved.m[13], live[2].m[13] + 100.0f, 1e-3f);
  // The arm box lies along its body's x: at body angle 0 the mesh is drawn a quarter turn on.
  EXPECT_NEAR(moved.m[0], 0.0f, 1e-6f);
  EXPECT_NEAR(moved.m[1], 1.0f, 1e-6f);
}

TEST(RiderPose, RecordedFramesDrawWhereTheLivePoseDid) {
  PoseWorld w;
  w.gd->setReplay_step(1);
  addReplayFrame(*w.gd, 0);
  addReplayFrame(*w.gd, 4);
  const replay_position_frame f = *w.gd->replay_position_at(1);
  for (int part = 0; part < kRiderPartCount; ++part) {
    expectSameMatrix(partMatrix(riderPartPoseFromFrame(f, part), kRiderPartDepth[part]),
                     partMatrix(riderPartLivePose(*w.gd, part), kRiderPartDepth[part]), "frame", part);
  }
  const BikePose live = liveBikePose(*w.gd), recorded = bikePoseFromFrame(f);
  for (int kind = 0; kind < 7; ++kind) {
    expectSameMatrix(partMatrix(bikePartPose(recorded, kind), 0), partMatrix(bikePartPose(live, kind), 0), "bike",
                     kind);
  }

  // In the replay state the same frame, once it is the ghost, drives riderPartTransforms.
  resetReplay(*w.gd);  // nothing saved: save_ghost_replay is off
  w.gd->replay_ghost_position_append(f);
  replay_position_frame later = f;
  later.frame_time = 8;
  w.gd->replay_ghost_position_append(later);
  for (const auto& [t, expectFrame] : {std::pair{0, false}, {3, true}, {7, true}, {8, false}}) {
    w.gd->setGame_frame_count(t);
    w.gd->setGame_state(kStateReplay);
    replay_position_frame now;
    EXPECT_EQ(replayFrameNow(*w.gd, now), expectFrame) << t;
    w.gd->setGame_state(kStateRiding);
    EXPECT_FALSE(replayFrameNow(*w.gd, now)) << t;
  }
  w.gd->setGame_state(kStateReplay);
  w.gd->setGame_frame_count(5);
  w.gd->mainBody()->SetTransform(b2Vec2(50.0f, 50.0f), 1.0f);  // the live bike is elsewhere
  xt::Mat4 m;
  riderPartTransforms(*w.gd, m, 7);
  expectSameMatrix(m, partMatrix(riderPartPoseFromFrame(f, 7), 14.0f), "replay", 7);
  bikePartTransforms(*w.gd, m, 1);
  expectSameMatrix(m, partMatrix(recorded.front, 0.0f), "replay bike", 1);
}

TEST(RiderPose, BikePartsFollowTheirBodies) {
  PoseWorld w;
  w.gd->mainBody()->SetTransform(b2Vec2(1.0f, 2.0f), 0.5f);
  w.gd->frontWheelBody()->SetTransform(b2Vec2(1.5f, 2.5f), 2.0f);
  w.gd->backWheelBody()->SetTransform(b2Vec2(0.5f, 1.5f), -1.0f);
  struct Case {
    int kind;
    float x, y, angle;
  };
  for (const Case& c : {Case{0, 1.0f, 2.0f, 0.5f},
                        {1, 1.5f, 2.5f, 2.0f},
                        {5, 1.5f, 2.5f, 2.0f},
                        {2, 0.5f, 1.5f, -1.0f},
                        {6, 0.5f, 1.5f, -1.0f},
                        {3, 1.5f, 2.5f, 0.5f},
                        {4, 0.5f, 1.5f, 0.5f}}) {
    xt::Mat4 m;
    bikePartTransforms(*w.gd, m, c.kind);
    EXPECT_NEAR(m.m[12], -100.0f * c.y, 1e-3f) << c.kind;
    EXPECT_NEAR(m.m[13], 100.0f * c.x, 1e-3f) << c.kind;
    EXPECT_NEAR(std::atan2(m.m[1], m.m[0]), c.angle, 1e-5f) << c.kind;
  }
  // The editor stands the frame at the level start, in the stored convention, and the
  // back wheel where a new bike's back wheel body stands: its offset turned with the frame.
  w.gd->setGame_state(kStateEditor);
  w.gd->setLevel_start({3.0f, 4.0f});
  w.gd->setLevel_start_angle(90.0f);
  xt::Mat4 m;
  bikePartTransforms(*w.gd, m, 0);
  EXPECT_NEAR(m.m[12], 300.0f, 1e-3f);
  EXPECT_NEAR(m.m[13], 400.0f, 1e-3f);
  EXPECT_NEAR(m.m[1], 1.0f, 1e-6f);
  bikePartTransforms(*w.gd, m, 2);
  EXPECT_NEAR(m.m[12], 300.0f + 100.0f * -kWheelOffsetX, 1e-3f);
  EXPECT_NEAR(m.m[13], 400.0f - 100.0f * kBackWheelOffsetY, 1e-3f);
  EXPECT_NEAR(m.m[1], 1.0f, 1e-6f);
}

TEST(RiderPose, FigureRidesBehindTheSeatAndFallsWithItsBody) {
  PoseWorld w;
  w.gd->mainBody()->SetTransform(b2Vec2(1.0f, 2.0f), 0.3f);
  float p[2], a = 0.0f;
  figureDrawPose(*w.gd, p, &a);
  const float c = std::cos(0.3f), s = std::sin(0.3f);
  EXPECT_NEAR(p[0], -100.0f * (2.0f + 0.6f * c + 0.3f * s), 1e-3f);
  EXPECT_NEAR(p[1], 100.0f * (1.0f + 0.3f * c - 0.6f * s), 1e-3f);
  EXPECT_FLOAT_EQ(a, 0.3f);
  b2BodyDef def;
  def.position = b2Vec2(-3.0f, 7.0f);
  def.angle = 1.0f;
  w.gd->setPellinoBody(w.world->CreateBody(&def));
  w.gd->setIsCrashed(true);
  w.gd->setDriverCreated(true);
  figureDrawPose(*w.gd, p, &a);
  EXPECT_NEAR(p[0], -700.0f, 1e-3f);
  EXPECT_NEAR(p[1], -300.0f, 1e-3f);
  EXPECT_NEAR(a, 1.0f, 1e-6f);
  // The shadow's pose stays on the bike.
  figureBikePose(*w.gd, p, &a);
  EXPECT_NEAR(a, 0.3f, 1e-6f);
}

TEST(ElementPose, MirroredBodiesTurnTheOtherWayAndSnapsMoveBack) {
  PoseWorld w;
  myElement e;
  e.translation = {10.0f, 20.0f, 3.0f};
  e.angle = 15.0f;
  e.dynamic = true;
  b2BodyDef def;
  def.type = b2_dynamicBody;
  def.position = b2Vec2(1.0f, -2.0f);
  def.angle = 0.5f;
  e.bBody = w.world->CreateBody(&def);
  const float bodyDegrees = 0.5f * 180.0f / 3.14159265f;
  ElementPlace p = elementPlace(*w.gd, e, 0);
  EXPECT_FLOAT_EQ(p.x, 200.0f);
  EXPECT_FLOAT_EQ(p.y, 100.0f);
  EXPECT_FLOAT_EQ(p.z, 3.0f);
  EXPECT_NEAR(p.angle, 15.0f + bodyDegrees, 1e-4f);
  e.mirrored = true;
  EXPECT_NEAR(elementPlace(*w.gd, e, 0).angle, 15.0f - bodyDegrees, 1e-4f);
  // A mirrored matrix turns x and z over; the rotation still comes last.
  xt::Mat4 m;
  elementTransform(*w.gd, m, e, 7);
  EXPECT_NEAR(m.m[0], -std::cos((15.0f - bodyDegrees) * 3.14159265f / 180.0f), 1e-5f);
  EXPECT_FLOAT_EQ(m.m[10], -1.0f);
  EXPECT_FLOAT_EQ(m.m[14], 3.0f);  // no depth offset outside the snap preview

  // Outside riding a dynamic element keeps its placed pose; the editor's snap moves it back.
  w.gd->setGame_state(kStateEditor);
  w.gd->setLe_snap_on(true);
  w.gd->setLe_selected_element(7);
  w.gd->setLe_selected_element_snap_position({1.0f, 2.0f});
  w.gd->setLe_selected_element_snap_angle(5.0f);
  bool snapped = false;
  p = elementPlace(*w.gd, e, 7, &snapped);
  EXPECT_TRUE(snapped);
  EXPECT_FLOAT_EQ(p.x, 9.0f);
  EXPECT_FLOAT_EQ(p.y, 18.0f);
  EXPECT_FLOAT_EQ(p.angle, 10.0f);
  elementTransform(*w.gd, m, e, 107);
  EXPECT_FLOAT_EQ(m.m[14], 3.0f);
  elementTransform(*w.gd, m, e, 7);
  EXPECT_FLOAT_EQ(m.m[14], 3.0f + 7 * 0.03f);
  EXPECT_FLOAT_EQ(elementDepthOffset(107), elementDepthOffset(7));
}
