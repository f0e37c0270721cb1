// Contact scenes: a bike in a world stepped at 1/30 s, meeting props made to order.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "game/world/Animations.h"
#include "game/world/ContactRules.h"
#include "game/world/Motorbike.h"
#include "game/world/Particles.h"
#include "tests/game/state/TestSupport.h"
#include "tests/game/world/RaceTestSupport.h"

using namespace physics;

namespace {

// The front of the front wheel of a level bike at the origin, along -y.
constexpr float kWheelFront = kFrontWheelOffsetY - 0.25f;

// A bike at the origin rolling to the front at `speed` towards a prop `gap` metres ahead of
// its front wheel; steps until the prop is queued, the bike crashes or a second passes.
struct RideInto {
  RideInto(std::int32_t code, float speed, float gap = 0.01f, bool sensor = false) {
    createMotorbike(*race.gd, 0.0f, 0.0f, 0.0f);
    parkRiderProbe(*race.gd);
    prop = race.prop(kUid, code, b2Vec2(kWheelOffsetX, kWheelFront - gap - 0.1f - kPolygonRadius), 0.2f, 0.1f, sensor);
    setBikeVelocity(*race.gd, b2Vec2(0.0f, -speed));
  }
  // Steps until something happened; the number of steps taken.
  int rideUntilTouch(int maxSteps = 30) {
    for (int i = 1; i <= maxSteps; ++i) {
      race.step();
      if (race.gd->econtact_count() > 0 || race.gd->isCrashed()) return i;
    }
    return maxSteps;
  }
  static constexpr std::int32_t kUid = 42;
  RaceWorld race;
  b2Body* prop = nullptr;
};

// Only the rider probe moves, far above the bike, onto a bomb, until the race ends.
void dropRiderOntoBomb(RaceWorld& race) {
  GameData& gd = *race.gd;
  createMotorbike(gd, 0.0f, 0.0f, 0.0f);
  b2Body* probe = gd.driverCollisionBody();
  probe->SetTransform(b2Vec2(3.0f, 0.0f), 0.0f);
  probe->SetLinearVelocity(b2Vec2(0.0f, -0.3f));
  race.prop(7, kFixtureBomb, b2Vec2(3.0f, -0.1f - 0.1f - 0.02f), 0.1f, 0.1f);
  for (int i = 0; i < 30 && !gd.isCrashed(); ++i) race.step();
}

}  // namespace

TEST(ContactRules, BarrelExplodesAtWalkingPaceBombNeedsAHardHit) {
  struct Case {
    std::int32_t code;
    float speed;
    bool explodes;
  };
  for (const Case c :
       {Case{kFixtureBarrel, 0.5f, true}, Case{kFixtureBomb, 0.5f, false}, Case{kFixtureBomb, 6.0f, true}}) {
    LogCapture log;
    RideInto scene(c.code, c.speed);
    scene.rideUntilTouch();
    GameData& gd = *scene.race.gd;
    EXPECT_EQ(gd.isCrashed(), c.explodes) << c.code << " " << c.speed;
    EXPECT_EQ(gd.was_impact_explode(), c.explodes);
    EXPECT_EQ(gd.total_times_exploded(), c.explodes ? 1 : 0);
    EXPECT_EQ(gd.total_times_crashed(), 0);
    EXPECT_EQ(log.contains("explosion!!!"), c.explodes);
    EXPECT_EQ(gd.econtact_count(), 0);  // neither is queued: the riding tick blows them up
    if (c.explodes) {
      // The blast is where the wheel met it, and the engine dies without a cheer.
      EXPECT_NEAR(gd.impact_position().y, kWheelFront - 0.01f, 0.2f);
      EXPECT_EQ(scene.race.sound.count("engine-stop"), 1);
      EXPECT_EQ(scene.race.sound.count("engine-down 1 0.5"), 1);
      EXPECT_EQ(scene.race.sound.count("crowd"), 0);
      EXPECT_FLOAT_EQ(gd.le_cam_change_timer(), 120.0f);
      EXPECT_TRUE(gd.controls_enabled());
    }
  }
}

