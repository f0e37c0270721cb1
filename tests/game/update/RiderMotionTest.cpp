// The Player following the frame, the lean keys and the animated rider's pose.
#include <box2d/box2d.h>

#include <cmath>

#include "game/world/physics/Physics.h"
#include "tests/game/update/RidingTestSupport.h"

namespace ridingtest {
namespace {

constexpr float kPiOver5 = 0.6283185307179586f;

class RiderMotionTest : public RidingFixture {
 protected:
  void SetUp() override {
    RidingFixture::SetUp();
    // The world is rebuilt without gravity before the ground and bike are built in it, so gravity
    // puts no pull on the frame while the lean tests read its spin.
    reset(b2Vec2(0.0f, 0.0f));
    buildGroundAndBike();
    gd->setControls_enabled(true);
  }
  b2Body* frame() { return gd->mainBody(); }
  // Box2D's GetInertia is taken about the body origin, so subtracting mass times the squared local
  // centre gives the inertia about the centre of mass; its inverse is how much one unit of angular
  // impulse changes the spin.
  float inverseInertia() {
    const b2Vec2 c = frame()->GetLocalCenter();
    return 1.0f / (frame()->GetInertia() - frame()->GetMass() * b2Dot(c, c));
  }
  // The angular impulse the lean step gives the frame from spin `w`.
  float leanImpulse(float w) {
    // Sets the spin, runs only the lean step, and turns the change in spin back into an impulse by
    // dividing by the inverse inertia.
    frame()->SetAngularVelocity(w);
    applyLeanControls(*gd);
    return (frame()->GetAngularVelocity() - w) / inverseInertia();
  }
};

TEST_F(RiderMotionTest, LeanImpulsesBySpinSpeedAndContact) {
  struct Case {
    const char* name;
    bool left, right;
    float w;
    float vy;
    std::int32_t front, back;
    float nitro;
    float angle;  // frame angle
    float impulse;
  };
  // The factor every expected impulse shares, except the two tipped cases past their angle limit,
  // which use 0.1 in its place.
  const float f = 1.91f;
  // Worked from the table: a slow back lean expects 1.91 * 0.1 * 1.4 = 0.2674; moving sideways at
  // vy 2 swaps the 1.4 for 0.75 (0.143); negative nitro fuel with the same vy drops that last
  // factor entirely (0.191); spin of 3 or -3 shrinks 0.1 to 0.01.
  const Case cases[] = {
      {"back, slow spin", true, false, 0.0f, 0.0f, 1, 1, 0.0f, 0.0f, f * 0.1f * 1.4f},
      {"back, fast spin", true, false, 3.0f, 0.0f, 1, 1, 0.0f, 0.0f, f * 0.01f * 1.4f},
      {"back, middle spin", true, false, 1.0f, 0.0f, 1, 1, 0.0f, 0.0f, f * 0.02f * 1.4f},
      {"back, moving sideways", true, false, 0.0f, 2.0f, 1, 1, 0.0f, 0.0f, f * 0.1f * 0.75f},
      {"back, nitro", true, false, 0.0f, 2.0f, 1, 1, -1.0f, 0.0f, f * 0.1f},
      {"back, front wheel only past 90", true, false, 0.0f, 0.0f, 1, 0, 0.0f, 1.7f, 0.1f * 0.1f * 1.4f},
      {"back, front wheel only below 90", true, false, 0.0f, 0.0f, 1, 0, 0.0f, 1.5f, f * 0.1f * 1.4f},
      {"forward, slow spin", false, true, 0.0f, 0.0f, 1, 1, 0.0f, 0.0f, f * -0.1f * 1.4f},
      {"forward, fast spin", false, true, -3.0f, 0.0f, 1, 1, 0.0f, 0.0f, f * -0.01f * 1.4f},
      {"forward, back wheel only past 108", false, true, 0.0f, 0.0f, 0, 1, 0.0f, -1.9f, 0.1f * -0.1f * 1.4f},
      {"forward, back wheel only below 108", false, true, 0.0f, 0.0f, 0, 1, 0.0f, -1.8f, f * -0.1f * 1.4f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frame()->SetTransform(frame()->GetPosition(), c.angle);
    frame()->SetLinearVelocity(b2Vec2(0.0f, c.vy));
    gd->setLeft_down(c.left);
    gd->setRight_down(c.right);
    gd->setFront_wheel_down_life(c.front);
    gd->setBack_wheel_down_life(c.back);
    gd->setNitro_fuel_amount(c.nitro);
    // The tolerance is 0.1% of each expected impulse, so it scales with the small tipped cases
    // too.
    EXPECT_NEAR(leanImpulse(c.w), c.impulse, std::fabs(c.impulse) * 1e-3f);
  }

  // Both held: the two impulses in turn, the second read from the spin the first left.
  gd->setLeft_down(true);
  gd->setRight_down(true);
  gd->setFront_wheel_down_life(1);
  gd->setBack_wheel_down_life(1);
  gd->setNitro_fuel_amount(0.0f);
  frame()->SetTransform(frame()->GetPosition(), 0.0f);
  frame()->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
  // With both keys, the back impulse acts first and the spin it leaves (back times the inverse
  // inertia) picks the forward impulse: -0.1 while that spin is above -0.2, else -0.02.
  const float back = f * 0.1f * 1.4f;
  const float afterBack = back * inverseInertia();
  const float forward = afterBack > -0.2f ? f * -0.1f * 1.4f : f * -0.02f * 1.4f;
  EXPECT_NEAR(leanImpulse(0.0f), back + forward, 1e-3f);

  // The accelerometer takes the keys' impulses away.
  gd->setAccelerometer_on(1);
  gd->setRight_down(false);
  // Left is still held and the spin is 0.5, yet the accelerometer leaves the spin untouched.
  EXPECT_EQ(leanImpulse(0.5f), 0.0f);
}

TEST_F(RiderMotionTest, LeanOffsetStepsClampsAndReturns) {
  gd->setLeft_down(true);
  // Twenty steps are more than enough to reach the clamp: y stops at 0.12, and the angle is 5.5 *
  // 0.12 - pi/5, about 0.032.
  for (int i = 0; i < 20; ++i) applyLeanControls(*gd);
  EXPECT_FLOAT_EQ(gd->driver_offset().y, 0.12f);
  EXPECT_FLOAT_EQ(gd->driver_offset().x, 0.024f);
  EXPECT_FLOAT_EQ(gd->driver_angle(), 5.5f * 0.12f - kPiOver5);

  // Both held: the offset stays.
  gd->setRight_down(true);
  applyLeanControls(*gd);
  EXPECT_FLOAT_EQ(gd->driver_offset().y, 0.12f);

  gd->setLeft_down(false);
  // Forty steps carry the offset from 0.12 all the way to the other clamp, y -0.2 and x 0.2.
  for (int i = 0; i < 40; ++i) applyLeanControls(*gd);
  EXPECT_FLOAT_EQ(gd->driver_offset().y, -0.2f);
  EXPECT_FLOAT_EQ(gd->driver_offset().x, 0.2f);
  EXPECT_FLOAT_EQ(gd->driver_angle(), -kPiOver5 - 0.2f);

  // Released: back in steps of 0.0125 to within 0.02 of the middle, and no further.
  gd->setRight_down(false);
  float previous = gd->driver_offset().y;
  // Each released step either leaves y alone or moves it 0.0125 towards the middle; the thirty
  // steps run well past the fifteen needed, to show it then stays put.
  for (int i = 0; i < 30; ++i) {
    applyLeanControls(*gd);
    const float y = gd->driver_offset().y;
    EXPECT_TRUE(std::fabs(y - previous) < 1e-6f || std::fabs(y - previous - 0.0125f) < 1e-6f);
    previous = y;
  }
  EXPECT_LE(std::fabs(previous), 0.02f);
  EXPECT_GT(std::fabs(previous), 0.0075f);  // -0.2 + 15 steps leaves -0.0125
}

TEST_F(RiderMotionTest, DistanceCountsWholeCentimetresWhileRiding) {
  Player& p = *gd->player();
  gd->setTotal_distance_driven(100);
  const b2Vec2 at = frame()->GetPosition();
  struct Case {
    float moved;
    bool crashed, finished;
    std::int32_t total;
  };
  const Case cases[] = {
      {0.0099f, false, false, 100}, {0.0255f, false, false, 102}, {0.5f, true, false, 102},
      {0.5f, false, true, 102},     {0.5f, false, false, 152},
  };
  // Each case sets the previous position `moved` behind the frame; the player's position is then
  // read from the frame. Whole centimetres: 0.0099 adds 0, 0.0255 adds 2, 0.5 adds 50, but only
  // while neither crashed nor finished.
  for (const Case& c : cases) {
    p.prev_pos_x = at.x;
    p.prev_pos_y = at.y + c.moved;
    gd->setIsCrashed(c.crashed);
    gd->setIsFinished(c.finished);
    updatePlayerMotion(*gd);
    EXPECT_EQ(p.pos_x, at.x);
    EXPECT_EQ(p.pos_y, at.y);
    EXPECT_EQ(gd->total_distance_driven(), c.total) << c.moved;
  }
}

TEST_F(RiderMotionTest, PlayerAngleAndSpeedFollowTheFrame) {
  frame()->SetTransform(frame()->GetPosition(), 0.4f);
  frame()->SetLinearVelocity(b2Vec2(3.0f, -4.0f));
  // Player angle is the frame angle negated, -0.4, and speed the length of (3, -4), which is 5.
  applyLeanControls(*gd);
  EXPECT_FLOAT_EQ(gd->player()->angle, -0.4f);
  EXPECT_FLOAT_EQ(gd->player()->speed, 5.0f);
}

bool finite(const GamePoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

TEST_F(RiderMotionTest, PoseStaysOnItsLeashAndIsNeverNaN) {
  // The rider flung far off: the leash brings it back to 0.14 of its anchor, the stretched
  // arm comes out straight instead of NaN.
  for (bool controls : {true, false}) {
    // Each angle is run with controls on and off, the rider placed 5 above its anchor with no lean
    // offset.
    for (float driverAngle : {1.267f - kPiOver5, 3.0f, -2.0f}) {
      SCOPED_TRACE(driverAngle);
      gd->setControls_enabled(controls);
      updatePlayerMotion(*gd);
      gd->setDriver_pos({gd->player()->pos_x + 0.35f, gd->player()->pos_y + 5.0f});
      gd->setDriver_offset({0.0f, 0.0f});
      gd->setDriver_angle(driverAngle);
      poseDriver(*gd);
      const GamePoint body = gd->driver_pos();
      // The anchor is the same seat offset from the frame, (0.35, 0.2), that buildGroundAndBike
      // places the rider at.
      const b2Vec2 anchor = frame()->GetPosition() + b2Vec2(0.35f, 0.2f);
      EXPECT_LE((b2Vec2(body.x, body.y) - anchor).Length(), 0.14f + 1e-5f);
      for (const GamePoint& p :
           {gd->armb(), gd->armm(), gd->arme(), gd->legb(), gd->legm(), gd->lege(), gd->head_pos()})
        EXPECT_TRUE(finite(p));
      for (float a : {gd->driver_angle_arm_r_s1(), gd->driver_angle_arm_r_s2(), gd->driver_angle_leg_r_s1(),
                      gd->driver_angle_leg_r_s2()}) {
        EXPECT_TRUE(std::isfinite(a));
        EXPECT_GE(a, 0.0f);
      }
      // Bones keep their lengths.
      const b2Vec2 armb(gd->armb().x, gd->armb().y), armm(gd->armm().x, gd->armm().y);
      const b2Vec2 legb(gd->legb().x, gd->legb().y), legm(gd->legm().x, gd->legm().y);
      // Arm bone 0.32 and leg bone 0.41 hold even when the rider was flung far.
      EXPECT_NEAR((armm - armb).Length(), 0.32f, 1e-5f);
      EXPECT_NEAR((legm - legb).Length(), 0.41f, 1e-5f);
    }
  }
  // The first case stretched the arm past its reach: it lies straight towards the hand.
  gd->setControls_enabled(false);
  gd->setDriver_pos({gd->player()->pos_x + 0.35f, gd->player()->pos_y + 5.0f});
  gd->setDriver_angle(1.267f);
  poseDriver(*gd);
  const b2Vec2 armb(gd->armb().x, gd->armb().y), armm(gd->armm().x, gd->armm().y), arme(gd->arme().x, gd->arme().y);
  // The hand lies more than two arm bones (0.64) from the shoulder, out of reach; a zero
  // normalised cross product with a positive dot product means the bone points straight at it.
  ASSERT_GT((arme - armb).Length(), 0.64f);
  const b2Vec2 bone = armm - armb;
  const b2Vec2 reach = arme - armb;
  EXPECT_NEAR(b2Cross(bone, reach) / (bone.Length() * reach.Length()), 0.0f, 1e-4f);
  EXPECT_GT(b2Dot(bone, reach), 0.0f);
}

TEST_F(RiderMotionTest, ProbesFollowTheRiderUntilTheCrash) {
  b2Body* probe = gd->driverCollisionBody();
  b2Body* pickup = gd->driverPickupBody();
  // The probe is given a velocity so the test can see posing set it back to zero.
  probe->SetLinearVelocity(b2Vec2(1.0f, 1.0f));
  frame()->SetTransform(frame()->GetPosition(), 0.3f);
  updatePlayerMotion(*gd);
  poseDriver(*gd);
  // The probe sits at offset (0.25, 0.05) from the rider's body, turned by the rider's angle plus
  // the frame's 0.3.
  const float beta = gd->driver_angle() + 0.3f;
  const b2Vec2 body(gd->driver_pos().x, gd->driver_pos().y);
  const b2Vec2 expected =
      body + b2Vec2(0.25f * std::cos(beta) - 0.05f * std::sin(beta), 0.25f * std::sin(beta) + 0.05f * std::cos(beta));
  EXPECT_NEAR((probe->GetPosition() - expected).Length(), 0.0f, 1e-5f);
  EXPECT_NEAR((pickup->GetPosition() - expected).Length(), 0.0f, 1e-5f);
  EXPECT_NEAR(physics::bodyAngle(probe), 0.3f, 1e-5f);
  EXPECT_EQ(probe->GetLinearVelocity(), b2Vec2(0.0f, 0.0f));
  EXPECT_FLOAT_EQ(gd->head_angle(), 0.3f);

  // After the crash the frame moves up by 1, yet the probe stays where the last pose before the
  // crash left it.
  gd->setIsCrashed(true);
  frame()->SetTransform(frame()->GetPosition() + b2Vec2(0.0f, 1.0f), 0.3f);
  updatePlayerMotion(*gd);
  poseDriver(*gd);
  EXPECT_NEAR((probe->GetPosition() - expected).Length(), 0.0f, 1e-5f);
}

TEST_F(RiderMotionTest, RiderAboveItsSeatLeansForTheTick) {
  updatePlayerMotion(*gd);
  gd->setDriver_offset({0.0f, 0.0f});
  gd->setDriver_angle(-kPiOver5);
  // Sitting 0.1 above the target (in y): after the pull it is 0.1 - 0.1 / 2.1 above.
  gd->setDriver_pos({gd->player()->pos_x + 0.35f, gd->player()->pos_y + 0.3f});
  poseDriver(*gd);
  // Target y is frame y + 0.2 and the rider sits at + 0.3, so d is about -0.0524 and the angle
  // drops by 1.9 times that, about 0.0996.
  const float d = -(0.1f - 0.1f / 2.1f);
  EXPECT_NEAR(gd->driver_angle(), -kPiOver5 + 1.9f * d, 1e-4f);
}

}  // namespace
}  // namespace ridingtest
