/*
 * Breaks a polygon outline into convex pieces and turns each usable piece into a Box2D fixture.
 * AddConvexPiecesTo drives the path: DecomposeToConvexPieces puts the outline in clockwise order,
 * and TriangulatePolygon splits it at pinch points and clips ears into counter-clockwise
 * DecompTriangles. MergeTrianglesToPieces then grows b2Polygon pieces triangle by triangle while
 * they stay convex and within eight vertices. Each piece is checked by validate, or cut in two
 * first when it is a sliver triangle, and passes through AddTo and MakePolygonShape to
 * CreateFixtureSafely. b2Polygon caches its signed area in mutable fields, which the
 * vertex-changing methods here clear or negate.
 */
#include "ConvexDecomposition/ConvexDecomposition.h"

#include <algorithm>
#include <cmath>

#include "ConvexDecomposition/PolygonShapeCheck.h"

namespace convex {
namespace {

// z component of the 2D cross product; positive when b turns counter-clockwise from a, e.g.
// cross(1, 0, 0, 1) = 1.
float cross(float ax, float ay, float bx, float by) { return ax * by - bx * ay; }

// Normalises (x, y) in place unless it is shorter than kEpsilon; answers the length.
float normalise(float& x, float& y) {
  const float length = std::sqrt(x * x + y * y);
  if (length >= kEpsilon) {
    x /= length;
    y /= length;
  }
  return length;
}

// Neighbour indices on a closed ring of n vertices; i must lie in 0..n-1, so wrapBefore(0, 5) is 4
// and wrapAfter(4, 5) is 0.
int32_t wrapBefore(int32_t i, int32_t n) { return i == 0 ? n - 1 : i - 1; }
int32_t wrapAfter(int32_t i, int32_t n) { return i == n - 1 ? 0 : i + 1; }

}  // namespace

// ---- DecompTriangle ----------------------------------------------------------------------

DecompTriangle::DecompTriangle(float x1, float y1, float x2, float y2, float x3, float y3) {
  // Corners are stored counter-clockwise: a positive cross keeps the given order, and anything
  // else, collinear corners included, swaps the second and third. For (0,0), (1,0), (0,1) the
  // cross is 1 and the order stays.
  const float c = cross(x2 - x1, y2 - y1, x3 - x1, y3 - y1);
  x[0] = x1;
  y[0] = y1;
  if (c > 0.0f) {
    x[1] = x2, y[1] = y2, x[2] = x3, y[2] = y3;
  } else {
    x[1] = x3, y[1] = y3, x[2] = x2, y[2] = y2;
  }
}

bool DecompTriangle::ContainsPoint(float px, float py) const {
  // Bounding-box rejection before the barycentric solve: a point beyond every corner on one side
  // cannot be inside.
  if (px < x[0] && px < x[1] && px < x[2]) return false;
  if (px > x[0] && px > x[1] && px > x[2]) return false;
  if (py < y[0] && py < y[1] && py < y[2]) return false;
  if (py > y[0] && py > y[1] && py > y[2]) return false;
  const float ax = x[1] - x[0], ay = y[1] - y[0];
  const float bx = x[2] - x[0], by = y[2] - y[0];
  const float cx = px - x[0], cy = py - y[0];
  const float dot00 = bx * bx + by * by;
  const float dot01 = bx * ax + by * ay;
  const float dot02 = bx * cx + by * cy;
  const float dot11 = ax * ax + ay * ay;
  const float dot12 = ax * cx + ay * cy;
  const float denominator = dot00 * dot11 - dot01 * dot01;
  // A flat triangle holds nothing strictly inside.
  if (denominator == 0.0f) return false;
  const float inv = 1.0f / denominator;
  // u weights the edge to the third corner and w the edge to the second; only both positive with a
  // sum below one counts, so points on edges or corners answer false.
  const float u = (dot11 * dot02 - dot01 * dot12) * inv;
  const float w = (dot00 * dot12 - dot01 * dot02) * inv;
  return u > 0.0f && w > 0.0f && u + w < 1.0f;
}

// ---- b2Polygon ---------------------------------------------------------------------------

b2Polygon::b2Polygon(const b2Vec2* points, int32_t count) {
  // Null or non-positive input leaves an empty polygon with nVertices 0, which validate and AddTo
  // refuse.
  if (points == nullptr || count <= 0) return;
  nVertices = count;
  x.resize(count);
  y.resize(count);
  for (int32_t i = 0; i < count; ++i) {
    x[i] = points[i].x;
    y[i] = points[i].y;
  }
}

b2Polygon::b2Polygon(const float* xs, const float* ys, int32_t count) {
  if (xs == nullptr || ys == nullptr || count <= 0) return;
  nVertices = count;
  x.assign(xs, xs + count);
  y.assign(ys, ys + count);
}

b2Polygon::b2Polygon(const DecompTriangle& t) : b2Polygon(t.x, t.y, 3) {}

b2Polygon& b2Polygon::operator=(const b2Polygon& other) {
  if (this != &other) {
    nVertices = other.nVertices;
    x = other.x;
    y = other.y;
    // The cached area belonged to the old vertices, so it is cleared and recomputed on the next
    // GetSignedArea.
    area = 0.0f;
    areaIsSet = false;
  }
  return *this;
}

float b2Polygon::GetSignedArea() const {
  // Summed about the first vertex rather than the origin: the same area, but a small
  // piece far from its body's origin keeps its digits instead of cancelling them away.
  float sum = 0.0f;
  // Shoelace sum: for the counter-clockwise unit square (0,0), (1,0), (1,1), (0,1) the terms are
  // 0, 1, 1, 0, so the area is 1.
  if (nVertices > 0) {
    const float ox = x[0], oy = y[0];
    for (int32_t i = 0; i < nVertices; ++i) {
      const int32_t j = wrapAfter(i, nVertices);
      sum += (x[i] - ox) * (y[j] - oy) - (x[j] - ox) * (y[i] - oy);
    }
  }
  area = 0.5f * sum;
  areaIsSet = true;
  return area;
}

bool b2Polygon::IsConvexPolygon() const {
  bool first = true;
  bool sign = false;
  for (int32_t i = 0; i < nVertices; ++i) {
    const int32_t lower = wrapBefore(i, nVertices);
    const int32_t upper = wrapAfter(i, nVertices);
    const float c = cross(x[i] - x[lower], y[i] - y[lower], x[upper] - x[i], y[upper] - y[i]);
    // Every corner's turn must share the first corner's sign; a zero turn counts as positive, so a
    // straight corner sits with the counter-clockwise turns.
    const bool positive = c >= 0.0f;
    if (first) {
      sign = positive;
      first = false;
    } else if (positive != sign) {
      return false;
    }
  }
  return true;
}

bool b2Polygon::IsSimplePolygon() const {
  for (int32_t i = 0; i < nVertices; ++i) {
    const b2Vec2 a0 = vertex(i);
    const b2Vec2 a1 = vertex(wrapAfter(i, nVertices));
    // Each pair of edges is tested once; neighbouring edges share an endpoint, which SegmentsCross
    // never counts, so only real self-intersections fail.
    for (int32_t j = i + 1; j < nVertices; ++j) {
      if (SegmentsCross(a0, a1, vertex(j), vertex(wrapAfter(j, nVertices)))) return false;
    }
  }
  return true;
}

bool b2Polygon::ValidatePolygon() const { return validate(true); }

bool b2Polygon::validate(bool checkCorners) const {
  // The count bound comes first because the normal arrays below hold at most kMaxPieceVertices
  // entries. A clockwise order fails the area test, since its signed area is negative.
  if (nVertices < 3 || nVertices > kMaxPieceVertices) return false;
  if (!IsConvexPolygon() || !IsSimplePolygon()) return false;
  if (!(GetSignedArea() >= kEpsilon)) return false;

  float nx[kMaxPieceVertices];
  float ny[kMaxPieceVertices];
  for (int32_t i = 0; i < nVertices; ++i) {
    const int32_t j = wrapAfter(i, nVertices);
    float ex = x[j] - x[i];
    float ey = y[j] - y[i];
    normalise(ex, ey);
    // (ey, -ex) is the outward normal of edge i for counter-clockwise order, e.g. edge direction
    // (1, 0) gives (0, -1).
    nx[i] = ey;
    ny[i] = -ex;
  }
  for (int32_t i = 0; checkCorners && i < nVertices; ++i) {
    const int32_t prev = wrapBefore(i, nVertices);
    // The cross of consecutive unit normals is the sine of the turn at vertex i, which must exceed
    // 2 degrees; clamping keeps asin defined when rounding lands just past 1.
    const float c = std::clamp(cross(nx[prev], ny[prev], nx[i], ny[i]), -1.0f, 1.0f);
    if (!(std::asin(c) > kAngularTolerance)) return false;
  }
  // Every other vertex lies well inside each edge: the piece is thicker than the slop.
  for (int32_t i = 0; i < nVertices; ++i) {
    const int32_t next = wrapAfter(i, nVertices);
    for (int32_t j = 0; j < nVertices; ++j) {
      if (j == i || j == next) continue;
      const float d = nx[i] * (x[j] - x[i]) + ny[i] * (y[j] - y[i]);
      if (!(d < -kLinearSlop)) return false;
    }
  }
  // Area-weighted centroid of the fan of triangles, taken about the first vertex for the
  // same reason as the area.
  const float ox = x[0], oy = y[0];
  float cx = 0.0f, cy = 0.0f, total = 0.0f;
  for (int32_t i = 0; i < nVertices; ++i) {
    const int32_t j = wrapAfter(i, nVertices);
    const float xi = x[i] - ox, yi = y[i] - oy, xj = x[j] - ox, yj = y[j] - oy;
    const float a = 0.5f * cross(xi, yi, xj, yj);
    total += a;
    // Each fan triangle's centroid is (first vertex + vi + vj) / 3; with offsets taken from the
    // first vertex, only vi and vj remain in the sum.
    cx += a * (xi + xj) / 3.0f;
    cy += a * (yi + yj) / 3.0f;
  }
  if (!(total > 0.0f)) return false;
  cx = ox + cx / total;
  cy = oy + cy / total;
  for (int32_t i = 0; i < nVertices; ++i) {
    const int32_t prev = wrapBefore(i, nVertices);
    const float dx = x[i] - cx, dy = y[i] - cy;
    // The centroid must lie on the inner side of both edges at every vertex, written as the vertex
    // being outward of the centroid along both normals.
    if (!(nx[prev] * dx + ny[prev] * dy >= 0.0f)) return false;
    if (!(nx[i] * dx + ny[i] * dy >= 0.0f)) return false;
  }
  return true;
}

void b2Polygon::MergeParallelEdges(float tolerance) {
  // Triangles are left alone so a piece never drops below three corners.
  if (nVertices <= 3) return;
  std::vector<bool> drop(nVertices, false);
  int32_t remaining = nVertices;
  for (int32_t i = 0; i < nVertices; ++i) {
    const int32_t lower = wrapBefore(i, nVertices);
    const int32_t upper = wrapAfter(i, nVertices);
    float dx0 = x[i] - x[lower], dy0 = y[i] - y[lower];
    float dx1 = x[upper] - x[i], dy1 = y[upper] - y[i];
    const float norm0 = std::sqrt(dx0 * dx0 + dy0 * dy0);
    const float norm1 = std::sqrt(dx1 * dx1 + dy1 * dy1);
    bool mergeable;
    if (!(norm1 > 0.0f)) {
      // A doubled vertex: only the first copy goes. Dropping every vertex next to the
      // zero-length edge would drop both copies and cut the corner off the piece.
      mergeable = true;
    } else if (!(norm0 > 0.0f)) {
      mergeable = false;
    } else {
      dx0 /= norm0, dy0 /= norm0, dx1 /= norm1, dy1 /= norm1;
      // A vertex goes when the edges meeting at it point the same way, with the tolerance used as
      // a bound on the sine of the turn; a corner that doubles back has a negative dot product and
      // stays.
      mergeable = std::fabs(cross(dx0, dy0, dx1, dy1)) < tolerance && dx0 * dx1 + dy0 * dy1 > 0.0f;
    }
    // Decisions use the original neighbours, and the survivor count never falls below 3: once it
    // reaches 3, later mergeable vertices are kept.
    if (mergeable && remaining > 3) {
      drop[i] = true;
      --remaining;
    }
  }
  // remaining equal to nVertices means nothing was dropped, so the vectors stay as they are.
  if (remaining == nVertices || remaining == 0) return;
  std::vector<float> nxs, nys;
  nxs.reserve(remaining);
  nys.reserve(remaining);
  for (int32_t i = 0; i < nVertices; ++i) {
    if (drop[i]) continue;
    nxs.push_back(x[i]);
    nys.push_back(y[i]);
  }
  x = std::move(nxs);
  y = std::move(nys);
  nVertices = remaining;
  areaIsSet = false;
}

void b2Polygon::ReverseVertexOrder() {
  std::reverse(x.begin(), x.end());
  std::reverse(y.begin(), y.end());
  // Reversing the order only negates the signed area, so a cached value stays valid.
  if (areaIsSet) area = -area;
}

bool b2Polygon::AddTo(b2FixtureDef& fd, b2PolygonShape& shape) const {
  if (nVertices < 3 || nVertices > kMaxPieceVertices) return false;
  b2Vec2 points[kMaxPieceVertices];
  int32_t count = 0;
  for (int32_t i = 0; i < nVertices; ++i) {
    const int32_t j = wrapAfter(i, nVertices);
    // A vertex equal to the next would make a zero-length edge, so only the last copy of a run of
    // equal vertices is passed on.
    if (x[i] == x[j] && y[i] == y[j]) continue;
    points[count++] = vertex(i);
  }
  if (!MakePolygonShape(points, count, shape)) return false;
  // fd now points at the caller's shape, which must still exist when fd is used to create the
  // fixture.
  fd.shape = &shape;
  return true;
}

std::optional<b2Polygon> b2Polygon::AddTriangle(const DecompTriangle& t) const {
  int32_t firstP = -1, firstT = -1, secondP = -1, secondT = -1;
  for (int32_t i = 0; i < nVertices; ++i) {
    for (int32_t k = 0; k < 3; ++k) {
      // Corners are matched by exact equality, as triangles and pieces carry vertex values copied
      // from the same outline; the break lets each polygon vertex match one corner at most.
      if (x[i] == t.x[k] && y[i] == t.y[k]) {
        if (firstP == -1) {
          firstP = i;
          firstT = k;
        } else {
          secondP = i;
          secondT = k;
        }
        break;
      }
    }
  }
  if (secondP == -1) return std::nullopt;
  // When the shared edge is the closing edge from the last vertex back to the first, the tip must
  // follow the last vertex, so the roles swap.
  if (firstP == 0 && secondP == nVertices - 1) {
    std::swap(firstP, secondP);
    std::swap(firstT, secondT);
  }
  // tip becomes the one unshared corner: with shared corners 0 and 2 it moves from 0 to 1 and
  // stays there.
  int32_t tip = 0;
  if (tip == firstT || tip == secondT) tip = 1;
  if (tip == firstT || tip == secondT) tip = 2;

  b2Polygon grown;
  grown.nVertices = nVertices + 1;
  grown.x.reserve(grown.nVertices);
  grown.y.reserve(grown.nVertices);
  for (int32_t i = 0; i < nVertices; ++i) {
    grown.x.push_back(x[i]);
    grown.y.push_back(y[i]);
    // The tip goes right after firstP, between the two shared vertices.
    if (i == firstP) {
      grown.x.push_back(t.x[tip]);
      grown.y.push_back(t.y[tip]);
    }
  }
  return grown;
}

// ---- Free functions ----------------------------------------------------------------------

bool SegmentsCross(const b2Vec2& a0, const b2Vec2& a1, const b2Vec2& b0, const b2Vec2& b1, b2Vec2* crossing) {
  // Segments sharing an endpoint do not count as crossing, which lets neighbouring polygon edges
  // pass IsSimplePolygon.
  if (a0 == b0 || a0 == b1 || a1 == b0 || a1 == b1) return false;
  if (std::max(a0.x, a1.x) < std::min(b0.x, b1.x) || std::max(b0.x, b1.x) < std::min(a0.x, a1.x) ||
      std::max(a0.y, a1.y) < std::min(b0.y, b1.y) || std::max(b0.y, b1.y) < std::min(a0.y, a1.y)) {
    return false;
  }
  const float denominator = (b1.y - b0.y) * (a1.x - a0.x) - (b1.x - b0.x) * (a1.y - a0.y);
  // Parallel or nearly parallel segments, overlapping ones included, answer false.
  if (std::fabs(denominator) < kEpsilon) return false;
  const float ua = ((b1.x - b0.x) * (a0.y - b0.y) - (b1.y - b0.y) * (a0.x - b0.x)) / denominator;
  const float ub = ((a1.x - a0.x) * (a0.y - b0.y) - (a1.y - a0.y) * (a0.x - b0.x)) / denominator;
  // Both parameters must lie strictly between 0 and 1. For a from (0,0) to (2,2) and b from (0,2)
  // to (2,0) the denominator is -8, ua and ub are 0.5 and the crossing is (1,1).
  if (!(ua > 0.0f && ua < 1.0f && ub > 0.0f && ub < 1.0f)) return false;
  if (crossing) *crossing = b2Vec2(a0.x + ua * (a1.x - a0.x), a0.y + ua * (a1.y - a0.y));
  return true;
}

bool IsEarAt(int32_t i, const float* xv, const float* yv, int32_t n) {
  if (n < 3 || i < 0 || i >= n) return false;
  const int32_t lower = wrapBefore(i, n);
  const int32_t upper = wrapAfter(i, n);
  const float dx0 = xv[i] - xv[lower], dy0 = yv[i] - yv[lower];
  const float dx1 = xv[upper] - xv[i], dy1 = yv[upper] - yv[i];
  if (cross(dx0, dy0, dx1, dy1) > 0.0f) return false;  // reflex in clockwise order
  // The candidate triangle must hold no other outline vertex; ContainsPoint is strict, so vertices
  // lying on its edges do not block the ear.
  const DecompTriangle t(xv[i], yv[i], xv[upper], yv[upper], xv[lower], yv[lower]);
  for (int32_t j = 0; j < n; ++j) {
    if (j == i || j == lower || j == upper) continue;
    if (t.ContainsPoint(xv[j], yv[j])) return false;
  }
  return true;
}

std::optional<PinchSplit> SplitAtPinchPoint(const b2Polygon& p) {
  const int32_t n = p.nVertices;
  if (n < 3) return std::nullopt;
  for (int32_t i = 0; i < n; ++i) {
    for (int32_t j = i + 1; j < n; ++j) {
      // Direct neighbours are never taken as a pinch; the split needs at least one vertex between
      // the two near-equal ones.
      if (j == i + 1) continue;
      if (!(std::fabs(p.x[i] - p.x[j]) < kPinchTolerance && std::fabs(p.y[i] - p.y[j]) < kPinchTolerance)) continue;
      PinchSplit split;
      // Loop a runs from vertex i up to but not including j, loop b from j round to i - 1; for n =
      // 8, i = 1, j = 4, a is 1..3 and b is 4, 5, 6, 7, 0.
      const int32_t countA = j - i;
      split.a = b2Polygon(p.x.data() + i, p.y.data() + i, countA);
      const int32_t countB = n - countA;
      std::vector<float> bx(countB), by(countB);
      for (int32_t k = 0; k < countB; ++k) {
        bx[k] = p.x[(j + k) % n];
        by[k] = p.y[(j + k) % n];
      }
      split.b = b2Polygon(bx.data(), by.data(), countB);
      return split;
    }
  }
  return std::nullopt;
}

int32_t TriangulatePolygon(const float* xv, const float* yv, int32_t n, std::vector<DecompTriangle>& out) {
  if (xv == nullptr || yv == nullptr || n < 3) return 0;
  // Each loop is triangulated recursively; a failure in either makes the whole call fail before
  // anything is appended to out.
  if (auto split = SplitAtPinchPoint(b2Polygon(xv, yv, n))) {
    std::vector<DecompTriangle> first, second;
    const int32_t a = TriangulatePolygon(split->a.x.data(), split->a.y.data(), split->a.nVertices, first);
    if (a == -1) return -1;
    const int32_t b = TriangulatePolygon(split->b.x.data(), split->b.y.data(), split->b.nVertices, second);
    if (b == -1) return -1;
    out.insert(out.end(), first.begin(), first.end());
    out.insert(out.end(), second.begin(), second.end());
    return a + b;
  }

  // Working copies, since clipping erases vertices and the caller's arrays must stay untouched.
  std::vector<float> xr(xv, xv + n), yr(yv, yv + n);
  std::vector<DecompTriangle> made;
  made.reserve(n - 2);
  while (xr.size() > 3) {
    const auto remaining = static_cast<int32_t>(xr.size());
    int32_t ear = -1;
    // Every ear scores at least 0, so the first ear found beats -10 and later ones replace it only
    // with a strictly higher score.
    float best = kInitialEarScore;
    for (int32_t i = 0; i < remaining; ++i) {
      if (!IsEarAt(i, xr.data(), yr.data(), remaining)) continue;
      const int32_t lower = wrapBefore(i, remaining);
      const int32_t upper = wrapAfter(i, remaining);
      float d1x = xr[upper] - xr[i], d1y = yr[upper] - yr[i];
      float d2x = xr[i] - xr[lower], d2y = yr[i] - yr[lower];
      float d3x = xr[lower] - xr[upper], d3y = yr[lower] - yr[upper];
      normalise(d1x, d1y);
      normalise(d2x, d2y);
      normalise(d3x, d3y);
      // The score is the smallest absolute sine among the ear's three angles, so the fattest ear
      // is clipped first: an equilateral ear scores about 0.866, a sliver close to 0.
      const float score = std::min({std::fabs(cross(d1x, d1y, d2x, d2y)), std::fabs(cross(d2x, d2y, d3x, d3y)),
                                    std::fabs(cross(d3x, d3y, d1x, d1y))});
      if (score > best) {
        best = score;
        ear = i;
      }
    }
    if (ear == -1) {
      // Keep what was clipped before the outline stopped offering ears.
      if (made.empty()) return -1;
      out.insert(out.end(), made.begin(), made.end());
      return static_cast<int32_t>(made.size());
    }
    const int32_t upper = wrapAfter(ear, remaining);
    const int32_t lower = wrapBefore(ear, remaining);
    // Passed as ear, next, previous; DecompTriangle reorders them counter-clockwise.
    made.emplace_back(xr[ear], yr[ear], xr[upper], yr[upper], xr[lower], yr[lower]);
    xr.erase(xr.begin() + ear);
    yr.erase(yr.begin() + ear);
  }
  // The last three vertices form the final triangle, so an outline of n vertices gives n - 2
  // triangles when every clip succeeds.
  made.emplace_back(xr[1], yr[1], xr[2], yr[2], xr[0], yr[0]);
  out.insert(out.end(), made.begin(), made.end());
  return static_cast<int32_t>(made.size());
}

int32_t MergeTrianglesToPieces(const DecompTriangle* triangles, int32_t count, std::vector<b2Polygon>& out,
                               int32_t maxPieces) {
  if (triangles == nullptr || count <= 0) return 0;
  std::vector<bool> used(count, false);
  int32_t unused = count;
  for (int32_t i = 0; i < count; ++i) {
    const DecompTriangle& t = triangles[i];
    // Triangles with two equal corners hold no area, so they are marked used and never merged.
    if ((t.x[0] == t.x[1] && t.y[0] == t.y[1]) || (t.x[1] == t.x[2] && t.y[1] == t.y[2]) ||
        (t.x[0] == t.x[2] && t.y[0] == t.y[2])) {
      used[i] = true;
      --unused;
    }
  }
  int32_t stored = 0;
  while (unused > 0) {
    // unused > 0 means an unused index exists, so the scan below stops inside the array.
    int32_t start = 0;
    while (used[start]) ++start;
    b2Polygon piece(triangles[start]);
    used[start] = true;
    --unused;
    // Two sweeps give a triangle skipped before its neighbour joined the piece a second chance.
    for (int32_t step = 0; step < 2 * count; ++step) {
      const int32_t index = step % count;
      if (used[index]) continue;
      std::optional<b2Polygon> grown = piece.AddTriangle(triangles[index]);
      if (!grown || grown->nVertices > kMaxPieceVertices) continue;
      // A merge is kept only while the grown piece stays convex and within kMaxPieceVertices;
      // otherwise the triangle waits for a later piece.
      if (!grown->IsConvexPolygon()) continue;
      piece = std::move(*grown);
      used[index] = true;
      --unused;
    }
    // Only pieces that fit are counted, so callers never read past what was stored.
    if (stored < maxPieces) {
      // Merged triangles can leave near-straight corners, which are removed here; pieces built
      // beyond maxPieces still use up their triangles but are discarded.
      piece.MergeParallelEdges(kAngularTolerance);
      if (piece.nVertices >= 3) {
        out.push_back(std::move(piece));
        ++stored;
      }
    }
  }
  return stored;
}

int32_t DecomposeToConvexPieces(const b2Polygon& p, std::vector<b2Polygon>& out, int32_t maxPieces) {
  if (p.nVertices < 3) return 0;
  std::vector<DecompTriangle> triangles;
  triangles.reserve(p.nVertices - 2);
  int32_t count;
  // TriangulatePolygon expects clockwise order, so a counter-clockwise outline is triangulated
  // from a reversed copy and p stays unchanged.
  if (p.GetSignedArea() > 0.0f) {
    b2Polygon reversed(p);
    reversed.ReverseVertexOrder();
    count = TriangulatePolygon(reversed.x.data(), reversed.y.data(), reversed.nVertices, triangles);
  } else {
    count = TriangulatePolygon(p.x.data(), p.y.data(), p.nVertices, triangles);
  }
  if (count < 1) return -1;
  // triangles started empty, so count is exactly how many it now holds.
  return MergeTrianglesToPieces(triangles.data(), count, out, maxPieces);
}

namespace {

void addShape(const b2Polygon& piece, b2Body* body, const b2FixtureDef& prototype) {
  // Each fixture gets its own copy of the prototype, whose shape pointer AddTo replaces.
  b2FixtureDef fd = prototype;
  b2PolygonShape shape;
  // A piece MakePolygonShape refuses, or a fixture CreateFixtureSafely turns away, is skipped
  // without notice.
  if (!piece.AddTo(fd, shape)) return;
  CreateFixtureSafely(body, fd);
}

void addPiece(const b2Polygon& piece, b2Body* body, const b2FixtureDef& prototype) {
  if (!piece.ValidatePolygon()) return;
  addShape(piece, body, prototype);
}

// A triangle with a corner nearly straight is a sliver; it is cut at the foot of the
// height on its long side into two right-angled triangles. Answers true when the triangle
// was dealt with here (split or dropped), false when it has no such corner.
bool splitSliverTriangle(const b2Polygon& t, b2Body* body, const b2FixtureDef& prototype) {
  for (int32_t j = 0; j < 3; ++j) {
    // Corner j with its neighbours on the triangle; it counts as nearly straight when the edges in
    // and out of j point the same way within 2 degrees.
    const int32_t lower = j == 0 ? 2 : j - 1;
    const int32_t upper = j == 2 ? 0 : j + 1;
    float d0x = t.x[j] - t.x[lower], d0y = t.y[j] - t.y[lower];
    float d1x = t.x[upper] - t.x[j], d1y = t.y[upper] - t.y[j];
    const float l0 = std::sqrt(d0x * d0x + d0y * d0y);
    const float l1 = std::sqrt(d1x * d1x + d1y * d1y);
    if (!(l0 > 0.0f) || !(l1 > 0.0f)) return true;  // a doubled corner: dropped
    d0x /= l0, d0y /= l0, d1x /= l1, d1y /= l1;
    if (!(std::fabs(cross(d0x, d0y, d1x, d1y)) < kAngularTolerance && d0x * d1x + d0y * d1y > 0.0f)) continue;

    float d2x = t.x[lower] - t.x[upper], d2y = t.y[lower] - t.y[upper];
    const float base = std::sqrt(d2x * d2x + d2y * d2y);
    if (!(base > 0.0f)) return true;
    d2x /= base, d2y /= base;
    // height is the distance from corner j to the base. For (10,0), (5,0.05), (0,0) with j the
    // middle corner, area 0.25 and base 10 give height 0.05 and the foot (5,0).
    const float height = 2.0f * t.GetSignedArea() / base;
    const float fx = t.x[j] + d2y * height;
    const float fy = t.y[j] - d2x * height;
    const float ax[3] = {fx, t.x[lower], t.x[j]}, ay[3] = {fy, t.y[lower], t.y[j]};
    const float bx[3] = {fx, t.x[j], t.x[upper]}, by[3] = {fy, t.y[j], t.y[upper]};
    // Each part keeps the sliver's sharp corner, so the 2-degree corner rule would refuse
    // both and the prop would lose its collision along the whole sliver (a shallow bump or
    // ramp top). The parts are right-angled and as thick as the sliver's height: they
    // are held to every other rule, and Box2D takes them as they are.
    const b2Polygon partA(ax, ay, 3), partB(bx, by, 3);
    // Parts failing even the relaxed test are dropped, yet true is still answered, so the sliver
    // never reaches addPiece whole.
    if (partA.ValidateSplitPart()) addShape(partA, body, prototype);
    if (partB.ValidateSplitPart()) addShape(partB, body, prototype);
    return true;
  }
  return false;
}

}  // namespace

void AddConvexPiecesTo(const b2Polygon& p, b2Body* body, const b2FixtureDef& prototype) {
  if (body == nullptr || p.nVertices < 3) return;
  std::vector<b2Polygon> pieces;
  // An outline of n vertices gives at most n - 2 triangles and each piece uses at least one, so
  // this cap never drops a piece.
  const int32_t count = DecomposeToConvexPieces(p, pieces, p.nVertices - 2);
  if (count < 1) return;
  for (const b2Polygon& piece : pieces) {
    // Only triangles are tried as slivers; one the sliver path split or dropped is not added
    // again.
    if (piece.nVertices == 3 && splitSliverTriangle(piece, body, prototype)) continue;
    addPiece(piece, body, prototype);
  }
}

}  // namespace convex
