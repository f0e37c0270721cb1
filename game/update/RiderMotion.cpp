// The rider on the bike: the Player follows the frame, the lean keys tip the frame and
// shift the rider, and the animated rider (body, head, arm and leg) is solved from the
// frame's pose every tick. Physics-frame metres and radians throughout.
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "game/state/GameData.h"
#include "game/update/RidingPhases.h"
#include "game/world/Animations.h"
#include "game/world/Player.h"
#include "game/world/physics/Physics.h"
#include "xt/base/Angles.h"

namespace {

using xt::kPi;
constexpr double kPiD = 3.14159265358979323846;
constexpr float kPiOver5 = 0.6283185307179586f;

// Lean impulses.
constexpr float kLeanForce = 1.91f;           // [N·m·s] angular impulse before the spin factor
constexpr float kWeakLean = 0.1f;             // [N·m·s]
constexpr float kLeanBackLimit = 1.5707964f;  // [rad]; only the front wheel down and past 90 degrees
constexpr float kLeanForwardLimit = 1.885f;   // [rad]; only the back wheel down and past 108 degrees

// The rider's lean offset along the frame.
constexpr float kOffsetStep = 0.0125f;   // [m] per tick
constexpr float kOffsetRest = 0.02f;     // [m]
constexpr float kOffsetBack = 0.12f;     // [m]
constexpr float kOffsetForward = -0.2f;  // [m]

// The rider's anchor on the frame and how far the lagging body may drift from it.
constexpr float kSeatX = 0.35f;  // [m]
constexpr float kSeatY = 0.2f;   // [m]
constexpr float kLeash = 0.14f;  // [m]
constexpr float kFollow = 2.1f;  // [ticks] to close the gap

// Bone lengths.
constexpr float kUpperArm = 0.32f;  // [m]
constexpr float kForearm = 0.32f;   // [m]
constexpr float kThigh = 0.41f;     // [m]
constexpr float kShin = 0.38f;      // [m]

b2Vec2 rotate(float a, float u, float v) {
  const float c = std::cos(a);
  const float s = std::sin(a);
  return b2Vec2(u * c - v * s, u * s + v * c);
}

GamePoint toPoint(const b2Vec2& v) { return GamePoint{v.x, v.y}; }
b2Vec2 toVec(const GamePoint& p) { return b2Vec2(p.x, p.y); }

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

// How hard the lean keys act: softer with nitro burning or the frame moving fast sideways.
float leanMultiplier(const GameData& gd, const b2Body* frame) {
  if (gd.nitro_fuel_amount() < 0.0f) return 1.0f;
  return std::fabs(frame->GetLinearVelocity().y) < 0.75f ? 1.4f : 0.75f;
}

}  // namespace

void updatePlayerMotion(GameData& gd) {
  const b2Body* frame = gd.mainBody();
  if (frame == nullptr || !gd.player()) return;
  Player& player = *gd.player();
  const b2Vec2 p = frame->GetPosition();
  player.pos_x = p.x;
  player.pos_y = p.y;
  if (gd.isCrashed() || gd.isFinished()) return;
  const float dx = player.pos_x - player.prev_pos_x;
  const float dy = player.pos_y - player.prev_pos_y;
  const float cm = std::floor(100.0f * std::sqrt(dx * dx + dy * dy));
  // A body thrown out of the world gives no distance rather than a conversion of infinity.
  if (std::isfinite(cm) && cm > 0.0f) {
    gd.setTotal_distance_driven(countUp(gd.total_distance_driven(), static_cast<std::int64_t>(std::min(cm, 1e9f))));
  }
}

void applyLeanControls(GameData& gd) {
  b2Body* frame = gd.mainBody();
  if (frame == nullptr || !gd.player()) return;
  Player& player = *gd.player();
  const float theta = physics::bodyAngle(frame);
  player.angle = -theta;
  player.speed = frame->GetLinearVelocity().Length();
  const double folded = static_cast<double>(player.angle) - std::trunc(player.angle / kPiD) * kPiD;
  const float a = static_cast<float>(std::fabs(folded));

  const bool left = gd.left_down();
  const bool right = gd.right_down();
  if (gd.accelerometer_on() == 0) {
    const bool frontOnly = gd.front_wheel_down_life() != 0 && gd.back_wheel_down_life() == 0;
    const bool backOnly = gd.front_wheel_down_life() == 0 && gd.back_wheel_down_life() != 0;
    const bool dynamic = frame->GetType() == b2_dynamicBody;
    float f = kLeanForce;
    if (left) {
      if (frontOnly && a > kLeanBackLimit) f = kWeakLean;
      const float m = leanMultiplier(gd, frame);
      const float w = frame->GetAngularVelocity();
      const float impulse = w < 0.2f ? f * 0.1f * m : (w > 2.5f ? f * 0.01f * m : f * 0.02f * m);
      if (dynamic) physics::applyAngularImpulse(frame, impulse);
    }
    if (right) {
      if (backOnly && a > kLeanForwardLimit) f = kWeakLean;
      const float m = leanMultiplier(gd, frame);
      const float w = frame->GetAngularVelocity();
      const float impulse = w > -0.2f ? f * -0.1f * m : (w < -2.5f ? f * -0.01f * m : f * -0.02f * m);
      if (dynamic) physics::applyAngularImpulse(frame, impulse);
    }
  }

  GamePoint offset = gd.driver_offset();
  if (left) offset.y += kOffsetStep;
  if (right) offset.y -= kOffsetStep;
  if (!left && !right && std::fabs(offset.y) > kOffsetRest) offset.y += offset.y > 0.0f ? -kOffsetStep : kOffsetStep;
  offset.y = std::clamp(offset.y, kOffsetForward, kOffsetBack);
  offset.x = offset.y < 0.0f ? -offset.y : offset.y / 5.0f;
  gd.setDriver_offset(offset);
  gd.setDriver_angle(offset.y < 0.0f ? -kPiOver5 - std::fabs(offset.y) : 5.5f * std::fabs(offset.y) - kPiOver5);
}

