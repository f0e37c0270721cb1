#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "ConvexDecomposition/ConvexDecomposition.h"
#include "ConvexDecomposition/PolygonShapeCheck.h"

using namespace convex;

namespace {

struct Bodies {
  b2World world{b2Vec2(-9.81f, 0.0f)};
  b2Body* make(b2BodyType type = b2_staticBody, b2Vec2 at = b2Vec2(0, 0)) {
    b2BodyDef def;
    def.type = type;
    def.position = at;
    return world.CreateBody(&def);
  }
};

double shapeArea(const b2PolygonShape& s) {
  double a = 0;
  for (int i = 0; i < s.m_count; ++i) {
    const b2Vec2& p = s.m_vertices[i];
    const b2Vec2& q = s.m_vertices[(i + 1) % s.m_count];
    a += 0.5 * (double(p.x) * q.y - double(q.x) * p.y);
  }
  return a;
}

double outlineArea(const std::vector<b2Vec2>& v) {
  double a = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    const b2Vec2& p = v[i];
    const b2Vec2& q = v[(i + 1) % v.size()];
    a += 0.5 * (double(p.x) * q.y - double(q.x) * p.y);
  }
  return a;
}

// The polygon shapes of the body's fixtures, oldest first; every one must be a shape of
// the game (radius 0.0036) that Box2D itself calls valid.
std::vector<b2PolygonShape> polygonsOf(b2Body* body) {
  std::vector<b2PolygonShape> out;
  for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
    EXPECT_EQ(f->GetType(), b2Shape::e_polygon);
    const auto* s = static_cast<const b2PolygonShape*>(f->GetShape());
    EXPECT_FLOAT_EQ(s->m_radius, 0.0036f);
    EXPECT_TRUE(s->Validate());
    out.insert(out.begin(), *s);
  }
  return out;
}

std::vector<b2PolygonShape> decompose(const std::vector<b2Vec2>& outline, b2FixtureDef proto = {}) {
  Bodies b;
  b2Body* body = b.make();
  AddConvexPiecesTo(b2Polygon(outline.data(), static_cast<int32_t>(outline.size())), body, proto);
  return polygonsOf(body);
}

std::vector<b2Vec2> reversed(std::vector<b2Vec2> v) { return {v.rbegin(), v.rend()}; }

std::vector<b2Vec2> regular(int n, float r, float phase = 0.0f) {
  std::vector<b2Vec2> v;
  for (int i = 0; i < n; ++i) {
    const float a = phase + 2.0f * b2_pi * float(i) / float(n);
    v.emplace_back(r * std::cos(a), r * std::sin(a));
  }
  return v;
}

}  // namespace

TEST(AddConvexPiecesTo, ConvexQuadInEitherWindingIsOneFixture) {
  const std::vector<b2Vec2> quad = {{0, 0}, {2, 0}, {2.5f, 1}, {0, 1.5f}};
  for (const auto& outline : {quad, reversed(quad)}) {
    const auto pieces = decompose(outline);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].m_count, 4);
    EXPECT_NEAR(shapeArea(pieces[0]), std::fabs(outlineArea(quad)), 1e-5);
  }
}

