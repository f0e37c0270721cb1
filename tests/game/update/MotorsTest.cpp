// The crash break-up, the wheel torques and brakes, the world step and the impact sounds.
#include <box2d/box2d.h>

#include <cmath>

#include "game/world/Ragdoll.h"
#include "game/world/Replay.h"
#include "game/world/physics/Physics.h"
#include "tests/game/update/RidingTestSupport.h"

namespace ridingtest {
namespace {

using physics::BodyKind;

// Fixture that adds only torqueOn to RidingFixture; each torque expectation in this file reads the
// push that driveMotors left on a wheel through it, and because torqueOn steps the whole world,
// every body moves by one tiny step when it is called.
class MotorsTest : public RidingFixture {
 protected:
  // The torque on `body` since the last step: a tiny step turns it into spin (no damping
  // for the tiny step's length, far from Box2D's rotation limit) and the spin back into
  // torque.
  float torqueOn(b2Body* body) {
    // The spin before the step is the baseline; only the change across the step is credited to the
    // pending torque.
    const float w0 = body->GetAngularVelocity();
    const float dt = 1e-4f;
    world->Step(dt, 1, 1);
    const float w1 = body->GetAngularVelocity();
    // Box2D divides the integrated spin by 1 + dt·angularDamping, so multiplying w1 by that same
    // factor recovers the undamped spin.
    const float damping = 1.0f + dt * body->GetAngularDamping();
    const b2Vec2 c = body->GetLocalCenter();
    // GetInertia is about the body origin, so the parallel-axis term m·|c|² is taken off to get
    // the inertia about the centre of mass, which is what turns torque into spin.
    const float inertia = body->GetInertia() - body->GetMass() * b2Dot(c, c);
    // Torque is I·Δω/dt; for example, with I = 0.01 and a spin change of -0.0235 rad/s over 1e-4 s
    // the result is -2.35.
    return (w1 * damping - w0) * inertia / dt;
  }
};

// The table expects the full push of -2.35 only when the back wheel's ground counter is above zero
// and the bike is not flagged in the air; either kind of missing contact gives -0.1175, one
// twentieth of it. A spin of -40 still gets the plain push while -76 gets twice it, the same 76 /
// 38 growth that the break-up test checks with 41 / 38.
TEST_F(MotorsTest, AcceleratingPushesTheBackWheelByGroundContactAndSpin) {
  struct Case {
    const char* name;
    bool inAir;
    std::int32_t backDown;
    float spin;
    float torque;
  };
  const Case cases[] = {
      {"on the ground", false, 5, 0.0f, -2.35f},
      {"in the air", true, 5, 0.0f, -0.1175f},
      {"back wheel off the ground", false, 0, 0.0f, -0.1175f},
      {"spinning at the limit", false, 5, -40.0f, -2.35f},
      {"spinning twice the scale", false, 5, -76.0f, -4.7f},
  };
  // Each case starts from a fresh world and bike so spin and forces from the previous case cannot
  // leak into the torque reading.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset(b2Vec2(0.0f, 0.0f));
    buildGroundAndBike();
    gd->setAcc_down(true);
    gd->setInAir(c.inAir);
    gd->setBack_wheel_down_life(c.backDown);
    // The front wheel counter is fixed at 5 in every case so that only the back wheel's contact
    // varies.
    gd->setFront_wheel_down_life(5);
    gd->backWheelBody()->SetAngularVelocity(c.spin);
    driveMotors(*gd, services.sound());
    // Accelerating is expected to leave both joint motors off; the push reaches the wheel as a
    // torque, which is why the check measures torque rather than motor settings.
    EXPECT_FALSE(gd->motor_back()->IsMotorEnabled());
    EXPECT_FALSE(gd->motor_front()->IsMotorEnabled());
    // The over-spin brake (+0.5) joins in off the ground past 20 rad/s; none of these.
    EXPECT_NEAR(torqueOn(gd->backWheelBody()), c.torque, std::fabs(c.torque) * 2e-3f);
  }
}

// Braking is expected to switch the joint motors on with a speed and torque cap picked by the back
// wheel's spin: 2.0 and -30 both get speed 3.8 with cap 1.65, while 2.0001 and 10 get 13.5 with
// cap 1.0, so 2.0 sits at the edge of the slower setting.
TEST_F(MotorsTest, BrakingDrivesTheWheelMotorsBySpin) {
  struct Case {
    float spin;
    bool inAir;
    float speed;
    float torque;
    bool front;
  };
  const Case cases[] = {
      {2.0f, false, 3.8f, 1.65f, true},
      {2.0001f, false, 13.5f, 1.0f, true},
      {-30.0f, false, 3.8f, 1.65f, true},
      {10.0f, true, 13.5f, 1.0f, false},  // the front wheel is left alone in the air
  };
  for (const Case& c : cases) {
    // Cases are told apart by their spin, which is unique in the table.
    SCOPED_TRACE(c.spin);
    reset(b2Vec2(0.0f, 0.0f));
    buildGroundAndBike();
    gd->setBrake_down(true);
    gd->setInAir(c.inAir);
    gd->backWheelBody()->SetAngularVelocity(c.spin);
    driveMotors(*gd, services.sound());
    b2WheelJoint* back = gd->motor_back();
    // The back motor is expected on in every case, in the air too.
    EXPECT_TRUE(back->IsMotorEnabled());
    EXPECT_FLOAT_EQ(back->GetMotorSpeed(), c.speed);
    EXPECT_FLOAT_EQ(back->GetMaxMotorTorque(), c.torque);
    b2WheelJoint* front = gd->motor_front();
    EXPECT_EQ(front->IsMotorEnabled(), c.front);
    // Speed and cap are checked on the front only when it is enabled, since in the air its motor
    // is expected to stay off.
    if (c.front) {
      EXPECT_FLOAT_EQ(front->GetMotorSpeed(), c.speed);
      EXPECT_FLOAT_EQ(front->GetMaxMotorTorque(), c.torque);
    }
  }
}

// With both pedals held the push matches the plain acceleration case and the motors stay off; once
// nitro burns the brake wins instead, and with only accelerate held the wheel gets neither motor
// nor torque.
TEST_F(MotorsTest, AccelerateWinsOverBrakeAndBurningNitroTakesTheThrottleAway) {
  buildGroundAndBike();
  // A nonzero counter is all the full -2.35 push needs, as the first test's table shows with 5.
  gd->setBack_wheel_down_life(3);
  gd->setAcc_down(true);
  gd->setBrake_down(true);
  driveMotors(*gd, services.sound());
  EXPECT_FALSE(gd->motor_back()->IsMotorEnabled());
  EXPECT_NEAR(torqueOn(gd->backWheelBody()), -2.35f, 5e-3f);

  // Nitro burning with brake held: the brake acts.
  gd->setNitro_fuel_amount(-1.0f);
  driveMotors(*gd, services.sound());
  EXPECT_TRUE(gd->motor_back()->IsMotorEnabled());
  EXPECT_TRUE(gd->motor_front()->IsMotorEnabled());

  // Nitro burning, accelerate alone: motors off, no torque.
  gd->setBrake_down(false);
  driveMotors(*gd, services.sound());
  EXPECT_FALSE(gd->motor_back()->IsMotorEnabled());
  EXPECT_FALSE(gd->motor_front()->IsMotorEnabled());
  // A tolerance of 1e-3 around zero rules out even the one-twentieth push of -0.1175.
  EXPECT_NEAR(torqueOn(gd->backWheelBody()), 0.0f, 1e-3f);
}

// In the air with no control held, a 25 rad/s spin draws only the +0.5 brake; on the ground with
// the back wheel off and the front counter at 4, accelerating puts -0.25 on the front wheel
// instead.
TEST_F(MotorsTest, OverSpinInTheAirIsBrakedAndTheFrontWheelHelpsAStuckBike) {
  buildGroundAndBike();
  gd->setInAir(true);
  gd->backWheelBody()->SetAngularVelocity(25.0f);
  driveMotors(*gd, services.sound());  // no control held: only the over-spin brake
  EXPECT_NEAR(torqueOn(gd->backWheelBody()), 0.5f, 2e-3f);

  gd->setInAir(false);
  gd->setAcc_down(true);
  gd->setFront_wheel_down_life(4);
  gd->setBack_wheel_down_life(0);
  // The back spin is cleared so the over-spin brake from the first half cannot act again.
  gd->backWheelBody()->SetAngularVelocity(0.0f);
  // The front wheel's motion is set by hand so the -0.25 reading depends only on what driveMotors
  // adds.
  gd->frontWheelBody()->SetLinearVelocity(b2Vec2(0.0f, 0.3f));
  gd->frontWheelBody()->SetAngularVelocity(0.0f);
  driveMotors(*gd, services.sound());
  EXPECT_NEAR(torqueOn(gd->frontWheelBody()), -0.25f, 2e-3f);
}

// Four braking ticks run over surfaces 1, 2, 3 and 1 again; only the first two make sounds, using
// the scripted draws 5 and 7 in turn, and surface 3 makes none.
TEST_F(MotorsTest, BrakingSoundsBySurfaceAndDelay) {
  buildGroundAndBike();
  gd->setBrake_down(true);
  gd->setRandomSource(scriptedDraws({5, 7}));
  gd->backWheelBody()->SetAngularVelocity(25.0f);
  gd->setActual_surface(1);
  driveMotors(*gd, services.sound());
  gd->setActual_surface(2);
  driveMotors(*gd, services.sound());
  gd->setActual_surface(3);
  driveMotors(*gd, services.sound());
  gd->setActual_surface(1);
  gd->setWas_brake_delay(2);  // lowered to 1: still waiting
  driveMotors(*gd, services.sound());
  EXPECT_EQ(gd->was_brake_delay(), 1);
  ASSERT_EQ(sound.calls.size(), 2u);
  EXPECT_EQ(sound.calls[0], "sfx 24 0.5 0");  // 23 + 5 mod 2
  EXPECT_EQ(sound.calls[1], "sfx 28 0.5 0");  // 25 + 7 mod 4
  // The replay keeps volume 1.0 for a sound played at 0.5, the same doubling that the other sound
  // checks in these tests show.
  ASSERT_EQ(gd->replay_sfx_size(), 2);
  EXPECT_EQ(gd->replay_sfx_at(1)->sfx_id, 28);
  EXPECT_FLOAT_EQ(gd->replay_sfx_at(1)->sfx_volume, 1.0f);
}

// Each run builds a fresh world, steps it 12 ticks and returns the main body's x, y and angle.
// handIterations 0 uses the real stepPhysicsWorld; any other value does springs, step and clear by
// hand with that iteration count. Exact equality means the hand sequence must repeat the tick's
// order of calls, so a riding tick must match 15 iterations and a crashed one 20.
TEST(StepPhysicsWorldTest, FifteenIterationsRidingTwentyAfterACrash) {
  // The tick's world against worlds stepped by hand with 15 and with 20 iterations.
  auto run = [](bool crashed, int handIterations) {
    RidingWorld w;
    w.buildGroundAndBike();
    w.gd->setControls_enabled(true);
    w.gd->setIsCrashed(crashed);
    w.gd->setDriverCreated(true);  // no break-up here
    // The initial spin sets the frame moving so that the iteration count actually changes the
    // result.
    w.gd->mainBody()->SetAngularVelocity(3.0f);
    for (int i = 0; i < 12; ++i) {
      if (handIterations == 0) {
        stepPhysicsWorld(*w.gd);
      } else {
        updateWheelSprings(*w.gd);
        // Velocity and position iterations are given the same count, at 1/30 s per tick.
        w.world->Step(1.0f / 30.0f, handIterations, handIterations);
        w.world->ClearForces();
      }
    }
    const b2Vec2 p = w.gd->mainBody()->GetPosition();
    return std::vector<float>{p.x, p.y, w.gd->mainBody()->GetAngle()};
  };
  const auto by15 = run(false, 15);
  const auto by20 = run(false, 20);
  // Without this guard both expectations below could pass even if the iteration count were
  // ignored.
  ASSERT_NE(by15, by20);  // the test can tell them apart
  EXPECT_EQ(run(false, 0), by15);
  EXPECT_EQ(run(true, 0), by20);
}

// The loop covers both blocked cases: controls off outside camera mode, and camera mode with
// controls on. Neither may move the frame, yet every impact and coin flag must be cleared and no
// impact sound may play.
TEST_F(MotorsTest, NoStepWithoutControlsOrInCameraModeButStaleFlagsAreCleared) {
  buildGroundAndBike();
  const b2Vec2 before = gd->mainBody()->GetPosition();
  // A nonzero velocity means any step would shift the position, so unchanged equality proves that
  // no step happened.
  gd->mainBody()->SetLinearVelocity(b2Vec2(0.0f, -3.0f));
  for (bool camera : {false, true}) {
    gd->setControls_enabled(camera);
    gd->setCamera_mode(camera);
    gd->setWas_impact(true);
    gd->setWas_impact_strong(2);
    gd->setWas_impact_ragdoll(true);
    gd->setWas_coin_pickup(true);
    stepPhysicsWorld(*gd);
    EXPECT_EQ(gd->mainBody()->GetPosition(), before);
    EXPECT_FALSE(gd->was_impact());
    EXPECT_EQ(gd->was_impact_strong(), 0);
    EXPECT_FALSE(gd->was_impact_ragdoll());
    EXPECT_FALSE(gd->was_coin_pickup());
    playImpactSounds(*gd, services.sound());
    EXPECT_TRUE(sound.calls.empty());
  }
  // prev_pos matches the untouched position, so the blocked ticks still store it.
  EXPECT_FLOAT_EQ(gd->player()->prev_pos_x, before.x);
  EXPECT_FLOAT_EQ(gd->player()->prev_pos_y, before.y);

  // A finished race rolls on with the controls off.
  gd->setCamera_mode(false);
  gd->setRace_finished(true);
  stepPhysicsWorld(*gd);
  EXPECT_NE(gd->mainBody()->GetPosition(), before);
}

// The break-up is expected to drop both wheel joints and the driver's collision and pickup bodies,
// and to create the ragdoll and, for character 0, the golden figure. Each wheel is left as a loose
// body at its old spot with its old motion, one crash sound plays at frame 77, and a second call
// does nothing.
TEST_F(MotorsTest, BreakUpLeavesLooseWheelsWithTheirMotionAndTheRagdoll) {
  reset(b2Vec2(0.0f, 0.0f));
  buildGroundAndBike();
  gd->setPlayer_character(0);
  gd->setRandomSource(scriptedDraws({6}));
  // The old wheels' positions are taken before the call so the wheels read afterwards can be
  // compared with them.
  b2Body* oldFront = gd->frontWheelBody();
  b2Body* oldBack = gd->backWheelBody();
  const b2Vec2 frontAt = oldFront->GetPosition();
  const b2Vec2 backAt = oldBack->GetPosition();
  oldFront->SetLinearVelocity(b2Vec2(4.0f, -7.0f));
  oldFront->SetAngularVelocity(-33.0f);
  oldBack->SetLinearVelocity(b2Vec2(3.5f, -6.5f));
  oldBack->SetAngularVelocity(-41.0f);
  gd->setIsCrashed(true);
  gd->setGame_frame_count(77);

  breakUpBikeOnCrash(*gd, services.sound());
  // A set driverCreated is what makes a break-up skip, as the step test relies on; the second call
  // below depends on it.
  EXPECT_TRUE(gd->driverCreated());
  EXPECT_EQ(gd->motor_front(), nullptr);
  EXPECT_EQ(gd->motor_back(), nullptr);
  EXPECT_EQ(gd->driverCollisionBody(), nullptr);
  EXPECT_EQ(gd->driverPickupBody(), nullptr);
  EXPECT_NE(gd->ragdollBody(), nullptr);
  EXPECT_NE(gd->pellinoBody(), nullptr);

  struct Wheel {
    b2Body* body;
    BodyKind kind;
    b2Vec2 at;
    b2Vec2 v;
    float w;
  };
  // Each loose wheel must carry exactly the linear and angular velocity that was set on its old
  // body.
  for (const Wheel& w : {Wheel{gd->frontWheelBody(), BodyKind::BikeFrontWheel, frontAt, {4.0f, -7.0f}, -33.0f},
                         Wheel{gd->backWheelBody(), BodyKind::BikeBackWheel, backAt, {3.5f, -6.5f}, -41.0f}}) {
    ASSERT_NE(w.body, nullptr);
    EXPECT_EQ(physics::bodyTag(w.body).kind, w.kind);
    EXPECT_EQ(w.body->GetType(), b2_dynamicBody);
    EXPECT_EQ(w.body->GetPosition(), w.at);
    EXPECT_EQ(w.body->GetAngle(), 0.0f);
    EXPECT_EQ(w.body->GetLinearVelocity(), w.v);
    EXPECT_EQ(w.body->GetAngularVelocity(), w.w);
    EXPECT_EQ(w.body->GetLinearDamping(), 0.0f);
    EXPECT_EQ(w.body->GetJointList(), nullptr);
    const b2Fixture* f = w.body->GetFixtureList();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetNext(), nullptr);
    ASSERT_EQ(f->GetType(), b2Shape::e_circle);
    EXPECT_FLOAT_EQ(f->GetShape()->m_radius, 0.25f);
    EXPECT_EQ(static_cast<const b2CircleShape*>(f->GetShape())->m_p, b2Vec2(0.0f, 0.0f));
    EXPECT_FLOAT_EQ(f->GetFriction(), 10.0f);
    EXPECT_FLOAT_EQ(f->GetRestitution(), 0.8f);
    EXPECT_FLOAT_EQ(f->GetDensity(), 0.73f);
    EXPECT_FALSE(f->IsSensor());
    // Category 1 with a full mask lets the wheel touch every category, and a positive group index
    // of 1 makes it always collide with other fixtures in group 1, under Box2D's filter rules.
    EXPECT_EQ(f->GetFilterData().categoryBits, 0x0001);
    EXPECT_EQ(f->GetFilterData().maskBits, 0xFFFF);
    EXPECT_EQ(f->GetFilterData().groupIndex, 1);
    EXPECT_EQ(physics::fixtureTag(f).kind, w.kind);
  }

