/*
 * 2D and 3D geometry on plain float arrays: a 2D point is {x, y}, a segment {x0, y0, x1, y1}, an
 * outline or polyline n points stored as 2n interleaved floats, and a polygon closes from its last
 * point back to its first. Inside tests count crossings through edgeCrossesRay, nearest-point
 * queries clamp with segmentParameter inside nearestOnOutline, and projection runs points through
 * Matrix4::transformVec4 and toWindow against a viewport {x, y, width, height}. Nothing keeps
 * state between calls; answers come back through out-parameters.
 */
#include "xt/Geometry.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace {

// The z of the 3D cross product of (ax, ay) and (bx, by): positive when b turns counter-clockwise
// from a, zero when they are parallel.
float cross2(float ax, float ay, float bx, float by) { return ax * by - ay * bx; }

// Does the edge (x0, y0)-(x1, y1) cross the horizontal ray from p to the right?
bool edgeCrossesRay(const float p[2], const float e0[2], const float e1[2]) {
  // A vertex exactly at p's height counts as below, so when the ray passes through a vertex only
  // one of the two edges meeting there is counted. Example: p = (0, 0) and the edge (1, -1)-(1, 1)
  // cross at x = 1, right of p, so it counts.
  bool above0 = e0[1] > p[1];
  bool above1 = e1[1] > p[1];
  if (above0 == above1) {
    return false;  // also keeps horizontal edges (y1 = y0) out of the division
  }
  // The x where the edge reaches p's height; the test above guarantees the two y values differ.
  float x = e0[0] + (e1[0] - e0[0]) * (p[1] - e0[1]) / (e1[1] - e0[1]);
  return x > p[0];
}

float distance2(const float a[2], const float b[2]) {
  float dx = a[0] - b[0];
  float dy = a[1] - b[1];
  // This returns the distance itself, square root taken, not its square.
  return std::sqrt(dx * dx + dy * dy);
}

// The point of segment (a, b) nearest p.
void nearestOnSegment(const float p[2], const float a[2], const float b[2], float out[2]) {
  const float segment[4] = {a[0], a[1], b[0], b[1]};
  float t = 0.0f;
  // t comes back clamped to [0, 1], so the result lies on the segment; a segment of no length
  // gives a.
  segmentParameter(p, segment, &t);
  out[0] = a[0] + (b[0] - a[0]) * t;
  out[1] = a[1] + (b[1] - a[1]) * t;
}

// Nearest point over the closed outline's edges (point n-1 to 0 first).
float nearestOnOutline(const float p[2], const float* points, int n, float out[2]) {
  float best = FLT_MAX;
  // Edge i runs from point i - 1 to point i, so i = 0 takes the closing edge. Only a strictly
  // shorter distance replaces the best, so on a tie the earlier edge wins; with n of 0 the loop
  // never runs, out stays unset and FLT_MAX comes back.
  for (int i = 0; i < n; ++i) {
    const float* a = points + 2 * ((i + n - 1) % n);
    const float* b = points + 2 * i;
    float q[2];
    nearestOnSegment(p, a, b, q);
    float d = distance2(p, q);
    if (d < best) {
      best = d;
      out[0] = q[0];
      out[1] = q[1];
    }
  }
  return best;
}

// v = M x (x, y, z, 1).
void transformPoint4(const Matrix4& m, float x, float y, float z, float v[4]) {
  v[0] = x;
  v[1] = y;
  v[2] = z;
  // w = 1 makes the matrix's translation apply to the point.
  v[3] = 1.0f;
  m.transformVec4(v);
}

// Window x, y and depth of the clip coordinates v (whose w is not 0).
void toWindow(const float v[4], const int viewport[4], float* windowX, float* windowY, float* depth) {
  *windowX = static_cast<float>(viewport[0]) + static_cast<float>(viewport[2]) * (v[0] / v[3] * 0.5f + 0.5f);
  *windowY = static_cast<float>(viewport[1]) + static_cast<float>(viewport[3]) * (v[1] / v[3] * 0.5f + 0.5f);
  *depth = v[2] / v[3] * 0.5f + 0.5f;
}

float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

}  // namespace