TEST(AddConvexPiecesTo, PiecesCoverTheOutline) {
  struct Case {
    const char* name;
    std::vector<b2Vec2> outline;
    size_t pieces;  // 0: any number
  };
  const Case cases[] = {
      {"L-shaped hexagon", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 2},
      {"L-shaped hexagon, clockwise", reversed({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}), 2},
      {"16-gon", regular(16, 1.0f), 0},
      {"40-gon", regular(40, 3.0f, 0.1f), 0},
      {"comb", {{0, 0}, {5, 0}, {5, 2}, {4, 2}, {4, 1}, {3, 1}, {3, 2}, {2, 2}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 0},
  };
  for (const Case& c : cases) {
    const auto pieces = decompose(c.outline);
    if (c.pieces) {
      EXPECT_EQ(pieces.size(), c.pieces) << c.name;
    }
    EXPECT_GT(pieces.size(), 0u) << c.name;
    double sum = 0;
    for (const auto& p : pieces) {
      EXPECT_LE(p.m_count, 8) << c.name;
      sum += shapeArea(p);
    }
    EXPECT_NEAR(sum, std::fabs(outlineArea(c.outline)), 1e-4) << c.name;
  }
  EXPECT_GT(decompose(regular(16, 1.0f)).size(), 1u);
}

TEST(AddConvexPiecesTo, PinchedOutlineSplitsIntoTwoLoops) {
  // Two squares touching at one corner, the corner written twice 0.0005 apart.
  const std::vector<b2Vec2> outline = {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {1.0005f, 2}, {1.0005f, 1.0003f}, {0, 1}};
  const auto split = SplitAtPinchPoint(b2Polygon(outline.data(), 8));
  ASSERT_TRUE(split.has_value());
  EXPECT_EQ(split->a.nVertices, 4);  // vertices 2..5
  EXPECT_EQ(split->a.x[0], 1.0f);
  EXPECT_EQ(split->b.nVertices, 4);  // 6, 7, 0, 1
  EXPECT_EQ(split->b.x[0], 1.0005f);
  EXPECT_EQ(split->b.y[3], 0.0f);
  const auto pieces = decompose(outline);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_NEAR(shapeArea(pieces[0]) + shapeArea(pieces[1]), 2.0, 1e-3);

  const std::vector<b2Vec2> plain = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  EXPECT_FALSE(SplitAtPinchPoint(b2Polygon(plain.data(), 4)).has_value());
}

TEST(AddConvexPiecesTo, NearStraightCornerIsSplitAtTheFootOfItsHeight) {
  // The corner at (1, 0.015) is 1.7 degrees from straight; the foot of its height is (1, 0).
  const auto pieces = decompose({{0, 0}, {2, 0}, {1, 0.015f}});
  ASSERT_EQ(pieces.size(), 2u);
  for (const auto& p : pieces) {
    EXPECT_EQ(p.m_count, 3);
    bool hasFoot = false;
    for (int i = 0; i < 3; ++i) hasFoot |= std::fabs(p.m_vertices[i].x - 1.0f) < 1e-5f && std::fabs(p.m_vertices[i].y) < 1e-5f;
    EXPECT_TRUE(hasFoot);
    EXPECT_NEAR(shapeArea(p), 0.0075, 1e-5);
  }
  // Too flat to be thicker than the slop: nothing.
  EXPECT_TRUE(decompose({{0, 0}, {2, 0}, {1, 0.001f}}).empty());
}

TEST(AddConvexPiecesTo, NothingFromDegenerateOrThinOutlines) {
  const std::vector<std::vector<b2Vec2>> outlines = {
      {},
      {{0, 0}},
      {{0, 0}, {1, 1}},
      {{0, 0}, {1, 0}, {2, 0}},                  // collinear
      {{0, 0}, {1, 0}, {1, 0.0015f}, {0, 0.0015f}},  // thinner than 0.0018
      {{0, 0}, {0, 0}, {0, 0}, {0, 0}},
  };
  for (const auto& o : outlines) EXPECT_TRUE(decompose(o).empty()) << o.size();
}

TEST(AddConvexPiecesTo, PieceBox2DWouldCollapseIsDropped) {
  // 1 m by 2 mm: thick enough for the usability test, but Box2D welds both short edges
  // (points within 2.5 mm) and would be left with two points and abort.
  const std::vector<b2Vec2> strip = {{0, 0}, {1, 0}, {1, 0.002f}, {0, 0.002f}};
  const b2Polygon piece(strip.data(), 4);
  EXPECT_TRUE(piece.ValidatePolygon());
  b2FixtureDef fd;
  b2PolygonShape shape;
  EXPECT_FALSE(piece.AddTo(fd, shape));
  EXPECT_EQ(fd.shape, nullptr);
  EXPECT_TRUE(decompose(strip).empty());
  // 3 mm is kept.
  EXPECT_EQ(decompose({{0, 0}, {1, 0}, {1, 0.003f}, {0, 0.003f}}).size(), 1u);
}

TEST(AddConvexPiecesTo, SmallPieceFarFromADynamicBodysOriginIsDropped) {
  // Box2D would find no rotational inertia left in single precision and abort.
  const std::vector<b2Vec2> tri = {{10, 10}, {10.02f, 10}, {10, 10.02f}};
  b2FixtureDef proto;
  proto.density = 1.0f;
  Bodies b;
  b2Body* dynamic = b.make(b2_dynamicBody);
  AddConvexPiecesTo(b2Polygon(tri.data(), 3), dynamic, proto);
  EXPECT_EQ(dynamic->GetFixtureList(), nullptr);
  b2Body* fixed = b.make(b2_staticBody);
  AddConvexPiecesTo(b2Polygon(tri.data(), 3), fixed, proto);
  EXPECT_NE(fixed->GetFixtureList(), nullptr);
  // Near the origin the same piece is fine.
  const std::vector<b2Vec2> near = {{0, 0}, {0.01f, 0}, {0, 0.01f}};
  AddConvexPiecesTo(b2Polygon(near.data(), 3), dynamic, proto);
  EXPECT_NE(dynamic->GetFixtureList(), nullptr);
  // Beside a piece at the origin the far one makes a dumbbell with a real inertia: kept.
  AddConvexPiecesTo(b2Polygon(tri.data(), 3), dynamic, proto);
  int count = 0;
  for (b2Fixture* f = dynamic->GetFixtureList(); f; f = f->GetNext()) ++count;
  EXPECT_EQ(count, 2);
  EXPECT_GT(dynamic->GetInertia(), 0.0f);
}

TEST(AddConvexPiecesTo, FixturesCopyThePrototype) {
  b2FixtureDef proto;
  proto.density = 0.5f;
  proto.friction = 0.35f;
  proto.restitution = 0.25f;
  proto.isSensor = true;
  proto.filter.groupIndex = -1;
  proto.userData.pointer = 7;
  Bodies b;
  b2Body* body = b.make(b2_dynamicBody);
  const std::vector<b2Vec2> l = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
  AddConvexPiecesTo(b2Polygon(l.data(), 6), body, proto);
  int n = 0;
  for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext(), ++n) {
    EXPECT_FLOAT_EQ(f->GetDensity(), 0.5f);
    EXPECT_FLOAT_EQ(f->GetFriction(), 0.35f);
    EXPECT_FLOAT_EQ(f->GetRestitution(), 0.25f);
    EXPECT_TRUE(f->IsSensor());
    EXPECT_EQ(f->GetFilterData().groupIndex, -1);
    EXPECT_EQ(f->GetUserData().pointer, 7u);
  }
  EXPECT_EQ(n, 2);
  EXPECT_NEAR(body->GetMass(), 0.5f * 3.0f, 1e-4f);
}

