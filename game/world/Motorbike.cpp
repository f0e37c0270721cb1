#include "game/world/Motorbike.h"

#include <cmath>

#include "game/state/GameData.h"
#include "game/world/RaceTeardown.h"
#include "game/world/physics/Physics.h"

using physics::BodyKind;

namespace {

constexpr float kDeg = b2_pi / 180.0f;

// Groups: the bike's parts never touch each other, nor do the two rider probes.
constexpr int16 kBikeGroup = -4;
constexpr int16 kRiderProbeGroup = -5;

void addBox(b2Body* body, b2FixtureDef def, float hx, float hy, const b2Vec2& center, float angle) {
  b2PolygonShape box;
  if (!physics::makeBoxShape(hx, hy, center, angle, box)) return;
  def.shape = &box;
  physics::createFixture(body, def);
}

b2FixtureDef taggedFixture(BodyKind kind, float density, float friction, float restitution, int16 group) {
  b2FixtureDef def;
  def.density = density;
  def.friction = friction;
  def.restitution = restitution;
  def.filter.groupIndex = group;
  physics::setFixtureTag(def, kind);
  return def;
}

b2Body* createFrame(b2World& world, const b2Vec2& position, float angle) {
  b2BodyDef def;
  def.type = b2_dynamicBody;
  def.position = position;
  def.angle = angle;
  def.linearDamping = 0.3f;
  def.angularDamping = 0.3f;
  physics::setBodyTag(def, BodyKind::BikeBody);
  b2Body* body = world.CreateBody(&def);

  b2FixtureDef fixture = taggedFixture(BodyKind::BikeBody, 1.25f, 0.025f, 0.75f, kBikeGroup);
  addBox(body, fixture, 0.1f, 0.5f, b2Vec2(-0.02f, 0.0f), 0.0f);
  addBox(body, fixture, 0.05f, 0.133f, b2Vec2(-0.1f, -0.38f), -60.0f * kDeg);
  addBox(body, fixture, 0.05f, 0.133f, b2Vec2(-0.15f, 0.25f), -150.0f * kDeg);
  const b2Vec2 seat[4] = {{-0.1f, 0.25f}, {-0.2f, 0.2f}, {-0.2f, -0.2f}, {-0.1f, -0.25f}};
  physics::createPolygonFixture(body, fixture, seat, 4);
  fixture.density = 0.9f;
  addBox(body, fixture, 0.1f, 0.15f, b2Vec2(0.12f, -0.1f), 30.0f * kDeg);
  return body;
}

// The rider probes follow the animated rider (the pose code moves them every tick); they
// are bullets so a fast bike cannot carry them through a thin prop between two ticks.
b2Body* createRiderProbe(b2World& world, BodyKind kind, const b2Vec2& position, float angle, float hx, float hy,
                         bool sensor) {
  b2BodyDef def;
  def.type = b2_dynamicBody;
  def.position = position;
  def.angle = angle;
  def.bullet = true;
  physics::setBodyTag(def, kind);
  b2Body* body = world.CreateBody(&def);
  b2FixtureDef fixture = taggedFixture(kind, 0.00001f, 0.0f, 0.75f, kRiderProbeGroup);
  fixture.isSensor = sensor;
  addBox(body, fixture, hx, hy, b2Vec2(0.0f, 0.0f), 0.0f);
  return body;
}

b2Body* createWheel(b2World& world, BodyKind kind, const b2Vec2& position, float angle, float radius) {
  b2BodyDef def;
  def.type = b2_dynamicBody;
  def.position = position;
  def.angle = angle;
  def.linearDamping = 0.3f;
  def.angularDamping = 0.3f;
  def.allowSleep = false;
  physics::setBodyTag(def, kind);
  b2Body* body = world.CreateBody(&def);
  b2CircleShape circle;
  if (physics::makeCircleShape(radius, b2Vec2(0.0f, 0.0f), circle)) {
    b2FixtureDef fixture = taggedFixture(kind, 0.73f, 10.0f, 0.0f, kBikeGroup);
    fixture.shape = &circle;
    physics::createFixture(body, fixture);
  }
  return body;
}

b2WheelJoint* createWheelJoint(b2World& world, b2Body* frame, b2Body* wheel, const b2Vec2& worldAxis, bool motorOn) {
  b2WheelJointDef def;
  def.Initialize(frame, wheel, wheel->GetPosition(), worldAxis);
  def.enableMotor = motorOn;
  def.motorSpeed = 0.0f;
  def.maxMotorTorque = 0.0f;
  def.collideConnected = false;
  auto* joint = static_cast<b2WheelJoint*>(world.CreateJoint(&def));
  setWheelSpring(joint, kWheelSpringHz, kWheelSpringDampingRatio);
  return joint;
}

float inverseMass(const b2Body* body) {
  return body->GetType() == b2_dynamicBody && body->GetMass() > 0.0f ? 1.0f / body->GetMass() : 0.0f;
}

// Inverse rotational inertia about the centre of mass (GetInertia is about the origin).
float inverseInertia(const b2Body* body) {
  if (body->GetType() != b2_dynamicBody || body->IsFixedRotation()) return 0.0f;
  const b2Vec2 c = body->GetLocalCenter();
  const float inertia = body->GetInertia() - body->GetMass() * b2Dot(c, c);
  return inertia > 0.0f ? 1.0f / inertia : 0.0f;
}

}  // namespace