  // 29 + 6 mod 4, at the effect volume; recorded at 1.0.
  ASSERT_EQ(sound.calls.size(), 1u);
  EXPECT_EQ(sound.calls[0], "sfx 31 0.5 0");
  ASSERT_EQ(gd->replay_sfx_size(), 1);
  EXPECT_EQ(gd->replay_sfx_at(0)->frame_time, 77);
  EXPECT_EQ(gd->replay_sfx_at(0)->sfx_id, 31);
  EXPECT_FLOAT_EQ(gd->replay_sfx_at(0)->sfx_volume, 1.0f);

  // Once per crash.
  b2Body* front = gd->frontWheelBody();
  breakUpBikeOnCrash(*gd, services.sound());
  EXPECT_EQ(gd->frontWheelBody(), front);
  EXPECT_EQ(sound.calls.size(), 1u);

  // With the joints gone the motors are skipped, the loose wheel still takes the torque
  // (spinning at -41 rad/s: the push grows by 41 / 38).
  gd->setAcc_down(true);
  // The counter must be nonzero to get the full on-ground push.
  gd->setBack_wheel_down_life(2);
  driveMotors(*gd, services.sound());
  EXPECT_NEAR(torqueOn(gd->backWheelBody()), -2.35f * 41.0f / 38.0f, 5e-3f);
}

