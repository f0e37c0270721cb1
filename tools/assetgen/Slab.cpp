#include "tools/assetgen/Slab.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <unordered_map>

#include "tools/assetgen/Shapes.h"

namespace assetgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A point of a ring round the outline, with its distance along the outline.
struct RingPoint {
  double x, y, s;
};

struct Builder {
  Mesh mesh;
  const WorldTexture& tex;

  // A triangle with its own three vertices, turned so that its normal leans towards
  // `towards` (every face of a slab knows which way is out).
  void tri(const double a[3], const double b[3], const double c[3], const double uv[3][2], const double towards[3]) {
    tri(a, b, c, uv, towards, tex.rect);
  }
  void tri(const double a[3], const double b[3], const double c[3], const double uv[3][2], const double towards[3],
           const UvRect& rect) {
    const double e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    const double area = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (area < 1e-7) return;
    const bool flip = n[0] * towards[0] + n[1] * towards[1] + n[2] * towards[2] < 0;
    const double* p[3] = {a, flip ? c : b, flip ? b : c};
    const double* t[3] = {uv[0], flip ? uv[2] : uv[1], flip ? uv[1] : uv[2]};
    for (int k = 0; k < 3; ++k) {
      Vertex v{};
      for (int i = 0; i < 3; ++i) v.p[i] = static_cast<float>(p[k][i]);
      // A half texel in from the image's edge, so that filtering never reaches past it.
      const double u = std::clamp(t[k][0], 0.0, 1.0), w = std::clamp(t[k][1], 0.0, 1.0);
      v.uv[0] = static_cast<float>(rect.u0 + (rect.u1 - rect.u0) * (0.004 + 0.992 * u));
      v.uv[1] = static_cast<float>(rect.v0 + (rect.v1 - rect.v0) * (0.004 + 0.992 * w));
      mesh.indices.push_back(static_cast<std::uint32_t>(mesh.vertices.size()));
      mesh.vertices.push_back(v);
    }
  }
};

// Sutherland-Hodgman against the half plane where coordinate `axis` is >= c (or <= c
// when `below`). Points on the boundary between two kept points stay, so a polygon keeps
// any extra points it carries on its edges.
std::vector<RingPoint> clip(const std::vector<RingPoint>& poly, int axis, double c, bool below) {
  std::vector<RingPoint> out;
  auto coord = [axis](const RingPoint& p) { return axis == 0 ? p.x : p.y; };
  auto inside = [&](const RingPoint& p) { return below ? coord(p) <= c : coord(p) >= c; };
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const RingPoint& p = poly[i];
    const RingPoint& q = poly[(i + 1) % poly.size()];
    if (inside(p)) out.push_back(p);
    if (inside(p) != inside(q)) {
      const double t = (c - coord(p)) / (coord(q) - coord(p));
      RingPoint m{p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, 0};
      if (axis == 0) m.x = c;
      if (axis == 1) m.y = c;
      out.push_back(m);
    }
  }
  // Drop repeats, which the cuts make where a point lies on the cutting line.
  std::vector<RingPoint> kept;
  for (const RingPoint& p : out)
    if (kept.empty() || std::hypot(p.x - kept.back().x, p.y - kept.back().y) > 1e-6) kept.push_back(p);
  while (kept.size() > 1 && std::hypot(kept[0].x - kept.back().x, kept[0].y - kept.back().y) <= 1e-6) kept.pop_back();
  return kept;
}

double area(const std::vector<RingPoint>& poly) {
  double a = 0;
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const RingPoint &p = poly[i], &q = poly[(i + 1) % poly.size()];
    a += p.x * q.y - q.x * p.y;
  }
  return a / 2;
}

// Distances along [from, to] (exclusive) where a multiple of `period` after `anchor` lies.
std::vector<double> cuts(double from, double to, double anchor, double period) {
  std::vector<double> out;
  const double lo = std::min(from, to), hi = std::max(from, to);
  for (double k = std::ceil((lo - anchor) / period); anchor + k * period < hi; ++k) {
    const double c = anchor + k * period;
    if (c > lo + 1e-4 && c < hi - 1e-4) out.push_back(c);
  }
  return out;
}

}  // namespace

