/*
 * Builds and transforms the triangle meshes the asset generator assembles models from. Flat
 * outlines (rectangles, ellipses, convex hulls) are ear-clipped by triangulate and extruded into
 * capped prisms, while lathe revolves a profile about the y axis to make spheres, cones,
 * cylinders, rods and tori. Mesh methods change the mesh in place and return it so calls chain;
 * positions and normals both pass through apply, which renormalises the normals. A thread-local
 * detail fraction, set for a scope by DetailScope and restored when it ends, lowers the segment
 * and ring counts through detailed.
 */
#include "tools/assetgen/Geometry.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace assetgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Works in double precision; a vector shorter than 1e-12 is left as it is, so a degenerate normal
// stays zero instead of becoming NaN.
void normalize(float v[3]) {
  const double l = std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1] + double(v[2]) * v[2]);
  if (l < 1e-12) return;
  for (int i = 0; i < 3; ++i) v[i] = static_cast<float>(v[i] / l);
}

// p' = M p for the positions; normals go through the inverse transpose, which the
// callers hand in (for a rotation it is M itself).
void apply(Mesh& mesh, const double m[9], const double normalM[9], const double t[3]) {
  for (Vertex& v : mesh.vertices) {
    const double p[3] = {v.p[0], v.p[1], v.p[2]};
    const double n[3] = {v.n[0], v.n[1], v.n[2]};
    // Both matrices are row-major: m[3r..3r+2] is row r. Reading from the copies p and n keeps
    // later rows from seeing components already overwritten.
    for (int r = 0; r < 3; ++r) {
      v.p[r] = static_cast<float>(m[3 * r] * p[0] + m[3 * r + 1] * p[1] + m[3 * r + 2] * p[2] + t[r]);
      v.n[r] = static_cast<float>(normalM[3 * r] * n[0] + normalM[3 * r + 1] * n[1] + normalM[3 * r + 2] * n[2]);
    }
    // Renormalising cancels the length change from a scale's inverse matrix, e.g. scale(2,1,1)
    // turns normal (1,0,0) into (0.5,0,0), which this restores to (1,0,0).
    normalize(v.n);
  }
}

void rotate(Mesh& mesh, int axis, float degrees) {
  // Writes cos and sin into the block of the two other axes in cyclic order. For y, i is z and j
  // is x, giving z' = cz − sx and x' = sz + cx, a right-handed turn. The same matrix can transform
  // the normals because a rotation is its own inverse transpose.
  const double a = degrees * kPi / 180.0, c = std::cos(a), s = std::sin(a);
  double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const int i = (axis + 1) % 3, j = (axis + 2) % 3;  // x: (y, z), y: (z, x), z: (x, y)
  m[3 * i + i] = c;
  m[3 * i + j] = -s;
  m[3 * j + i] = s;
  m[3 * j + j] = c;
  const double zero[3] = {0, 0, 0};
  apply(mesh, m, m, zero);
}

Vertex vertex(double x, double y, double z, const float n[3], double u, double v) {
  Vertex out{};
  out.p[0] = static_cast<float>(x);
  out.p[1] = static_cast<float>(y);
  out.p[2] = static_cast<float>(z);
  for (int i = 0; i < 3; ++i) out.n[i] = n[i];
  out.uv[0] = static_cast<float>(u);
  out.uv[1] = static_cast<float>(v);
  return out;
}

// Twice the signed area of triangle o, a, b; it is positive when o→a→b turns counter-clockwise,
// e.g. o=(0,0), a=(1,0), b=(0,1) gives 1. Double precision limits cancellation in the differences.
double cross(const Vec2& o, const Vec2& a, const Vec2& b) {
  return (double(a.x) - o.x) * (double(b.y) - o.y) - (double(a.y) - o.y) * (double(b.x) - o.x);
}

// Inside the counter-clockwise triangle abc or on its edges: an ear with another corner
// on its edge would leave a polygon folded onto itself.
bool touchesTriangle(const Vec2& p, const Vec2& a, const Vec2& b, const Vec2& c) {
  // The small negative tolerance counts points lying on an edge as touching.
  const double eps = 1e-9;
  return cross(a, b, p) >= -eps && cross(b, c, p) >= -eps && cross(c, a, p) >= -eps;
}

// Maps t from 0..1 linearly onto lo..hi, e.g. t=0.25 on 0.5..1 gives 0.625.
float squeeze(float t, float lo, float hi) { return lo + (hi - lo) * t; }

