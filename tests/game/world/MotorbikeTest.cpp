#include <gtest/gtest.h>

#include <cmath>

#include "game/world/Motorbike.h"
#include "game/world/RaceTeardown.h"
#include "tests/game/world/RaceTestSupport.h"

using namespace physics;

namespace {

constexpr float kDeg = b2_pi / 180.0f;

std::vector<b2Fixture*> fixtures(b2Body* body) {
  std::vector<b2Fixture*> list;
  for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) list.insert(list.begin(), f);  // creation order
  return list;
}

// Half extents of an axis-aligned box fixture centred on its body.
b2Vec2 boxHalfExtents(const b2Fixture* f) {
  const auto* poly = static_cast<const b2PolygonShape*>(f->GetShape());
  b2Vec2 h(0.0f, 0.0f);
  for (int i = 0; i < poly->m_count; ++i) h = b2Max(h, b2Abs(poly->m_vertices[i]));
  return h;
}

}  // namespace

TEST(Motorbike, LevelBikeHasItsWheelsJointsAndMotorsWhereTheFrameSaysSo) {
  RaceWorld race;
  GameData& gd = *race.gd;
  EXPECT_TRUE(createMotorbike(gd, 2.0f, 3.0f, 0.0f));

  ASSERT_NE(gd.mainBody(), nullptr);
  EXPECT_NEAR(gd.frontWheelBody()->GetPosition().x, 2.0f - 0.35980764f, 1e-6f);
  EXPECT_NEAR(gd.frontWheelBody()->GetPosition().y, 3.0f - 0.53f, 1e-6f);
  EXPECT_NEAR(gd.backWheelBody()->GetPosition().x, 2.0f - 0.35980764f, 1e-6f);
  EXPECT_NEAR(gd.backWheelBody()->GetPosition().y, 3.0f + 0.55f, 1e-6f);
  EXPECT_EQ(bodyTag(gd.mainBody()).kind, BodyKind::BikeBody);
  EXPECT_EQ(bodyTag(gd.frontWheelBody()).kind, BodyKind::BikeFrontWheel);
  EXPECT_EQ(bodyTag(gd.backWheelBody()).kind, BodyKind::BikeBackWheel);
  EXPECT_EQ(bodyTag(gd.driverCollisionBody()).kind, BodyKind::DriverCollisionBody);
  EXPECT_EQ(bodyTag(gd.driverPickupBody()).kind, BodyKind::DriverPickupBody);
  EXPECT_EQ(race.world->GetBodyCount(), 5);
  EXPECT_EQ(race.world->GetJointCount(), 2);

  // Each suspension leans 30 degrees off the frame's x axis, mirrored about it (the
  // axes make 60 degrees with each other).
  const b2Vec2 frontAxis = gd.motor_front()->GetLocalAxisA();
  const b2Vec2 backAxis = gd.motor_back()->GetLocalAxisA();
  EXPECT_NEAR(std::atan2(frontAxis.y, frontAxis.x), 30.0f * kDeg, 1e-5f);
  EXPECT_NEAR(std::atan2(backAxis.y, backAxis.x), -30.0f * kDeg, 1e-5f);
  EXPECT_EQ(gd.motor_front()->GetBodyA(), gd.mainBody());
  EXPECT_EQ(gd.motor_front()->GetBodyB(), gd.frontWheelBody());
  EXPECT_EQ(gd.motor_back()->GetBodyB(), gd.backWheelBody());
  EXPECT_FALSE(gd.motor_front()->IsMotorEnabled());
  EXPECT_TRUE(gd.motor_back()->IsMotorEnabled());
  EXPECT_EQ(gd.motor_back()->GetMotorSpeed(), 0.0f);
  EXPECT_EQ(gd.motor_back()->GetMaxMotorTorque(), 0.0f);
  EXPECT_FALSE(gd.motor_front()->GetCollideConnected());

  // Wheels: never asleep, damped, friction 10, density 0.73, in the bike's group.
  for (b2Body* wheel : {gd.frontWheelBody(), gd.backWheelBody()}) {
    EXPECT_FALSE(wheel->IsSleepingAllowed());
    EXPECT_FLOAT_EQ(wheel->GetLinearDamping(), 0.3f);
    b2Fixture* f = wheel->GetFixtureList();
    EXPECT_FLOAT_EQ(f->GetDensity(), 0.73f);
    EXPECT_FLOAT_EQ(f->GetFriction(), 10.0f);
    EXPECT_EQ(f->GetFilterData().groupIndex, -4);
    EXPECT_EQ(fixtureCode(f), 0);  // a tag, no code
  }
  EXPECT_FLOAT_EQ(gd.frontWheelBody()->GetFixtureList()->GetShape()->m_radius, 0.25f);
  EXPECT_FLOAT_EQ(gd.backWheelBody()->GetFixtureList()->GetShape()->m_radius, 0.23f);
}