Mesh worldSlab(const Poly& outline, float z0, float z1, float bevel, const WorldTexture& tex) {
  if (signedArea(outline) <= 0) throw std::runtime_error("a slab outline must run counter-clockwise");
  const std::size_t n = outline.size();
  const double T = tex.period, b = bevel;
  double ax = outline[0].x, ay = outline[0].y, bx = ax, by = ay;
  for (const Vec2& p : outline) {
    ax = std::min(ax, double(p.x)), ay = std::min(ay, double(p.y));
    bx = std::max(bx, double(p.x)), by = std::max(by, double(p.y));
  }
  // The front and back repeat every period, or show their picture once over the box.
  const double TX = tex.pictureFaces ? bx - ax : T, TY = tex.pictureFaces ? by - ay : T;
  const UvRect& aroundRect = tex.around ? *tex.around : tex.rect;

  // Inward normals of the edges and the corners moved in so that every edge moves by
  // the bevel (sharp corners move less, as far as they can without folding over).
  std::vector<std::pair<double, double>> inward(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Vec2 &p = outline[i], &q = outline[(i + 1) % n];
    const double dx = double(q.x) - p.x, dy = double(q.y) - p.y, l = std::hypot(dx, dy);
    inward[i] = {-dy / l, dx / l};
  }
  std::vector<std::pair<double, double>> insetCorner(n);
  for (std::size_t i = 0; i < n; ++i) {
    const auto [n1x, n1y] = inward[(i + n - 1) % n];
    const auto [n2x, n2y] = inward[i];
    double mx = n1x + n2x, my = n1y + n2y;
    const double ml = std::hypot(mx, my);
    mx /= ml, my /= ml;
    const double scale = b / std::max(0.3, mx * n1x + my * n1y);
    insetCorner[i] = {outline[i].x + mx * scale, outline[i].y + my * scale};
  }

  // The outer ring: corners and the points where the texture repeats along the outline.
  // The inner ring (the edge of the front and back faces): the same points moved in,
  // and the points where the side-view texture repeats.
  std::vector<RingPoint> outer, inner;
  std::vector<std::size_t> cornerAt(n + 1);  // index of each corner in `inner`
  double s = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Vec2 &p = outline[i], &q = outline[(i + 1) % n];
    const double len = std::hypot(double(q.x) - p.x, double(q.y) - p.y);
    std::vector<RingPoint> edgeOuter = {{p.x, p.y, s}};
    std::vector<RingPoint> edgeInner = {{insetCorner[i].first, insetCorner[i].second, s}};
    for (double c : cuts(s, s + len, 0, T)) {
      const double t = (c - s) / len;
      edgeOuter.push_back({p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, c});
    }
    // The inner edge, cut where the side-view lattice crosses it.
    const auto [x0, y0] = insetCorner[i];
    const auto [x1, y1] = insetCorner[(i + 1) % n];
    std::vector<double> ts;
    for (double c : cuts(x0, x1, ax, TX)) ts.push_back((c - x0) / (x1 - x0));
    for (double c : cuts(y0, y1, ay, TY)) ts.push_back((c - y0) / (y1 - y0));
    for (std::size_t k = 1; k < edgeOuter.size(); ++k) ts.push_back((edgeOuter[k].s - s) / len);
    std::sort(ts.begin(), ts.end());
    for (double t : ts)
      if (t > 1e-6 && t < 1 - 1e-6 && (edgeInner.size() == 1 || t * len > edgeInner.back().s - s + 1e-4))
        edgeInner.push_back({x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, s + t * len});
    cornerAt[i] = inner.size();
    outer.insert(outer.end(), edgeOuter.begin(), edgeOuter.end());
    inner.insert(inner.end(), edgeInner.begin(), edgeInner.end());
    s += len;
  }
  cornerAt[n] = inner.size();
  const double perimeter = s;

  Builder out{{}, tex};
  auto sideUv = [&](double s0, double mid) { return s0 / T - std::floor(mid / T); };

  // Faces round the outline, cut through the depth where the texture repeats.
  std::vector<double> zs = {z0 + b};
  for (double c : cuts(z0 + b, z1 - b, z0, T)) zs.push_back(c);
  zs.push_back(z1 - b);
  for (std::size_t i = 0; i < outer.size(); ++i) {
    const RingPoint& p = outer[i];
    const RingPoint& q = outer[(i + 1) % outer.size()];
    const double sq = i + 1 == outer.size() ? perimeter : q.s;
    const double mid = (p.s + sq) / 2;
    const double out3[3] = {q.y - p.y, -(q.x - p.x), 0};
    for (std::size_t k = 0; k + 1 < zs.size(); ++k) {
      const double zm = (zs[k] + zs[k + 1]) / 2, vz = std::floor((zm - z0) / T);
      const double a[3] = {p.x, p.y, zs[k]}, bb[3] = {q.x, q.y, zs[k]}, c[3] = {q.x, q.y, zs[k + 1]},
                   d[3] = {p.x, p.y, zs[k + 1]};
      const double va = (zs[k] - z0) / T - vz, vc = (zs[k + 1] - z0) / T - vz;
      const double uv1[3][2] = {{sideUv(p.s, mid), va}, {sideUv(sq, mid), va}, {sideUv(sq, mid), vc}};
      const double uv2[3][2] = {{sideUv(p.s, mid), va}, {sideUv(sq, mid), vc}, {sideUv(p.s, mid), vc}};
      out.tri(a, bb, c, uv1, out3, aroundRect);
      out.tri(a, c, d, uv2, out3, aroundRect);
    }
  }

  // The bevels: strips between the inner ring at a face and the outer ring a bevel
  // deep, zipped together by distance along the outline.
  for (int side = 0; side < 2; ++side) {
    const double zi = side ? z1 : z0, zo = side ? z1 - b : z0 + b;
    const double towards[3] = {0, 0, side ? 1.0 : -1.0};
    auto sAt = [&](const std::vector<RingPoint>& ring, std::size_t k) {
      return k >= ring.size() ? perimeter : ring[k].s;
    };
    std::size_t i = 0, j = 0;
    while (i < inner.size() || j < outer.size()) {
      const bool stepInner = j >= outer.size() || (i < inner.size() && sAt(inner, i + 1) <= sAt(outer, j + 1));
      const RingPoint &ia = inner[i % inner.size()], &oa = outer[j % outer.size()];
      const RingPoint& next = stepInner ? inner[(i + 1) % inner.size()] : outer[(j + 1) % outer.size()];
      const double sNext = stepInner ? sAt(inner, i + 1) : sAt(outer, j + 1);
      const double sa = sAt(inner, i), so = sAt(outer, j);
      const double mid = (sa + so + sNext) / 3;
      const double p1[3] = {ia.x, ia.y, zi}, p2[3] = {oa.x, oa.y, zo}, p3[3] = {next.x, next.y, stepInner ? zi : zo};
      // The bevel takes a thin strip from the middle of a board, clear of the gaps.
      const double vIn = 0.11, vOut = 0.11 + b / T;
      const double uv[3][2] = {
          {sideUv(sa, mid), vIn}, {sideUv(so, mid), vOut}, {sideUv(sNext, mid), stepInner ? vIn : vOut}};
      out.tri(p1, p2, p3, uv, towards, aroundRect);
      stepInner ? ++i : ++j;
    }
  }

  // Front and back: the inner polygon in triangles, each carrying the ring points on
  // its outline edges, cut into the squares of the side-view lattice; each piece a fan
  // round its middle.
  Poly corners(n);
  for (std::size_t i = 0; i < n; ++i)
    corners[i] = {static_cast<float>(insetCorner[i].first), static_cast<float>(insetCorner[i].second)};
  const std::vector<std::uint32_t> tris = triangulate(corners);
  for (std::size_t t = 0; t < tris.size(); t += 3) {
    std::vector<RingPoint> poly;
    for (int e = 0; e < 3; ++e) {
      const std::uint32_t a = tris[t + e], c = tris[t + (e + 1) % 3];
      poly.push_back(inner[cornerAt[a]]);
      if (c == (a + 1) % n)
        for (std::size_t k = cornerAt[a] + 1; k < cornerAt[a + 1]; ++k) poly.push_back(inner[k]);
    }
    if (area(poly) < 0) std::reverse(poly.begin(), poly.end());
    double lo[2] = {1e30, 1e30}, hi[2] = {-1e30, -1e30};
    for (const RingPoint& p : poly)
      lo[0] = std::min(lo[0], p.x), lo[1] = std::min(lo[1], p.y), hi[0] = std::max(hi[0], p.x),
      hi[1] = std::max(hi[1], p.y);
    for (double cx = std::floor((lo[0] - ax) / TX); ax + cx * TX < hi[0]; ++cx) {
      const std::vector<RingPoint> column = clip(clip(poly, 0, ax + cx * TX, false), 0, ax + (cx + 1) * TX, true);
      if (column.size() < 3) continue;
      for (double cy = std::floor((lo[1] - ay) / TY); ay + cy * TY < hi[1]; ++cy) {
        const std::vector<RingPoint> piece = clip(clip(column, 1, ay + cy * TY, false), 1, ay + (cy + 1) * TY, true);
        if (piece.size() < 3 || std::abs(area(piece)) < 1e-6) continue;
        double mx = 0, my = 0;
        for (const RingPoint& p : piece) mx += p.x / piece.size(), my += p.y / piece.size();
        auto uvOf = [&](double x, double y, double* uv) {
          uv[0] = (x - ax) / TX - cx;
          uv[1] = 1.0 - ((y - ay) / TY - cy);
        };
        for (int side = 0; side < 2; ++side) {
          const double z = side ? z1 : z0;
          const double towards[3] = {0, 0, side ? 1.0 : -1.0};
          for (std::size_t k = 0; k < piece.size(); ++k) {
            const RingPoint &p = piece[k], &q = piece[(k + 1) % piece.size()];
            const double a[3] = {mx, my, z}, bb[3] = {p.x, p.y, z}, c[3] = {q.x, q.y, z};
            double uv[3][2];
            uvOf(mx, my, uv[0]);
            uvOf(p.x, p.y, uv[1]);
            uvOf(q.x, q.y, uv[2]);
            out.tri(a, bb, c, uv, towards);
          }
        }
      }
    }
  }
  weld(out.mesh, 2e-3f);
  if (!isClosed(out.mesh)) throw std::runtime_error("a world-textured slab came out with holes");
  smoothNormals(out.mesh, 40);
  return std::move(out.mesh);
}

