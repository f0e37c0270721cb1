/*
 * Reads a Box2D body's origin and angle into plain values; a null body gives zeros.
 */
#include "game/world/physics/BodyPosition.h"

#include <box2d/box2d.h>

#include <cmath>

namespace physics {

GamePoint bodyPosition(const b2Body* body) {
  if (!body) return {};
  const b2Vec2 p = body->GetPosition();
  return {p.x, p.y};
}

float bodyRotation(const b2Body* body) {
  if (!body) return 0.0f;
  const b2Rot& q = body->GetTransform().q;
  // atan2 of the rotation's sine and cosine keeps the angle within -pi..pi.
  return std::atan2(q.s, q.c);
}

}  // namespace physics
