/*
 * Builds closed triangle meshes for swept tubes, superellipsoid boxes and bevelled slabs, and
 * holds the normal, clean-up, volume and closedness passes they share. The builders lay out rows
 * of vertices with the seam point repeated so texture u can reach 1, and stitch neighbouring rows
 * into quads. The tube and box builders then drop the zero-area triangles that collapsed rings
 * make, flip the winding if the enclosed volume is negative, and only then smooth normals, so
 * normals follow the final winding. Positions are compared through keyOf, so vertices that share a
 * place but not an index still count as joined.
 */
#include "tools/assetgen/Shapes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <tuple>

namespace assetgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

Vec3 sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec3 add(const Vec3& a, const Vec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Vec3 mul(const Vec3& a, float s) { return {a[0] * s, a[1] * s, a[2] * s}; }
Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
float dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float length(const Vec3& a) { return std::sqrt(dot(a, a)); }
// A vector shorter than 1e-12 comes back unchanged rather than divided by nearly zero, so a zero
// sum stays zero for the caller's fallback.
Vec3 unit(const Vec3& a) {
  const float l = length(a);
  return l > 1e-12f ? mul(a, 1.0f / l) : a;
}

// Positions compared as the shadow code does, to a hundred-thousandth of a unit; keys
// round to a grid a little coarser so that float noise never splits one point.
using Key = std::tuple<long, long, long>;
Key keyOf(const float p[3]) { return {std::lround(p[0] * 1e4), std::lround(p[1] * 1e4), std::lround(p[2] * 1e4)}; }

// `t` is the offset of the triangle's first index (a multiple of three), not the triangle's
// number.
Vec3 faceNormal(const Mesh& m, std::size_t t) {
  const float* a = m.vertices[m.indices[t]].p;
  const float* b = m.vertices[m.indices[t + 1]].p;
  const float* c = m.vertices[m.indices[t + 2]].p;
  const Vec3 e1 = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, e2 = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  return cross(e1, e2);  // length = twice the area
}

// A grid of rings (rows) round a path, each `cols` points with the seam repeated; the
// triangles between neighbouring rings, wound so that +u then +v is counter-clockwise.
void gridTriangles(Mesh& mesh, std::uint32_t base, std::size_t rows, std::size_t cols) {
  // Rows are `cols` vertices long from `base`; with cols = 4, cell (i = 0, j = 0) has a = 0, b =
  // 1, c = 5, d = 4 and becomes triangles a-b-c and a-c-d.
  for (std::size_t j = 0; j + 1 < rows; ++j)
    for (std::size_t i = 0; i + 1 < cols; ++i) {
      const auto a = std::uint32_t(base + j * cols + i), b = std::uint32_t(base + j * cols + i + 1);
      const auto c = std::uint32_t(base + (j + 1) * cols + i + 1), d = std::uint32_t(base + (j + 1) * cols + i);
      mesh.indices.insert(mesh.indices.end(), {a, b, c, a, c, d});
    }
}

// Turns the winding round when the closed mesh encloses negative volume: builders then
// need not get the orientation of their parametrisation right by hand.
void outwards(Mesh& mesh) {
  // The volume's sign only means something for a closed mesh; swapping the second and third index
  // of every triangle reverses them all at once.
  if (signedVolume(mesh) < 0)
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) std::swap(mesh.indices[t + 1], mesh.indices[t + 2]);
}

// Keeps the sign so each octant of the superellipse stays in its own octant: signedPow(-0.25, 0.5)
// = -0.5.
float signedPow(float v, float e) { return std::copysign(std::pow(std::abs(v), e), v); }

}  // namespace