// Kept per thread, so each thread has its own setting; 1 means full detail.
thread_local float detailFraction = 1.0f;

}  // namespace

// Restoring the saved value in the destructor makes nested scopes unwind in order.
DetailScope::DetailScope(float fraction) : previous_(detailFraction) { detailFraction = fraction; }
DetailScope::~DetailScope() { detailFraction = previous_; }

float currentDetail() { return detailFraction; }

// At or above full detail the count is returned unchanged. Otherwise the count is scaled and
// rounded to a multiple of 4, or of 2, when the count itself is one, so the layout keeps its
// symmetry. The result is never below least or that step. Example: count 24 at 0.3 gives step 4
// and round(1.8)=2, so 8.
int detailed(int count, int least) {
  if (detailFraction >= 1.0f) return count;
  const int step = count % 4 == 0 ? 4 : count % 2 == 0 ? 2 : 1;
  const int scaled = int(std::lround(float(count) * detailFraction / float(step))) * step;
  return std::max({scaled, least, step});
}

Mesh& Mesh::add(const Mesh& other) {
  // The appended indices are shifted by the old vertex count, e.g. with 8 vertices already present
  // the other mesh's index 0 becomes 8.
  const auto base = static_cast<std::uint32_t>(vertices.size());
  vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
  for (std::uint32_t i : other.indices) indices.push_back(base + i);
  return *this;
}

Mesh& Mesh::translate(float x, float y, float z) {
  // Only positions move; normals are unaffected by a translation.
  for (Vertex& v : vertices) {
    v.p[0] += x;
    v.p[1] += y;
    v.p[2] += z;
  }
  return *this;
}

Mesh& Mesh::scale(float x, float y, float z) {
  // Normals use the reciprocal factors, the inverse transpose of this diagonal matrix, so they
  // stay perpendicular to scaled surfaces.
  const double m[9] = {x, 0, 0, 0, y, 0, 0, 0, z};
  const double n[9] = {1.0 / x, 0, 0, 0, 1.0 / y, 0, 0, 0, 1.0 / z};
  const double zero[3] = {0, 0, 0};
  apply(*this, m, n, zero);
  return *this;
}

Mesh& Mesh::rotateX(float degrees) {
  rotate(*this, 0, degrees);
  return *this;
}
Mesh& Mesh::rotateY(float degrees) {
  rotate(*this, 1, degrees);
  return *this;
}
Mesh& Mesh::rotateZ(float degrees) {
  rotate(*this, 2, degrees);
  return *this;
}

// Treats the current uv as 0..1 and squeezes it into the rectangle; calling it twice compounds the
// mapping.
Mesh& Mesh::uvInto(const UvRect& r) {
  for (Vertex& v : vertices) {
    v.uv[0] = squeeze(v.uv[0], r.u0, r.u1);
    v.uv[1] = squeeze(v.uv[1], r.v0, r.v1);
  }
  return *this;
}

void Mesh::bounds(float lo[3], float hi[3]) const {
  // An empty mesh reports lo = hi = 0; otherwise the per-axis minimum and maximum of the
  // positions.
  for (int i = 0; i < 3; ++i) {
    lo[i] = vertices.empty() ? 0.0f : vertices[0].p[i];
    hi[i] = lo[i];
  }
  for (const Vertex& v : vertices)
    for (int i = 0; i < 3; ++i) {
      lo[i] = std::min(lo[i], v.p[i]);
      hi[i] = std::max(hi[i], v.p[i]);
    }
}

// Shoelace formula; positive for counter-clockwise outlines, e.g. rectPoly(0,0,2,1) gives 2.
double signedArea(const Poly& poly) {
  double a = 0;
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const Vec2& p = poly[i];
    const Vec2& q = poly[(i + 1) % poly.size()];
    a += double(p.x) * q.y - double(q.x) * p.y;
  }
  return a / 2;
}

