/*
 * Builds box and circle shapes and polygon fixtures, refusing inputs Box2D would assert on.
 * Failures answer false or nullptr and leave the output shape untouched.
 */
#include "game/world/physics/Shapes.h"

#include <cmath>

namespace physics {

bool makeBoxShape(float hx, float hy, const b2Vec2& center, float angle, b2PolygonShape& shape) {
  if (!std::isfinite(hx) || !std::isfinite(hy) || !std::isfinite(angle) || !center.IsValid()) return false;
  if (hx < kWeldDistance || hy < kWeldDistance) return false;
  if (hx > convex::kMaxCoordinate || hy > convex::kMaxCoordinate) return false;
  b2PolygonShape made;
  made.SetAsBox(hx, hy, center, angle);
  // SetAsBox leaves Box2D's default skin radius, so the game's 0.0036 m replaces it.
  made.m_radius = kPolygonRadius;
  // The box is built in a local first, so `shape` changes only on success.
  shape = made;
  return true;
}

bool makeCircleShape(float radius, const b2Vec2& center, b2CircleShape& shape) {
  if (!std::isfinite(radius) || !(radius > 0.0f) || !center.IsValid()) return false;
  shape.m_radius = radius;
  shape.m_p = center;
  return true;
}

b2Fixture* createPolygonFixture(b2Body* body, const b2FixtureDef& prototype, const b2Vec2* points,
                                std::int32_t count) {
  if (!body) return nullptr;
  b2PolygonShape shape;
  if (!makePolygonShape(points, count, shape)) return nullptr;
  b2FixtureDef def = prototype;
  // A stack shape is enough here: Box2D copies the shape while creating the fixture.
  def.shape = &shape;
  return convex::CreateFixtureSafely(body, def);
}

}  // namespace physics