TEST(Motorbike, FrameFixturesAsBuilt) {
  RaceWorld race;
  GameData& gd = *race.gd;
  createMotorbike(gd, 0.0f, 0.0f, 0.0f);
  const auto frame = fixtures(gd.mainBody());
  ASSERT_EQ(frame.size(), 5u);
  const float densities[5] = {1.25f, 1.25f, 1.25f, 1.25f, 0.9f};
  for (int i = 0; i < 5; ++i) {
    EXPECT_FLOAT_EQ(frame[i]->GetDensity(), densities[i]) << i;
    EXPECT_FLOAT_EQ(frame[i]->GetFriction(), 0.025f) << i;
    EXPECT_FLOAT_EQ(frame[i]->GetRestitution(), 0.75f) << i;
    EXPECT_EQ(frame[i]->GetFilterData().groupIndex, -4) << i;
    EXPECT_FLOAT_EQ(frame[i]->GetShape()->m_radius, kPolygonRadius) << i;
    EXPECT_EQ(fixtureTag(frame[i]).kind, BodyKind::BikeBody) << i;
  }
  // The long box: 0.1 x 0.5 around (-0.02, 0).
  const auto* spine = static_cast<const b2PolygonShape*>(frame[0]->GetShape());
  EXPECT_NEAR(spine->m_centroid.x, -0.02f, 1e-6f);
  b2AABB box;
  spine->ComputeAABB(&box, b2Transform(b2Vec2(0, 0), b2Rot(0)), 0);
  EXPECT_NEAR(box.upperBound.y - box.lowerBound.y, 1.0f + 2 * kPolygonRadius, 1e-5f);
  // The seat quadrilateral keeps its four corners.
  EXPECT_EQ(static_cast<const b2PolygonShape*>(frame[3]->GetShape())->m_count, 4);
  // The front box is turned by 30 degrees: its centroid at (0.12, -0.1).
  const auto* front = static_cast<const b2PolygonShape*>(frame[4]->GetShape());
  EXPECT_NEAR(front->m_centroid.x, 0.12f, 1e-6f);
  EXPECT_NEAR(front->m_centroid.y, -0.1f, 1e-6f);
}

TEST(Motorbike, RiderProbesAndPickupReachByCheckpointMode) {
  struct Case {
    std::int32_t mode;
    b2Vec2 pickup;
  };
  for (const Case c : {Case{0, {0.2f, 0.1f}}, Case{1, {0.5f, 0.2f}}, Case{2, {0.2f, 0.1f}}}) {
    RaceWorld race;
    GameData& gd = *race.gd;
    gd.setPlayer_checkpoints(c.mode);
    createMotorbike(gd, 0.0f, 0.0f, 0.0f);
    b2Fixture* pickup = gd.driverPickupBody()->GetFixtureList();
    b2Fixture* probe = gd.driverCollisionBody()->GetFixtureList();
    EXPECT_NEAR(boxHalfExtents(pickup).x, c.pickup.x, 1e-6f) << c.mode;
    EXPECT_NEAR(boxHalfExtents(pickup).y, c.pickup.y, 1e-6f) << c.mode;
    EXPECT_NEAR(boxHalfExtents(probe).x, 0.2f, 1e-6f);
    EXPECT_NEAR(boxHalfExtents(probe).y, 0.1f, 1e-6f);
    EXPECT_TRUE(pickup->IsSensor());
    EXPECT_FALSE(probe->IsSensor());
    for (b2Body* b : {gd.driverPickupBody(), gd.driverCollisionBody()}) {
      EXPECT_TRUE(b->IsBullet());
      EXPECT_EQ(b->GetFixtureList()->GetFilterData().groupIndex, -5);
      EXPECT_FLOAT_EQ(b->GetFixtureList()->GetDensity(), 0.00001f);
    }
  }
}