// The preferences file may hold any count: one more explosion keeps the largest, never
// wraps it negative.
TEST(ContactRules, ALifetimeCountAtItsLimitStaysThere) {
  RaceWorld race;
  GameData& gd = *race.gd;
  gd.setTotal_times_exploded(INT32_MAX);
  dropRiderOntoBomb(race);
  ASSERT_TRUE(gd.was_impact_explode());
  EXPECT_EQ(gd.total_times_exploded(), INT32_MAX);
}

TEST(ContactRules, TheRiderSetsABombOffAtAnySpeed) {
  RaceWorld race;
  GameData& gd = *race.gd;
  dropRiderOntoBomb(race);
  EXPECT_TRUE(gd.isCrashed());
  EXPECT_TRUE(gd.was_impact_explode());
  EXPECT_EQ(gd.total_times_exploded(), 1);
  EXPECT_EQ(gd.total_times_crashed(), 0);  // exploded first; no second outcome
}

TEST(ContactRules, PumpkinHitHardIsQueuedAndLetThroughSoftlyItBlocks) {
  {
    RideInto scene(kFixturePumpkin, 3.0f);
    scene.rideUntilTouch();
    GameData& gd = *scene.race.gd;
    ASSERT_EQ(scene.race.queued(), std::vector<std::int32_t>{RideInto::kUid});
    EXPECT_FALSE(gd.isCrashed());
    // In the step it was hit, the bike went on as if it were not there.
    EXPECT_LT(gd.frontWheelBody()->GetLinearVelocity().y, -2.5f);
  }
  {
    RideInto scene(kFixturePumpkin, 2.0f);
    scene.rideUntilTouch(15);
    GameData& gd = *scene.race.gd;
    EXPECT_TRUE(scene.race.queued().empty());
    EXPECT_FALSE(gd.isCrashed());
    EXPECT_GT(gd.frontWheelBody()->GetLinearVelocity().y, -1.0f);  // stopped by it
    EXPECT_GT(gd.frontWheelBody()->GetPosition().y, kFrontWheelOffsetY - 0.1f);
  }
}

TEST(ContactRules, MovingPropIsQueuedOnlyAboveItsThreshold) {
  for (const float speed : {2.0f, 3.0f}) {
    RideInto scene(kFixtureDynamicProp, speed);
    scene.rideUntilTouch(15);
    EXPECT_EQ(scene.race.queued().size(), speed > 2.5f ? 1u : 0u) << speed;
    EXPECT_FALSE(scene.race.gd->isCrashed());
  }
}

TEST(ContactRules, PickupSensorCollectsCoinsButNotSolidTextureThreeProps) {
  struct Case {
    std::int32_t code;
    bool sensor;
    bool crashed;
    bool queued;
  };
  for (const Case c : {Case{kFixtureCoin, true, false, true}, Case{kFixtureTexture3Prop, false, false, false},
                       Case{kFixtureNitro, true, false, true}, Case{kFixtureGoldenFigure, true, false, true},
                       Case{kFixtureCoin, true, true, false}, Case{kFixtureSign, true, false, false},
                       Case{kFixtureCheckpoint, true, false, false}, Case{kFixtureBackWall, true, false, false}}) {
    RaceWorld race;
    GameData& gd = *race.gd;
    gd.setPlayer_checkpoints(1);  // the wide pick-up reach
    createMotorbike(gd, 0.0f, 0.0f, 0.0f);
    parkRiderProbe(gd);
    gd.setIsCrashed(c.crashed);
    // Within the pick-up sensor (0.5 up from the frame's centre), clear of the frame.
    race.prop(9, c.code, b2Vec2(0.4f, 0.0f), 0.05f, 0.05f, c.sensor);
    race.step();
    EXPECT_EQ(race.queued().size(), c.queued ? 1u : 0u) << c.code << " crashed " << c.crashed;
    EXPECT_FALSE(gd.isCrashed() && !c.crashed);
  }
  // The frame itself does collect a texture-3 prop.
  RideInto scene(kFixtureTexture3Prop, 1.0f);
  scene.rideUntilTouch();
  EXPECT_EQ(scene.race.queued(), std::vector<std::int32_t>{RideInto::kUid});
}