// Counter-clockwise when x0 < x1 and y0 < y1, which extrude requires.
Poly rectPoly(float x0, float y0, float x1, float y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

Poly ellipsePoly(float cx, float cy, float rx, float ry, int n, float phaseDegrees) {
  Poly out;
  for (int i = 0; i < n; ++i) {
    // The angle starts phaseDegrees from +x and grows, so positive radii give a counter-clockwise
    // outline.
    const double a = (phaseDegrees + 360.0 * i / n) * kPi / 180.0;
    out.push_back({static_cast<float>(cx + rx * std::cos(a)), static_cast<float>(cy + ry * std::sin(a))});
  }
  return out;
}

Poly translated(Poly poly, float dx, float dy) {
  for (Vec2& p : poly) {
    p.x += dx;
    p.y += dy;
  }
  return poly;
}

Poly convexHull(std::vector<Vec2> pts, std::size_t maxPoints) {
  // Monotone-chain hull: points sorted by x then y, exact duplicates removed, and fewer than three
  // distinct points returned as they are.
  std::sort(pts.begin(), pts.end(),
            [](const Vec2& a, const Vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  pts.erase(std::unique(pts.begin(), pts.end(), [](const Vec2& a, const Vec2& b) { return a.x == b.x && a.y == b.y; }),
            pts.end());
  if (pts.size() < 3) return pts;
  Poly hull(2 * pts.size());
  std::size_t k = 0;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], pts[i]) <= 1e-9) --k;
    hull[k++] = pts[i];
  }
  // t marks where the upper chain starts, so popping never eats into the finished lower chain.
  for (std::size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && cross(hull[k - 2], hull[k - 1], pts[i - 1]) <= 1e-9) --k;
    hull[k++] = pts[i - 1];
  }
  // The upper pass ends by pushing the first point again; dropping it leaves each corner once.
  hull.resize(k - 1);
  // Corners closer than a unit to a neighbour go first: the physics welds such points.
  auto crowded = [&hull](std::size_t i) {
    const Vec2 &p = hull[(i + hull.size() - 1) % hull.size()], &q = hull[i], &r = hull[(i + 1) % hull.size()];
    return std::hypot(q.x - p.x, q.y - p.y) < 1.0 || std::hypot(r.x - q.x, r.y - q.y) < 1.0;
  };
  // Repeatedly removes the corner whose triangle with its neighbours is smallest, the one losing
  // least area; crowded corners score −1 so they go before any other.
  while (hull.size() > 3) {
    std::size_t best = 0;
    double bestArea = 1e300;
    bool anyCrowded = false;
    for (std::size_t i = 0; i < hull.size(); ++i) {
      const double a =
          crowded(i) ? -1.0 : cross(hull[(i + hull.size() - 1) % hull.size()], hull[i], hull[(i + 1) % hull.size()]);
      anyCrowded = anyCrowded || a < 0;
      if (a < bestArea) {
        bestArea = a;
        best = i;
      }
    }
    // Stops once the hull fits maxPoints and no corner is crowded, or when three corners remain.
    if (hull.size() <= maxPoints && !anyCrowded) break;
    hull.erase(hull.begin() + static_cast<std::ptrdiff_t>(best));
  }
  return hull;
}

// Ear clipping over the indices still left. Each triple is output in outline order, so a
// counter-clockwise outline yields counter-clockwise triangles.
std::vector<std::uint32_t> triangulate(const Poly& poly) {
  std::vector<std::uint32_t> left(poly.size());
  for (std::uint32_t i = 0; i < left.size(); ++i) left[i] = i;
  std::vector<std::uint32_t> out;
  while (left.size() > 3) {
    // The fattest ear first keeps slivers out of the caps and collision meshes.
    std::size_t best = left.size();
    double bestScore = -1;
    for (std::size_t i = 0; i < left.size(); ++i) {
      const Vec2& a = poly[left[(i + left.size() - 1) % left.size()]];
      const Vec2& b = poly[left[i]];
      const Vec2& c = poly[left[(i + 1) % left.size()]];
      const double area = cross(a, b, c);
      // Reflex and collinear corners are not ears; for a clockwise outline every corner is
      // skipped, which ends in the throw below.
      if (area <= 1e-9) continue;
      bool empty = true;
      for (std::uint32_t k : left) {
        const Vec2& p = poly[k];
        // Compares addresses, so a second point with the same coordinates at another index still
        // blocks the ear.
        if (&p == &a || &p == &b || &p == &c) continue;
        if (touchesTriangle(p, a, b, c)) {
          empty = false;
          break;
        }
      }
      if (!empty) continue;
      const double edges =
          std::hypot(b.x - a.x, b.y - a.y) + std::hypot(c.x - b.x, c.y - b.y) + std::hypot(a.x - c.x, a.y - c.y);
      // Area over squared perimeter ignores scale and favours round shapes: an equilateral
      // triangle scores about 0.096, a right isosceles one about 0.086.
      const double score = area / (edges * edges);
      if (score > bestScore) {
        bestScore = score;
        best = i;
      }
    }
    if (best == left.size()) throw std::runtime_error("outline cannot be triangulated");
    out.push_back(left[(best + left.size() - 1) % left.size()]);
    out.push_back(left[best]);
    out.push_back(left[(best + 1) % left.size()]);
    left.erase(left.begin() + static_cast<std::ptrdiff_t>(best));
  }
  // With fewer than three points nothing is emitted.
  if (left.size() == 3) out.insert(out.end(), left.begin(), left.end());
  return out;
}

