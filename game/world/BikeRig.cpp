#include "game/world/BikeRig.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "game/world/physics/Motion.h"
#include "game/world/physics/Units.h"
#include "xt/base/Angles.h"

namespace {

using physics::toPoint;
using physics::toVec;
using physics::turned;

using xt::kPi;
constexpr float kPiOver5 = 0.6283185307179586f;

// The rider's anchor on the frame, before the lean offset moves it.
constexpr float kSeatX = 0.35f;  // [m]
constexpr float kSeatY = 0.2f;   // [m]

// Bone lengths.
constexpr float kUpperArm = 0.32f;  // [m]
constexpr float kForearm = 0.32f;   // [m]
constexpr float kThigh = 0.41f;     // [m]
constexpr float kShin = 0.38f;      // [m]

// The angle at the root of a two-bone limb between the root-to-end line and the first
// bone. An end out of reach gives an argument past 1 (the limb is straight) and a root on
// its end a distance of 0: both are clamped, so a pose is never NaN.
float limbAngle(float d, float first, float second) {
  const float num = d * d + first * first - second * second;
  const float den = 2.0f * d * first;
  float arg;
  if (den > 1e-6f) {
    arg = num / den;
  } else {
    arg = num > 0.0f ? 1.0f : (num < 0.0f ? -1.0f : 0.0f);
  }
  return std::acos(std::clamp(arg, -1.0f, 1.0f));
}

// An angle below 0 turned into a positive angle of the same direction.
float positiveAngle(float a) {
  if (a >= 0.0f) return a;
  return a + 2.0f * std::fabs(std::floor(a / kPi)) * kPi;
}

float vecAngle(const b2Vec2& v) { return std::atan2(v.y, v.x); }

}  // namespace

BikeBodyPlaces newBikeBodyPlaces(float x, float y, float angle) {
  const b2Vec2 position(x, y);
  const b2Rot turn(angle);
  BikeBodyPlaces places;
  places.frame = toPoint(position);
  places.frontWheel = toPoint(position + b2Mul(turn, b2Vec2(kWheelOffsetX, kFrontWheelOffsetY)));
  places.backWheel = toPoint(position + b2Mul(turn, b2Vec2(kWheelOffsetX, kBackWheelOffsetY)));
  places.angle = angle;
  return places;
}

GamePoint riderSeat(const GamePoint& frame, float frameAngle, const GamePoint& leanOffset) {
  return toPoint(toVec(frame) + turned(frameAngle, leanOffset.x + kSeatX, leanOffset.y + kSeatY));
}

float riderLeanAngle(float offsetAlong) {
  return offsetAlong < 0.0f ? -kPiOver5 - std::fabs(offsetAlong) : 5.5f * std::fabs(offsetAlong) - kPiOver5;
}

RiderLimbs riderLimbs(const GamePoint& frame, float frameAngle, const GamePoint& body, float bodyAngle) {
  const b2Vec2 P = toVec(frame), b = toVec(body);
  const float theta = frameAngle, beta = bodyAngle;
  RiderLimbs limbs;
  limbs.head = toPoint(b + turned(beta, 0.35f, -0.01f));
  limbs.headAngle = theta;

  // Arm: shoulder on the rider, hand on the handlebar.
  const b2Vec2 armb = b + turned(beta, 0.2f, 0.05f);
  const b2Vec2 arme = P + turned(theta, 0.32f, -0.16f);
  limbs.shoulder = toPoint(armb);
  limbs.hand = toPoint(arme);
  {
    const float e = limbAngle((armb - arme).Length(), kUpperArm, kForearm);
    const float g = kPi / 2.0f - e + vecAngle(armb - arme);
    const b2Vec2 armm = armb + b2Vec2(-kUpperArm * std::sin(g), kUpperArm * std::cos(g));
    limbs.elbow = toPoint(armm);
    limbs.upperArmAngle = positiveAngle(vecAngle(armm - armb) + kPi / 2.0f);
    limbs.forearmAngle = positiveAngle(vecAngle(arme - armm) + kPi / 2.0f);
  }

  // Leg: hip on the rider, foot on the peg; the knee bends the other way.
  const b2Vec2 legb = b + turned(beta, -0.2f, 0.03f);
  const b2Vec2 lege = P + turned(beta, -0.25f, -0.05f);
  limbs.hip = toPoint(legb);
  limbs.foot = toPoint(lege);
  {
    const float e = limbAngle((legb - lege).Length(), kThigh, kShin);
    const float g = kPi / 2.0f + e + vecAngle(legb - lege);
    const b2Vec2 legm = legb + b2Vec2(-kThigh * std::sin(g), kThigh * std::cos(g));
    limbs.knee = toPoint(legm);
    limbs.thighAngle = positiveAngle(vecAngle(legm - legb) + kPi / 2.0f);
    limbs.shinAngle = positiveAngle(vecAngle(lege - legm) + kPi / 2.0f);
  }
  return limbs;
}

SeatedRider seatedRider(const GamePoint& frame, float frameAngle) {
  SeatedRider rider;
  rider.body = riderSeat(frame, frameAngle, GamePoint{});
  rider.bodyAngle = riderLeanAngle(0.0f) + frameAngle;
  rider.limbs = riderLimbs(frame, frameAngle, rider.body, rider.bodyAngle);
  return rider;
}