Mesh sweep(const std::vector<Station>& st, int sides, TubeEnd ends, Vec3 reference) {
  if (st.size() < 2) throw std::runtime_error("a sweep needs two stations");
  sides = detailed(sides);
  // Rings: the path's own, then the ends' (shrinking to a point).
  struct Ring {
    Vec3 c, n, b;
    float a, bb;
  };
  std::vector<Ring> path;
  for (std::size_t k = 0; k < st.size(); ++k) {
    // A central difference of the neighbours gives the tangent; the first and last stations fall
    // back to a one-sided difference.
    const Vec3 prev = st[k == 0 ? 0 : k - 1].at, next = st[k + 1 < st.size() ? k + 1 : k].at;
    Vec3 t = unit(sub(next, prev));
    Vec3 ref = reference;
    // A reference within about 8 degrees of the tangent would give a near-zero cross product; the
    // second test covers the case where the y axis is also along the path.
    if (std::abs(dot(unit(ref), t)) > 0.99f) ref = {0, 1, 0};
    if (std::abs(dot(unit(ref), t)) > 0.99f) ref = {1, 0, 0};
    // Each station builds its frame from its own tangent alone, so n and b are perpendicular to t
    // and to each other.
    const Vec3 n = unit(cross(ref, t));
    const Vec3 b = unit(cross(t, n));
    path.push_back({st[k].at, n, b, st[k].a, st[k].b});
  }
  std::vector<Ring> rings;
  auto endRings = [&](const Ring& r, const Vec3& outward, bool leading) {
    std::vector<Ring> out;
    // A flat end is a single ring at 90 degrees, shrunk to the centre with no depth, so it closes
    // the tube as a fan whose collapsed triangles are dropped later.
    const int steps = ends == TubeEnd::round ? detailed(5, 2) : 1;
    const float depth = ends == TubeEnd::round ? std::min(r.a, r.bb) : 0.0f;
    for (int s = steps; s >= 1; --s) {
      // s runs from `steps` down to 1, so the angle stops one step short of 0: the rim itself is
      // the path's end ring and is not repeated. The dome rises by min(a, bb).
      const double ang = kPi / 2 * s / steps;  // from the point (90 degrees) to the rim
      Ring q = r;
      const float k = static_cast<float>(std::cos(ang));
      q.a = r.a * k;
      q.bb = r.bb * k;
      q.c = add(r.c, mul(outward, depth * static_cast<float>(std::sin(ang))));
      out.push_back(q);
    }
    // Reversing the trailing end makes all rings run in one order: point, path rings, point.
    if (!leading) std::reverse(out.begin(), out.end());
    return out;
  };
  // Both vectors point out of the path, away from its neighbouring station.
  const Vec3 t0 = unit(sub(st[0].at, st[1].at)), t1 = unit(sub(st.back().at, st[st.size() - 2].at));
  for (const Ring& r : endRings(path.front(), t0, true)) rings.push_back(r);
  rings.insert(rings.end(), path.begin(), path.end());
  for (const Ring& r : endRings(path.back(), t1, false)) rings.push_back(r);

  Mesh mesh;
  const std::size_t cols = static_cast<std::size_t>(sides) + 1;
  std::vector<double> along(rings.size(), 0.0);
  // Texture v is the distance of ring centres along the whole tube, domes included, scaled to
  // 0..1.
  for (std::size_t j = 1; j < rings.size(); ++j) along[j] = along[j - 1] + length(sub(rings[j].c, rings[j - 1].c));
  for (std::size_t j = 0; j < rings.size(); ++j) {
    const Ring& r = rings[j];
    for (std::size_t i = 0; i < cols; ++i) {
      // `i % sides` puts the last column at the first column's position while its u is 1.
      const double phi = 2 * kPi * double(i % static_cast<std::size_t>(sides)) / sides;
      const Vec3 p = add(r.c, add(mul(r.n, r.a * float(std::cos(phi))), mul(r.b, r.bb * float(std::sin(phi)))));
      Vertex v{};
      for (int k = 0; k < 3; ++k) v.p[k] = p[k];
      v.uv[0] = float(i) / sides;
      v.uv[1] = along.back() > 0 ? float(along[j] / along.back()) : 0.0f;
      mesh.vertices.push_back(v);
    }
  }
  gridTriangles(mesh, 0, rings.size(), cols);
  dropDegenerate(mesh);
  outwards(mesh);
  smoothNormals(mesh, 70);
  return mesh;
}

// The z axis is swapped for y when the axis lies within about 26 degrees of it (cosine above 0.9).
Mesh capsule(Vec3 a, Vec3 b, float r, int sides) {
  Vec3 ref = {0, 0, 1};
  if (std::abs(dot(unit(sub(b, a)), ref)) > 0.9f) ref = {0, 1, 0};
  return sweep({{a, r, r}, {b, r, r}}, sides, TubeEnd::round, ref);
}