Mesh extrude(const Poly& poly, float z0, float z1, UvMode mode, UvRect caps, UvRect sides) {
  if (signedArea(poly) <= 0) throw std::runtime_error("extruded outline must run counter-clockwise");
  Mesh mesh;
  float lo[2] = {poly[0].x, poly[0].y}, hi[2] = {poly[0].x, poly[0].y};
  for (const Vec2& p : poly) {
    lo[0] = std::min(lo[0], p.x);
    lo[1] = std::min(lo[1], p.y);
    hi[0] = std::max(hi[0], p.x);
    hi[1] = std::max(hi[1], p.y);
  }
  const double w = hi[0] - lo[0], h = hi[1] - lo[1], m = std::max(w, h);
  // In fit mode both axes share the longer side so the texture keeps its aspect; otherwise it
  // stretches to fill 0..1 on each axis.
  const double su = mode == UvMode::fit ? m : w, sv = mode == UvMode::fit ? m : h;
  const std::vector<std::uint32_t> tris = triangulate(poly);
  // Front cap faces the camera (+z), the back cap the other way.
  for (int side = 0; side < 2; ++side) {
    const float n[3] = {0, 0, side == 0 ? 1.0f : -1.0f};
    const float z = side == 0 ? z1 : z0;
    const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    for (const Vec2& p : poly) {
      // v counts down from the top, e.g. with h = 4 a point at lo[1] + 1 gets v = 0.75. The back
      // cap mirrors u so the texture reads the same from behind.
      double u = (p.x - lo[0]) / su, v = 1.0 - (p.y - lo[1]) / sv;
      if (side == 1) u = 1.0 - u;
      mesh.vertices.push_back(
          vertex(p.x, p.y, z, n, squeeze(float(u), caps.u0, caps.u1), squeeze(float(v), caps.v0, caps.v1)));
    }
    for (std::size_t t = 0; t < tris.size(); t += 3) {
      mesh.indices.push_back(base + tris[t]);
      // Swapping two corners reverses the back cap's winding so it faces −z.
      mesh.indices.push_back(base + (side == 0 ? tris[t + 1] : tris[t + 2]));
      mesh.indices.push_back(base + (side == 0 ? tris[t + 2] : tris[t + 1]));
    }
  }
  const double depth = double(z1) - z0;
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const Vec2& a = poly[i];
    const Vec2& b = poly[(i + 1) % poly.size()];
    const double len = std::hypot(double(b.x) - a.x, double(b.y) - a.y);
    // (dy, −dx) points outward for a counter-clockwise outline, e.g. an edge running +x gets
    // normal (0, −1). Each edge gets its own four vertices so the sides shade flat.
    float n[3] = {static_cast<float>((b.y - a.y) / len), static_cast<float>(-(b.x - a.x) / len), 0};
    const double mm = std::max(len, depth);
    // In fit mode the longer of edge length and depth maps to 1, keeping texels square on the
    // sides.
    const double uMax = mode == UvMode::fit ? len / mm : 1.0, vMax = mode == UvMode::fit ? depth / mm : 1.0;
    const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    auto put = [&](const Vec2& p, float z, double u, double v) {
      mesh.vertices.push_back(
          vertex(p.x, p.y, z, n, squeeze(float(u), sides.u0, sides.u1), squeeze(float(v), sides.v0, sides.v1)));
    };
    put(a, z0, 0, vMax);
    put(b, z0, uMax, vMax);
    put(b, z1, uMax, 0);
    put(a, z1, 0, 0);
    for (std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) mesh.indices.push_back(base + k);
  }
  return mesh;
}

Mesh box(float width, float height, float depth, UvMode mode) {
  // Centred on the origin on all three axes.
  return extrude(rectPoly(-width / 2, -height / 2, width / 2, height / 2), -depth / 2, depth / 2, mode);
}

