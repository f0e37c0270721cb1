// The rider on the bike: the Player follows the frame, the lean keys tip the frame and
// shift the rider, and the animated rider (body, head, arm and leg) is solved from the
// frame's pose every tick, on the seat and with the limbs of game/world/BikeRig.h.
// Physics-frame metres and radians throughout.
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "game/state/GameData.h"
#include "game/update/RidingPhases.h"
#include "game/world/Animations.h"
#include "game/world/BikeRig.h"
#include "game/world/Motorbike.h"
#include "game/world/Player.h"
#include "game/world/physics/Physics.h"

namespace {

using physics::toPoint;
using physics::toVec;
using physics::turned;

constexpr double kPiD = 3.14159265358979323846;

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

// How far the lagging body may drift from its seat, and how fast it catches up.
constexpr float kLeash = 0.14f;  // [m]
constexpr float kFollow = 2.1f;  // [ticks] to close the gap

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
  gd.setDriver_angle(riderLeanAngle(offset.y));
}

void poseDriver(GameData& gd) {
  const b2Body* frame = gd.mainBody();
  if (frame == nullptr || !gd.player()) return;
  const Player& player = *gd.player();
  const b2Vec2 P = frame->GetPosition();
  const float theta = physics::bodyAngle(frame);
  const GamePoint pos{player.pos_x, player.pos_y};
  float beta = gd.driver_angle() + theta;
  const float F = static_cast<float>(gd.ianimator() ? gd.ianimator()->getFrame() : 0);

  // The rider's body lags behind its place on the seat and sways a little.
  const b2Vec2 target = toVec(riderSeat(pos, theta, gd.driver_offset()));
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
  const b2Vec2 anchor = toVec(riderSeat(pos, theta, GamePoint{}));
  const b2Vec2 drift = body - anchor;
  const float driftLength = drift.Length();
  if (driftLength > kLeash) body = anchor + (kLeash / driftLength) * drift;
  gd.setDriver_pos(toPoint(body));

  setRiderLimbs(gd, riderLimbs(toPoint(P), theta, toPoint(body), beta));

  if (!gd.isCrashed()) {
    const b2Vec2 probe = body + turned(beta, 0.25f, 0.05f);
    for (b2Body* b : {gd.driverCollisionBody(), gd.driverPickupBody()}) {
      if (b == nullptr || b->GetType() == b2_staticBody) continue;
      b->SetTransform(probe, theta);
      b->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
    }
  }
}