bool pointInTriangle(const float p[2], const float a[2], const float b[2], const float c[2]) {
  // An odd number of crossings means inside; this holds for either winding of a, b, c, and points
  // on an edge fall inside or outside by the half-open rule of edgeCrossesRay.
  int crossings = 0;
  crossings += edgeCrossesRay(p, b, a) ? 1 : 0;
  crossings += edgeCrossesRay(p, c, b) ? 1 : 0;
  crossings += edgeCrossesRay(p, a, c) ? 1 : 0;
  return (crossings & 1) != 0;
}

bool pointInPolygon(const float p[2], const float* points, int n) {
  // Even-odd rule: each crossing flips inside, so a region that a self-crossing outline covers
  // twice counts as outside; n of 0 gives false.
  bool inside = false;
  for (int i = 0; i < n; ++i) {
    const float* previous = points + 2 * ((i + n - 1) % n);
    if (edgeCrossesRay(p, previous, points + 2 * i)) {
      inside = !inside;
    }
  }
  return inside;
}

bool rayPlaneIntersection(const float origin[3], const float direction[3], const Plane& plane, float* t) {
  const float* n = plane.normal;
  // t = -distance / (normal · direction) is measured in lengths of direction and may be negative,
  // meaning the plane lies behind the origin. A direction within 1e-5 of parallel meets the plane
  // only when the origin is within 1e-5 of it, and then t is 0.
  float denominator = n[0] * direction[0] + n[1] * direction[1] + n[2] * direction[2];
  float originDistance = plane.signedDistance(origin);
  if (std::fabs(denominator) <= 1e-5f) {
    if (std::fabs(originDistance) <= 1e-5f) {
      *t = 0.0f;
      return true;
    }
    return false;
  }
  *t = -originDistance / denominator;
  return true;
}

bool projectPointCombined(float x, float y, float z, const Matrix4& combined, const int viewport[4], float* windowX,
                          float* windowY, float* depth) {
  float v[4];
  transformPoint4(combined, x, y, z, v);
  // Only w exactly 0 fails; a negative w still yields window coordinates and true.
  if (v[3] == 0.0f) {
    return false;
  }
  // Example: viewport {0, 0, 800, 600} and x / w = 0 give window x 400; depth takes z / w from
  // -1..1 to 0..1.
  toWindow(v, viewport, windowX, windowY, depth);
  return true;
}

bool projectPoint(float x, float y, float z, const Matrix4& modelView, const Matrix4& projection, const int viewport[4],
                  float* windowX, float* windowY, float* depth) {
  // True whenever w is not exactly 0, so a point with negative w also counts as projected;
  // projectPointSide tells the two apart.
  return projectPointSide(x, y, z, modelView, projection, viewport, windowX, windowY, depth) != 2;
}

int projectPointSide(float x, float y, float z, const Matrix4& modelView, const Matrix4& projection,
                     const int viewport[4], float* windowX, float* windowY, float* depth) {
  // P x (MV x p), applied one after the other as the point travels.
  float v[4];
  transformPoint4(modelView, x, y, z, v);
  projection.transformVec4(v);
  // Answers 0 for w > 0, 1 for w < 0 (window values are still written) and 2 for w = 0, leaving
  // the outputs untouched.
  if (v[3] == 0.0f) {
    return 2;
  }
  toWindow(v, viewport, windowX, windowY, depth);
  return v[3] < 0.0f ? 1 : 0;
}

bool unprojectWithInverse(float windowX, float windowY, float depth, const Matrix4& inverse, const int viewport[4],
                          float* x, float* y, float* z) {
  if (viewport[2] == 0 || viewport[3] == 0) {
    return false;  // a window of no size maps to no world point
  }
  // The inverse of toWindow, from window to coordinates in -1..1. Example: viewport {0, 0, 800,
  // 600} and window x 400 give 0, window x 800 gives 1; depth 0.5 gives 0.
  float v[4] = {
      2.0f * (windowX - static_cast<float>(viewport[0])) / static_cast<float>(viewport[2]) - 1.0f,
      2.0f * (windowY - static_cast<float>(viewport[1])) / static_cast<float>(viewport[3]) - 1.0f,
      2.0f * depth - 1.0f,
      1.0f,
  };
  inverse.transformVec4(v);
  if (v[3] == 0.0f) {
    return false;
  }
  *x = v[0] / v[3];
  *y = v[1] / v[3];
  *z = v[2] / v[3];
  return true;
}