// Returns n + 1 points from a (k = 0) to b (k = n); halfway is 0.25 a + 0.5 c + 0.25 b.
std::vector<Vec3> bend(Vec3 a, Vec3 c, Vec3 b, int n) {
  std::vector<Vec3> out;
  for (int k = 0; k <= n; ++k) {
    const float t = float(k) / n, s = 1 - t;
    out.push_back(add(add(mul(a, s * s), mul(c, 2 * s * t)), mul(b, t * t)));
  }
  return out;
}

std::vector<Station> taper(const std::vector<Vec3>& points, float r0, float r1) {
  std::vector<Station> out;
  for (std::size_t k = 0; k < points.size(); ++k) {
    // A single point takes r0.
    const float t = points.size() > 1 ? float(k) / float(points.size() - 1) : 0.0f;
    const float r = r0 + (r1 - r0) * t;
    out.push_back({points[k], r, r});
  }
  return out;
}

Mesh roundBox(float rx, float ry, float rz, float e, int segments, int rings) {
  segments = detailed(segments, 8);
  rings = detailed(rings, 4);
  Mesh mesh;
  const std::size_t cols = static_cast<std::size_t>(segments) + 1;
  for (int j = 0; j <= rings; ++j) {
    const double th = -kPi / 2 + kPi * j / rings;
    // Pole rows get an exact zero so they collapse to one point; their triangles are then
    // degenerate and dropped.
    const float ct = j == 0 || j == rings ? 0.0f : float(std::cos(th)), stv = float(std::sin(th));
    for (std::size_t i = 0; i < cols; ++i) {
      const double ph = 2 * kPi * double(i % static_cast<std::size_t>(segments)) / segments;
      Vertex v{};
      const float cw = signedPow(ct, e);
      v.p[0] = rx * cw * signedPow(float(std::cos(ph)), e);
      v.p[1] = ry * signedPow(stv, e);
      v.p[2] = -rz * cw * signedPow(float(std::sin(ph)), e);
      v.uv[0] = float(i) / segments;
      // v is 1 at the bottom pole (j = 0) and 0 at the top.
      v.uv[1] = 1.0f - float(j) / rings;
      mesh.vertices.push_back(v);
    }
  }
  gridTriangles(mesh, 0, static_cast<std::size_t>(rings) + 1, cols);
  dropDegenerate(mesh);
  outwards(mesh);
  smoothNormals(mesh, 80);
  return mesh;
}