Mesh worldLathe(const std::vector<Vec2>& profile, int segments, bool closed, const WorldTexture& tex,
                float creaseDegrees) {
  if (profile.size() < 2) throw std::runtime_error("a lathe needs two profile points");
  const double T = tex.period;
  double widest = 0;
  for (const Vec2& p : profile) widest = std::max(widest, double(p.x));
  // Whole repeats round the widest ring, and whole segments to each repeat.
  const int repeats = std::max(1, static_cast<int>(std::lround(2 * kPi * widest / T)));
  const int perRepeat = std::max(2, (segments + repeats - 1) / repeats);
  const int around = repeats * perRepeat;

  // The profile with the points where the texture repeats along it; `s` is the distance
  // along the profile.
  std::vector<RingPoint> rings;
  const std::size_t edges = closed ? profile.size() : profile.size() - 1;
  double s = 0;
  for (std::size_t i = 0; i < edges; ++i) {
    const Vec2 &p = profile[i], &q = profile[(i + 1) % profile.size()];
    const double len = std::hypot(double(q.x) - p.x, double(q.y) - p.y);
    rings.push_back({p.x, p.y, s});
    for (double c : cuts(s, s + len, 0, T)) {
      const double t = (c - s) / len;
      rings.push_back({p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, c});
    }
    s += len;
  }
  const Vec2& last = closed ? profile.front() : profile.back();
  rings.push_back({last.x, last.y, s});

  Builder out{{}, tex};
  auto ring = [&](const RingPoint& p, int k, double* at) {
    const int kk = k % around;
    const double a = 2 * kPi * kk / around;
    at[0] = p.x * std::cos(a);
    at[1] = p.y;
    at[2] = -p.x * std::sin(a);
  };
  for (std::size_t j = 0; j + 1 < rings.size(); ++j) {
    const RingPoint &p = rings[j], &q = rings[j + 1];
    const double mid = (p.s + q.s) / 2, base = std::floor(mid / T);
    const double v0 = 1.0 - (p.s / T - base), v1 = 1.0 - (q.s / T - base);
    // Outwards in the profile's plane: the profile runs up round the outside.
    const double nr = q.y - p.y, ny = -(q.x - p.x);
    for (int k = 0; k < around; ++k) {
      const double u0 = double(k % perRepeat) / perRepeat, u1 = double(k % perRepeat + 1) / perRepeat;
      double a[3], b[3], c[3], d[3];
      ring(p, k, a), ring(p, k + 1, b), ring(q, k + 1, c), ring(q, k, d);
      const double am = 2 * kPi * (k + 0.5) / around;
      const double towards[3] = {nr * std::cos(am), ny, -nr * std::sin(am)};
      const double uv1[3][2] = {{u0, v0}, {u1, v0}, {u1, v1}};
      const double uv2[3][2] = {{u0, v0}, {u1, v1}, {u0, v1}};
      out.tri(a, b, c, uv1, towards);
      out.tri(a, c, d, uv2, towards);
    }
  }
  weld(out.mesh, 2e-3f);
  if (!isClosed(out.mesh)) throw std::runtime_error("a world-textured lathe came out with holes");
  smoothNormals(out.mesh, creaseDegrees);
  return std::move(out.mesh);
}