bool unproject(float windowX, float windowY, float depth, const Matrix4& modelView, const Matrix4& projection,
               const int viewport[4], float* x, float* y, float* z) {
  Matrix4 combined(projection.m);
  combined.multiply(modelView);
  // A projection is not affine, so only the full inverse brings the point back.
  if (!combined.inverseGeneral()) {
    return false;
  }
  return unprojectWithInverse(windowX, windowY, depth, combined, viewport, x, y, z);
}

void segmentParameter(const float p[2], const float segment[4], float* t) {
  float dx = segment[2] - segment[0];
  float dy = segment[3] - segment[1];
  // along is the dot product of p - start with the segment, so along / lengthSquared is p's place
  // on it. Example: segment (0, 0)-(4, 0) and p = (1, 3) give along = 4 and lengthSquared = 16, so
  // t = 0.25; p = (5, 1) gives along = 20, at least 16, so t = 1.
  float along = (p[0] - segment[0]) * dx + (p[1] - segment[1]) * dy;
  float lengthSquared = dx * dx + dy * dy;
  if (along <= 0.0f) {
    *t = 0.0f;  // also covers a segment of no length
  } else if (along >= lengthSquared) {
    *t = 1.0f;
  } else {
    *t = along / lengthSquared;
  }
}

float closestPointOnTriangle(const float p[2], const float a[2], const float b[2], const float c[2], float out[2]) {
  // Inside or on the triangle by the crossing test, p is its own nearest point at distance 0.
  if (pointInTriangle(p, a, b, c)) {
    out[0] = p[0];
    out[1] = p[1];
    return 0.0f;
  }
  const float triangle[6] = {a[0], a[1], b[0], b[1], c[0], c[1]};
  return nearestOnOutline(p, triangle, 3, out);
}

float closestPointOnPolygon(const float p[2], const float* points, int n, float out[2]) {
  // With no points out is not written and FLT_MAX comes back, as from nearestOnOutline.
  if (n <= 0) {
    return FLT_MAX;
  }
  if (pointInPolygon(p, points, n)) {
    out[0] = p[0];
    out[1] = p[1];
    return 0.0f;
  }
  return nearestOnOutline(p, points, n, out);
}

float closestPointOnOutline(const float p[2], const float* points, int n, float out[2]) {
  if (n <= 0) {
    return FLT_MAX;
  }
  // Unlike closestPointOnPolygon, a point inside still gets the nearest point on the edges and its
  // true distance, which is 0 only on an edge.
  return nearestOnOutline(p, points, n, out);
}

bool segmentIntersection(const float a[4], const float b[4], float* t) {
  float dax = a[2] - a[0], day = a[3] - a[1];
  float dbx = b[2] - b[0], dby = b[3] - b[1];
  float wx = a[0] - b[0], wy = a[1] - b[1];
  float denominator = cross2(dax, day, dbx, dby);
  if (std::fabs(denominator) < 1e-6f) {
    bool aHasLength = dax != 0.0f || day != 0.0f;
    bool bHasLength = dbx != 0.0f || dby != 0.0f;
    if (!aHasLength || !bHasLength) {
      return false;
    }
    // Parallel: only segments on one line can meet.
    if (!(std::fabs(cross2(dbx, dby, wx, wy)) < 1e-6f)) {
      return false;
    }
    // s0 and s1 place a's two ends on b's line, b running from 0 to 1; the segments overlap unless
    // both ends lie beyond the same end of b. The division uses x unless b is vertical, where dby
    // cannot be 0 because b has length.
    float s0, s1;
    if (dbx == 0.0f) {
      s0 = (a[1] - b[1]) / dby;
      s1 = (a[3] - b[1]) / dby;
    } else {
      s0 = (a[0] - b[0]) / dbx;
      s1 = (a[2] - b[0]) / dbx;
    }
    float low = std::min(s0, s1);
    float high = std::max(s0, s1);
    if (low > 1.0f || high < 0.0f) {
      return false;
    }
    *t = std::max(0.0f, low);
    return true;
  }
  // ua and ub solve a0 + ua·(a1 - a0) = b0 + ub·(b1 - b0); the segments meet only when both lie in
  // [0, 1], and t is the place along a. The 1e-6 limits are absolute, so they depend on the scale
  // of the coordinates.
  float ua = cross2(dbx, dby, wx, wy) / denominator;
  float ub = cross2(dax, day, wx, wy) / denominator;
  if (ua < 0.0f || ua > 1.0f || ub < 0.0f || ub > 1.0f) {
    return false;
  }
  *t = ua;
  return true;
}

