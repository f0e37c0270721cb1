#pragma once
// Shape factory: every shape the world builds comes from here, so that none of them can
// make Box2D assert (and abort the game) and every polygon has the game's radius.
#include <box2d/box2d.h>

#include <cstdint>

#include "ConvexDecomposition/PolygonShapeCheck.h"

namespace physics {

inline constexpr float kPolygonRadius = convex::kPolygonShapeRadius;  // 0.0036 m
inline constexpr float kWeldDistance = convex::kWeldDistance;         // 0.0025 m

// Sets `shape` from the points: points closer than 0.0025 m are welded, at least 3 hull
// points with a positive area must remain (at most 8), radius 0.0036. Answers false and
// leaves `shape` alone when Box2D would refuse the points.
inline bool makePolygonShape(const b2Vec2* points, std::int32_t count, b2PolygonShape& shape) {
  return convex::MakePolygonShape(points, count, shape);
}

// A box of half extents (hx, hy), centred at `center` and turned by `angle` radians, with
// radius 0.0036. False for half extents that are not finite or thinner than the weld
// distance (Box2D would make a box without area).
bool makeBoxShape(float hx, float hy, const b2Vec2& center, float angle, b2PolygonShape& shape);
inline bool makeBoxShape(float hx, float hy, b2PolygonShape& shape) {
  return makeBoxShape(hx, hy, b2Vec2(0.0f, 0.0f), 0.0f, shape);
}

// A circle of the given radius centred at `center`. False for a radius that is not a
// finite positive number.
bool makeCircleShape(float radius, const b2Vec2& center, b2CircleShape& shape);

// Creates the fixture unless Box2D would abort on it (a small dense fixture far from the
// origin of a dynamic body leaves no rotational inertia in single precision); nullptr then.
// Every fixture of the world is created through this or createPolygonFixture.
inline b2Fixture* createFixture(b2Body* body, const b2FixtureDef& def) { return convex::CreateFixtureSafely(body, def); }

// Creates a polygon fixture from the points with the definition's other properties
// (its shape is ignored); nullptr, and nothing created, when the points make no usable
// polygon.
b2Fixture* createPolygonFixture(b2Body* body, const b2FixtureDef& prototype, const b2Vec2* points,
                                std::int32_t count);

}  // namespace physics