void poseDriver(GameData& gd) {
  const b2Body* frame = gd.mainBody();
  if (frame == nullptr || !gd.player()) return;
  const Player& player = *gd.player();
  const b2Vec2 P = frame->GetPosition();
  const float theta = physics::bodyAngle(frame);
  const b2Vec2 pos(player.pos_x, player.pos_y);
  const GamePoint offset = gd.driver_offset();
  float beta = gd.driver_angle() + theta;
  const float F = static_cast<float>(gd.ianimator() ? gd.ianimator()->getFrame() : 0);

  // The rider's body lags behind its place on the seat and sways a little.
  const b2Vec2 target = pos + rotate(theta, offset.x + kSeatX, offset.y + kSeatY);
  b2Vec2 body = toVec(gd.driver_pos());
  if (gd.controls_enabled() || gd.isFinished()) {
    body += (1.0f / kFollow) * (target - body);
    body += b2Vec2(0.01f * std::sin(F / 10.0f), 0.01f * std::sin(F / 20.0f));
    const float d = target.y - body.y;
    if (d < 0.0f) {
      gd.setDriver_angle(gd.driver_angle() + 1.9f * d);
      beta += 1.9f * d;
    }
  } else {
    body += b2Vec2(0.001f * std::sin(F / 10.0f), 0.001f * std::sin(F / 20.0f));
  }
  const b2Vec2 anchor = pos + rotate(theta, kSeatX, kSeatY);
  const b2Vec2 drift = body - anchor;
  const float driftLength = drift.Length();
  if (driftLength > kLeash) body = anchor + (kLeash / driftLength) * drift;
  gd.setDriver_pos(toPoint(body));

  const b2Vec2 head = body + rotate(beta, 0.35f, -0.01f);
  gd.setHead_pos(toPoint(head));
  gd.setHead_angle(theta);

  if (!gd.isCrashed()) {
    const b2Vec2 probe = body + rotate(beta, 0.25f, 0.05f);
    for (b2Body* b : {gd.driverCollisionBody(), gd.driverPickupBody()}) {
      if (b == nullptr || b->GetType() == b2_staticBody) continue;
      b->SetTransform(probe, theta);
      b->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
    }
  }

  // Arm: shoulder on the rider, hand on the handlebar.
  const b2Vec2 armb = body + rotate(beta, 0.2f, 0.05f);
  const b2Vec2 arme = P + rotate(theta, 0.32f, -0.16f);
  gd.setArmb(toPoint(armb));
  gd.setArme(toPoint(arme));
  {
    const float e = limbAngle((armb - arme).Length(), kUpperArm, kForearm);
    const float g = kPi / 2.0f - e + vecAngle(armb - arme);
    const b2Vec2 armm = armb + b2Vec2(-kUpperArm * std::sin(g), kUpperArm * std::cos(g));
    gd.setArmm(toPoint(armm));
    gd.setDriver_angle_arm_r_s1(positiveAngle(vecAngle(armm - armb) + kPi / 2.0f));
    gd.setDriver_angle_arm_r_s2(positiveAngle(vecAngle(arme - armm) + kPi / 2.0f));
  }

  // Leg: hip on the rider, foot on the peg; the knee bends the other way.
  const b2Vec2 legb = body + rotate(beta, -0.2f, 0.03f);
  const b2Vec2 lege = P + rotate(beta, -0.25f, -0.05f);
  gd.setLegb(toPoint(legb));
  gd.setLege(toPoint(lege));
  {
    const float e = limbAngle((legb - lege).Length(), kThigh, kShin);
    const float g = kPi / 2.0f + e + vecAngle(legb - lege);
    const b2Vec2 legm = legb + b2Vec2(-kThigh * std::sin(g), kThigh * std::cos(g));
    gd.setLegm(toPoint(legm));
    gd.setDriver_angle_leg_r_s1(positiveAngle(vecAngle(legm - legb) + kPi / 2.0f));
    gd.setDriver_angle_leg_r_s2(positiveAngle(vecAngle(lege - legm) + kPi / 2.0f));
  }
}