Mesh bevelSlab(const Poly& poly, float z0, float z1, float bevel) {
  if (signedArea(poly) <= 0) throw std::runtime_error("a bevelled outline must run counter-clockwise");
  const std::size_t n = poly.size();
  // Corners moved inwards along their bisectors so that every edge moves by `bevel`.
  Poly inset(n);
  for (std::size_t i = 0; i < n; ++i) {
    // q is the corner between edges p-q and q-r.
    const Vec2 &p = poly[(i + n - 1) % n], &q = poly[i], &r = poly[(i + 1) % n];
    auto inward = [](const Vec2& a, const Vec2& b) {
      const double dx = b.x - a.x, dy = b.y - a.y, l = std::hypot(dx, dy);
      // For a counter-clockwise outline the left side (-dy, dx) points inwards.
      return std::pair<double, double>{-dy / l, dx / l};
    };
    const auto [n1x, n1y] = inward(p, q);
    const auto [n2x, n2y] = inward(q, r);
    double mx = n1x + n2x, my = n1y + n2y;
    const double ml = std::hypot(mx, my);
    mx /= ml;
    my /= ml;
    // Moving along the bisector by bevel / cos(half angle) moves each edge in by `bevel`: a right
    // angle gives 0.707 and 1.414 bevel. The 0.3 floor holds sharp corners to at most 3.33 bevel.
    const double scale = bevel / std::max(0.3, mx * n1x + my * n1y);
    inset[i] = {static_cast<float>(q.x + mx * scale), static_cast<float>(q.y + my * scale)};
  }
  const std::vector<std::uint32_t> tris = triangulate(inset);
  Mesh mesh;
  // Rings from back to front: inset, full, full, inset; the seam point is repeated.
  const Poly* ringPoly[4] = {&inset, &poly, &poly, &inset};
  const float ringZ[4] = {z0, z0 + bevel, z1 - bevel, z1};
  double perimeter = 0;
  // at[n] equals the perimeter, so the repeated seam vertex gets u = 1.
  std::vector<double> at(n + 1, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    perimeter += std::hypot(poly[(i + 1) % n].x - poly[i].x, poly[(i + 1) % n].y - poly[i].y);
    at[i + 1] = perimeter;
  }
  for (int r = 0; r < 4; ++r)
    for (std::size_t i = 0; i <= n; ++i) {
      Vertex v{};
      const Vec2& q = (*ringPoly[r])[i % n];
      v.p[0] = q.x;
      v.p[1] = q.y;
      v.p[2] = ringZ[r];
      v.uv[0] = float(at[i] / perimeter);
      v.uv[1] = float(r) / 3.0f;
      mesh.vertices.push_back(v);
    }
  // Split the side rings: each band of quads gets its own vertices so that the bevel
  // keeps its edge under the crease angle.
  for (int r = 0; r < 3; ++r) {
    const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    for (int k = 0; k < 2; ++k)
      for (std::size_t i = 0; i <= n; ++i) mesh.vertices.push_back(mesh.vertices[(r + k) * (n + 1) + i]);
    for (std::size_t i = 0; i < n; ++i) {
      const auto a = std::uint32_t(base + i), b = std::uint32_t(base + i + 1);
      const auto c = std::uint32_t(base + n + 1 + i + 1), d = std::uint32_t(base + n + 1 + i);
      mesh.indices.insert(mesh.indices.end(), {a, b, c, a, c, d});
    }
  }
  float lo[2] = {poly[0].x, poly[0].y}, hi[2] = {poly[0].x, poly[0].y};
  for (const Vec2& q : poly) {
    lo[0] = std::min(lo[0], q.x), hi[0] = std::max(hi[0], q.x);
    lo[1] = std::min(lo[1], q.y), hi[1] = std::max(hi[1], q.y);
  }
  // The two caps get opposite windings of the same triangulation, so they face opposite ways.
  for (int side = 0; side < 2; ++side) {
    const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    for (std::size_t i = 0; i < n; ++i) {
      Vertex v{};
      v.p[0] = inset[i].x;
      v.p[1] = inset[i].y;
      v.p[2] = side ? z1 : z0;
      // Caps take the side-view projection.
      v.uv[0] = (inset[i].x - lo[0]) / std::max(1e-6f, hi[0] - lo[0]);
      v.uv[1] = 1.0f - (inset[i].y - lo[1]) / std::max(1e-6f, hi[1] - lo[1]);
      mesh.vertices.push_back(v);
    }
    for (std::size_t t = 0; t < tris.size(); t += 3) {
      mesh.indices.push_back(base + tris[t]);
      mesh.indices.push_back(base + (side ? tris[t + 1] : tris[t + 2]));
      mesh.indices.push_back(base + (side ? tris[t + 2] : tris[t + 1]));
    }
  }
  // Keep only the band vertices and caps: the four shared rings served as templates.
  const std::size_t drop = 4 * (n + 1);
  // No index points into the templates, since bands and caps all start past them, so shifting
  // every index down by `drop` keeps them right.
  mesh.vertices.erase(mesh.vertices.begin(), mesh.vertices.begin() + static_cast<std::ptrdiff_t>(drop));
  for (std::uint32_t& i : mesh.indices) i -= static_cast<std::uint32_t>(drop);
  outwards(mesh);
  // The 45-degree bevel lies outside the 30-degree crease, so its edges stay sharp.
  smoothNormals(mesh, 30);
  return mesh;
}

