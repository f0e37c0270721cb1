#include "ConvexDecomposition/PolygonShapeCheck.h"

#include <cmath>

namespace convex {
namespace {

bool usablePoint(const b2Vec2& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) <= kMaxCoordinate &&
         std::fabs(p.y) <= kMaxCoordinate;
}

// The area Box2D's centroid and mass computations find: triangles fanned from the first
// vertex, in single precision and in the library's order of operations.
float fanArea(const b2Vec2* vs, int32_t count) {
  const b2Vec2 s = vs[0];
  float area = 0.0f;
  for (int32_t i = 0; i < count; ++i) {
    const b2Vec2 e1 = vs[i] - s;
    const b2Vec2 e2 = i + 1 < count ? vs[i + 1] - s : vs[0] - s;
    const float d = b2Cross(e1, e2);
    area += 0.5f * d;
  }
  return area;
}

}  // namespace

int32_t WeldPoints(const b2Vec2* points, int32_t count, b2Vec2* out) {
  if (points == nullptr || out == nullptr || count <= 0) return 0;
  const float weldSquared = kWeldDistance * kWeldDistance;
  int32_t kept = 0;
  for (int32_t i = 0; i < count; ++i) {
    const b2Vec2 v = points[i];
    if (!usablePoint(v)) continue;
    bool unique = true;
    for (int32_t j = 0; j < kept; ++j) {
      if (b2DistanceSquared(v, out[j]) < weldSquared) {
        unique = false;
        break;
      }
    }
    if (unique) out[kept++] = v;
  }
  return kept;
}

bool PolygonShapeAccepts(const b2Vec2* points, int32_t count) {
  if (points == nullptr || count < 3 || count > b2_maxPolygonVertices) return false;
  for (int32_t i = 0; i < count; ++i) {
    if (!usablePoint(points[i])) return false;
  }
  // Box2D welds again; points closer than the weld distance would shrink the hull.
  const float weldSquared = kWeldDistance * kWeldDistance;
  for (int32_t i = 0; i < count; ++i) {
    for (int32_t j = 0; j < i; ++j) {
      if (b2DistanceSquared(points[i], points[j]) < weldSquared) return false;
    }
  }

  // The same gift-wrapping walk as b2PolygonShape::Set, so that it takes exactly the
  // decisions the library will take on these floats.
  int32_t i0 = 0;
  float x0 = points[0].x;
  for (int32_t i = 1; i < count; ++i) {
    const float x = points[i].x;
    if (x > x0 || (x == x0 && points[i].y < points[i0].y)) {
      i0 = i;
      x0 = x;
    }
  }
  int32_t hull[b2_maxPolygonVertices];
  int32_t m = 0;
  int32_t ih = i0;
  for (;;) {
    if (m >= b2_maxPolygonVertices) return false;  // the walk did not close
    hull[m] = ih;
    int32_t ie = 0;
    for (int32_t j = 1; j < count; ++j) {
      if (ie == ih) {
        ie = j;
        continue;
      }
      const b2Vec2 r = points[ie] - points[hull[m]];
      const b2Vec2 v = points[j] - points[hull[m]];
      const float c = b2Cross(r, v);
      if (c < 0.0f) ie = j;
      if (c == 0.0f && v.LengthSquared() > r.LengthSquared()) ie = j;
    }
    ++m;
    ih = ie;
    if (ie == i0) break;
  }
  if (m < 3) return false;

  b2Vec2 vs[b2_maxPolygonVertices];
  for (int32_t i = 0; i < m; ++i) vs[i] = points[hull[i]];
  for (int32_t i = 0; i < m; ++i) {
    const b2Vec2 edge = vs[i + 1 < m ? i + 1 : 0] - vs[i];
    if (!(edge.LengthSquared() > b2_epsilon * b2_epsilon)) return false;
  }
  if (!(fanArea(vs, m) > b2_epsilon)) return false;

  // The walk keeps collinear runs only by their far end, but rounding can still leave a
  // hull point a hair outside an edge; such a shape fails Validate() and is refused too.
  for (int32_t i = 0; i < m; ++i) {
    const b2Vec2 p = vs[i];
    const b2Vec2 e = vs[i + 1 < m ? i + 1 : 0] - p;
    for (int32_t j = 0; j < m; ++j) {
      if (j == i || j == (i + 1 < m ? i + 1 : 0)) continue;
      if (b2Cross(e, vs[j] - p) < 0.0f) return false;
    }
  }
  return true;
}

bool MakePolygonShape(const b2Vec2* points, int32_t count, b2PolygonShape& shape) {
  if (points == nullptr || count < 3) return false;
  // Welding never keeps more points than it is given; anything beyond 8 kept points is
  // refused below, so a fixed buffer of the input's size is enough.
  constexpr int32_t kMaxInput = 64;
  if (count > kMaxInput) return false;
  b2Vec2 welded[kMaxInput];
  const int32_t n = WeldPoints(points, count, welded);
  if (!PolygonShapeAccepts(welded, n)) return false;
  b2PolygonShape made;
  made.Set(welded, n);
  made.m_radius = kPolygonShapeRadius;
  if (!made.Validate()) return false;
  shape = made;
  return true;
}

bool BodyAcceptsFixture(const b2Body* body, const b2FixtureDef& fd) {
  if (body == nullptr || fd.shape == nullptr) return false;
  if (body->GetType() != b2_dynamicBody || body->IsFixedRotation() || !(fd.density > 0.0f)) return true;

  // The new fixture goes to the head of the body's list, so the reset meets it first.
  b2MassData added;
  fd.shape->ComputeMass(&added, fd.density);
  float mass = added.mass;
  b2Vec2 center = added.mass * added.center;
  float inertia = added.I;
  float slack = std::fabs(added.I);
  for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
    if (f->GetDensity() == 0.0f) continue;
    b2MassData md;
    f->GetMassData(&md);
    mass += md.mass;
    center += md.mass * md.center;
    inertia += md.I;
    slack += std::fabs(md.I);
  }
  if (!(mass > 0.0f)) return true;  // Box2D falls back to a mass of 1
  center *= 1.0f / mass;
  if (!(inertia > 0.0f)) return true;  // no rotational inertia: nothing is asserted
  const float centred = inertia - mass * b2Dot(center, center);
  // The replay may round differently from the library by a few units in the last place of
  // the large terms; refuse anything that close to zero.
  return std::isfinite(centred) && centred > 64.0f * b2_epsilon * slack;
}

b2Fixture* CreateFixtureSafely(b2Body* body, const b2FixtureDef& fd) {
  if (!BodyAcceptsFixture(body, fd)) return nullptr;
  return body->CreateFixture(&fd);
}

}  // namespace convex
