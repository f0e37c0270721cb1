/*
 * Tests the replay tracks held in GameData: interpolating ghost and moving-prop frames for the
 * next tick, angles taken the short way round, the per-track caps that drop extra appends, and
 * event lookups by time and index. Other tests cover how addReplayFrame records bike, rider and
 * prop poses from Box2D bodies, and how resetReplay empties the tracks or, with save_ghost_replay
 * set, first copies the run's positions into the ghost track. Each test builds its own store with
 * newStore, and the recording tests add a Box2D world.
 */
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <cmath>

#include "game/world/ElementStore.h"
#include "game/world/Replay.h"
#include "tests/game/world/WorldTestSupport.h"
#include "xt/base/Angles.h"

namespace {

using xt::kPi;

// The body and the left lower leg share x and angle, and y is twice x, so one number checks every
// interpolated field.
replay_position_frame ghostFrame(std::int32_t time, float x, float angle) {
  replay_position_frame f;
  f.frame_time = time;
  f.bike_body_pos = {x, 2 * x};
  f.bike_body_angle = angle;
  f.driver_llegs2_pos = {-x, x};
  f.driver_llegs2_angle = angle;
  return f;
}

TEST(GhostInterpolation, BetweenTheFramesAroundTheNextTick) {
  struct Case {
    const char* what;
    std::int32_t t;
    bool produced;
    std::int32_t time;
    float x;
    float angle;
  };
  // Frames at 0, 2 and 4 with x 0, 10, 20 and angles 0, 170, -170.
  const Case cases[] = {
      {"t 2 is between 2 and 4 at one half", 2, true, 3, 15.0f, 180.0f},
      {"t 0 is between 0 and 2 at one half", 0, true, 1, 5.0f, 85.0f},
      // 190 degrees: the same heading as -170, reached the short way from 170.
      {"t 3 lands on the last frame", 3, true, 4, 20.0f, 190.0f},
      {"t 1 lands on a frame: the later pair", 1, true, 2, 10.0f, 170.0f},
      {"past the last frame", 4, false, 0, 0.0f, 0.0f},
      {"before the first frame", -3, false, 0, 0.0f, 0.0f},
  };
  auto gd = newStore();
  gd->replay_ghost_position_append(ghostFrame(0, 0, 0));
  gd->replay_ghost_position_append(ghostFrame(2, 10, 170));
  gd->replay_ghost_position_append(ghostFrame(4, 20, -170));
  // The result has time t + 1 and is blended at t + 1 between the surrounding pair. A target on a
  // frame uses the pair starting there; a target on the last frame gives the end of the last pair.
  // Example: t 3 targets 4, ratio 1 between 2 and 4, so x is 20 and the angle is 170 + 20 = 190.
  for (const Case& c : cases) {
    replay_position_frame out;
    out.bike_fsusp_angle = 33.0f;  // never interpolated: stays as the caller had it
    ASSERT_EQ(getReplayFrame(*gd, c.t, out), c.produced) << c.what;
    if (!c.produced) {
      // On a miss the output is left alone, so the default-built frame still reads time 0.
      EXPECT_EQ(out.frame_time, 0) << c.what;
      continue;
    }
    EXPECT_EQ(out.frame_time, c.time) << c.what;
    EXPECT_FLOAT_EQ(out.bike_body_pos.x, c.x) << c.what;
    EXPECT_FLOAT_EQ(out.bike_body_pos.y, 2 * c.x) << c.what;
    EXPECT_FLOAT_EQ(out.driver_llegs2_pos.x, -c.x) << c.what;
    EXPECT_FLOAT_EQ(out.bike_body_angle, c.angle) << c.what;
    EXPECT_FLOAT_EQ(out.driver_llegs2_angle, c.angle) << c.what;
    EXPECT_EQ(out.bike_fsusp_angle, 33.0f);
  }
}

TEST(GhostInterpolation, AnglesTakeTheShortWayRound) {
  // The angle step is taken the short way before halving and the result is not wrapped back. 170
  // to -170 steps +20 to 180, and 350 to 10 steps +20 to 360.
  const struct { float from, to, half; } cases[] = {{170, -170, 180}, {-170, 170, -180}, {10, 30, 20}, {350, 10, 360}};
  for (const auto& c : cases) {
    auto gd = newStore();
    gd->replay_ghost_position_append(ghostFrame(0, 0, c.from));
    gd->replay_ghost_position_append(ghostFrame(2, 0, c.to));
    replay_position_frame out;
    ASSERT_TRUE(getReplayFrame(*gd, 0, out));
    EXPECT_FLOAT_EQ(out.bike_body_angle, c.half) << c.from << " to " << c.to;
  }
}

TEST(GhostInterpolation, FramesWithEqualTimesGiveTheLaterFrame) {
  auto gd = newStore();
  gd->replay_ghost_position_append(ghostFrame(0, 0, 0));
  gd->replay_ghost_position_append(ghostFrame(2, 10, 10));
  gd->replay_ghost_position_append(ghostFrame(2, 30, 30));
  replay_position_frame out;
  // Target tick 2 has two frames. The later one, x 30, is the one used.
  ASSERT_TRUE(getReplayFrame(*gd, 1, out));
  EXPECT_EQ(out.frame_time, 2);
  EXPECT_EQ(out.bike_body_pos.x, 30.0f);
  EXPECT_EQ(out.bike_body_angle, 30.0f);

  auto one = newStore();
  one->replay_ghost_position_append(ghostFrame(0, 0, 0));
  EXPECT_FALSE(getReplayFrame(*one, -1, out)) << "a ghost of one frame gives nothing";
}

TEST(DynamicInterpolation, EachPropFromItsOwnFrames) {
  auto gd = newStore();
  // Prop 5 turns from 3.0 to -3.0 rad; prop 6 is recorded in between; prop 7 only from 4 on.
  gd->replay_dynamic_append({0, 5, {0, 0}, 3.0f});
  gd->replay_dynamic_append({0, 6, {100, 100}, 1.0f});
  gd->replay_dynamic_append({2, 5, {2, 4}, -3.0f});
  gd->replay_dynamic_append({2, 6, {100, 100}, 1.0f});
  gd->replay_dynamic_append({4, 7, {7, 8}, 0.5f});
  gd->replay_dynamic_append({6, 7, {9, 8}, 0.7f});

  replay_dynamic_frame out;
  // Prop 5 is blended only from its own frames, with prop 6 in between ignored. At tick 1,
  // halfway, the position is (1, 2). From 3.0 to -3.0 rad the short step is 2π - 6, about 0.28, so
  // the half lands near π.
  ASSERT_TRUE(getDynamicReplayFrame(*gd, 0, 5, out));
  EXPECT_EQ(out.frame_time, 1);
  EXPECT_EQ(out.prop_id, 5);
  EXPECT_EQ(out.position, (GamePoint{1, 2}));
  EXPECT_NEAR(std::fabs(out.angle), kPi, 1e-5) << "through pi, not through 0";

  // Before its first frame a prop stands at that frame, not at another prop's place.
  ASSERT_TRUE(getDynamicReplayFrame(*gd, 0, 7, out));
  EXPECT_EQ(out.position, (GamePoint{7, 8}));
  EXPECT_EQ(out.angle, 0.5f);
  EXPECT_EQ(out.frame_time, 1);

  replay_dynamic_frame untouched;
  untouched.frame_time = 99;
  EXPECT_FALSE(getDynamicReplayFrame(*gd, 0, 8, untouched)) << "a prop never recorded";
  // Tick 2 targets 3, after prop 5's last frame at 2. Every refused lookup leaves time 99 in
  // place.
  EXPECT_FALSE(getDynamicReplayFrame(*gd, 2, 5, untouched)) << "no frame of prop 5 after tick 3";
  EXPECT_FALSE(getDynamicReplayFrame(*gd, 6, 7, untouched)) << "past the track";
  EXPECT_EQ(untouched.frame_time, 99);
}

TEST(ReplayTracks, ResetMakesTheRunTheGhostWhenAsked) {
  auto gd = newStore();
  // Twelve positions plus one frame of each other track, all appended directly.
  for (int i = 0; i < 12; ++i) gd->replay_position_append(ghostFrame(i, i, 0));
  addSfxReplayFrame(*gd, 1, 3, 0.5f, false);
  addControlsReplayFrame(*gd, 1, true, false, false, false, false);
  addPickupReplayFrame(*gd, 1, 4);
  addParticleReplayFrame(*gd, 1, {}, {}, 1, 1, 1, 1, 1, 1);
  addBubbleReplayFrame(*gd, 1, "a", "b", {});
  gd->replay_dynamic_append({1, 2, {}, 0});

  resetReplay(*gd);  // not asked: the ghost stays empty
  EXPECT_EQ(gd->replay_ghost_position_size(), 0);
  EXPECT_EQ(gd->replay_position_size(), 0);

  for (int i = 0; i < 12; ++i) gd->replay_position_append(ghostFrame(i, i, 0));
  gd->setSave_ghost_replay(true);
  LogCapture log;
  resetReplay(*gd);
  // With save_ghost_replay set, the twelve positions are copied to the ghost track before every
  // run track is emptied.
  EXPECT_TRUE(log.contains("Saved 12 ghost frames"));
  ASSERT_EQ(gd->replay_ghost_position_size(), 12);
  EXPECT_EQ(*gd->replay_ghost_position_at(11), ghostFrame(11, 11, 0));
  for (std::int32_t size : {gd->replay_position_size(), gd->replay_controls_size(), gd->replay_sfx_size(),
                            gd->replay_dynamic_size(), gd->replay_pickup_size(), gd->replay_particle_size()}) {
    EXPECT_EQ(size, 0);
  }
  EXPECT_EQ(gd->replay_bubble_size(), 1) << "bubbles are left alone";
}

TEST(ReplayTracks, AppendsBeyondEachTrackAreDroppedQuietly) {
  auto gd = newStore();
  LogCapture log;
  // Each track gets one append past its cap. Positions, controls and particles stop at 10000, and
  // sounds, pick-ups and bubbles at 5000. The first frames are kept and nothing is logged.
  for (int i = 0; i <= 10000; ++i) {
    addReplayFrame(*gd, i);
    addControlsReplayFrame(*gd, i, false, false, false, false, false);
    addParticleReplayFrame(*gd, i, {}, {}, 0, 0, 0, 0, 0, 0);
  }
  for (int i = 0; i <= 5000; ++i) {
    addSfxReplayFrame(*gd, i, 0, 0, false);
    addPickupReplayFrame(*gd, i, 0);
    addBubbleReplayFrame(*gd, i, "", "", {});
  }
  EXPECT_EQ(gd->replay_position_size(), 10000);
  EXPECT_EQ(gd->replay_position_at(9999)->frame_time, 9999);
  EXPECT_EQ(gd->replay_controls_size(), 10000);
  EXPECT_EQ(gd->replay_particle_size(), 10000);
  EXPECT_EQ(gd->replay_sfx_size(), 5000);
  EXPECT_EQ(gd->replay_pickup_size(), 5000);
  EXPECT_EQ(gd->replay_bubble_size(), 5000);
  EXPECT_TRUE(log.lines.empty());
}

TEST(ReplayTracks, EventFramesByTime) {
  auto gd = newStore();
  addSfxReplayFrame(*gd, 5, 1, 0.5f, false);
  addSfxReplayFrame(*gd, 6, 2, 0.5f, false);
  addSfxReplayFrame(*gd, 5, 3, 0.25f, true);
  addPickupReplayFrame(*gd, 5, 42);
  addControlsReplayFrame(*gd, 5, true, false, true, false, false);
  addParticleReplayFrame(*gd, 5, {1, 2, 3}, {4, 5, 6}, 1, 2, 3, 4, 5, 6);

  // Frames are counted per time: two sounds at 5. The index picks among them in append order, so
  // index 1 is the third append. An index or time with no frame gives frame_time -1.
  EXPECT_EQ(getSfxReplayFrameCount(*gd, 5), 2);
  EXPECT_EQ(getSfxReplayFrameCount(*gd, 7), 0);
  EXPECT_EQ(getSfxReplayFrame(*gd, 5, 1), (replay_sfx_frame{5, 3, 0.25f, true}));
  EXPECT_EQ(getSfxReplayFrame(*gd, 5, 2).frame_time, -1);
  EXPECT_EQ(getSfxReplayFrame(*gd, 5, -1).frame_time, -1);
  EXPECT_EQ(getPickupReplayFrameCount(*gd, 5), 1);
  EXPECT_EQ(getPickupReplayFrame(*gd, 5, 0).prop_id, 42);
  EXPECT_EQ(getPickupReplayFrame(*gd, 5, 1), (replay_pickup_frame{-1, 0}));
  EXPECT_EQ(getControlsReplayFrameCount(*gd, 5), 1);
  EXPECT_EQ(getControlsReplayFrame(*gd, 5, 0), (replay_controls_frame{5, true, false, true, false, false}));
  EXPECT_EQ(getControlsReplayFrame(*gd, 4, 0).frame_time, -1);
  EXPECT_EQ(getParticleReplayFrameCount(*gd, 5), 1);
  EXPECT_EQ(getParticleReplayFrame(*gd, 5, 0).direction, (GameVec3{4, 5, 6}));
  EXPECT_EQ(getParticleReplayFrame(*gd, 6, 0).frame_time, -1);
}

TEST(ReplayTracks, LengthAndGhostRunningTime) {
  auto gd = newStore();
  // replayLength is the last position frame's time, 0 for an empty track. isGhostForFrame holds up
  // to the ghost's last time, and only at 0 when there is no ghost.
  EXPECT_EQ(replayLength(*gd), 0);
  EXPECT_TRUE(isGhostForFrame(*gd, 0));
  EXPECT_FALSE(isGhostForFrame(*gd, 1));
  gd->replay_position_append(ghostFrame(0, 0, 0));
  gd->replay_position_append(ghostFrame(40, 0, 0));
  EXPECT_EQ(replayLength(*gd), 40);
  gd->replay_ghost_position_append(ghostFrame(0, 0, 0));
  gd->replay_ghost_position_append(ghostFrame(30, 0, 0));
  EXPECT_TRUE(isGhostForFrame(*gd, 30));
  EXPECT_FALSE(isGhostForFrame(*gd, 31));
}

class RecordingWorld : public ::testing::Test {
 protected:
  b2Body* body(float x, float y, float angle = 0.0f) {
    // A dynamic body at the given pose. The world is never stepped, so positions stay as set.
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(x, y);
    def.angle = angle;
    return world.CreateBody(&def);
  }
  b2World world{b2Vec2(-9.81f, 0.0f)};
  std::unique_ptr<GameData> gd = newStore();
};

TEST_F(RecordingWorld, RecordsBikeAndRiderPosesInTheLevelFrame) {
  // Positions are turned into the level frame, (x, y) becoming (-y, x), so (1, 2) records as (-2,
  // 1). Angles go to degrees. The rider's torso angle 0.75 rad is the body's 0.5 plus driver_angle
  // 0.25. Limb points are midpoints, e.g. armm (2, 2) and arme (4, 0) give (3, 1), recorded as
  // (-1, 3).
  gd->setMainBody(body(1.0f, 2.0f, 0.5f));
  gd->setFrontWheelBody(body(3.0f, 4.0f, -0.25f));
  gd->setBackWheelBody(body(5.0f, 6.0f, 2.0f * kPi + 0.1f));  // a whole turn on the sweep
  gd->setDriver_pos({1.0f, 3.0f});
  gd->setDriver_angle(0.25f);
  gd->setHead_pos({2.0f, 4.0f});
  gd->setHead_angle(kPi / 2);
  gd->setArmb({0, 0});
  gd->setArmm({2, 2});
  gd->setArme({4, 0});
  gd->setLegb({0, 0});
  gd->setLegm({0, 2});
  gd->setLege({0, 4});
  gd->setDriver_angle_leg_r_s1(0.0f);
  addReplayFrame(*gd, 9);

  ASSERT_EQ(gd->replay_position_size(), 1);
  const replay_position_frame& f = *gd->replay_position_at(0);
  EXPECT_EQ(f.frame_time, 9);
  EXPECT_EQ(f.bike_body_pos, (GamePoint{-2.0f, 1.0f}));
  EXPECT_NEAR(f.bike_body_angle, 0.5f * 180.0f / kPi, 1e-4);
  EXPECT_EQ(f.bike_fwheel_pos, (GamePoint{-4.0f, 3.0f}));
  // 2π + 0.1 is recorded as 0.1 rad in degrees: the angle is read from the body's rotation, which
  // drops the whole turn.
  EXPECT_NEAR(f.bike_bwheel_angle, 0.1f * 180.0f / kPi, 1e-3) << "from the rotation, not the sweep";
  EXPECT_EQ(f.driver_body_pos, (GamePoint{-3.0f, 1.0f}));
  EXPECT_NEAR(f.driver_body_angle, 0.75f * 180.0f / kPi, 1e-4);
  EXPECT_EQ(f.driver_head_pos, (GamePoint{-4.0f, 2.0f}));
  EXPECT_NEAR(f.driver_head_angle, 90.0f, 1e-4);
  EXPECT_EQ(f.driver_rarms1_pos, (GamePoint{-1.0f, 1.0f}));
  EXPECT_EQ(f.driver_larms2_pos, (GamePoint{-1.0f, 3.0f}));
  EXPECT_EQ(f.driver_llegs2_pos, (GamePoint{-3.0f, 0.0f}));
  EXPECT_NEAR(f.driver_rlegs1_angle, 90.0f, 1e-4);
  EXPECT_EQ(f.driver_rlegs1_angle, f.driver_llegs1_angle);
}

TEST_F(RecordingWorld, AfterACrashTheRiderKeepsItsLastRecordedPose) {
  gd->setMainBody(body(1.0f, 2.0f));
  gd->setHead_pos({2.0f, 4.0f});
  addReplayFrame(*gd, 1);
  // Once crashed, the rider fields repeat the last frame while the bike still follows its body.
  // The head stays at (-4, 2) though head_pos moved.
  gd->setIsCrashed(true);
  gd->setHead_pos({50.0f, 50.0f});
  gd->mainBody()->SetTransform(b2Vec2(7.0f, 8.0f), 0.0f);
  addReplayFrame(*gd, 2);
  const replay_position_frame& f = *gd->replay_position_at(1);
  EXPECT_EQ(f.frame_time, 2);
  EXPECT_EQ(f.bike_body_pos, (GamePoint{-8.0f, 7.0f}));
  EXPECT_EQ(f.driver_head_pos, (GamePoint{-4.0f, 2.0f}));
}

TEST_F(RecordingWorld, RecordsMovingPropsThatHaveABody) {
  auto moving = makeElement(20);
  moving->dynamic = true;
  moving->bBody = body(3.0f, -1.0f, 0.3f);
  auto unbuilt = makeElement(20);
  unbuilt->dynamic = true;  // its fixtures are not built yet
  auto gone = makeElement(20);
  gone->dynamic = true;
  gone->removed = true;
  gone->bBody = body(0, 0);
  auto still = makeElement(20);
  still->bBody = body(0, 0);
  for (auto& e : {moving, unbuilt, gone, still}) addElement(*gd, e);
  // Only the element that is dynamic, not removed and has a body is recorded. Its position (3, -1)
  // is not rotated and its angle stays in radians.
  addReplayFrame(*gd, 4);
  ASSERT_EQ(gd->replay_dynamic_size(), 1);
  const replay_dynamic_frame& f = *gd->replay_dynamic_at(0);
  EXPECT_EQ(f.frame_time, 4);
  EXPECT_EQ(f.prop_id, moving->uid);
  EXPECT_EQ(f.position, (GamePoint{3.0f, -1.0f}));
  EXPECT_NEAR(f.angle, 0.3f, 1e-6);
}

}  // namespace