void weld(Mesh& mesh, float tolerance) {
  // Points hashed on a grid of the tolerance; each takes the first point already seen
  // within the tolerance in its own or a neighbouring cell.
  struct CellKey {
    long x, y, z;
    bool operator==(const CellKey& o) const { return x == o.x && y == o.y && z == o.z; }
  };
  struct CellHash {
    std::size_t operator()(const CellKey& k) const {
      return std::hash<long>()(k.x * 73856093L ^ k.y * 19349663L ^ k.z * 83492791L);
    }
  };
  std::unordered_map<CellKey, std::vector<std::size_t>, CellHash> grid;
  auto cellOf = [tolerance](float v) { return static_cast<long>(std::floor(v / tolerance)); };
  for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
    float* p = mesh.vertices[i].p;
    const CellKey key{cellOf(p[0]), cellOf(p[1]), cellOf(p[2])};
    bool found = false;
    for (long dx = -1; dx <= 1 && !found; ++dx)
      for (long dy = -1; dy <= 1 && !found; ++dy)
        for (long dz = -1; dz <= 1 && !found; ++dz) {
          auto it = grid.find({key.x + dx, key.y + dy, key.z + dz});
          if (it == grid.end()) continue;
          for (std::size_t j : it->second) {
            const float* q = mesh.vertices[j].p;
            if (std::abs(q[0] - p[0]) <= tolerance && std::abs(q[1] - p[1]) <= tolerance &&
                std::abs(q[2] - p[2]) <= tolerance) {
              std::copy(q, q + 3, p);
              found = true;
              break;
            }
          }
        }
    if (!found) grid[key].push_back(i);
  }
  std::vector<std::uint32_t> kept;
  for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const float *a = mesh.vertices[mesh.indices[t]].p, *b = mesh.vertices[mesh.indices[t + 1]].p,
                *c = mesh.vertices[mesh.indices[t + 2]].p;
    auto same = [](const float* u, const float* v) { return u[0] == v[0] && u[1] == v[1] && u[2] == v[2]; };
    if (same(a, b) || same(b, c) || same(a, c)) continue;
    kept.insert(kept.end(), mesh.indices.begin() + static_cast<std::ptrdiff_t>(t),
                mesh.indices.begin() + static_cast<std::ptrdiff_t>(t + 3));
  }
  mesh.indices = std::move(kept);
}

}  // namespace assetgen