TEST(PolygonOperations, AreaConvexityAndCrossings) {
  const std::vector<b2Vec2> ccw = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  b2Polygon p(ccw.data(), 4);
  EXPECT_FLOAT_EQ(p.GetSignedArea(), 1.0f);
  EXPECT_TRUE(p.areaIsSet);
  EXPECT_TRUE(p.IsConvexPolygon());
  p.ReverseVertexOrder();
  EXPECT_FLOAT_EQ(p.GetSignedArea(), -1.0f);
  EXPECT_TRUE(p.IsConvexPolygon());
  b2Polygon q;
  q = p;
  EXPECT_FALSE(q.areaIsSet);

  const std::vector<b2Vec2> bow = {{0, 0}, {1, 1}, {1, 0}, {0, 1}};
  EXPECT_FALSE(b2Polygon(bow.data(), 4).IsSimplePolygon());
  EXPECT_TRUE(b2Polygon(ccw.data(), 4).IsSimplePolygon());

  b2Vec2 at;
  EXPECT_TRUE(SegmentsCross({0, 0}, {2, 2}, {0, 2}, {2, 0}, &at));
  EXPECT_FLOAT_EQ(at.x, 1.0f);
  EXPECT_FALSE(SegmentsCross({0, 0}, {2, 2}, {2, 2}, {3, 0}));  // shared end
  EXPECT_FALSE(SegmentsCross({0, 0}, {1, 0}, {0, 1}, {1, 1}));  // parallel
  EXPECT_FALSE(SegmentsCross({0, 0}, {1, 1}, {1, 0}, {0.6f, 0.4f}));  // T short of the line

  const DecompTriangle t(0, 0, 0, 1, 1, 0);  // clockwise given, stored counter-clockwise
  EXPECT_EQ(t.x[1], 1.0f);
  EXPECT_TRUE(t.ContainsPoint(0.2f, 0.2f));
  EXPECT_FALSE(t.ContainsPoint(0.5f, 0.5f));  // on the edge
  EXPECT_FALSE(t.ContainsPoint(0, 0));
  EXPECT_FALSE(DecompTriangle(0, 0, 1, 1, 2, 2).ContainsPoint(1, 1));
}