void smoothNormals(Mesh& mesh, float creaseDegrees) {
  const std::size_t tris = mesh.indices.size() / 3;
  std::vector<Vec3> fn(tris);
  // Faces are gathered by position here but by vertex index in `own`, so a vertex split at a seam
  // still sees the faces across it.
  std::map<Key, std::vector<std::size_t>> facesAt;  // position -> faces touching it
  for (std::size_t t = 0; t < tris; ++t) {
    fn[t] = faceNormal(mesh, 3 * t);
    for (int k = 0; k < 3; ++k) facesAt[keyOf(mesh.vertices[mesh.indices[3 * t + k]].p)].push_back(t);
  }
  // Each vertex takes the faces it belongs to as its reference directions.
  std::vector<std::vector<std::size_t>> own(mesh.vertices.size());
  for (std::size_t t = 0; t < tris; ++t)
    for (int k = 0; k < 3; ++k) own[mesh.indices[3 * t + k]].push_back(t);
  const float cosCrease = float(std::cos(creaseDegrees * kPi / 180.0));
  for (std::size_t v = 0; v < mesh.vertices.size(); ++v) {
    if (own[v].empty()) continue;
    Vec3 ref = {0, 0, 0};
    // The face normals are unnormalised, so this reference is their area-weighted mean.
    for (std::size_t t : own[v]) ref = add(ref, fn[t]);
    ref = unit(ref);
    Vec3 sum = {0, 0, 0};
    for (std::size_t t : facesAt[keyOf(mesh.vertices[v].p)])
      if (dot(unit(fn[t]), ref) >= cosCrease) sum = add(sum, fn[t]);
    // A vertex whose faces cancel keeps the reference.
    if (length(sum) < 1e-12f) sum = ref;
    sum = unit(sum);
    for (int k = 0; k < 3; ++k) mesh.vertices[v].n[k] = sum[k];
  }
}

void dropDegenerate(Mesh& mesh) {
  std::vector<std::uint32_t> kept;
  for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const float *a = mesh.vertices[mesh.indices[t]].p, *b = mesh.vertices[mesh.indices[t + 1]].p,
                *c = mesh.vertices[mesh.indices[t + 2]].p;
    // Corners on one rounding key, or a near-zero cross product (points in a line), mark a
    // triangle without area; only indices are dropped, the vertices stay.
    if (keyOf(a) == keyOf(b) || keyOf(b) == keyOf(c) || keyOf(a) == keyOf(c)) continue;
    if (length(faceNormal(mesh, t)) < 1e-7f) continue;
    kept.insert(kept.end(), mesh.indices.begin() + static_cast<std::ptrdiff_t>(t),
                mesh.indices.begin() + static_cast<std::ptrdiff_t>(t + 3));
  }
  mesh.indices = std::move(kept);
}

void sideUv(Mesh& mesh, float x0, float y0, float x1, float y1, const UvRect& r) {
  for (Vertex& v : mesh.vertices) {
    // Higher y gives lower v; points outside the box clamp to its edge.
    const float u = std::clamp((v.p[0] - x0) / (x1 - x0), 0.0f, 1.0f);
    const float w = std::clamp(1.0f - (v.p[1] - y0) / (y1 - y0), 0.0f, 1.0f);
    v.uv[0] = r.u0 + (r.u1 - r.u0) * u;
    v.uv[1] = r.v0 + (r.v1 - r.v0) * w;
  }
}

double signedVolume(const Mesh& mesh) {
  double volume = 0;
  for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const float *a = mesh.vertices[mesh.indices[t]].p, *b = mesh.vertices[mesh.indices[t + 1]].p,
                *c = mesh.vertices[mesh.indices[t + 2]].p;
    // Each triangle adds the signed volume a · (b × c) / 6 of its tetrahedron with the origin; on
    // a closed mesh the origin's terms cancel.
    volume += (double(a[0]) * (double(b[1]) * c[2] - double(b[2]) * c[1]) -
               double(a[1]) * (double(b[0]) * c[2] - double(b[2]) * c[0]) +
               double(a[2]) * (double(b[0]) * c[1] - double(b[1]) * c[0])) /
              6;
  }
  return volume;
}

bool isClosed(const Mesh& mesh) {
  std::map<std::pair<Key, Key>, int> directed;
  for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3)
    for (int e = 0; e < 3; ++e)
      ++directed[{keyOf(mesh.vertices[mesh.indices[t + e]].p), keyOf(mesh.vertices[mesh.indices[t + (e + 1) % 3]].p)}];
  for (const auto& [edge, count] : directed)
    if (!directed.count({edge.second, edge.first})) return false;
  return true;
}

}  // namespace assetgen