TEST(ContactRules, WheelLandingPushesTheCameraByItsSpeed) {
  struct Case {
    std::int32_t code;
    float speed;
    bool sensor;
    float timer;
    std::int32_t strong;
  };
  for (const Case c : {Case{kFixtureEdge, 4.0f, false, 4.4f, 1}, Case{kFixtureStaticSolid, 4.0f, false, 4.4f, 2},
                       Case{kFixtureEdge, 20.0f, false, 15.0f, 1}, Case{kFixtureEdge, 3.0f, false, 0.0f, 0},
                       // A sensor has no contact point and so no impact speed.
                       Case{kFixtureEdge, 20.0f, true, 0.0f, 0}}) {
    RaceWorld race;
    GameData& gd = *race.gd;
    // The front wheel just touching the ground top at x = 0, falling at `speed` (alone, so
    // the frame's swing cannot bring the back wheel down harder within the step).
    createMotorbike(gd, -kWheelOffsetX + 0.25f + kPolygonRadius - 0.001f, 0.0f, 0.0f);
    parkRiderProbe(gd);
    race.prop(1, c.code, b2Vec2(-1.0f, 0.0f), 1.0f, 5.0f, c.sensor);
    gd.frontWheelBody()->SetLinearVelocity(b2Vec2(-c.speed, 0.0f));
    race.step();
    EXPECT_NEAR(gd.push_cam_timer(), c.timer, 1e-5f) << c.code << " " << c.speed;
    EXPECT_FLOAT_EQ(gd.push_cam_timer_full(), gd.push_cam_timer());
    EXPECT_EQ(gd.push_cam(), c.timer > 0.0f);
    EXPECT_EQ(gd.was_impact_strong(), c.strong);
    if (!c.sensor) {
      EXPECT_EQ(gd.actual_surface(), c.code);
    }
  }
}

TEST(ContactRules, ImpactSpeedOfASensorContactIsZero) {
  RideInto scene(kFixtureEdge, 5.0f, 0.01f, true);
  scene.rideUntilTouch(3);
  b2ContactEdge* edge = scene.race.gd->frontWheelBody()->GetContactList();
  ASSERT_NE(edge, nullptr);
  float speed = -1.0f;
  b2Vec2 point(7.0f, 7.0f);
  EXPECT_FALSE(impactSpeed(edge->contact, &speed, &point));
  EXPECT_EQ(speed, 0.0f);
  EXPECT_EQ(point, b2Vec2(7.0f, 7.0f));
}

TEST(ContactRules, RiderHittingTheGroundCrashes) {
  RaceWorld race;
  GameData& gd = *race.gd;
  gd.setAnimator(std::make_shared<Animations>());
  gd.animator()->setFrame(60);
  createMotorbike(gd, 5.0f, 0.0f, 0.0f);
  race.prop(1, kFixtureEdge, b2Vec2(-1.0f, 0.0f), 1.0f, 20.0f);
  // The rider probe alone, flung at the ground.
  gd.driverCollisionBody()->SetTransform(b2Vec2(0.12f, 3.0f), 0.0f);
  gd.driverCollisionBody()->SetLinearVelocity(b2Vec2(-2.0f, 0.0f));
  gd.setAcc_down(true);
  for (int i = 0; i < 10 && !gd.isCrashed(); ++i) race.step();
  EXPECT_TRUE(gd.isCrashed());
  EXPECT_FALSE(gd.was_impact_explode());
  EXPECT_EQ(gd.total_times_crashed(), 1);
  EXPECT_EQ(gd.race_finished_frame(), 60);
  EXPECT_FLOAT_EQ(gd.race_finished_time(), 2000.0f);
  EXPECT_FALSE(gd.acc_down());
  EXPECT_NEAR(gd.impact_position().x, 0.0f, 0.05f);
  EXPECT_NEAR(gd.impact_position().y, 3.0f, 0.25f);
  EXPECT_EQ(race.sound.count("crowd 0.8"), 2);
  EXPECT_EQ(race.sound.count("engine-down 1 0.5"), 1);
  // A finished race keeps its time and its controls.
  RaceWorld finished;
  finished.gd->setIsFinished(true);
  finished.gd->setRace_finished_frame(7);
  createMotorbike(*finished.gd, 5.0f, 0.0f, 0.0f);
  finished.prop(1, kFixtureStaticSolid, b2Vec2(-1.0f, 0.0f), 1.0f, 20.0f);
  finished.gd->driverCollisionBody()->SetTransform(b2Vec2(0.12f, 3.0f), 0.0f);
  finished.gd->driverCollisionBody()->SetLinearVelocity(b2Vec2(-2.0f, 0.0f));
  for (int i = 0; i < 10 && !finished.gd->isCrashed(); ++i) finished.step();
  EXPECT_TRUE(finished.gd->isCrashed());
  EXPECT_EQ(finished.gd->race_finished_frame(), 7);
  EXPECT_FALSE(finished.gd->controls_enabled());
}