TEST(PolygonOperations, MergeParallelEdgesAndAddTriangle) {
  const std::vector<b2Vec2> v = {{0, 0}, {1, 0}, {2, 0.01f}, {2, 2}, {2, 2}, {0, 2}};
  b2Polygon p(v.data(), 6);
  p.MergeParallelEdges(kAngularTolerance);
  ASSERT_EQ(p.nVertices, 4);  // the straight-on vertex and one copy of the doubled corner go
  EXPECT_EQ(p.x[2], 2.0f);
  EXPECT_EQ(p.y[2], 2.0f);
  const std::vector<b2Vec2> tri = {{0, 0}, {1, 0}, {0.5f, 0.0001f}};
  b2Polygon t(tri.data(), 3);
  t.MergeParallelEdges(kAngularTolerance);
  EXPECT_EQ(t.nVertices, 3);  // a triangle is never touched

  const std::vector<b2Vec2> sq = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const b2Polygon square(sq.data(), 4);
  const auto grown = square.AddTriangle(DecompTriangle(1, 0, 2, 0.5f, 1, 1));
  ASSERT_TRUE(grown.has_value());
  ASSERT_EQ(grown->nVertices, 5);
  EXPECT_EQ(grown->x[2], 2.0f);  // tip after the first shared vertex
  const auto wrapped = square.AddTriangle(DecompTriangle(0, 0, 0, 1, -1, 0.5f));
  ASSERT_TRUE(wrapped.has_value());
  EXPECT_EQ(wrapped->x[4], -1.0f);  // the shared edge runs over the end of the list
  EXPECT_FALSE(square.AddTriangle(DecompTriangle(5, 5, 6, 5, 5, 6)).has_value());
}

TEST(Triangulation, EarsAndFailures) {
  const float x[] = {0, 0, 1, 1};  // clockwise square
  const float y[] = {0, 1, 1, 0};
  std::vector<DecompTriangle> tris;
  EXPECT_EQ(TriangulatePolygon(x, y, 4, tris), 2);
  EXPECT_EQ(tris.size(), 2u);
  EXPECT_TRUE(IsEarAt(0, x, y, 4));
  EXPECT_FALSE(IsEarAt(4, x, y, 4));
  EXPECT_FALSE(IsEarAt(-1, x, y, 4));
  // Counter-clockwise order has no ear: not one triangle.
  const float rx[] = {0, 1, 1, 0};
  const float ry[] = {0, 0, 1, 1};
  tris.clear();
  EXPECT_EQ(TriangulatePolygon(rx, ry, 4, tris), -1);
  std::vector<b2Polygon> pieces;
  EXPECT_EQ(DecomposeToConvexPieces(b2Polygon(), pieces, 4), 0);
}

// Thousands of random outlines, simple or not, big or tiny, on static and dynamic bodies:
// Box2D must never be handed a polygon it asserts on, and every fixture it gets is valid.
TEST(AddConvexPiecesTo, RandomOutlinesNeverTripBox2D) {
  std::mt19937 rng(20240611);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  Bodies b;
  int fixtures = 0;
  for (int round = 0; round < 4000; ++round) {
    const int n = 3 + static_cast<int>(unit(rng) * 30);
    const float scale = std::pow(10.0f, -3.0f + 4.5f * unit(rng));
    // Now and then a small outline far from its body's origin, where the body's rotational
    // inertia is a small difference of large numbers.
    const float reach = round % 5 == 4 ? 60.0f : 4 * scale;
    const b2Vec2 offset(reach * (unit(rng) - 0.5f), reach * (unit(rng) - 0.5f));
    std::vector<b2Vec2> v;
    const int kind = round % 4;
    std::vector<float> angles(n);
    for (float& a : angles) a = 2 * b2_pi * unit(rng);
    std::sort(angles.begin(), angles.end());
    for (int i = 0; i < n; ++i) {
      b2Vec2 p;
      if (kind == 3) {  // any points at all
        p = b2Vec2(scale * unit(rng), scale * unit(rng));
      } else {  // star-shaped around the offset: simple
        float r = scale * (kind == 1 ? (0.999f + 0.002f * unit(rng)) : (0.02f + unit(rng)));
        p = b2Vec2(r * std::cos(angles[i]), r * std::sin(angles[i]));
      }
      if (kind == 2 && i > 0 && unit(rng) < 0.3f) p = v.back() + b2Vec2(0.001f * unit(rng), 0.001f * unit(rng));
      v.push_back(p + offset);
    }
    if (round % 2) v = reversed(v);
    b2Body* body = b.make(round % 3 == 0 ? b2_dynamicBody : b2_staticBody);
    b2FixtureDef proto;
    proto.density = 0.5f;
    AddConvexPiecesTo(b2Polygon(v.data(), n), body, proto);
    fixtures += static_cast<int>(polygonsOf(body).size());
    b.world.DestroyBody(body);
  }
  EXPECT_GT(fixtures, 4000);
}
