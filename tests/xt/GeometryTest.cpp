/*
 * Exercises the free geometry helpers for 2D and 3D work: containment, closest points,
 * intersections of segments, rays, circles and planes, areas and hulls, clipping, bounds,
 * polylines, projection through view and projection matrices, and frustum culling. 2D shapes are
 * flat float arrays of x,y pairs, and segments are four floats x0,y0,x1,y1. Results come back
 * through out-pointers, with parameters t given as fractions of a segment or multiples of a
 * direction. Edge cases such as zero length, parallel lines or an empty polygon are mostly rows in
 * tables walked by a loop.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "xt/Geometry.h"

namespace {

// Its area comes out as +1 because of this winding, and several tests reuse it.
const float kUnitSquare[8] = {0, 0, 1, 0, 1, 1, 0, 1};  // counter-clockwise

// The plane z = 0 with its normal along +z, used as the ground in ray tests.
Plane planeZ0() {
  Plane plane;
  const float up[3] = {0, 0, 1};
  plane.makeFromNormalDistance(up, 0.0f);
  return plane;
}

TEST(GeometryTest, PointInPolygonAndTriangle) {
  const float inside[2] = {0.5f, 0.5f}, outside[2] = {1.5f, 0.5f};
  EXPECT_TRUE(pointInPolygon(inside, kUnitSquare, 4));
  EXPECT_FALSE(pointInPolygon(outside, kUnitSquare, 4));
  // A polygon of zero vertices contains nothing.
  EXPECT_FALSE(pointInPolygon(inside, kUnitSquare, 0));

  const float a[2] = {0, 0}, b[2] = {4, 0}, c[2] = {0, 4};
  const float in[2] = {1, 1}, out[2] = {3, 3}, left[2] = {-1, 1};
  EXPECT_TRUE(pointInTriangle(in, a, b, c));
  EXPECT_FALSE(pointInTriangle(out, a, b, c));
  // left lies outside the edge a-c, which runs along x = 0.
  EXPECT_FALSE(pointInTriangle(left, a, b, c));
  EXPECT_TRUE(pointInTriangle(in, c, b, a));  // either winding
}

TEST(GeometryTest, RayPlaneIntersection) {
  struct Case {
    float origin[3];
    float direction[3];
    bool hit;
    float t;
  };
  // t places the hit at origin + t × direction. From z = 10 moving by -1 per unit, t = 10. Moving
  // by +1, the plane is reached at t = -10 and the call still answers true.
  const Case cases[] = {
      {{0, 0, 10}, {0, 0, -1}, true, 10.0f},
      {{0, 0, 10}, {0, 0, 1}, true, -10.0f},  // behind the origin: negative t
      {{3, 4, 0}, {1, 0, 0}, true, 0.0f},     // parallel, lying in the plane
      {{3, 4, 1}, {1, 0, 0}, false, 0.0f},    // parallel, off the plane
  };
  Plane plane = planeZ0();
  for (const Case& c : cases) {
    // Seeded with 123 so that a hit which left t unwritten would fail; misses do not check t.
    float t = 123.0f;
    EXPECT_EQ(rayPlaneIntersection(c.origin, c.direction, plane, &t), c.hit);
    if (c.hit) {
      EXPECT_FLOAT_EQ(t, c.t);
    }
  }
}

TEST(GeometryTest, ProjectThenUnprojectReturnsThePoint) {
  Matrix4 view;
  view.lookAt(Vector3<float>(1.75f, 1.0f, 3.0f), Vector3<float>(2.75f, 0.2f, 0.0f), Vector3<float>(0.0f, 1.0f, 0.0f));
  Matrix4 projection;
  projection.perspectiveScaled(55.0f, 1024.0f / 768.0f, 1.0f, 550.0f, 1.0f, 1.0f);
  // A portrait 768 by 1024 viewport, while the projection uses the 1024/768 aspect; the round trip
  // must work whatever the viewport shape.
  const int viewport[4] = {0, 0, 768, 1024};
  // inverse is projection times view, then inverted, the form unprojectWithInverse takes;
  // unproject is instead given the two matrices.
  Matrix4 inverse = projection;
  inverse.multiply(view);
  ASSERT_TRUE(inverse.inverseGeneral());

  const float points[][3] = {{2.0f, 0.5f, 0.0f}, {2.75f, 0.2f, 0.0f}, {0.0f, -1.0f, -5.0f}};
  for (const auto& p : points) {
    float wx, wy, depth;
    // projectPoint gives window x, y and a depth; feeding those back must land within 1e-4 of the
    // original point.
    ASSERT_TRUE(projectPoint(p[0], p[1], p[2], view, projection, viewport, &wx, &wy, &depth));
    float x, y, z;
    ASSERT_TRUE(unprojectWithInverse(wx, wy, depth, inverse, viewport, &x, &y, &z));
    EXPECT_NEAR(x, p[0], 1e-4f);
    EXPECT_NEAR(y, p[1], 1e-4f);
    EXPECT_NEAR(z, p[2], 1e-4f);
    ASSERT_TRUE(unproject(wx, wy, depth, view, projection, viewport, &x, &y, &z));
    EXPECT_NEAR(x, p[0], 1e-4f);
    EXPECT_NEAR(z, p[2], 1e-4f);

    Matrix4 combined = projection;
    combined.multiply(view);
    float cx, cy, cdepth;
    ASSERT_TRUE(projectPointCombined(p[0], p[1], p[2], combined, viewport, &cx, &cy, &cdepth));
    // Projecting with the premultiplied matrix matches the two-matrix path to within 1e-3 in
    // window x.
    EXPECT_NEAR(cx, wx, 1e-3f);
    // A side of 0 means the point is in front of the camera.
    EXPECT_EQ(projectPointSide(p[0], p[1], p[2], view, projection, viewport, &cx, &cy, &cdepth), 0);
  }
  float wx, wy, depth;
  // z = 8 is behind the eye at z = 3, which looks toward z = 0, so the side is 1; a side of 2
  // marks w = 0.
  EXPECT_EQ(projectPointSide(0.0f, 2.0f, 8.0f, view, projection, viewport, &wx, &wy, &depth), 1);

  // The click-to-world path: unproject at two depths and meet the plane z = 0.
  float target[3] = {2.5f, 0.8f, 0.0f};
  ASSERT_TRUE(projectPoint(target[0], target[1], target[2], view, projection, viewport, &wx, &wy, &depth));
  float nearPoint[3], farPoint[3];
  // Depths 0 and 1 give the points under the pixel on the near and far planes. Their difference is
  // the ray direction, so t = 0 is the near point and t = 1 the far one.
  ASSERT_TRUE(unprojectWithInverse(wx, wy, 0.0f, inverse, viewport, &nearPoint[0], &nearPoint[1], &nearPoint[2]));
  ASSERT_TRUE(unprojectWithInverse(wx, wy, 1.0f, inverse, viewport, &farPoint[0], &farPoint[1], &farPoint[2]));
  float direction[3] = {farPoint[0] - nearPoint[0], farPoint[1] - nearPoint[1], farPoint[2] - nearPoint[2]};
  float t;
  ASSERT_TRUE(rayPlaneIntersection(nearPoint, direction, planeZ0(), &t));
  // Only x and y are compared, since the plane fixes z at 0.
  EXPECT_NEAR(nearPoint[0] + t * direction[0], target[0], 1e-3f);
  EXPECT_NEAR(nearPoint[1] + t * direction[1], target[1], 1e-3f);
}

TEST(GeometryTest, ProjectionFailuresAnswerFalse) {
  Matrix4 zero{};
  Matrix4 one;
  one.setScale(1.0f);
  const int viewport[4] = {0, 0, 100, 100};
  const int empty[4] = {0, 0, 0, 100};
  float a = 7, b = 7, c = 7;
  EXPECT_FALSE(projectPoint(1, 2, 3, one, zero, viewport, &a, &b, &c));  // w = 0
  EXPECT_EQ(projectPointSide(1, 2, 3, one, zero, viewport, &a, &b, &c), 2);
  EXPECT_FALSE(unprojectWithInverse(5, 5, 0.5f, zero, viewport, &a, &b, &c));
  // A zero-width viewport fails even with a matrix that can be inverted.
  EXPECT_FALSE(unprojectWithInverse(5, 5, 0.5f, one, empty, &a, &b, &c));
  EXPECT_FALSE(unproject(5, 5, 0.5f, one, zero, viewport, &a, &b, &c));
  // The first output still holds 7 after every failed call, so failures leave it unwritten.
  EXPECT_EQ(a, 7.0f);
}

TEST(GeometryTest, SegmentParameterClampsToTheSegment) {
  const float segment[4] = {0, 0, 2, 0};
  const float zeroLength[4] = {1, 1, 1, 1};
  struct Case {
    float p[2];
    const float* segment;
    float t;
  };
  // t is the point's projection onto the segment, clamped to 0..1. For (5, 1) on 0..2 the raw 2.5
  // clamps to 1, (-3, 1) gives -1.5 and clamps to 0, and (0.5, 4) gives 0.5 / 2 = 0.25. A segment
  // with no length gives 0.
  const Case cases[] = {
      {{5, 1}, segment, 1.0f},
      {{-3, 1}, segment, 0.0f},
      {{0.5f, 4}, segment, 0.25f},
      {{3, 3}, zeroLength, 0.0f},
  };
  for (const Case& c : cases) {
    float t = -1.0f;
    segmentParameter(c.p, c.segment, &t);
    EXPECT_FLOAT_EQ(t, c.t);
  }
}

TEST(GeometryTest, ClosestPoints) {
  const float inside[2] = {0.5f, 0.5f}, outside[2] = {2.0f, 0.5f};
  float q[2];
  // A point inside the filled polygon is its own closest point, at distance 0.
  EXPECT_EQ(closestPointOnPolygon(inside, kUnitSquare, 4, q), 0.0f);
  EXPECT_EQ(q[0], 0.5f);
  // (2, 0.5) is one unit right of the edge x = 1, nearest at (1, 0.5).
  EXPECT_FLOAT_EQ(closestPointOnPolygon(outside, kUnitSquare, 4, q), 1.0f);
  EXPECT_FLOAT_EQ(q[0], 1.0f);
  EXPECT_FLOAT_EQ(q[1], 0.5f);
  // With no vertices there is no closest point: the distance is FLT_MAX and q is not checked.
  EXPECT_EQ(closestPointOnPolygon(inside, kUnitSquare, 0, q), FLT_MAX);
  // The outline ignores the inside.
  EXPECT_FLOAT_EQ(closestPointOnOutline(inside, kUnitSquare, 4, q), 0.5f);

  const float a[2] = {0, 0}, b[2] = {4, 0}, c[2] = {0, 4}, below[2] = {1, -2};
  // (1, -2) lies straight below the edge a-b, so the nearest point is (1, 0) at distance 2.
  EXPECT_FLOAT_EQ(closestPointOnTriangle(below, a, b, c, q), 2.0f);
  EXPECT_FLOAT_EQ(q[0], 1.0f);
  EXPECT_FLOAT_EQ(q[1], 0.0f);
}

TEST(GeometryTest, SegmentIntersection) {
  struct Case {
    float a[4];
    float b[4];
    bool hit;
    float t;
  };
  // A crossing meets halfway along both. For collinear overlaps, t is measured along b at the
  // start of the overlap. Where a runs from x = 2 to 5 and b from 0 to 4, the overlap begins at x
  // = 2, which is 2/4 = 0.5 of b.
  const Case cases[] = {
      {{0, 0, 2, 2}, {0, 2, 2, 0}, true, 0.5f},
      {{0, 0, 1, 0}, {2, -1, 2, 1}, false, 0.0f},  // would meet beyond a's end
      {{0, 0, 1, 0}, {0, 1, 1, 1}, false, 0.0f},   // parallel, apart
      {{0, 0, 2, 0}, {1, 0, 3, 0}, true, 0.0f},    // collinear overlap: from b's start
      {{2, 0, 5, 0}, {0, 0, 4, 0}, true, 0.5f},    // a starts halfway along b
      {{0, 0, 1, 0}, {2, 0, 3, 0}, false, 0.0f},   // collinear, apart
      {{0, 1, 0, 3}, {0, 0, 0, 2}, true, 0.5f},    // vertical collinear overlap
      {{1, 1, 1, 1}, {0, 0, 2, 2}, false, 0.0f},   // a has no length
  };
  for (const Case& c : cases) {
    // Starts at -1; only hits compare t.
    float t = -1.0f;
    EXPECT_EQ(segmentIntersection(c.a, c.b, &t), c.hit) << c.a[0] << "," << c.a[1];
    if (c.hit) {
      EXPECT_FLOAT_EQ(t, c.t);
    }
  }
}

TEST(GeometryTest, RayIntersections) {
  const float origin[2] = {0, 0}, right[2] = {1, 0}, up[2] = {0, 1};
  const float wall[4] = {3, -1, 3, 1}, farWall[4] = {3, 2, 3, 4}, floorLine[4] = {5, 0, 8, 0};
  float t = -1.0f;
  // t counts multiples of the direction: with a unit step along x, the wall at x = 3 is hit at t =
  // 3.
  EXPECT_TRUE(raySegmentIntersection(origin, right, wall, &t));
  EXPECT_FLOAT_EQ(t, 3.0f);
  // farWall spans y = 2 to 4, above the ray's line y = 0.
  EXPECT_FALSE(raySegmentIntersection(origin, right, farWall, &t));
  EXPECT_FALSE(raySegmentIntersection(origin, up, wall, &t));         // parallel, off its line
  // The ray runs along the segment's own line; the hit is reported with t = 0, not the 5 where the
  // segment starts.
  EXPECT_TRUE(raySegmentIntersection(origin, right, floorLine, &t));  // along its line
  EXPECT_EQ(t, 0.0f);
  const float point[4] = {3, 0, 3, 0};
  // A segment with no length is not hit even though it lies on the ray.
  EXPECT_FALSE(raySegmentIntersection(origin, right, point, &t));

  const float other[2] = {2, -2}, left[2] = {-1, 0};
  // The second ray climbs x = 2 from y = -2 and crosses the first at (2, 0), two units along it.
  EXPECT_TRUE(rayRayIntersection(origin, right, other, up, &t));
  EXPECT_FLOAT_EQ(t, 2.0f);
  EXPECT_FALSE(rayRayIntersection(origin, left, other, up, &t));  // behind the first ray
  const float onLine[2] = {5, 0};
  // Rays on one line give t = 0; parallel rays on separate lines miss.
  EXPECT_TRUE(rayRayIntersection(origin, right, onLine, right, &t));
  EXPECT_EQ(t, 0.0f);
  EXPECT_FALSE(rayRayIntersection(origin, right, other, right, &t));
}

TEST(GeometryTest, PlanePlaneAndClosestSegmentParameters) {
  Plane x0, y1;
  const float nx[3] = {1, 0, 0}, ny[3] = {0, 1, 0};
  x0.makeFromNormalDistance(nx, 0.0f);
  y1.makeFromNormalDistance(ny, 1.0f);  // y = 1
  float point[3], direction[3];
  // x = 0 and y = 1 meet along the line through (0, 1) parallel to z.
  ASSERT_TRUE(planePlaneIntersection(x0, y1, point, direction));
  EXPECT_FLOAT_EQ(point[0], 0.0f);
  EXPECT_FLOAT_EQ(point[1], 1.0f);
  // The line's direction is along z, with its sign left open, so only the absolute value is
  // checked.
  EXPECT_FLOAT_EQ(std::fabs(direction[2]), 1.0f);
  // A plane with itself has no single line of intersection, so the call answers false.
  EXPECT_FALSE(planePlaneIntersection(x0, x0, point, direction));

  struct Case {
    float a[4];
    float b[4];
    float s, t;
  };
  // s runs along a and t along b. Crossing: a's midpoint (1, 0) lies halfway up b. Apart: a's end
  // (1, 0) and b's start (3, 1) are nearest. When a is the point (1, 1), its nearest point on b is
  // (1, 0), a quarter of b's length from its start.
  const Case cases[] = {
      {{0, 0, 2, 0}, {1, -1, 1, 1}, 0.5f, 0.5f},  // crossing
      {{0, 0, 1, 0}, {3, 1, 3, 5}, 1.0f, 0.0f},   // apart: nearest ends
      {{1, 1, 1, 1}, {0, 0, 4, 0}, 0.0f, 0.25f},  // a is a point
      {{1, 1, 1, 1}, {2, 2, 2, 2}, 0.0f, 0.0f},   // both points
  };
  for (const Case& c : cases) {
    float s = -1, t = -1;
    closestSegmentParameters(c.a, c.b, &s, &t);
    EXPECT_FLOAT_EQ(s, c.s);
    EXPECT_FLOAT_EQ(t, c.t);
  }
}

TEST(GeometryTest, AreaAndConvexHull) {
  EXPECT_FLOAT_EQ(polygonArea(kUnitSquare, 4), 1.0f);
  const float clockwise[8] = {0, 0, 0, 1, 1, 1, 1, 0};
  // The area is signed: clockwise winding gives the negative value.
  EXPECT_FLOAT_EQ(polygonArea(clockwise, 4), -1.0f);
  // Two vertices enclose nothing.
  EXPECT_EQ(polygonArea(kUnitSquare, 2), 0.0f);

  // A square, its centre, a point on an edge and a repeated corner; room for n + 1 points.
  float points[2 * 8] = {1, 1, 0, 0, 0.5f, 0.5f, 1, 0, 0, 1, 0.5f, 0, 1, 1};
  // The hull overwrites points in place. The centre, the edge point (0.5, 0) and the repeated (1,
  // 1) are dropped, leaving the four corners followed by a copy of the first.
  int count = convexHull(points, 7);
  ASSERT_EQ(count, 4);
  EXPECT_FLOAT_EQ(polygonArea(points, count), 1.0f);  // counter-clockwise
  EXPECT_EQ(points[2 * count], points[0]);            // first point repeated
  EXPECT_EQ(points[2 * count + 1], points[1]);
  for (int i = 0; i < count; ++i) {
    EXPECT_TRUE(points[2 * i] == 0.0f || points[2 * i] == 1.0f);
    EXPECT_TRUE(points[2 * i + 1] == 0.0f || points[2 * i + 1] == 1.0f);
  }
  // A single point is its own hull; single has room for the repeated copy.
  float single[4] = {3, 4};
  EXPECT_EQ(convexHull(single, 1), 1);
  EXPECT_EQ(convexHull(single, 0), 0);
}

TEST(GeometryTest, ClipSegmentToConvexPolygon) {
  const float across[4] = {-1, 0.5f, 2, 0.5f};
  const float clockwise[8] = {0, 0, 0, 1, 1, 1, 1, 0};
  // The same answers are expected whatever the square's winding.
  for (const float* square : {kUnitSquare, clockwise}) {
    float enter, exit;
    int enterEdge, exitEdge;
    ASSERT_TRUE(clipSegmentToConvexPolygon(across, square, 4, &enter, &exit, &enterEdge, &exitEdge));
    // Going from x = -1 to x = 2, the line enters at x = 0, a third of the way, and leaves at x =
    // 1, two thirds.
    EXPECT_FLOAT_EQ(enter, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(exit, 2.0f / 3.0f);
    EXPECT_GE(enterEdge, 0);
    EXPECT_GE(exitEdge, 0);
    EXPECT_NE(enterEdge, exitEdge);
  }
  float enter, exit;
  int enterEdge, exitEdge;
  const float above[4] = {-1, 2, 2, 2};
  EXPECT_FALSE(clipSegmentToConvexPolygon(above, kUnitSquare, 4, &enter, &exit, &enterEdge, &exitEdge));
  const float within[4] = {0.2f, 0.2f, 0.8f, 0.8f};
  ASSERT_TRUE(clipSegmentToConvexPolygon(within, kUnitSquare, 4, &enter, &exit, &enterEdge, &exitEdge));
  EXPECT_EQ(enter, 0.0f);
  EXPECT_EQ(exit, 1.0f);
  // A segment that starts inside crosses no edge on entry, reported as -1.
  EXPECT_EQ(enterEdge, -1);
  // With zero edges nothing clips the segment, so even one that lies above the square is kept.
  EXPECT_TRUE(clipSegmentToConvexPolygon(above, kUnitSquare, 0, &enter, &exit, &enterEdge, &exitEdge));
}

TEST(GeometryTest, SegmentCircleIntersection) {
  const float centre[2] = {0, 0};
  const float from[2] = {-2, 0}, to[2] = {2, 0}, inside[2] = {0, 0}, past[2] = {3, 3};
  float t = -1;
  EXPECT_TRUE(segmentCircleIntersection(from, to, centre, 1.0f, &t));
  // The line from x = -2 to 2 meets the unit circle at x = -1, a quarter of the way along.
  EXPECT_FLOAT_EQ(t, 0.25f);
  // Starting inside, the reported crossing is the exit at x = 1, halfway along.
  EXPECT_TRUE(segmentCircleIntersection(inside, to, centre, 1.0f, &t));  // leaves the circle
  EXPECT_FLOAT_EQ(t, 0.5f);
  EXPECT_FALSE(segmentCircleIntersection(past, to, centre, 1.0f, &t));
  // A segment of no length answers false and still writes t = 0, even though it lies inside the
  // radius-5 circle.
  EXPECT_FALSE(segmentCircleIntersection(from, from, centre, 5.0f, &t));
  EXPECT_EQ(t, 0.0f);
}

TEST(GeometryTest, BoundsAndCircles) {
  const float cloud[10] = {0, 0, 4, 0, 2, 3, 1, -1, 3, 1};
  float centre[2], radius;
  boundingCircle(cloud, 5, centre, &radius);
  for (int i = 0; i < 5; ++i) {
    float dx = cloud[2 * i] - centre[0], dy = cloud[2 * i + 1] - centre[1];
    // Only containment is checked, not that the circle is the smallest; 1e-5 absorbs rounding.
    EXPECT_LE(std::sqrt(dx * dx + dy * dy), radius + 1e-5f);
  }

  const float box[6] = {-1, 0, 2, 3, 4, 4};
  float centre3[3], radius3;
  // box holds two xyz points. The result is the centre of their box, (1, 2, 3), and half its
  // diagonal: (4, 4, 2) has length 6, giving radius 3.
  computePointsBounds(box, 2, centre3, &radius3);
  EXPECT_FLOAT_EQ(centre3[0], 1.0f);
  EXPECT_FLOAT_EQ(centre3[2], 3.0f);
  EXPECT_FLOAT_EQ(radius3, 3.0f);  // half of the (4, 4, 2) diagonal

  const float c1[3] = {0, 0, 0}, c2[3] = {4, 0, 0}, c3[3] = {0.5f, 0, 0};
  float merged[3], mergedRadius;
  // Unit spheres at x = 0 and x = 4 span -1 to 5, so the merge is centred at 2 with radius 3.
  mergeSpheres(merged, &mergedRadius, c1, 1.0f, c2, 1.0f);
  EXPECT_FLOAT_EQ(merged[0], 2.0f);
  EXPECT_FLOAT_EQ(mergedRadius, 3.0f);
  mergeSpheres(merged, &mergedRadius, c1, 0.2f, c3, 2.0f);  // the second holds the first
  EXPECT_FLOAT_EQ(merged[0], 0.5f);
  EXPECT_FLOAT_EQ(mergedRadius, 2.0f);

  const float min1[3] = {0, 0, 0}, max1[3] = {1, 1, 1}, min2[3] = {-1, 2, 0}, max2[3] = {0, 3, 5};
  float low[3], high[3];
  // Takes the smaller and larger value of each axis independently.
  mergeBounds(low, high, min1, max1, min2, max2);
  EXPECT_EQ(low[0], -1.0f);
  EXPECT_EQ(high[1], 3.0f);
  EXPECT_EQ(high[2], 5.0f);

  Matrix4 m;
  m.setScale(2.0f);
  m.m[12] = 10.0f;
  // m doubles each coordinate, then adds 10 to x: the low x of -1 becomes 8 and the high z of 5
  // becomes 10.
  scaleBoundsByMatrix(m, low, high);
  EXPECT_EQ(low[0], 8.0f);
  EXPECT_EQ(high[2], 10.0f);

  // With radii 2 along x and 1 along y, (1.5, 0) is inside and (0, 1.5) is outside.
  EXPECT_TRUE(pointInEllipse(1.5f, 0, 0, 0, 2, 1));
  EXPECT_FALSE(pointInEllipse(0, 1.5f, 0, 0, 2, 1));
  // A zero radius holds no point, not even the centre.
  EXPECT_FALSE(pointInEllipse(0, 0, 0, 0, 0, 1));
}

TEST(GeometryTest, Polylines) {
  const float line[6] = {0, 0, 3, 0, 3, 4};
  // The two legs are 3 and 4 long; a single point has no length.
  EXPECT_FLOAT_EQ(polylineLength(line, 3), 7.0f);
  EXPECT_EQ(polylineLength(line, 1), 0.0f);
  struct Case {
    float distance;
    float x, y, dx, dy;
  };
  // Distances clamp to the line. -1 gives the start with the first leg's direction, and 50 gives
  // the end with the last leg's direction. 5 passes the first leg's 3 and goes 2 up the second,
  // reaching (3, 2) heading along +y.
  const Case cases[] = {
      {-1.0f, 0, 0, 1, 0},
      {2.0f, 2, 0, 1, 0},
      {5.0f, 3, 2, 0, 1},
      {50.0f, 3, 4, 0, 1},
  };
  for (const Case& c : cases) {
    float p[2], d[2];
    pointAlongPolyline(c.distance, line, 3, p, d);
    EXPECT_FLOAT_EQ(p[0], c.x) << c.distance;
    EXPECT_FLOAT_EQ(p[1], c.y) << c.distance;
    EXPECT_FLOAT_EQ(d[0], c.dx) << c.distance;
    EXPECT_FLOAT_EQ(d[1], c.dy) << c.distance;
  }
}

TEST(GeometryTest, FrustumCulling) {
  Matrix4 combined;
  combined.perspective(90.0f, 1.0f, 1.0f, 100.0f);  // looking down -z
  Plane planes[6];
  frustumPlanes(combined, planes);
  const float ahead[3] = {0, 0, -10}, behind[3] = {0, 0, 10}, aside[3] = {30, 0, -10};
  EXPECT_TRUE(pointInFrustum(ahead, planes, 6));
  // The matrix alone is the camera, so it sits at the origin and points with positive z are behind
  // it.
  EXPECT_FALSE(pointInFrustum(behind, planes, 6));
  EXPECT_FALSE(pointInFrustum(aside, planes, 6));
  // At z = -10 the right side plane passes x = 10; (30, 0, -10) is (30 - 10) / √2 ≈ 14.1 beyond
  // it, so radius 20 reaches inside and radius 1 does not.
  EXPECT_TRUE(sphereInFrustum(aside, 20.0f, planes, 6));
  EXPECT_FALSE(sphereInFrustum(aside, 1.0f, planes, 6));
  // Each plane normal comes out unit length, which lets signed distances be compared with a
  // radius.
  for (const Plane& plane : planes) {
    float n = std::sqrt(plane.normal[0] * plane.normal[0] + plane.normal[1] * plane.normal[1] +
                        plane.normal[2] * plane.normal[2]);
    EXPECT_NEAR(n, 1.0f, 1e-5f);
  }
}

}  // namespace