Mesh lathe(const std::vector<Vec2>& profile, int segments, bool smooth, bool closed,
           const std::function<float(float, float)>& radial) {
  // cols is segments + 1: the last column repeats the first column's positions with u = 1 so the
  // texture wraps without a jump.
  segments = detailed(segments);
  // Profile position of every point, 0..1 along its length, for texture v and `radial`.
  const std::size_t count = profile.size() + (closed ? 1 : 0);
  std::vector<double> along(count, 0.0);
  for (std::size_t j = 1; j < count; ++j) {
    const Vec2& a = profile[j - 1];
    const Vec2& b = profile[j % profile.size()];
    along[j] = along[j - 1] + std::hypot(double(b.x) - a.x, double(b.y) - a.y);
  }
  // A zero-length profile leaves every t at 0 instead of dividing by zero.
  for (double& t : along) t /= along.back() > 0 ? along.back() : 1.0;

  Mesh mesh;
  // One grid per band: the whole profile when smooth, else each segment on its own.
  std::vector<std::pair<std::size_t, std::size_t>> bands;
  // One smooth band shares rows, so normals average across profile points; separate bands
  // duplicate rows and keep creases sharp, as at a cone's rim.
  if (smooth)
    bands.push_back({0, count - 1});
  else
    for (std::size_t j = 0; j + 1 < count; ++j) bands.push_back({j, j + 1});

  for (const auto& band : bands) {
    const std::size_t first = band.first, last = band.second;
    const std::size_t rows = last - first + 1;
    const std::size_t cols = static_cast<std::size_t>(segments) + 1;
    const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    std::vector<double> pos(rows * cols * 3);
    for (std::size_t j = 0; j < rows; ++j) {
      const Vec2& pr = profile[(first + j) % profile.size()];
      const double t = along[first + j];
      for (std::size_t i = 0; i < cols; ++i) {
        const double u = double(i) / segments;
        // Taking i modulo segments puts the seam column at exactly the first column's angle.
        const double phi = 2 * kPi * (i % static_cast<std::size_t>(segments)) / segments;
        const double r = pr.x * (radial ? radial(float(u), float(t)) : 1.0f);
        double* p = &pos[3 * (j * cols + i)];
        p[0] = r * std::cos(phi);
        p[1] = pr.y;
        p[2] = -r * std::sin(phi);
      }
    }
    auto at = [&](std::size_t j, std::size_t i) { return &pos[3 * (j * cols + i)]; };
    // A point on the axis collapses its row to one position; triangles with two corners there
    // would be degenerate, so they are skipped below.
    auto pole = [&](std::size_t j) { return profile[(first + j) % profile.size()].x == 0.0f; };
    // Area-weighted face normals gathered per grid point; the seam column shares them.
    std::vector<double> acc(rows * cols * 3, 0.0);
    // The unnormalised cross product's length is twice the face's area, so larger faces weigh
    // more; the seam column is folded onto column 0 so both get one normal.
    auto addFace = [&](std::size_t ja, std::size_t ia, std::size_t jb, std::size_t ib, std::size_t jc, std::size_t ic) {
      const double *a = at(ja, ia), *b = at(jb, ib), *c = at(jc, ic);
      const double e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
      const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
      for (auto [j, i] : {std::pair{ja, ia}, std::pair{jb, ib}, std::pair{jc, ic}}) {
        const std::size_t col = i % static_cast<std::size_t>(segments);
        for (int k = 0; k < 3; ++k) acc[3 * (j * cols + col) + k] += n[k];
      }
    };
    std::vector<std::uint32_t> tris;
    for (std::size_t j = 0; j + 1 < rows; ++j) {
      for (std::size_t i = 0; i < cols - 1; ++i) {
        const auto a = std::uint32_t(j * cols + i), b = std::uint32_t(j * cols + i + 1);
        const auto c = std::uint32_t((j + 1) * cols + i + 1), d = std::uint32_t((j + 1) * cols + i);
        if (!pole(j)) {
          tris.insert(tris.end(), {a, b, c});
          addFace(j, i, j, i + 1, j + 1, i + 1);
        }
        if (!pole(j + 1)) {
          tris.insert(tris.end(), {a, c, d});
          addFace(j, i, j + 1, i + 1, j + 1, i);
        }
      }
    }
    for (std::size_t j = 0; j < rows; ++j) {
      double poleNormal[3] = {0, 0, 0};
      // At a pole every column is the same point, so the sum over all columns gives it a single
      // normal.
      if (pole(j))
        for (std::size_t i = 0; i < cols - 1; ++i)
          for (int k = 0; k < 3; ++k) poleNormal[k] += acc[3 * (j * cols + i) + k];
      const double t = along[first + j];
      for (std::size_t i = 0; i < cols; ++i) {
        const std::size_t col = i % static_cast<std::size_t>(segments);
        float n[3];
        for (int k = 0; k < 3; ++k) n[k] = static_cast<float>(pole(j) ? poleNormal[k] : acc[3 * (j * cols + col) + k]);
        normalize(n);
        const double* p = at(j, i);
        // u runs 0..1 round the turn; v is 1 at the start of the profile and 0 at its end.
        mesh.vertices.push_back(vertex(p[0], p[1], p[2], n, double(i) / segments, 1.0 - t));
      }
    }
    for (std::uint32_t k : tris) mesh.indices.push_back(base + k);
  }
  return mesh;
}