void setWheelSpring(b2WheelJoint* joint, float hz, float ratio) {
  if (joint == nullptr) return;
  const b2Body* a = joint->GetBodyA();
  const b2Body* b = joint->GetBodyB();
  // The mass the spring moves along the axis, as the wheel joint's own solver sees it:
  // both bodies' masses and the turn each must make for the anchors to slide on the axis.
  const b2Rot qA = a->GetTransform().q;
  const b2Rot qB = b->GetTransform().q;
  const b2Vec2 rA = b2Mul(qA, joint->GetLocalAnchorA() - a->GetLocalCenter());
  const b2Vec2 rB = b2Mul(qB, joint->GetLocalAnchorB() - b->GetLocalCenter());
  const b2Vec2 d = b->GetWorldCenter() + rB - a->GetWorldCenter() - rA;
  const b2Vec2 axis = b2Mul(qA, joint->GetLocalAxisA());
  const float sA = b2Cross(d + rA, axis);
  const float sB = b2Cross(rB, axis);
  const float invMass = inverseMass(a) + inverseMass(b) + inverseInertia(a) * sA * sA + inverseInertia(b) * sB * sB;
  float stiffness = 0.0f;
  float damping = 0.0f;
  if (invMass > 0.0f) {
    const float mass = 1.0f / invMass;
    const float omega = 2.0f * b2_pi * hz;
    stiffness = mass * omega * omega;
    damping = 2.0f * mass * ratio * omega;
  }
  joint->SetStiffness(stiffness);
  joint->SetDamping(damping);
}

void updateWheelSprings(GameData& gd) {
  setWheelSpring(gd.motor_front(), kWheelSpringHz, kWheelSpringDampingRatio);
  setWheelSpring(gd.motor_back(), kWheelSpringHz, kWheelSpringDampingRatio);
}

void setRiderLimbs(GameData& gd, const RiderLimbs& limbs) {
  gd.setHead_pos(limbs.head);
  gd.setHead_angle(limbs.headAngle);
  gd.setArmb(limbs.shoulder);
  gd.setArmm(limbs.elbow);
  gd.setArme(limbs.hand);
  gd.setDriver_angle_arm_r_s1(limbs.upperArmAngle);
  gd.setDriver_angle_arm_r_s2(limbs.forearmAngle);
  gd.setLegb(limbs.hip);
  gd.setLegm(limbs.knee);
  gd.setLege(limbs.foot);
  gd.setDriver_angle_leg_r_s1(limbs.thighAngle);
  gd.setDriver_angle_leg_r_s2(limbs.shinAngle);
}