bool raySegmentIntersection(const float origin[2], const float direction[2], const float segment[4], float* t) {
  float sx = segment[2] - segment[0];
  float sy = segment[3] - segment[1];
  float segmentLength = std::sqrt(sx * sx + sy * sy);
  if (!(segmentLength > 0.0f)) {
    return false;  // a segment of no length has no line to meet
  }
  float ux = sx / segmentLength;
  float uy = sy / segmentLength;
  // The test works from the segment's middle and unit direction u: the hit must lie ahead of the
  // origin and no more than half the length from the middle.
  float midX = (segment[0] + segment[2]) * 0.5f;
  float midY = (segment[1] + segment[3]) * 0.5f;
  float mx = midX - origin[0];
  float my = midY - origin[1];
  float denominator = cross2(direction[0], direction[1], ux, uy);
  if (std::fabs(denominator) > 1e-6f) {
    // Example: segment (0, 0)-(2, 0) and a ray from (1, -1) along (0, 1): u = (1, 0), m = (0, 1)
    // and the denominator is -1, so along = 1 and fromMiddle = 0, giving t = 1 in lengths of
    // direction.
    float along = cross2(mx, my, ux, uy) / denominator;
    float fromMiddle = cross2(mx, my, direction[0], direction[1]) / denominator;
    if (along < 0.0f || std::fabs(fromMiddle) > segmentLength * 0.5f) {
      return false;
    }
    *t = along;
    return true;
  }
  if (std::fabs(cross2(mx, my, ux, uy)) <= 1e-6f) {
    *t = 0.0f;
    return true;
  }
  return false;
}

bool rayRayIntersection(const float origin1[2], const float direction1[2], const float origin2[2],
                        const float direction2[2], float* t) {
  float denominator = cross2(direction1[0], direction1[1], direction2[0], direction2[1]);
  float wx = origin2[0] - origin1[0];
  float wy = origin2[1] - origin1[1];
  if (std::fabs(denominator) > 1e-6f) {
    // t1 and t2 solve origin1 + t1·direction1 = origin2 + t2·direction2; a meeting point behind
    // either origin is no hit, and t is the place along the first ray in lengths of direction1.
    float t1 = cross2(wx, wy, direction2[0], direction2[1]) / denominator;
    float t2 = cross2(wx, wy, direction1[0], direction1[1]) / denominator;
    if (t1 < 0.0f || t2 < 0.0f) {
      return false;
    }
    *t = t1;
    return true;
  }
  if (std::fabs(cross2(wx, wy, direction1[0], direction1[1])) <= 1e-6f) {
    *t = 0.0f;
    return true;
  }
  return false;
}

bool planePlaneIntersection(const Plane& plane1, const Plane& plane2, float point[3], float direction[3]) {
  const float* n = plane1.normal;
  const float* m = plane2.normal;
  float k = n[0] * m[0] + n[1] * m[1] + n[2] * m[2];
  // With unit normals k is the cosine of their angle; planes this close to parallel or opposite
  // give no line.
  if (std::fabs(k) >= 0.999999f) {
    return false;
  }
  float denominator = 1.0f - k * k;
  // a and b pick the point a·n + b·m on both planes: for unit normals n · point = a + b·k, which
  // these values make equal to -plane1.d, and m · point likewise equals -plane2.d.
  float a = (k * plane2.d - plane1.d) / denominator;
  float b = (k * plane1.d - plane2.d) / denominator;
  for (int i = 0; i < 3; ++i) {
    point[i] = n[i] * a + m[i] * b;
  }
  Vector3<float> line = cross(Vector3<float>(n[0], n[1], n[2]), Vector3<float>(m[0], m[1], m[2]));
  normalize(line);
  direction[0] = line.x;
  direction[1] = line.y;
  direction[2] = line.z;
  return true;
}

