#include "tools/assetgen/ShadowCasters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numeric>
#include <stdexcept>
#include <tuple>

#include "render/ResourceNames.h"

namespace assetgen {

namespace {

// A prism more than this much larger (side view) than what it stands for is split.
constexpr double kLooseFit = 1.25;
constexpr int kMaxSplits = 4;
constexpr std::size_t kMaxCorners = 8;
constexpr std::size_t kHullPoints = 16;
// A piece split off a larger one is a short stretch of it: a simpler hull fits.
constexpr std::size_t kSplitHullPoints = 8;
// Pieces smaller than this (square units, a fraction of a pixel at the game's zoom) cast
// nothing anyone could see.
constexpr double kSmallestArea = 0.5;

struct Triangle {
  Vec2 a, b, c;
  float zlo, zhi;
  std::array<std::array<float, 3>, 3> corners;
  Vec2 centre() const { return {(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3}; }
};

using P3 = std::array<double, 3>;

P3 sub(const P3& a, const P3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
P3 crossP(const P3& a, const P3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const P3& a, const P3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// At most `count` of the points, each in turn the one farthest from those already taken:
// the extremes of a shape come first, so their hull keeps its size.
std::vector<P3> spreadPoints(const std::vector<P3>& points, std::size_t count) {
  std::vector<P3> out;
  if (points.empty()) return out;
  P3 centre{0, 0, 0};
  for (const P3& p : points)
    for (int k = 0; k < 3; ++k) centre[std::size_t(k)] += p[std::size_t(k)] / double(points.size());
  std::vector<double> distance(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) distance[i] = dot(sub(points[i], centre), sub(points[i], centre));
  while (out.size() < count) {
    const std::size_t far = std::size_t(std::max_element(distance.begin(), distance.end()) - distance.begin());
    if (distance[far] <= 1e-6) break;
    out.push_back(points[far]);
    for (std::size_t i = 0; i < points.size(); ++i)
      distance[i] = std::min(distance[i], dot(sub(points[i], points[far]), sub(points[i], points[far])));
  }
  return out;
}

// The convex hull of a few points as outward-wound triangles (indices into the points);
// empty when the points span no volume.
std::vector<std::array<std::size_t, 3>> hull3(const std::vector<P3>& p) {
  using Face = std::array<std::size_t, 3>;
  std::vector<Face> faces;
  const std::size_t n = p.size();
  if (n < 4) return faces;
  // A first tetrahedron of points that span a volume.
  std::size_t i1 = n, i2 = n, i3 = n;
  for (std::size_t i = 1; i < n && i1 == n; ++i)
    if (dot(sub(p[i], p[0]), sub(p[i], p[0])) > 1e-6) i1 = i;
  if (i1 == n) return faces;
  for (std::size_t i = 1; i < n && i2 == n; ++i) {
    const P3 c = crossP(sub(p[i1], p[0]), sub(p[i], p[0]));
    if (dot(c, c) > 1e-6) i2 = i;
  }
  if (i2 == n) return faces;
  const P3 normal = crossP(sub(p[i1], p[0]), sub(p[i2], p[0]));
  for (std::size_t i = 1; i < n && i3 == n; ++i)
    if (std::fabs(dot(normal, sub(p[i], p[0]))) > 1e-4 * std::sqrt(dot(normal, normal))) i3 = i;
  if (i3 == n) return faces;
  auto outward = [&](Face f, const P3& inside) {
    const P3 nrm = crossP(sub(p[f[1]], p[f[0]]), sub(p[f[2]], p[f[0]]));
    if (dot(nrm, sub(inside, p[f[0]])) > 0) std::swap(f[1], f[2]);
    return f;
  };
  P3 inside{0, 0, 0};
  for (std::size_t i : {std::size_t(0), i1, i2, i3})
    for (int k = 0; k < 3; ++k) inside[std::size_t(k)] += p[i][std::size_t(k)] / 4;
  faces = {outward({0, i1, i2}, inside), outward({0, i1, i3}, inside), outward({0, i2, i3}, inside),
           outward({i1, i2, i3}, inside)};
  for (std::size_t i = 0; i < n; ++i) {
    if (i == 0 || i == i1 || i == i2 || i == i3) continue;
    std::vector<bool> visible(faces.size(), false);
    bool any = false;
    for (std::size_t f = 0; f < faces.size(); ++f) {
      const P3 nrm = crossP(sub(p[faces[f][1]], p[faces[f][0]]), sub(p[faces[f][2]], p[faces[f][0]]));
      visible[f] = dot(nrm, sub(p[i], p[faces[f][0]])) > 1e-7 * std::sqrt(dot(nrm, nrm));
      any = any || visible[f];
    }
    if (!any) continue;
    // The horizon: edges of visible faces whose other side is hidden.
    std::map<std::pair<std::size_t, std::size_t>, int> edges;
    for (std::size_t f = 0; f < faces.size(); ++f)
      if (visible[f])
        for (int k = 0; k < 3; ++k) edges[{faces[f][std::size_t(k)], faces[f][std::size_t((k + 1) % 3)]}] += 1;
    std::vector<Face> kept;
    for (std::size_t f = 0; f < faces.size(); ++f)
      if (!visible[f]) kept.push_back(faces[f]);
    for (const auto& [e, count] : edges)
      if (!edges.count({e.second, e.first})) kept.push_back({e.first, e.second, i});
    faces = std::move(kept);
  }
  return faces;
}

double cross(const Vec2& o, const Vec2& p, const Vec2& q) {
  return double(p.x - o.x) * (q.y - o.y) - double(p.y - o.y) * (q.x - o.x);
}

// The side-view area the triangles cover, counted on a grid of `cell` units.
double coveredArea(const std::vector<Triangle>& tris, float lo[2], float hi[2], float cell) {
  const int nx = std::max(1, int(std::ceil((hi[0] - lo[0]) / cell)));
  const int ny = std::max(1, int(std::ceil((hi[1] - lo[1]) / cell)));
  std::vector<char> covered(std::size_t(nx) * std::size_t(ny), 0);
  for (const Triangle& t : tris) {
    const float x0 = std::min({t.a.x, t.b.x, t.c.x}), x1 = std::max({t.a.x, t.b.x, t.c.x});
    const float y0 = std::min({t.a.y, t.b.y, t.c.y}), y1 = std::max({t.a.y, t.b.y, t.c.y});
    const int i0 = std::max(0, int((x0 - lo[0]) / cell)), i1 = std::min(nx - 1, int((x1 - lo[0]) / cell));
    const int j0 = std::max(0, int((y0 - lo[1]) / cell)), j1 = std::min(ny - 1, int((y1 - lo[1]) / cell));
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i) {
        const Vec2 p{lo[0] + (float(i) + 0.5f) * cell, lo[1] + (float(j) + 0.5f) * cell};
        const double d0 = cross(t.a, t.b, p), d1 = cross(t.b, t.c, p), d2 = cross(t.c, t.a, p);
        if ((d0 >= 0 && d1 >= 0 && d2 >= 0) || (d0 <= 0 && d1 <= 0 && d2 <= 0))
          covered[std::size_t(j) * std::size_t(nx) + std::size_t(i)] = 1;
      }
  }
  return double(std::count(covered.begin(), covered.end(), 1)) * cell * cell;
}

// Every edge met once by a face running it the other way: a volume can be built from it.
// Nearly flat corners can leave the hull's faces not quite joined; such a piece falls
// back to a prism.
bool closedSurface(const std::vector<std::array<std::size_t, 3>>& faces) {
  std::map<std::pair<std::size_t, std::size_t>, int> edges;
  for (const auto& f : faces)
    for (std::size_t k = 0; k < 3; ++k) edges[{f[k], f[(k + 1) % 3]}] += 1;
  for (const auto& [e, count] : edges) {
    const auto back = edges.find({e.second, e.first});
    if (count != 1 || back == edges.end() || back->second != 1) return false;
  }
  return true;
}

void addPiece(std::vector<Triangle> tris, int splits, Mesh& out) {
  if (tris.empty()) return;
  std::vector<Vec2> points;
  float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f}, zlo = 1e30f, zhi = -1e30f;
  for (const Triangle& t : tris) {
    for (const Vec2& p : {t.a, t.b, t.c}) {
      points.push_back(p);
      lo[0] = std::min(lo[0], p.x);
      lo[1] = std::min(lo[1], p.y);
      hi[0] = std::max(hi[0], p.x);
      hi[1] = std::max(hi[1], p.y);
    }
    zlo = std::min(zlo, t.zlo);
    zhi = std::max(zhi, t.zhi);
  }
  const Poly hull = convexHull(points, kMaxCorners);
  if (hull.size() < 3) return;
  const double area = signedArea(hull);
  if (area < kSmallestArea) return;
  if (splits < kMaxSplits && tris.size() >= 8) {
    const float cell = std::max(0.2f, float(std::sqrt(area) / 48.0));
    if (area > kLooseFit * coveredArea(tris, lo, hi, cell)) {
      // Halve along the longer side, at the middle triangle.
      const bool alongX = hi[0] - lo[0] >= hi[1] - lo[1];
      const auto key = [alongX](const Triangle& t) { return alongX ? t.centre().x : t.centre().y; };
      const auto middle = tris.begin() + std::ptrdiff_t(tris.size() / 2);
      std::nth_element(tris.begin(), middle, tris.end(),
                       [&key](const Triangle& p, const Triangle& q) { return key(p) < key(q); });
      std::vector<Triangle> second(middle, tris.end());
      tris.erase(middle, tris.end());
      addPiece(std::move(tris), splits + 1, out);
      addPiece(std::move(second), splits + 1, out);
      return;
    }
  }
  // The hull of the piece's outermost points follows its rounding towards and away from the
  // camera, where a prism would stand out square.
  std::vector<P3> corners;
  for (const Triangle& t : tris)
    for (const auto& c : t.corners) corners.push_back({c[0], c[1], c[2]});
  const std::vector<P3> chosen = spreadPoints(corners, splits == 0 ? kHullPoints : kSplitHullPoints);
  const auto faces = hull3(chosen);
  if (!faces.empty() && closedSurface(faces)) {
    Mesh hull;
    for (const P3& c : chosen) {
      Vertex v{};
      for (int k = 0; k < 3; ++k) v.p[k] = float(c[std::size_t(k)]);
      hull.vertices.push_back(v);
    }
    for (const auto& f : faces)
      for (std::size_t k : f) hull.indices.push_back(std::uint32_t(k));
    out.add(hull);
    return;
  }
  // A flat piece still needs a body for its volume to close.
  if (zhi - zlo < 0.2f) {
    const float mid = (zhi + zlo) / 2;
    zlo = mid - 0.1f;
    zhi = mid + 0.1f;
  }
  out.add(extrude(hull, zlo, zhi));
}

// Union-find over welded positions: the pieces a mesh was assembled from.
std::size_t findRoot(std::vector<std::size_t>& parent, std::size_t i) {
  while (parent[i] != i) i = parent[i] = parent[parent[i]];
  return i;
}

}  // namespace

Mesh shadowCaster(const Mesh& mesh) {
  // Corners at the same place belong together even where a sharp edge split the vertices.
  std::map<std::tuple<long, long, long>, std::size_t> welded;
  std::vector<std::size_t> weldOf(mesh.vertices.size());
  for (std::size_t v = 0; v < mesh.vertices.size(); ++v) {
    const float* p = mesh.vertices[v].p;
    const auto key =
        std::make_tuple(std::lround(p[0] * 1000.0f), std::lround(p[1] * 1000.0f), std::lround(p[2] * 1000.0f));
    weldOf[v] = welded.emplace(key, welded.size()).first->second;
  }
  std::vector<std::size_t> parent(welded.size());
  std::iota(parent.begin(), parent.end(), std::size_t(0));
  for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3)
    for (std::size_t k = 1; k < 3; ++k) {
      const std::size_t a = findRoot(parent, weldOf[mesh.indices[i]]);
      const std::size_t b = findRoot(parent, weldOf[mesh.indices[i + k]]);
      if (a != b) parent[std::max(a, b)] = std::min(a, b);
    }
  std::map<std::size_t, std::vector<Triangle>> pieces;
  for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const float* p[3] = {mesh.vertices[mesh.indices[i]].p, mesh.vertices[mesh.indices[i + 1]].p,
                         mesh.vertices[mesh.indices[i + 2]].p};
    Triangle t{{p[0][0], p[0][1]},
               {p[1][0], p[1][1]},
               {p[2][0], p[2][1]},
               std::min({p[0][2], p[1][2], p[2][2]}),
               std::max({p[0][2], p[1][2], p[2][2]}),
               {{{p[0][0], p[0][1], p[0][2]}, {p[1][0], p[1][1], p[1][2]}, {p[2][0], p[2][1], p[2][2]}}}};
    pieces[findRoot(parent, weldOf[mesh.indices[i]])].push_back(t);
  }
  Mesh out;
  for (auto& [root, tris] : pieces) addPiece(std::move(tris), 0, out);
  return out;
}

void addShadowCasters(Model& model, const std::vector<std::string>& nodes) {
  for (const std::string& name : nodes) {
    const auto part =
        std::find_if(model.parts.begin(), model.parts.end(), [&](const Part& p) { return p.node == name; });
    if (part == model.parts.end()) throw std::runtime_error("no part " + name + " to cast a shadow for");
    Part caster;
    caster.node = name + rv::names::kShadowCasterSuffix;
    caster.mesh = shadowCaster(part->mesh);
    caster.texture = part->texture;
    caster.materialFlags = part->materialFlags;
    std::copy(part->pivot, part->pivot + 3, caster.pivot);
    model.casters.push_back(std::move(caster));
  }
}

}  // namespace assetgen