// An angled start (a sloped level start, a checkpoint on a hill) must give the bike the
// same suspension as a level one: the axes are the frame's own.
TEST(Motorbike, AngledBikeKeepsItsSuspensionAxesInTheFrame) {
  for (float angle : {0.7f, -1.2f, 2.5f}) {
    RaceWorld race;
    GameData& gd = *race.gd;
    createMotorbike(gd, 1.0f, -2.0f, angle);
    const b2Vec2 frontAxis = gd.motor_front()->GetLocalAxisA();
    const b2Vec2 backAxis = gd.motor_back()->GetLocalAxisA();
    EXPECT_NEAR(std::atan2(frontAxis.y, frontAxis.x), 30.0f * kDeg, 1e-5f) << angle;
    EXPECT_NEAR(std::atan2(backAxis.y, backAxis.x), -30.0f * kDeg, 1e-5f) << angle;
    const b2Vec2 front = gd.mainBody()->GetLocalPoint(gd.frontWheelBody()->GetPosition());
    EXPECT_NEAR(front.x, kWheelOffsetX, 1e-5f);
    EXPECT_NEAR(front.y, kFrontWheelOffsetY, 1e-5f);
    EXPECT_NEAR(physics::bodyAngle(gd.frontWheelBody()), angle, 1e-6f);
    // With nothing pushing it, the suspension stays where it was built.
    race.step(10);
    EXPECT_NEAR(gd.motor_front()->GetJointTranslation(), 0.0f, 1e-3f) << angle;
    EXPECT_NEAR(gd.motor_back()->GetJointTranslation(), 0.0f, 1e-3f) << angle;
  }
}

TEST(Motorbike, WheelSpringIsTheClassicFiveHertzSpringOfTheMovedMass) {
  // Two point-like masses on a joint whose axis runs through both centres: the moved mass is
  // the reduced mass and no turning enters.
  b2World world(b2Vec2(0.0f, 0.0f));
  auto ball = [&](b2Vec2 at, float density) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = at;
    b2Body* body = world.CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = 0.5f;
    body->CreateFixture(&circle, density);
    return body;
  };
  b2Body* a = ball(b2Vec2(0.0f, 0.0f), 2.0f);
  b2Body* b = ball(b2Vec2(1.0f, 0.0f), 1.0f);
  b2WheelJointDef def;
  def.Initialize(a, b, b->GetPosition(), b2Vec2(1.0f, 0.0f));
  auto* joint = static_cast<b2WheelJoint*>(world.CreateJoint(&def));
  setWheelSpring(joint, 5.0f, 0.7f);
  const float m = a->GetMass() * b->GetMass() / (a->GetMass() + b->GetMass());
  const float omega = 2.0f * b2_pi * 5.0f;
  EXPECT_NEAR(joint->GetStiffness(), m * omega * omega, 1e-3f * m * omega * omega);
  EXPECT_NEAR(joint->GetDamping(), 2.0f * m * 0.7f * omega, 1e-3f * m * omega);

  // Against a static body only the wheel's mass moves.
  b2BodyDef groundDef;
  b2Body* ground = world.CreateBody(&groundDef);
  def.Initialize(ground, b, b->GetPosition(), b2Vec2(1.0f, 0.0f));
  auto* fixed = static_cast<b2WheelJoint*>(world.CreateJoint(&def));
  setWheelSpring(fixed, 5.0f, 0.7f);
  EXPECT_NEAR(fixed->GetStiffness(), b->GetMass() * omega * omega, 1e-3f * b->GetMass() * omega * omega);
  setWheelSpring(nullptr, 5.0f, 0.7f);  // harmless
}

TEST(Motorbike, BikeSpringsAreSetAtOnceAndFollowThePose) {
  RaceWorld race;
  GameData& gd = *race.gd;
  createMotorbike(gd, 0.0f, 0.0f, 0.0f);
  const float omega = 2.0f * b2_pi * 5.0f;
  for (b2WheelJoint* joint : {gd.motor_front(), gd.motor_back()}) {
    ASSERT_GT(joint->GetStiffness(), 0.0f);
    // Damping over stiffness is 2 zeta / omega whatever the mass.
    EXPECT_NEAR(joint->GetDamping() / joint->GetStiffness(), 2.0f * 0.7f / omega, 1e-5f);
    // The wheel is the lighter body: the moved mass is below the wheel's own.
    EXPECT_LT(joint->GetStiffness() / (omega * omega), joint->GetBodyB()->GetMass());
  }
  // Compressing the front suspension changes the lever arm, and with it the moved mass.
  const float before = gd.motor_front()->GetStiffness();
  gd.frontWheelBody()->SetTransform(gd.frontWheelBody()->GetPosition() + b2Vec2(0.1f, 0.06f), 0.0f);
  updateWheelSprings(gd);
  EXPECT_NE(gd.motor_front()->GetStiffness(), before);
}

