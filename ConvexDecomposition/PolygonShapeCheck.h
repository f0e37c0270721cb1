#pragma once
// Polygon shapes Box2D 2.4.1 accepts without tripping one of its assertions.
//
// b2PolygonShape::Set merges points closer than half the linear slop, wraps the rest in a
// convex hull and asserts when fewer than 3 hull points remain, when the hull walk runs
// past 8 points, when an edge is too short or when the area is not positive. Debian's
// library keeps its assertions, so any of these aborts the game. Everything that builds a
// polygon shape goes through MakePolygonShape, which replays those steps first and
// answers false instead.
#include <box2d/box2d.h>

#include <cstdint>

namespace convex {

// Radius of every polygon shape of the game (twice the game's own 0.0018 m slop).
inline constexpr float kPolygonShapeRadius = 0.0036f;
// Box2D merges two points closer than half its linear slop (0.005 m).
inline constexpr float kWeldDistance = 0.5f * b2_linearSlop;
// Coordinates beyond this many metres are refused: their squares lose every digit the
// hull and mass computations need.
inline constexpr float kMaxCoordinate = 1.0e5f;

// Copies the points to `out` in order, leaving out each point closer than kWeldDistance to
// one already kept (the first one wins, as in Box2D). Returns how many were kept; `out`
// must have room for `count` points. Non-finite points are left out.
int32_t WeldPoints(const b2Vec2* points, int32_t count, b2Vec2* out);

// True when b2PolygonShape::Set, given exactly these points, builds a shape without an
// assertion and that shape passes Validate() and has an area Box2D's mass computation
// accepts. The points must already be welded (see WeldPoints); 3 to 8 of them.
bool PolygonShapeAccepts(const b2Vec2* points, int32_t count);

// Welds the points, checks them with PolygonShapeAccepts and sets `shape` from them with
// radius kPolygonShapeRadius. Answers false (and leaves `shape` unchanged) for anything
// Box2D would refuse: fewer than 3 or more than 8 points after welding, no area, a hull
// that collapses. Null points or a count below 3 answer false.
bool MakePolygonShape(const b2Vec2* points, int32_t count, b2PolygonShape& shape);

// True when adding a fixture of this definition to the body leaves Box2D's mass reset
// without an assertion. A dynamic body's rotational inertia is found as the inertia about
// the body origin minus mass x (distance of the centre)^2; for a small fixture far from
// the origin that difference rounds to zero in single precision and Box2D aborts. The
// reset is replayed in the library's order of operations (with a margin for rounding)
// before the fixture is created. Static and kinematic bodies, fixed rotation and zero
// density always pass; a definition without a shape or a null body does not.
bool BodyAcceptsFixture(const b2Body* body, const b2FixtureDef& fd);

// b2Body::CreateFixture behind BodyAcceptsFixture: nullptr, and nothing created, when
// Box2D would abort.
b2Fixture* CreateFixtureSafely(b2Body* body, const b2FixtureDef& fd);

}  // namespace convex