Mesh sphere(float radius, int segments, int rings, const std::function<float(float, float)>& radial) {
  // The profile runs from the bottom pole to the top with radius exactly 0 at both ends, so lathe
  // treats them as poles; rings stay at least 4.
  rings = detailed(rings, 4);
  std::vector<Vec2> profile;
  for (int j = 0; j <= rings; ++j) {
    const double a = -kPi / 2 + kPi * j / rings;
    const double r = j == 0 || j == rings ? 0.0 : radius * std::cos(a);
    profile.push_back({static_cast<float>(r), static_cast<float>(radius * std::sin(a))});
  }
  return lathe(profile, segments, true, false, radial);
}

Mesh cylinder(float radius, float height, int segments) {
  // Runs along y and is centred on the origin.
  return cone(radius, radius, -height / 2, height / 2, segments);
}

Mesh cone(float r0, float r1, float y0, float y1, int segments) {
  // The profile starts and ends on the axis to close both caps; a zero radius drops the axis point
  // beside it, so the tip is one point.
  std::vector<Vec2> profile = {{0, y0}, {r0, y0}, {r1, y1}, {0, y1}};
  if (r1 == 0) profile.pop_back();
  if (r0 == 0) profile.erase(profile.begin());
  return lathe(profile, segments, false);
}

Mesh rod(const float a[3], const float b[3], float radius, int segments) {
  const double d[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
  const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  Mesh mesh = cylinder(radius, static_cast<float>(len), segments);
  const double y[3] = {d[0] / len, d[1] / len, d[2] / len};
  // Turn the y axis onto the rod's direction (Rodrigues), then move it into place.
  double axis[3] = {y[2], 0, -y[0]};  // (0, 1, 0) x direction
  // axis has length s, the sine of the angle between +y and the direction, and c is its cosine.
  const double s = std::sqrt(axis[0] * axis[0] + axis[2] * axis[2]), c = y[1];
  double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  if (s > 1e-9) {
    for (double& k : axis) k /= s;
    const double t = 1 - c, x = axis[0], yy = axis[1], z = axis[2];
    const double r[9] = {t * x * x + c,      t * x * yy - s * z, t * x * z + s * yy,
                         t * x * yy + s * z, t * yy * yy + c,    t * yy * z - s * x,
                         t * x * z - s * yy, t * yy * z + s * x, t * z * z + c};
    std::copy(r, r + 9, m);
  } else if (c < 0) {
    m[4] = -1;
    m[8] = -1;
  }
  // The cylinder is centred on the origin, so moving it to the midpoint places its ends at a and
  // b.
  const double mid[3] = {(double(a[0]) + b[0]) / 2, (double(a[1]) + b[1]) / 2, (double(a[2]) + b[2]) / 2};
  apply(mesh, m, m, mid);
  return mesh;
}

Mesh torus(float major, float minor, int segments, int sides) {
  std::vector<Vec2> profile;
  // Points go round a tube circle of radius minor, major from the axis, starting at its bottom;
  // the closed profile makes the tube wrap.
  for (int j = 0; j < sides; ++j) {
    const double a = -kPi / 2 + 2 * kPi * j / sides;
    profile.push_back({static_cast<float>(major + minor * std::cos(a)), static_cast<float>(minor * std::sin(a))});
  }
  return lathe(profile, segments, true, true);
}

}  // namespace assetgen