TEST(Motorbike, RebuildReplacesTheOldBike) {
  RaceWorld race;
  GameData& gd = *race.gd;
  createMotorbike(gd, 0.0f, 0.0f, 0.0f);
  createMotorbike(gd, 5.0f, 0.0f, 0.0f);
  EXPECT_EQ(race.world->GetBodyCount(), 5);
  EXPECT_EQ(race.world->GetJointCount(), 2);
  // Only the new bike is left: every body stands at the new place.
  for (b2Body* b = race.world->GetBodyList(); b; b = b->GetNext()) EXPECT_GT(b->GetPosition().x, 4.0f);
  EXPECT_FLOAT_EQ(gd.mainBody()->GetPosition().x, 5.0f);
}

TEST(Motorbike, GoldenFigureRidesBesideTheFrameAndIsPushedAway) {
  RaceWorld race;
  GameData& gd = *race.gd;
  createMotorbike(gd, 1.0f, 1.0f, 0.5f);
  createPellino(gd, false);
  b2Body* figure = gd.pellinoBody();
  ASSERT_NE(figure, nullptr);
  const b2Vec2 expected = b2Vec2(1.0f, 1.0f) + b2Mul(b2Rot(0.5f), b2Vec2(0.3f, 0.6f));
  EXPECT_NEAR(figure->GetPosition().x, expected.x, 1e-5f);
  EXPECT_NEAR(figure->GetPosition().y, expected.y, 1e-5f);
  EXPECT_NEAR(figure->GetAngle(), 0.5f, 1e-6f);
  EXPECT_TRUE(figure->IsBullet());
  EXPECT_FLOAT_EQ(figure->GetAngularDamping(), 1.5f);
  EXPECT_FLOAT_EQ(figure->GetFixtureList()->GetDensity(), 3.0f);
  EXPECT_EQ(bodyTag(figure).kind, BodyKind::PellinoBody);

  // A second one replaces the first; pushed, it leaves the impact point behind.
  gd.setImpact_position(GamePoint{expected.x - 1.0f, expected.y});
  createPellino(gd, true);
  EXPECT_EQ(race.world->GetBodyCount(), 6);
  race.step();
  EXPECT_GT(gd.pellinoBody()->GetLinearVelocity().x, 0.0f);
  EXPECT_NEAR(gd.pellinoBody()->GetLinearVelocity().y, 0.0f, 0.05f);
  // The explosion pushes with 30 x d, not normalised: four times farther is faster.
  const float normalSpeed = gd.pellinoBody()->GetLinearVelocity().x;
  gd.setWas_impact_explode(true);
  gd.setImpact_position(GamePoint{expected.x - 4.0f, expected.y});
  createPellino(gd, true);
  race.step();
  EXPECT_GT(gd.pellinoBody()->GetLinearVelocity().x, 4.0f * normalSpeed);
}

TEST(RaceTeardown, EveryPointerIsClearedAndCallingTwiceIsHarmless) {
  RaceWorld race;
  GameData& gd = *race.gd;
  createMotorbike(gd, 0.0f, 0.0f, 0.0f);
  createPellino(gd, false);
  race.prop(3, kFixtureStaticSolid, b2Vec2(-2.0f, 0.0f), 1.0f, 1.0f);
  destroyRaceWorld(gd);
  destroyRaceWorld(gd);
  EXPECT_EQ(race.world->GetBodyCount(), 0);
  EXPECT_EQ(race.world->GetJointCount(), 0);
  EXPECT_EQ(gd.mainBody(), nullptr);
  EXPECT_EQ(gd.frontWheelBody(), nullptr);
  EXPECT_EQ(gd.backWheelBody(), nullptr);
  EXPECT_EQ(gd.driverCollisionBody(), nullptr);
  EXPECT_EQ(gd.driverPickupBody(), nullptr);
  EXPECT_EQ(gd.motor_front(), nullptr);
  EXPECT_EQ(gd.motor_back(), nullptr);
  EXPECT_EQ(gd.pellinoBody(), nullptr);
  EXPECT_EQ(gd.edgeBody(), nullptr);
}
