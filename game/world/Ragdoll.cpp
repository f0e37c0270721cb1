/*
 * Turns the animated rider into a physics ragdoll. currentRiderPose reads the rider's pose from
 * GameData and copies the single animated arm and leg onto both sides. createDriver first removes
 * any earlier ragdoll and golden figure. It then builds the torso and head, then for each limb the
 * upper segment joined to the torso and the lower segment joined at elbow or knee, and stores all
 * ten bodies in GameData. It can finish by pushing the pieces away from the last impact. Each part
 * is a dynamic bullet body with one box fixture, and Part supplies its collision filter.
 */
#include "game/world/Ragdoll.h"

#include <cmath>

#include "game/state/GameData.h"
#include "game/world/RaceTeardown.h"
#include "game/world/physics/Physics.h"

using physics::BodyKind;

namespace {

constexpr float kRagdollDeg = b2_pi / 180.0f;

b2Vec2 vec(const GamePoint& p) { return b2Vec2(p.x, p.y); }
b2Vec2 bodyMidpoint(const GamePoint& a, const GamePoint& b) { return 0.5f * (vec(a) + vec(b)); }

// Collision filter fields, copied unchanged into the fixture of a part.
struct Part {
  uint16 category;
  uint16 mask;
  int16 group;
};

constexpr Part kCore{kRagdollCoreCategory, kRagdollCoreMask, 0};
constexpr Part kArm{kRagdollArmCategory, kRagdollLimbMask, 0};
// Only the leg segments share a negative group, so Box2D never lets the four of them collide with
// one another.
constexpr Part kLeg{kRagdollLegCategory, kRagdollLimbMask, kRagdollLegGroup};

// Bullet bodies get continuous collision, which keeps these small fast boxes from passing through
// things at crash speed. A box that makeBoxShape rejects leaves the body without a fixture, but
// the body is still returned and joined.
b2Body* createPart(b2World& world, Part part, BodyKind kind, const b2Vec2& position, float angle, float hx, float hy,
                   const b2Vec2& center) {
  b2BodyDef def;
  def.type = b2_dynamicBody;
  def.bullet = true;
  def.position = position;
  def.angle = angle;
  physics::setBodyTag(def, kind);
  b2Body* body = world.CreateBody(&def);
  b2PolygonShape box;
  if (physics::makeBoxShape(hx, hy, center, 0.0f, box)) {
    b2FixtureDef fixture;
    fixture.shape = &box;
    fixture.density = 0.3f;
    fixture.friction = 0.025f;
    fixture.restitution = 0.85f;
    fixture.filter.categoryBits = part.category;
    fixture.filter.maskBits = part.mask;
    fixture.filter.groupIndex = part.group;
    physics::setFixtureTag(fixture, kind);
    physics::createFixture(body, fixture);
  }
  return body;
}

// Legs are 0.1 m wide and 0.35 m tall; arms are 0.34 m long and 0.1 m tall. Both are centred on
// the body.
b2Body* createSegment(b2World& world, Part part, BodyKind kind, const b2Vec2& position, float angle, bool leg) {
  return leg ? createPart(world, part, kind, position, angle, 0.05f, 0.175f, b2Vec2(0.0f, 0.0f))
             : createPart(world, part, kind, position, angle, 0.17f, 0.05f, b2Vec2(0.0f, 0.0f));
}

// A revolute joint at a world anchor; limits in degrees relative to the pose at creation
// (lower == upper == 0 means no limit).
b2RevoluteJoint* join(b2World& world, b2Body* a, b2Body* b, const b2Vec2& anchor, float lowerDeg, float upperDeg,
                      bool limit) {
  b2RevoluteJointDef def;
  // Initialize takes the reference angle from the two bodies' current angles, so the limits are
  // measured from the pose at creation.
  def.Initialize(a, b, anchor);
  def.enableLimit = limit;
  def.lowerAngle = lowerDeg * kRagdollDeg;
  def.upperAngle = upperDeg * kRagdollDeg;
  def.collideConnected = false;
  return static_cast<b2RevoluteJoint*>(world.CreateJoint(&def));
}

// Joint with no limit whose motor drives the arm at `speed` rad/s, up to a torque of 15. The right
// arm is given -10 and the left -14.2, so the two arms separate.
b2RevoluteJoint* shoulder(b2World& world, b2Body* torso, b2Body* arm, const b2Vec2& anchor, float speed) {
  b2RevoluteJointDef def;
  def.Initialize(torso, arm, anchor);
  def.enableMotor = true;
  def.motorSpeed = speed;
  def.maxMotorTorque = 15.0f;
  def.collideConnected = false;
  return static_cast<b2RevoluteJoint*>(world.CreateJoint(&def));
}

// Without normalising, the force grows with distance: a body 2 m from the impact with factor 30
// gets 60 N. It is applied at the body's origin. Static or kinematic bodies are left alone.
void pushAway(b2Body* body, const b2Vec2& from, float factor, bool normalise) {
  if (body == nullptr || body->GetType() != b2_dynamicBody) return;
  b2Vec2 d = body->GetPosition() - from;
  if (normalise) d.Normalize();  // leaves a vector shorter than epsilon as it is
  physics::applyForce(body, factor * d, body->GetPosition());
}

}  // namespace