void seatRider(GameData& gd, float x, float y, float angle) {
  const SeatedRider rider = seatedRider(GamePoint{x, y}, angle);
  gd.setDriver_offset(GamePoint{});
  gd.setDriver_prev_offset(GamePoint{});
  gd.setDriver_pos(rider.body);
  gd.setDriver_prev_pos(rider.body);
  gd.setDriver_angle(riderLeanAngle(0.0f));
  setRiderLimbs(gd, rider.limbs);
}

bool createMotorbike(GameData& gd, float x, float y, float angle) {
  destroyBikeBodies(gd);
  // The rider's body lags behind its seat from tick to tick and the pose is carried over;
  // a new bike is a new ride, so the rider sits on it from the first drawn frame instead
  // of being pulled from wherever the last ride (or the zero point) left him.
  seatRider(gd, x, y, angle);
  b2World* world = gd.myWorld();
  if (world == nullptr) return true;

  const b2Vec2 position(x, y);
  const b2Rot turn(angle);
  const BikeBodyPlaces places = newBikeBodyPlaces(x, y, angle);
  b2Body* frame = createFrame(*world, position, angle);
  b2Body* probe = createRiderProbe(*world, BodyKind::DriverCollisionBody, position, angle, 0.2f, 0.1f, false);
  // The extra-checkpoints mode is the easy one: its pick-up reach is wider.
  const bool wide = gd.player_checkpoints() == 1;
  b2Body* pickup = createRiderProbe(*world, BodyKind::DriverPickupBody, position, angle, wide ? 0.5f : 0.2f,
                                    wide ? 0.2f : 0.1f, true);
  b2Body* front = createWheel(*world, BodyKind::BikeFrontWheel, b2Vec2(places.frontWheel.x, places.frontWheel.y),
                              places.angle, 0.25f);
  b2Body* back =
      createWheel(*world, BodyKind::BikeBackWheel, b2Vec2(places.backWheel.x, places.backWheel.y), places.angle, 0.23f);

  // Both suspensions lean 30 degrees off the frame's x axis, mirrored about it. The axes are
  // the frame's own, turned with it, so an angled start gets the same suspension as a
  // level one.
  const float lean = 30.0f * kDeg;
  gd.setMotor_front(createWheelJoint(*world, frame, front, b2Mul(turn, b2Vec2(std::cos(lean), std::sin(lean))), false));
  gd.setMotor_back(createWheelJoint(*world, frame, back, b2Mul(turn, b2Vec2(std::cos(lean), -std::sin(lean))), true));

  gd.setMainBody(frame);
  gd.setDriverCollisionBody(probe);
  gd.setDriverPickupBody(pickup);
  gd.setFrontWheelBody(front);
  gd.setBackWheelBody(back);
  return true;
}

void createPellino(GameData& gd, bool pushed) {
  destroyPellino(gd);
  b2World* world = gd.myWorld();
  b2Body* frame = gd.mainBody();
  if (world == nullptr || frame == nullptr) return;

  const float a = physics::bodyAngle(frame);
  b2BodyDef def;
  def.type = b2_dynamicBody;
  def.bullet = true;
  def.position = frame->GetPosition() + b2Mul(b2Rot(a), b2Vec2(0.3f, 0.6f));
  def.angle = a;
  def.angularDamping = 1.5f;
  physics::setBodyTag(def, BodyKind::PellinoBody);
  b2Body* body = world->CreateBody(&def);
  addBox(body, taggedFixture(BodyKind::PellinoBody, 3.0f, 0.01f, 0.7f, 0), 0.15f, 0.1f, b2Vec2(0.0f, 0.0f), 0.0f);
  gd.setPellinoBody(body);

  if (!pushed) return;
  const GamePoint impact = gd.impact_position();
  b2Vec2 d = body->GetPosition() - b2Vec2(impact.x, impact.y);
  b2Vec2 force;
  if (gd.was_impact_explode()) {
    force = 30.0f * d;
  } else {
    d.Normalize();  // leaves a vector shorter than epsilon as it is
    force = 20.0f * d;
  }
  physics::applyForce(body, force, body->GetPosition());
}