// The golden figure body is expected only for character 1 among 1, 2 and 5; character 0 gets it in
// the break-up test above.
TEST_F(MotorsTest, TheGoldenFigureRidesOnlyWithItsTwoCharacters) {
  for (std::int32_t character : {1, 2, 5}) {
    reset(b2Vec2(0.0f, 0.0f));
    buildGroundAndBike();
    gd->setPlayer_character(character);
    gd->setIsCrashed(true);
    breakUpBikeOnCrash(*gd, services.sound());
    EXPECT_EQ(gd->pellinoBody() != nullptr, character == 1) << character;
  }
}

// Four impact ticks feed one expected list of calls, in order. The replay keeps three entries, and
// the third is stored at 0.2, twice its 0.1 playback, as with the other replayed sounds.
TEST_F(MotorsTest, StrongImpactsByKindCrashAndCrowdDelay) {
  gd->setRandomSource(scriptedDraws({4, 8, 2}));
  gd->setWas_impact_strong(1);
  gd->setWas_impact(true);
  playImpactSounds(*gd, services.sound());
  // Both flags are consumed by the tick, and the strong-impact delay is left at 4.
  EXPECT_EQ(gd->was_impact_strong(), 0);
  EXPECT_FALSE(gd->was_impact());  // the tyre hit is swallowed by the strong one
  EXPECT_EQ(gd->was_impact_strong_delay(), 4);

  gd->setWas_impact_strong(2);  // the crowd is still waiting: 4 -> 3, no crowd
  playImpactSounds(*gd, services.sound());
  EXPECT_EQ(gd->was_impact_strong_delay(), 3);

  gd->setIsCrashed(true);
  gd->setWas_impact_strong_delay(0);
  gd->setWas_impact_strong(1);
  playImpactSounds(*gd, services.sound());

  gd->setIsCrashed(false);
  gd->setWas_impact_strong(3);  // no such kind: nothing plays
  gd->setWas_impact_strong_delay(0);
  gd->setIsFinished(true);
  playImpactSounds(*gd, services.sound());

  const std::vector<std::string> expected = {"sfx 18 0.5 0", "crowd 0.8", "sfx 22 0.5 0", "sfx 19 0.1 0"};
  EXPECT_EQ(sound.calls, expected);
  ASSERT_EQ(gd->replay_sfx_size(), 3);
  EXPECT_FLOAT_EQ(gd->replay_sfx_at(2)->sfx_volume, 0.2f);
}