RagdollPose currentRiderPose(const GameData& gd) {
  RagdollPose pose;
  if (const b2Body* frame = gd.mainBody()) pose.bike = frame->GetPosition();
  pose.torso = vec(gd.driver_pos());
  // The rider's angle is stored relative to the frame, so the frame's angle is added to give a
  // world angle.
  pose.torsoAngle = physics::bodyAngle(gd.mainBody()) + gd.driver_angle();
  pose.head = vec(gd.head_pos());
  pose.headAngle = gd.head_angle();
  // The animated rider has one arm and one leg; both sides start from them.
  RagdollLimbPose arm;
  arm.upper = bodyMidpoint(gd.armb(), gd.armm());
  arm.lower = bodyMidpoint(gd.armm(), gd.arme());
  arm.joint = vec(gd.armm());
  arm.upperAngle = gd.driver_angle_arm_r_s1() - b2_pi / 2.0f;
  arm.lowerAngle = gd.driver_angle_arm_r_s2() - b2_pi / 2.0f;
  RagdollLimbPose leg;
  leg.upper = bodyMidpoint(gd.legb(), gd.legm());
  leg.lower = bodyMidpoint(gd.legm(), gd.lege());
  leg.joint = vec(gd.legm());
  leg.upperAngle = gd.driver_angle_leg_r_s1();
  leg.lowerAngle = gd.driver_angle_leg_r_s2();
  pose.armR = pose.armL = arm;
  pose.legR = pose.legL = leg;
  return pose;
}

bool createDriver(GameData& gd, bool pushed) { return createDriver(gd, pushed, currentRiderPose(gd)); }