void closestSegmentParameters(const float a[4], const float b[4], float* s, float* t) {
  const float kPoint = 1e-6f;
  float d1x = a[2] - a[0], d1y = a[3] - a[1];
  float d2x = b[2] - b[0], d2y = b[3] - b[1];
  float rx = a[0] - b[0], ry = a[1] - b[1];
  float lengthA = d1x * d1x + d1y * d1y;
  float lengthB = d2x * d2x + d2y * d2y;
  float f = d2x * rx + d2y * ry;
  // A segment whose squared length is at most 1e-6 is treated as its first point and the other
  // point's projection onto the remaining segment is clamped into [0, 1]; when both are that
  // short, s and t are both 0.
  if (lengthA <= kPoint && lengthB <= kPoint) {
    *s = 0.0f;
    *t = 0.0f;
    return;
  }
  if (lengthA <= kPoint) {
    *s = 0.0f;
    *t = clamp01(f / lengthB);
    return;
  }
  float c = d1x * rx + d1y * ry;
  if (lengthB <= kPoint) {
    *t = 0.0f;
    *s = clamp01(-c / lengthA);
    return;
  }
  float bb = d1x * d2x + d1y * d2y;
  float denominator = lengthA * lengthB - bb * bb;
  // Parallel segments have a whole range of closest pairs: start from a's first point.
  float sv = denominator != 0.0f ? clamp01((bb * f - c * lengthB) / denominator) : 0.0f;
  // tv is the place on b nearest a's point at sv; when it falls off b it is clamped to that end
  // and s is found again as the place on a nearest that end.
  float tv = (bb * sv + f) / lengthB;
  if (tv < 0.0f) {
    tv = 0.0f;
    sv = clamp01(-c / lengthA);
  } else if (tv > 1.0f) {
    tv = 1.0f;
    sv = clamp01((bb - c) / lengthA);
  }
  *s = sv;
  *t = tv;
}

float polygonArea(const float* points, int n) {
  if (n < 3) {
    return 0.0f;
  }
  float sum = 0.0f;
  // A fan of triangles from point 0 summed as signed cross products, so counter-clockwise outlines
  // give a positive area. Example: (0, 0), (1, 0), (1, 1), (0, 1) gives 1 + 1, halved to 1.
  for (int i = 1; i + 1 < n; ++i) {
    sum += cross2(points[2 * i] - points[0], points[2 * i + 1] - points[1], points[2 * i + 2] - points[0],
                  points[2 * i + 3] - points[1]);
  }
  return sum * 0.5f;
}

int convexHull(float* points, int n) {
  if (n <= 0) {
    return 0;
  }
  struct P {
    float x, y;
  };
  std::vector<P> sorted(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    sorted[i] = P{points[2 * i], points[2 * i + 1]};
  }
  // Sorted by x, ties by y from high to low; exact duplicates are then removed.
  std::sort(sorted.begin(), sorted.end(),
            [](const P& a, const P& b) { return a.x < b.x || (a.x == b.x && a.y > b.y); });
  sorted.erase(
      std::unique(sorted.begin(), sorted.end(), [](const P& a, const P& b) { return a.x == b.x && a.y == b.y; }),
      sorted.end());
  int count = static_cast<int>(sorted.size());
  if (count == 1) {
    points[2] = points[0] = sorted[0].x;
    points[3] = points[1] = sorted[0].y;
    return 1;
  }
  // turn is positive for a left turn o → a → b; the loops pop any point that makes a right turn or
  // lies in line, so collinear points are dropped and the hull runs counter-clockwise.
  auto turn = [](const P& o, const P& a, const P& b) { return cross2(a.x - o.x, a.y - o.y, b.x - o.x, b.y - o.y); };
  std::vector<P> hull(static_cast<size_t>(2 * count));
  int k = 0;
  for (int i = 0; i < count; ++i) {  // lower chain
    while (k >= 2 && turn(hull[k - 2], hull[k - 1], sorted[i]) <= 0.0f) {
      --k;
    }
    hull[k++] = sorted[i];
  }
  // lowerEnd keeps the pops above the finished lower chain: only points pushed by this loop are
  // ever removed.
  for (int i = count - 2, lowerEnd = k + 1; i >= 0; --i) {  // upper chain
    while (k >= lowerEnd && turn(hull[k - 2], hull[k - 1], sorted[i]) <= 0.0f) {
      --k;
    }
    hull[k++] = sorted[i];
  }
  // hull[k - 1] repeats hull[0].
  for (int i = 0; i < k; ++i) {
    points[2 * i] = hull[i].x;
    points[2 * i + 1] = hull[i].y;
  }
  // Example: the unit square's corners come back as (0, 1), (0, 0), (1, 0), (1, 1) and 4 is
  // returned; two distinct points give 2.
  return k - 1;
}