// The tyre-hit flag is cleared on every tick even while the delay runs, so the hit set during the
// wait plays nothing; only the tick that reaches 0 plays.
TEST_F(MotorsTest, TyreHitWaitsForItsDelay) {
  gd->setWas_impact(true);
  gd->setWas_impact_delay(2);
  playImpactSounds(*gd, services.sound());  // 2 -> 1: still waiting, the flag goes anyway
  EXPECT_FALSE(gd->was_impact());
  gd->setWas_impact(true);
  playImpactSounds(*gd, services.sound());  // 1 -> 0
  EXPECT_EQ(sound.calls, std::vector<std::string>{"sfx 15 0.5 0"});
}

TEST_F(MotorsTest, RagdollVoicesNeverRepeatAndFollowTheCharacter) {
  // The remembered voice is reset so that the first draw has nothing to avoid.
  gd->riderVoices().ragdollVoice = -1;
  // 17 voices: 7 plays; then 24 mod 17 = 7 again is drawn over, 3 plays.
  gd->setPlayer_character(0);
  gd->setRandomSource(scriptedDraws({7, 24, 3}));
  gd->setGame_frame_count(12);
  gd->setWas_impact_ragdoll(true);
  playImpactSounds(*gd, services.sound());
  EXPECT_FALSE(gd->was_impact_ragdoll());
  gd->setWas_impact_ragdoll(true);
  playImpactSounds(*gd, services.sound());
  EXPECT_EQ(sound.calls, (std::vector<std::string>{"voice 0 7 0.5 0", "voice 0 3 0.5 0"}));
  ASSERT_EQ(gd->replay_sfx_size(), 2);
  EXPECT_EQ(gd->replay_sfx_at(1)->sfx_id, 3);
  EXPECT_EQ(gd->replay_sfx_at(1)->frame_time, 12);
  EXPECT_EQ(gd->riderVoices().ragdollVoice, 3);

  // Characters 2 and 4 have nine voices.
  gd->setPlayer_character(4);
  // A draw of 16 on nine voices gives 16 mod 9 = 7, and 7 differs from the remembered 3, so it
  // plays.
  gd->setRandomSource(scriptedDraws({16}));
  gd->setWas_impact_ragdoll(true);
  playImpactSounds(*gd, services.sound());
  EXPECT_EQ(sound.calls.back(), "voice 4 7 0.5 0");

  // A source stuck on the last voice cannot hang the tick.
  gd->setRandomSource(scriptedDraws({7}));
  gd->setWas_impact_ragdoll(true);
  playImpactSounds(*gd, services.sound());
  EXPECT_NE(gd->riderVoices().ragdollVoice, 7);

  // Character 5 has no voices: nothing plays, the number is still kept.
  gd->setPlayer_character(5);
  gd->setRandomSource(scriptedDraws({11}));
  gd->setWas_impact_ragdoll(true);
  const auto before = sound.calls.size();
  playImpactSounds(*gd, services.sound());
  EXPECT_EQ(sound.calls.size(), before);
  EXPECT_EQ(gd->riderVoices().ragdollVoice, 11);
}

}  // namespace
}  // namespace ridingtest