TEST(ContactRules, WheelsOnTheGroundCountAsDownAndRaiseImpacts) {
  RaceWorld race(b2Vec2(-9.81f, 0.0f));
  GameData& gd = *race.gd;
  createMotorbike(gd, -kWheelOffsetX + 0.25f + kPolygonRadius - 0.001f, 0.0f, 0.0f);
  parkRiderProbe(gd);
  race.prop(1, kFixtureEdge, b2Vec2(-1.0f, 0.0f), 1.0f, 5.0f);
  setBikeVelocity(gd, b2Vec2(-3.0f, 0.0f));
  for (int i = 0; i < 5; ++i) race.step();
  EXPECT_EQ(gd.front_wheel_down_life(), 3);
  EXPECT_EQ(gd.back_wheel_down_life(), 3);
  EXPECT_TRUE(gd.was_impact());
  EXPECT_EQ(gd.was_impact_delay(), 4);
  EXPECT_FALSE(gd.isCrashed());
}

TEST(ContactRules, WreckRaisesDustAndKnocksOnlyAtARealContactPoint) {
  struct Case {
    bool sensor;
    bool knock;
  };
  for (const Case c : {Case{false, true}, Case{true, false}}) {
    RaceWorld race;
    GameData& gd = *race.gd;
    gd.setRandomSource(scriptedDraws({2000000000u}));  // r close to 1: sound 33
    createMotorbike(gd, 0.0f, 0.0f, 0.0f);
    parkRiderProbe(gd);
    gd.setIsCrashed(true);
    gd.setDriverCreated(true);
    // The frame falls onto ground ahead of it, the wheels held clear.
    race.prop(1, kFixtureEdge, b2Vec2(-0.12f - kPolygonRadius - 0.01f - 1.0f, 3.0f), 1.0f, 0.3f, c.sensor);
    gd.mainBody()->SetTransform(b2Vec2(0.0f, 3.0f), 0.0f);
    gd.mainBody()->SetLinearVelocity(b2Vec2(-3.0f, 0.0f));
    for (int i = 0; i < 3; ++i) race.step();
    // Each frame fixture that lands knocks once.
    const int knocks = race.sound.count("sfx 33 0.1 0");
    EXPECT_EQ(knocks > 0, c.knock) << c.sensor;
    EXPECT_EQ(static_cast<int>(race.sound.calls.size()), knocks);
    EXPECT_EQ(gd.replay_sfx_frames_count(), knocks);
    EXPECT_EQ(gd.replay_particle_frames_count() > 0, c.knock);
    EXPECT_EQ(gd.particle_count(), gd.replay_particle_frames_count());
    if (c.knock) {
      EXPECT_FLOAT_EQ(gd.replay_sfx_at(0)->sfx_volume, 0.2f);
    }
  }
}