bool clipSegmentToConvexPolygon(const float segment[4], const float* points, int n, float* tEnter, float* tExit,
                                int* enterEdge, int* exitEdge) {
  float enter = 0.0f;
  float exit = 1.0f;
  int enterIndex = -1;
  int exitIndex = -1;
  float dx = segment[2] - segment[0];
  float dy = segment[3] - segment[1];
  // Outward edge normals depend on the winding.
  float side = polygonArea(points, n) < 0.0f ? -1.0f : 1.0f;
  for (int i = 0; i < n; ++i) {
    const float* v0 = points + 2 * i;
    const float* v1 = points + 2 * ((i + 1) % n);
    // (dy, -dx) of an edge points out of a counter-clockwise polygon; side flips it for a
    // clockwise one, so the normals point outward either way.
    float nx = (v1[1] - v0[1]) * side;
    float ny = -(v1[0] - v0[0]) * side;
    float numerator = nx * (v0[0] - segment[0]) + ny * (v0[1] - segment[1]);
    float denominator = nx * dx + ny * dy;
    if (std::fabs(denominator) < 1e-6f) {
      if (numerator < 0.0f) {
        return false;  // parallel to this edge and outside it
      }
      continue;
    }
    // A point of the segment is inside this edge while t·denominator is at most the numerator: a
    // negative denominator bounds t from below (entering), a positive one from above (leaving).
    // The latest entry and earliest exit win, and an edge index stays -1 when the segment's own
    // end is the bound.
    float t = numerator / denominator;
    if (denominator < 0.0f) {
      if (t > enter) {
        enter = t;
        enterIndex = i;
      }
    } else if (t < exit) {
      exit = t;
      exitIndex = i;
    }
    if (enter > exit) {
      return false;
    }
  }
  *tEnter = enter;
  *tExit = exit;
  *enterEdge = enterIndex;
  *exitEdge = exitIndex;
  // Example: the unit square (0, 0), (1, 0), (1, 1), (0, 1) and segment (-1, 0.5)-(2, 0.5): edge 3
  // gives entry at 1/3 and edge 1 exit at 2/3.
  return true;
}

bool segmentCircleIntersection(const float a[2], const float b[2], const float centre[2], float radius, float* t) {
  float dx = b[0] - a[0], dy = b[1] - a[1];
  float fx = a[0] - centre[0], fy = a[1] - centre[1];
  float qa = dx * dx + dy * dy;
  float qb = 2.0f * (fx * dx + fy * dy);
  float qc = fx * fx + fy * fy - radius * radius;
  // A segment with squared length below 1e-6 never hits, and t is set to 0.
  float discriminant = qb * qb - 4.0f * qa * qc;
  if (qa < 1e-6f || discriminant < 0.0f) {
    *t = 0.0f;
    return false;
  }
  float root = std::sqrt(discriminant);
  // The smaller root is the first crossing; when the start is already inside it is negative, and
  // the larger root, where the segment leaves, is tried. Example: a = (0, 0), b = (4, 0), centre
  // (2, 0) and radius 1 give roots 0.25 and 0.75, so t = 0.25.
  float t1 = (-qb - root) / (2.0f * qa);
  if (t1 >= 0.0f && t1 <= 1.0f) {
    *t = t1;
    return true;
  }
  float t2 = (-qb + root) / (2.0f * qa);
  *t = t2;
  return t2 >= 0.0f && t2 <= 1.0f;
}

