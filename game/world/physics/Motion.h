#pragma once
// Forces, impulses and angles. Every push wakes the body: the props start asleep and a
// push that leaves a body asleep is lost without a trace. Angles come from the rotation,
// so they stay within -pi..pi however often a body has turned over.
#include <box2d/box2d.h>

#include <cmath>

namespace physics {

inline void applyForce(b2Body* body, const b2Vec2& force, const b2Vec2& point) {
  if (body) body->ApplyForce(force, point, true);
}
inline void applyForceToCenter(b2Body* body, const b2Vec2& force) {
  if (body) body->ApplyForceToCenter(force, true);
}
inline void applyTorque(b2Body* body, float torque) {
  if (body) body->ApplyTorque(torque, true);
}
inline void applyLinearImpulse(b2Body* body, const b2Vec2& impulse, const b2Vec2& point) {
  if (body) body->ApplyLinearImpulse(impulse, point, true);
}
inline void applyLinearImpulseToCenter(b2Body* body, const b2Vec2& impulse) {
  if (body) body->ApplyLinearImpulseToCenter(impulse, true);
}
inline void applyAngularImpulse(b2Body* body, float impulse) {
  if (body) body->ApplyAngularImpulse(impulse, true);
}

// The vector (u, v) turned by `angle` radians.
inline b2Vec2 turned(float angle, float u, float v) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  return b2Vec2(u * c - v * s, u * s + v * c);
}

// The angle of a rotation in -pi..pi.
inline float rotationAngle(const b2Rot& q) { return std::atan2(q.s, q.c); }
// A body's angle in -pi..pi, read from its rotation (not the unbounded sweep angle).
inline float bodyAngle(const b2Body* body) { return body ? rotationAngle(body->GetTransform().q) : 0.0f; }

}  // namespace physics