bool createDriver(GameData& gd, bool pushed, const RagdollPose& pose) {
  // A rebuild replaces the old ragdoll and the golden figure whether or not the race
  // still counts the rider as created: no body may be left behind unreferenced.
  destroyRagdoll(gd);
  destroyPellino(gd);
  b2World* world = gd.myWorld();
  // With no world nothing is built and the ragdoll fields stay null from the destroy calls above,
  // yet the call still returns true.
  if (world == nullptr) return true;

  const b2Rot torsoTurn(pose.torsoAngle);
  // Shoulder and hip are fixed offsets in the torso's frame. At angle 0 the shoulder is 0.2 m
  // along x and 0.05 m up from the torso centre.
  const b2Vec2 shoulderPoint = pose.torso + b2Mul(torsoTurn, b2Vec2(0.2f, 0.05f));
  const b2Vec2 hipPoint = pose.torso + b2Mul(torsoTurn, b2Vec2(-0.2f, 0.03f));
  float torsoAngle = pose.torsoAngle;
  // A negative angle is raised by whole turns: -1 rad gives floor(-1 / pi) = -1, so it gains 2pi
  // and becomes about 5.28 rad.
  if (torsoAngle < 0.0f) torsoAngle += 2.0f * b2_pi * std::fabs(std::floor(torsoAngle / b2_pi));

  // player_checkpoints equal to 1 selects the larger torso and head boxes.
  const bool big = gd.player_checkpoints() == 1;
  b2Body* torso = createPart(*world, kCore, BodyKind::RagdollBody, pose.torso, torsoAngle, big ? 0.25f : 0.23f,
                             big ? 0.15f : 0.1f, b2Vec2(0.0f, 0.0f));
  b2Body* head = createPart(*world, kCore, BodyKind::RagdollHead, pose.head, pose.headAngle, 0.15f, big ? 0.15f : 0.1f,
                            big ? b2Vec2(0.06f, 0.0f) : b2Vec2(0.1f, 0.0f));
  join(*world, torso, head, pose.head, -30.0f, 30.0f, true);

  b2Body* armR1 = createSegment(*world, kArm, BodyKind::RagdollArmR1, pose.armR.upper, pose.armR.upperAngle, false);
  // Only the shoulder joints are kept in GameData; every other joint is reached only through its
  // bodies and is destroyed with them.
  gd.setRagdollArmR(shoulder(*world, torso, armR1, shoulderPoint, -10.0f));
  b2Body* armR2 = createSegment(*world, kArm, BodyKind::RagdollArmR2, pose.armR.lower, pose.armR.lowerAngle, false);
  join(*world, armR1, armR2, pose.armR.joint, -90.0f, 0.0f, true);

  b2Body* armL1 = createSegment(*world, kArm, BodyKind::RagdollArmL1, pose.armL.upper, pose.armL.upperAngle, false);
  gd.setRagdollArmL(shoulder(*world, torso, armL1, shoulderPoint, -14.2f));
  b2Body* armL2 = createSegment(*world, kArm, BodyKind::RagdollArmL2, pose.armL.lower, pose.armL.lowerAngle, false);
  join(*world, armL1, armL2, pose.armL.joint, -90.0f, 0.0f, true);

  b2Body* legR1 = createSegment(*world, kLeg, BodyKind::RagdollLegR1, pose.legR.upper, pose.legR.upperAngle, true);
  // The hip bends from -120 to 18 degrees and the knee below from -15 to 90, both measured from
  // the pose at creation.
  join(*world, torso, legR1, hipPoint, -120.0f, 18.0f, true);
  b2Body* legR2 = createSegment(*world, kLeg, BodyKind::RagdollLegR2, pose.legR.lower, pose.legR.lowerAngle, true);
  join(*world, legR1, legR2, pose.legR.joint, -15.0f, 90.0f, true);

  b2Body* legL1 = createSegment(*world, kLeg, BodyKind::RagdollLegL1, pose.legL.upper, pose.legL.upperAngle, true);
  join(*world, torso, legL1, hipPoint, -120.0f, 18.0f, true);
  b2Body* legL2 = createSegment(*world, kLeg, BodyKind::RagdollLegL2, pose.legL.lower, pose.legL.lowerAngle, true);
  join(*world, legL1, legL2, pose.legL.joint, -15.0f, 90.0f, true);

  gd.setRagdollBody(torso);
  gd.setRagdollHead(head);
  gd.setRagdollArmR1(armR1);
  gd.setRagdollArmR2(armR2);
  gd.setRagdollArmL1(armL1);
  gd.setRagdollArmL2(armL2);
  gd.setRagdollLegR1(legR1);
  gd.setRagdollLegR2(legR2);
  gd.setRagdollLegL1(legL1);
  gd.setRagdollLegL2(legL2);

  // An explosion pushes the torso, the frame and both wheels with force growing with distance.
  // Otherwise only the frame and the torso move, along the unit direction away from the impact,
  // with a fixed 40 N and 50 N.
  if (pushed) {
    const GamePoint impact = gd.impact_position();
    const b2Vec2 from(impact.x, impact.y);
    if (gd.was_impact_explode()) {
      pushAway(torso, from, 30.0f, false);
      pushAway(gd.mainBody(), from, 200.0f, false);
      pushAway(gd.frontWheelBody(), from, 40.0f, false);
      pushAway(gd.backWheelBody(), from, 40.0f, false);
    } else {
      pushAway(gd.mainBody(), from, 40.0f, true);
      pushAway(torso, from, 50.0f, true);
    }
  }
  return true;
}