void boundingCircle(const float* points, int n, float centre[2], float* radius) {
  if (n <= 0) {
    centre[0] = centre[1] = 0.0f;
    *radius = 0.0f;
    return;
  }
  int minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (int i = 1; i < n; ++i) {
    if (points[2 * i] < points[2 * minX]) minX = i;
    if (points[2 * i] > points[2 * maxX]) maxX = i;
    if (points[2 * i + 1] < points[2 * minY + 1]) minY = i;
    if (points[2 * i + 1] > points[2 * maxY + 1]) maxY = i;
  }
  float spanX = distance2(points + 2 * minX, points + 2 * maxX);
  float spanY = distance2(points + 2 * minY, points + 2 * maxY);
  // The starting circle spans the farther apart of the two pairs of extreme points, by x or by y.
  const float* p0 = points + 2 * (spanX >= spanY ? minX : minY);
  const float* p1 = points + 2 * (spanX >= spanY ? maxX : maxY);
  float cx = (p0[0] + p1[0]) * 0.5f;
  float cy = (p0[1] + p1[1]) * 0.5f;
  float r = std::max(spanX, spanY) * 0.5f;
  for (int i = 0; i < n; ++i) {
    float dx = points[2 * i] - cx;
    float dy = points[2 * i + 1] - cy;
    float d = std::sqrt(dx * dx + dy * dy);
    if (d > r) {
      // Grow just enough to take in the point while keeping the far side of the circle.
      float grown = (r + d) * 0.5f;
      // Example: centre 0, radius 1 and a point 3 away give radius 2 and a centre moved a third of
      // the way toward the point, so the circle runs from -1 to 3. Each grown circle holds the
      // previous one, so all points end inside, though the circle need not be the smallest.
      float shift = (grown - r) / d;
      cx += dx * shift;
      cy += dy * shift;
      r = grown;
    }
  }
  centre[0] = cx;
  centre[1] = cy;
  *radius = r;
}

void computePointsBounds(const float* points, int n, float centre[3], float* radius) {
  if (n <= 0) {
    centre[0] = centre[1] = centre[2] = 0.0f;
    *radius = 0.0f;
    return;
  }
  float low[3] = {points[0], points[1], points[2]};
  float high[3] = {points[0], points[1], points[2]};
  for (int i = 1; i < n; ++i) {
    for (int k = 0; k < 3; ++k) {
      low[k] = std::min(low[k], points[3 * i + k]);
      high[k] = std::max(high[k], points[3 * i + k]);
    }
  }
  // Points here take three floats each; the centre is the middle of their axis-aligned box and the
  // radius half its diagonal. Example: a box from (0, 0, 0) to (2, 2, 2) gives centre (1, 1, 1)
  // and radius √3.
  float sum = 0.0f;
  for (int k = 0; k < 3; ++k) {
    centre[k] = (low[k] + high[k]) * 0.5f;
    float half = (high[k] - low[k]) * 0.5f;
    sum += half * half;
  }
  *radius = std::sqrt(sum);
}

void pointAlongPolyline(float distance, const float* points, int n, float outPoint[2], float outDirection[2]) {
  outDirection[0] = outDirection[1] = 0.0f;
  if (n <= 0) {
    outPoint[0] = outPoint[1] = 0.0f;
    return;
  }
  auto segmentDirection = [&](int i) {
    float dx = points[2 * i + 2] - points[2 * i];
    float dy = points[2 * i + 3] - points[2 * i + 1];
    float len = std::sqrt(dx * dx + dy * dy);
    if (len > 0.0f) {
      outDirection[0] = dx / len;
      outDirection[1] = dy / len;
    }
  };
  // Zero or negative distance, or a single point, gives the first point; the direction is that of
  // the first segment, or (0, 0) when there is none or it has no length.
  if (distance <= 0.0f || n == 1) {
    outPoint[0] = points[0];
    outPoint[1] = points[1];
    if (n > 1) {
      segmentDirection(0);
    }
    return;
  }
  float remaining = distance;
  for (int i = 0; i + 1 < n; ++i) {
    float dx = points[2 * i + 2] - points[2 * i];
    float dy = points[2 * i + 3] - points[2 * i + 1];
    float len = std::sqrt(dx * dx + dy * dy);
    // Segments of no length are stepped over. Example: (0, 0), (3, 0), (3, 4) and distance 5 leave
    // 2 after the first segment, giving (3, 2) with direction (0, 1).
    if (remaining <= len && len > 0.0f) {
      outPoint[0] = points[2 * i] + dx * (remaining / len);
      outPoint[1] = points[2 * i + 1] + dy * (remaining / len);
      outDirection[0] = dx / len;
      outDirection[1] = dy / len;
      return;
    }
    remaining -= len;
  }
  // A distance past the end stops at the last point, pointing along the last segment.
  outPoint[0] = points[2 * (n - 1)];
  outPoint[1] = points[2 * (n - 1) + 1];
  segmentDirection(n - 2);
}

float polylineLength(const float* points, int n) {
  float total = 0.0f;
  // Fewer than two points give 0.
  for (int i = 0; i + 1 < n; ++i) {
    total += distance2(points + 2 * i, points + 2 * i + 2);
  }
  return total;
}

