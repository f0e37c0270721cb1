/*
 * Checks how createDriver builds the rider's ragdoll in a RaceWorld. The ragdoll is ten bullet
 * bodies with one density, one restitution and set collision filters, plus nine joints, and the
 * two shoulder joints keep their motors. Tests that compare body and joint counts build the bike
 * first with createMotorbike, which adds five bodies and two joints to the totals. Other tests
 * trace the checkpoint mode's shapes, the torso angle wrap, a rebuild that removes the old ragdoll
 * and the pellino body, the short form that reads the pose from the animated rider fields in
 * GameData, and the push away from an impact point after one step.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/world/Motorbike.h"
#include "game/world/Ragdoll.h"
#include "tests/game/world/RaceTestSupport.h"

using namespace physics;

namespace {

// Torso at x 1 and head 0.4 further along x. Both arms share one limb pose and both legs another,
// so the left and right parts start at the same places. Each limb pose holds three points and two
// numbers.
RagdollPose standingPose() {
  RagdollPose pose;
  pose.torso = b2Vec2(1.0f, 0.0f);
  pose.head = b2Vec2(1.4f, 0.0f);
  RagdollLimbPose arm{{1.1f, -0.2f}, {1.0f, -0.5f}, {1.05f, -0.35f}, 0.3f, 0.2f};
  RagdollLimbPose leg{{0.7f, -0.1f}, {0.4f, -0.1f}, {0.55f, -0.1f}, 0.1f, 0.0f};
  pose.armR = pose.armL = arm;
  pose.legR = pose.legL = leg;
  return pose;
}

// Fixed order: torso, head, right then left arm parts, right then left leg parts. The first test
// relies on it: index 0 and 1 are the core, 2 to 5 the arms, 6 to 9 the legs.
std::vector<b2Body*> ragdoll(const GameData& gd) {
  return {gd.ragdollBody(),  gd.ragdollHead(),  gd.ragdollArmR1(), gd.ragdollArmR2(), gd.ragdollArmL1(),
          gd.ragdollArmL2(), gd.ragdollLegR1(), gd.ragdollLegR2(), gd.ragdollLegL1(), gd.ragdollLegL2()};
}

// Box2D's default contact filter decides from group, category and mask bits only, so the answer
// follows from the filter data set at creation. The const_cast is there because ShouldCollide
// takes non-const fixtures.
bool collide(const b2Body* a, const b2Body* b) {
  b2ContactFilter filter;
  return filter.ShouldCollide(const_cast<b2Fixture*>(a->GetFixtureList()), const_cast<b2Fixture*>(b->GetFixtureList()));
}

}  // namespace

TEST(Ragdoll, TenBodiesNineJointsAndTheirFilters) {
  RaceWorld race;
  GameData& gd = *race.gd;
  createMotorbike(gd, 0.0f, 0.0f, 0.0f);
  createDriver(gd, false, standingPose());
  // Five bodies and two joints come from the bike, ten bodies and nine joints from the ragdoll.
  EXPECT_EQ(race.world->GetBodyCount(), 5 + 10);
  EXPECT_EQ(race.world->GetJointCount(), 2 + 9);
  const auto parts = ragdoll(gd);
  const BodyKind kinds[10] = {BodyKind::RagdollBody,  BodyKind::RagdollHead,  BodyKind::RagdollArmR1,
                              BodyKind::RagdollArmR2, BodyKind::RagdollArmL1, BodyKind::RagdollArmL2,
                              BodyKind::RagdollLegR1, BodyKind::RagdollLegR2, BodyKind::RagdollLegL1,
                              BodyKind::RagdollLegL2};
  for (int i = 0; i < 10; ++i) {
    ASSERT_NE(parts[i], nullptr) << i;
    EXPECT_EQ(bodyTag(parts[i]).kind, kinds[i]);
    EXPECT_TRUE(parts[i]->IsBullet());
    const b2Fixture* f = parts[i]->GetFixtureList();
    EXPECT_FLOAT_EQ(f->GetDensity(), 0.3f);
    EXPECT_FLOAT_EQ(f->GetRestitution(), 0.85f);
    const b2Filter filter = f->GetFilterData();
    // Worked bits: the core mask 0xFFF3 clears 0x0004 and 0x0008, so torso and head skip arms and
    // legs. The limb mask 0xFFF1 also clears 0x0002. Legs share the negative group -4, so two legs
    // never collide whatever their masks.
    const bool core = i < 2, leg = i >= 6;
    EXPECT_EQ(filter.categoryBits, core ? 0x0002 : leg ? 0x0008 : 0x0004) << i;
    EXPECT_EQ(filter.maskBits, core ? 0xFFF3 : 0xFFF1) << i;
    EXPECT_EQ(filter.groupIndex, leg ? -4 : 0) << i;
  }
  // Limbs never touch the torso, the head or each other; legs never the bike; arms do.
  for (int i = 2; i < 10; ++i) {
    // Each limb is refused against every other ragdoll part, which follows from the limb mask
    // 0xFFF1 dropping categories 0x0002 to 0x0008.
    for (int j = 0; j < 10; ++j) {
      if (i != j) {
        EXPECT_FALSE(collide(parts[i], parts[j])) << i << " " << j;
      }
    }
    for (b2Body* bike : {gd.mainBody(), gd.frontWheelBody(), gd.backWheelBody()}) {
      // i < 6 selects the arms (2 to 5). They are expected to hit the frame and both wheels, and
      // the legs are not.
      EXPECT_EQ(collide(parts[i], bike), i < 6) << i;
    }
  }
  // Torso and head do collide, because the core mask 0xFFF3 keeps 0x0002, their own category.
  EXPECT_TRUE(collide(parts[0], parts[1]));
  EXPECT_TRUE(collide(parts[0], gd.mainBody()));
  // The shoulders are the two kept joints, with their motors.
  ASSERT_NE(gd.ragdollArmR(), nullptr);
  // The shoulder motors differ in speed, -10 on the right and -14.2 on the left. Body B of the
  // right shoulder is ragdollArmR1, so anchor A is the torso-side point checked in the angle test.
  EXPECT_TRUE(gd.ragdollArmR()->IsMotorEnabled());
  EXPECT_FLOAT_EQ(gd.ragdollArmR()->GetMotorSpeed(), -10.0f);
  EXPECT_FLOAT_EQ(gd.ragdollArmL()->GetMotorSpeed(), -14.2f);
  EXPECT_FLOAT_EQ(gd.ragdollArmL()->GetMaxMotorTorque(), 15.0f);
  EXPECT_EQ(gd.ragdollArmR()->GetBodyB(), gd.ragdollArmR1());
}

TEST(Ragdoll, ShapesFollowTheCheckpointMode) {
  // Mode 0 and 1 of player_checkpoints give different torso boxes and head offsets. Only the
  // driver is built here.
  for (const std::int32_t mode : {0, 1}) {
    RaceWorld race;
    GameData& gd = *race.gd;
    gd.setPlayer_checkpoints(mode);
    createDriver(gd, false, standingPose());
    const auto* torso = static_cast<const b2PolygonShape*>(gd.ragdollBody()->GetFixtureList()->GetShape());
    const auto* head = static_cast<const b2PolygonShape*>(gd.ragdollHead()->GetFixtureList()->GetShape());
    b2AABB box;
    // Box2D widens a polygon's AABB by its skin radius, so subtracting kPolygonRadius leaves the
    // box's own upper corner: (0.25, 0.15) in mode 1 and (0.23, 0.1) in mode 0.
    torso->ComputeAABB(&box, b2Transform(b2Vec2(0, 0), b2Rot(0)), 0);
    EXPECT_NEAR(box.upperBound.x - kPolygonRadius, mode == 1 ? 0.25f : 0.23f, 1e-5f);
    EXPECT_NEAR(box.upperBound.y - kPolygonRadius, mode == 1 ? 0.15f : 0.1f, 1e-5f);
    EXPECT_NEAR(head->m_centroid.x, mode == 1 ? 0.06f : 0.1f, 1e-5f);
  }
}

TEST(Ragdoll, NegativeTorsoAngleIsRaisedByFullTurns) {
  RaceWorld race;
  GameData& gd = *race.gd;
  RagdollPose pose = standingPose();
  pose.torsoAngle = -0.5f;
  createDriver(gd, false, pose);
  // -0.5 rad is stored as 2π - 0.5, about 5.783: one full turn makes it non-negative.
  EXPECT_NEAR(gd.ragdollBody()->GetAngle(), 2.0f * b2_pi - 0.5f, 1e-5f);
  // Only the torso: the shoulder anchor still comes from the angle as given.
  const b2Vec2 shoulder = gd.ragdollArmR()->GetAnchorA();
  // Expected anchor: the torso point plus the local offset (0.2, 0.05), rotated by -0.5 rad.
  const b2Vec2 expected = pose.torso + b2Mul(b2Rot(-0.5f), b2Vec2(0.2f, 0.05f));
  EXPECT_NEAR(shoulder.x, expected.x, 1e-5f);
  EXPECT_NEAR(shoulder.y, expected.y, 1e-5f);
}

TEST(Ragdoll, RebuildReplacesTheOldRagdollAndTheGoldenFigure) {
  RaceWorld race;
  GameData& gd = *race.gd;
  createMotorbike(gd, 0.0f, 0.0f, 0.0f);
  createDriver(gd, false, standingPose());
  createPellino(gd, false);
  EXPECT_EQ(race.world->GetBodyCount(), 5 + 10 + 1);
  // With driverCreated set, a second createDriver first removes the ten old bodies, the nine
  // joints and the pellino body. The counts then fall back to the bike plus one ragdoll.
  gd.setDriverCreated(true);
  createDriver(gd, false, standingPose());
  EXPECT_EQ(race.world->GetBodyCount(), 5 + 10);
  EXPECT_EQ(race.world->GetJointCount(), 2 + 9);
  EXPECT_EQ(gd.pellinoBody(), nullptr);
}

TEST(Ragdoll, ShortFormStartsFromTheAnimatedRider) {
  RaceWorld race;
  GameData& gd = *race.gd;
  createMotorbike(gd, 0.0f, 0.0f, 0.3f);
  gd.setDriver_pos(GamePoint{0.5f, 0.1f});
  gd.setDriver_angle(0.2f);
  gd.setHead_pos(GamePoint{0.9f, 0.1f});
  gd.setArmb(GamePoint{0.6f, 0.0f});
  gd.setArmm(GamePoint{0.6f, -0.3f});
  gd.setArme(GamePoint{0.5f, -0.5f});
  gd.setDriver_angle_arm_r_s1(1.0f);
  const RagdollPose pose = currentRiderPose(gd);
  // Worked numbers: the torso angle 0.5 is the bike's 0.3 plus driver_angle 0.2. Right upper arm y
  // -0.15 is midway between armb y 0 and armm y -0.3. Left lower arm x 0.55 is midway between armm
  // x 0.6 and arme x 0.5.
  EXPECT_NEAR(pose.torsoAngle, 0.5f, 1e-6f);
  EXPECT_NEAR(pose.armR.upper.y, -0.15f, 1e-6f);
  EXPECT_NEAR(pose.armL.lower.x, 0.55f, 1e-6f);
  EXPECT_NEAR(pose.armR.upperAngle, 1.0f - b2_pi / 2.0f, 1e-6f);
  // Without a pose argument, createDriver builds from currentRiderPose, so the torso lands at
  // driver_pos x 0.5 with the same 0.5 rad.
  EXPECT_TRUE(createDriver(gd, false));
  EXPECT_NEAR(gd.ragdollBody()->GetPosition().x, 0.5f, 1e-6f);
  EXPECT_NEAR(gd.ragdollBody()->GetAngle(), 0.5f, 1e-6f);
}

TEST(Ragdoll, PushedAwayFromTheImpact) {
  RaceWorld race;
  GameData& gd = *race.gd;
  createMotorbike(gd, 0.0f, 0.0f, 0.0f);
  parkRiderProbe(gd);
  // The impact lies below the bike at the origin, so after one step both torso and frame must move
  // toward +y.
  gd.setImpact_position(GamePoint{1.0f, -3.0f});
  createDriver(gd, true, standingPose());
  race.step();
  // Torso and frame leave the impact behind them (towards +y).
  EXPECT_GT(gd.ragdollBody()->GetLinearVelocity().y, 0.0f);
  EXPECT_GT(gd.mainBody()->GetLinearVelocity().y, 0.0f);
}