void frustumPlanes(const Matrix4& matrix, Plane planes[6]) {
  // matrix.m is read column by column: element (r, c) sits at m[4c + r].
  auto row = [&](int r, int c) { return matrix.m[4 * c + r]; };
  for (int i = 0; i < 6; ++i) {
    int r = i / 2;
    // Planes come in pairs for rows 0, 1 and 2: the even one is row 3 plus that row, the odd one
    // row 3 minus it.
    float sign = (i % 2 == 0) ? 1.0f : -1.0f;
    planes[i].normal[0] = row(3, 0) + sign * row(r, 0);
    planes[i].normal[1] = row(3, 1) + sign * row(r, 1);
    planes[i].normal[2] = row(3, 2) + sign * row(r, 2);
    planes[i].d = row(3, 3) + sign * row(r, 3);
    planes[i].normalize();
  }
}

bool pointInFrustum(const float point[3], const Plane* planes, int n) {
  for (int i = 0; i < n; ++i) {
    // A point on a plane counts as inside; with n of 0 every point is inside.
    if (planes[i].signedDistance(point) < 0.0f) {
      return false;
    }
  }
  return true;
}

bool sphereInFrustum(const float centre[3], float radius, const Plane* planes, int n) {
  for (int i = 0; i < n; ++i) {
    // A sphere is rejected only when it lies wholly behind one plane, so one near a corner outside
    // the frustum can still pass.
    if (planes[i].signedDistance(centre) < -radius) {
      return false;
    }
  }
  return true;
}

bool pointInEllipse(float x, float y, float cx, float cy, float rx, float ry) {
  // A zero radius holds no point; the boundary counts as inside, and a negative radius acts like
  // its size since u and v are squared.
  if (rx == 0.0f || ry == 0.0f) {
    return false;
  }
  float u = (x - cx) / rx;
  float v = (y - cy) / ry;
  return u * u + v * v <= 1.0f;
}

void mergeBounds(float outMin[3], float outMax[3], const float min1[3], const float max1[3], const float min2[3],
                 const float max2[3]) {
  for (int k = 0; k < 3; ++k) {
    outMin[k] = std::min(min1[k], min2[k]);
    outMax[k] = std::max(max1[k], max2[k]);
  }
}

void mergeSpheres(float outCentre[3], float* outRadius, const float centre1[3], float radius1, const float centre2[3],
                  float radius2) {
  float delta[3] = {centre2[0] - centre1[0], centre2[1] - centre1[1], centre2[2] - centre1[2]};
  float distanceSquared = delta[0] * delta[0] + delta[1] * delta[1] + delta[2] * delta[2];
  // When the radii differ by at least the distance between the centres, the larger sphere already
  // holds the smaller.
  float radiusDifference = radius2 - radius1;
  if (radiusDifference * radiusDifference >= distanceSquared) {
    // One sphere holds the other.
    const float* centre = radius1 >= radius2 ? centre1 : centre2;
    for (int k = 0; k < 3; ++k) {
      outCentre[k] = centre[k];
    }
    *outRadius = std::max(radius1, radius2);
    return;
  }
  float distance = std::sqrt(distanceSquared);
  // The merged sphere spans from the far side of the first to the far side of the second. Example:
  // centres 0 and 10 on x with radii 1 and 2 give radius 6.5 and centre 5.5, reaching from -1 to
  // 12.
  float radius = (distance + radius1 + radius2) * 0.5f;
  for (int k = 0; k < 3; ++k) {
    outCentre[k] = centre1[k];
  }
  if (distance > 1e-5f) {
    float shift = (radius - radius1) / distance;
    for (int k = 0; k < 3; ++k) {
      outCentre[k] = centre1[k] + delta[k] * shift;
    }
  }
  *outRadius = radius;
}

void scaleBoundsByMatrix(const Matrix4& matrix, float min[3], float max[3]) {
  for (int k = 0; k < 3; ++k) {
    const float* axis = matrix.m + 4 * k;
    // Each axis k is scaled by the length of the matrix's column k and moved by its translation
    // m[12 + k]; the box stays axis-aligned.
    float scale = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    min[k] = min[k] * scale + matrix.m[12 + k];
    max[k] = max[k] * scale + matrix.m[12 + k];
  }
}
