// The six themes' scenery. The base model holds the ground and the ranges of hills
// behind it, one node per tile layer, each tiling seamlessly along x over its own
// width (the background code repeats a layer every width of its node); the elements
// model holds the decorations in tile groups G1..G5, standing on y = 0 so that their
// sway (a shear growing with height) keeps their feet in place. Both carry an "edge"
// node at depth 0, which the loader measures the depth offset from. The bike rides at
// z = 0 on the ground's top, y = 0.
//
// Each theme dresses its place with its own things: pines, bushes and a wooden fence on
// the green hills and in the cold mountains, cacti, sandstone and dry scrub in the
// desert, dark pines with warm lanterns by night, hoodoos, dead trees and a rope fence
// in the hard rocks, and boulders, craters, rock spires and a lander on the moon. Rock
// never sways: it goes into G4, the one group the background keeps still.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "render/MaterialFlags.h"
#include "tools/assetgen/Shapes.h"
#include "tools/assetgen/TexturePaint.h"
#include "tools/assetgen/ThemeLooks.h"
#include "tools/assetgen/Themes.h"

namespace assetgen {
using namespace tex;
using namespace themes;

namespace {

constexpr float kPi = 3.14159265f;

Mesh in(Mesh m, const UvRect& r) { return m.uvInto(r); }

Part part(const std::string& node, Mesh mesh, const std::string& texture, std::uint32_t flags = 0) {
  Part p;
  p.node = node;
  p.mesh = std::move(mesh);
  p.texture = texture;
  p.materialFlags = flags;
  return p;
}

// What is left of a mesh above height `y`: every triangle cut along it, its corners'
// normals and texture places taken along the cut edges, so what stays looks exactly as
// before.
Mesh cutBelow(const Mesh& m, float y) {
  Mesh out;
  // Always from the lower corner up: the two faces sharing an edge cut it at the very
  // same point, so the mesh stays closed.
  auto mix = [y](const Vertex* a, const Vertex* b) {
    if (a->p[1] > b->p[1]) std::swap(a, b);
    const float t = (y - a->p[1]) / (b->p[1] - a->p[1]);
    Vertex v;
    for (int k = 0; k < 3; ++k) {
      v.p[k] = a->p[k] + t * (b->p[k] - a->p[k]);
      v.n[k] = a->n[k] + t * (b->n[k] - a->n[k]);
    }
    for (int k = 0; k < 2; ++k) v.uv[k] = a->uv[k] + t * (b->uv[k] - a->uv[k]);
    v.p[1] = y;
    return v;
  };
  for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    std::vector<Vertex> kept;
    for (int c = 0; c < 3; ++c) {
      const Vertex& a = m.vertices[m.indices[t + c]];
      const Vertex& b = m.vertices[m.indices[t + (c + 1) % 3]];
      if (a.p[1] >= y) kept.push_back(a);
      if ((a.p[1] >= y) != (b.p[1] >= y)) kept.push_back(mix(&a, &b));
    }
    const auto base = static_cast<std::uint32_t>(out.vertices.size());
    out.vertices.insert(out.vertices.end(), kept.begin(), kept.end());
    for (std::size_t k = 2; k < kept.size(); ++k)
      out.indices.insert(out.indices.end(),
                         {base, base + static_cast<std::uint32_t>(k - 1), base + static_cast<std::uint32_t>(k)});
  }
  return out;
}

// A range of hills: the profile y(x) over one tile (periodic), down to `bottom`, as a
// slab from z0 to z1. Whole periods of sines keep the tile's ends level with each other.
// The texture's shading runs from the crest down to `shadeBottom`; below it the slab keeps
// the colour of the cell's foot. Then cut off at `foot` (closed there by a floor facing
// down): what no camera sees need not be drawn, and the texture keeps its place on what
// stays.
Mesh range(float width, float base, float height, int seed, float bottom, float shadeBottom, float z0, float z1,
           const UvRect& cell, float foot) {
  Poly p = {{width, bottom}};
  const int samples = 96;
  for (int i = samples; i >= 0; --i) {
    const float x = width * i / samples;
    float y = base;
    for (int k = 1; k <= 4; ++k)
      y += height / (k * 1.4f) * std::sin(2 * kPi * k * x / width + seed * 1.7f * k) *
           (0.6f + 0.4f * hashAt(k, seed, 3));
    p.push_back({x, y});
  }
  p.push_back({0, bottom});
  Mesh m = extrude(p, z0, z1, UvMode::stretch);
  sideUv(m, 0, shadeBottom, width, base + 2 * height, cell);
  if (!(foot > bottom)) return m;
  Mesh cut = cutBelow(m, foot);
  // Closed again by a floor facing down, through every point where the cut crossed the
  // front, the back and the ends (a fan from its middle, so no edge of the cut is left
  // without its twin).
  std::vector<std::pair<float, float>> outline;  // (x, z) round the floor
  for (const Vertex& v : cut.vertices)
    if (v.p[1] == foot) outline.push_back({v.p[0], v.p[2]});
  const float midX = width / 2, midZ = (z0 + z1) / 2;
  // By the angle round the middle, x against z; wound the other way, so they turn
  // counter-clockwise seen from below.
  auto angle = [&](const std::pair<float, float>& q) { return std::atan2(q.first - midX, q.second - midZ); };
  std::sort(outline.begin(), outline.end(), [&](const auto& a, const auto& b) { return angle(a) < angle(b); });
  outline.erase(std::unique(outline.begin(), outline.end()), outline.end());
  Mesh under;
  const float down[3] = {0, -1, 0};
  auto put = [&](float x, float z) {
    Vertex v{};
    v.p[0] = x, v.p[1] = foot, v.p[2] = z;
    std::copy(down, down + 3, v.n);
    under.vertices.push_back(v);
  };
  put(midX, midZ);
  for (const auto& [x, z] : outline) put(x, z);
  const auto n = static_cast<std::uint32_t>(outline.size());
  for (std::uint32_t k = 0; k < n; ++k) under.indices.insert(under.indices.end(), {0, 1 + (k + 1) % n, 1 + k});
  sideUv(under, 0, shadeBottom, width, base + 2 * height, cell);
  return cut.add(under);
}

// The lowest point of a slab's top: its lowest vertex above its foot.
float lowestTop(const Mesh& m) {
  float foot = std::numeric_limits<float>::max(), top = std::numeric_limits<float>::max();
  for (const Vertex& v : m.vertices) foot = std::min(foot, v.p[1]);
  for (const Vertex& v : m.vertices)
    if (v.p[1] > foot) top = std::min(top, v.p[1]);
  return top;
}

// The ranges behind the track need not reach further down than any camera can see them.
// The game's camera stays at most 16 m above the scenery's ground (the highest built-in
// ground lies at 10.6 m, the eye at most 4 m above the bike) and at least 4.75 m in front
// of the track (the crashed close-up). From there, below the line over an edge in front
// (a height at depth `edgeZ`) a range standing at depth `z` lies hidden behind the slab
// under that edge.
constexpr float kHighestEye = 1600;
constexpr float kNearestEye = 475;
constexpr float kFootMargin = 100;
float seenDownTo(float edgeY, float edgeZ, float z) {
  return edgeY - (kHighestEye - edgeY) * (edgeZ - z) / (kNearestEye - edgeZ);
}

// Every triangle with corners of its own, so each face shades flat: chipped stone.
Mesh faceted(const Mesh& m) {
  Mesh out;
  for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    const Vertex* v[3] = {&m.vertices[m.indices[t]], &m.vertices[m.indices[t + 1]], &m.vertices[m.indices[t + 2]]};
    const float e1[3] = {v[1]->p[0] - v[0]->p[0], v[1]->p[1] - v[0]->p[1], v[1]->p[2] - v[0]->p[2]};
    const float e2[3] = {v[2]->p[0] - v[0]->p[0], v[2]->p[1] - v[0]->p[1], v[2]->p[2] - v[0]->p[2]};
    float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (len < 1e-9f) continue;
    for (float& c : n) c /= len;
    for (const Vertex* src : v) {
      Vertex c = *src;
      std::copy(n, n + 3, c.n);
      out.indices.push_back(static_cast<std::uint32_t>(out.vertices.size()));
      out.vertices.push_back(c);
    }
  }
  return out;
}

// The lathe's seam column comes round to u = 1; folding it back onto u = 0 gives it the
// very radius of the first column, so the seam closes to the last bit.
float round1(float u) { return u >= 1 ? 0 : u; }

// A wandering radius for the lathe builders: whole periods round (u) so the seam
// closes, fading out at the poles.
std::function<float(float, float)> lumpy(int seed, float amount) {
  return [seed, amount](float u, float t) {
    u = round1(u);
    float r = 1;
    for (int k = 1; k <= 3; ++k)
      r += amount / k * std::sin(2 * kPi * (k + 1) * u + 2 * kPi * hashAt(k, seed, 11)) *
           std::sin(kPi * t * (k + 1) + 3 * hashAt(k, seed, 12));
    return r;
  };
}

// A rock of the given size standing on y = 0, sunk a little so it sits rather than
// balances.
Mesh boulder(float w, float h, float d, int seed, const UvRect& cell) {
  Mesh m = sphere(1, 9, 6, lumpy(seed, 0.16f));
  m.rotateY(360 * hashAt(seed, 1, 13)).scale(w / 2, h / 1.7f, d / 2).translate(0, h - h / 1.7f, 0);
  return faceted(in(std::move(m), cell));
}

// Layered rock textured from the side: the strata run level whatever the shape.
Mesh stratified(Mesh m, const UvRect& cell, float height) {
  float lo[3], hi[3];
  m.bounds(lo, hi);
  sideUv(m, lo[0], 0, hi[0], height, cell);
  return faceted(m);
}

// A tapering stack of rock, each ledge a little off the last.
Mesh spire(float r, float h, int seed, const UvRect& cell) {
  std::vector<Vec2> profile = {{0, -6}, {r, -6}};
  const int ledges = 5;
  for (int k = 1; k <= ledges; ++k) {
    const float t = float(k) / (ledges + 1);
    const float w = r * (1 - 0.75f * t) * (0.85f + 0.3f * hashAt(k, seed, 14));
    profile.push_back({w, h * (t - 0.04f)});
    profile.push_back({w * 0.88f, h * t});
  }
  profile.push_back({r * 0.12f, h * 0.97f});
  profile.push_back({0, h});
  return stratified(lathe(profile, 8, false, false, lumpy(seed, 0.1f)), cell, h);
}

// A sandstone butte: steep layered sides under a flat top.
Mesh butte(float r, float h, int seed, const UvRect& cell) {
  const std::vector<Vec2> profile = {
      {0, -6}, {r, -6}, {r * 0.92f, h * 0.3f}, {r * 0.8f, h * 0.34f}, {r * 0.74f, h * 0.9f}, {r * 0.7f, h}, {0, h}};
  Mesh m = lathe(profile, 10, false, false, lumpy(seed, 0.1f));
  m.scale(1, 1, 0.6f);
  return stratified(std::move(m), cell, h);
}

// A hoodoo: a soft column waisted under a hard, wider cap stone.
Mesh hoodoo(float r, float h, int seed, const UvRect& strata, const UvRect& cap) {
  const std::vector<Vec2> profile = {{0, -6},
                                     {r * 1.25f, -6},
                                     {r * 1.1f, h * 0.18f},
                                     {r * 0.8f, h * 0.32f},
                                     {r * 0.92f, h * 0.46f},
                                     {r * 0.62f, h * 0.62f},
                                     {r * 0.7f, h * 0.74f},
                                     {r * 0.5f, h * 0.86f},
                                     {0, h * 0.88f}};
  Mesh m = stratified(lathe(profile, 9, false, false, lumpy(seed, 0.08f)), strata, h);
  m.add(boulder(r * 2.4f, h * 0.16f, r * 2.2f, seed + 7, cap).translate(0, h * 0.84f, 0));
  return m;
}

// A crater's raised rim: a low ring wall round a shallow bowl.
Mesh craterRim(float radius, float h, int seed, const UvRect& cell) {
  const std::vector<Vec2> profile = {{0, -4},
                                     {radius, -4},
                                     {radius * 0.96f, 0.2f * h},
                                     {radius * 0.8f, h},
                                     {radius * 0.7f, h * 0.8f},
                                     {radius * 0.5f, 0.1f * h},
                                     {0, 0}};
  Mesh m = lathe(profile, 18, true, false, lumpy(seed, 0.05f));
  m.scale(1, 1, 0.6f);
  return in(std::move(m), cell);
}

// A blade of grass, or dry stalk, leaning by `lean` degrees.
Mesh blade(float h, float lean, const UvRect& cell) {
  Mesh m = cone(2.4f, 0, 0, h, 5);
  m.scale(1, 1, 0.45f).rotateZ(lean);
  return in(std::move(m), cell);
}

Mesh tuft(float h, int seed, const UvRect& cell) {
  Mesh m;
  for (int k = 0; k < 5; ++k)
    m.add(blade(h * (0.6f + 0.4f * hashAt(k, seed, 15)), -36 + 18 * k, cell).translate(2.0f * k - 4, 0, 0.7f * k));
  return m;
}

// A low clump of dry brush: a ball whose surface bristles in a star of twigs.
Mesh scrub(float w, float h, int seed, const UvRect& cell) {
  Mesh m = sphere(1, 14, 7, [seed](float u, float t) {
    u = round1(u);
    return 1 + 0.22f * std::sin(2 * kPi * 7 * u + seed) * std::sin(kPi * 5 * t) + 0.08f * std::sin(2 * kPi * 3 * u);
  });
  m.scale(w / 2, h / 1.6f, w / 2.4f).translate(0, h - h / 1.6f, 0);
  return faceted(in(std::move(m), cell));
}

// A bare tree: a crooked trunk and a few limbs reaching up, all grey weathered wood.
Mesh deadTree(float h, int seed, const UvRect& cell) {
  const float lean = (hashAt(seed, 2, 16) - 0.5f) * 0.2f * h;
  const std::vector<Vec3> trunk = bend({0, -6, 0}, {-lean, h * 0.5f, 0}, {lean * 1.5f, h, 0}, 8);
  Mesh m = in(sweep(taper(trunk, h * 0.05f, h * 0.012f), 8), cell);
  for (int k = 0; k < 4; ++k) {
    const Vec3 at = trunk[std::size_t(3 + k % 4)];
    const float side = k % 2 ? 1.0f : -1.0f, reach = h * (0.42f - 0.07f * k) * (0.8f + 0.4f * hashAt(k, seed, 17));
    const float dz = (hashAt(k, seed, 18) - 0.5f) * reach * 0.6f;
    const Vec3 end = {at[0] + side * reach, at[1] + reach * 0.7f, at[2] + dz};
    const Vec3 knee = {at[0] + side * reach * 0.6f, at[1] + reach * 0.15f, at[2] + dz * 0.5f};
    const std::vector<Vec3> limb = bend(at, knee, end, 5);
    m.add(in(sweep(taper(limb, h * 0.022f, h * 0.006f), 6), cell));
    // A twig forking off the limb.
    const Vec3& mid = limb[3];
    m.add(in(sweep(taper(bend(mid, {mid[0] + side * reach * 0.1f, mid[1] + reach * 0.3f, mid[2]},
                              {mid[0] - side * reach * 0.05f, mid[1] + reach * 0.45f, mid[2]}, 3),
                         h * 0.008f, h * 0.004f),
                   5),
             cell));
  }
  return m;
}

Mesh pine(const Sheet& s, float h, int tiers) {
  Mesh m;
  m.add(in(cylinder(h * 0.05f, h * 0.3f, 10), s.cell(kTrunk)).translate(0, h * 0.15f, 0));
  for (int k = 0; k < tiers; ++k) {
    const float step = 0.75f / tiers;
    const float y0 = h * (0.2f + step * k), r = h * (0.32f - 0.21f * k / tiers);
    m.add(in(cone(r, 0, y0, y0 + h * 0.42f, 16), s.cell(kTallCell)));
  }
  return m;
}

// A saguaro: a ribbed column with a domed top and two arms turned up.
Mesh cactus(const Sheet& s, float h) {
  const float r = h * 0.09f;
  const std::vector<Vec2> profile = {{0, -4}, {r, -4}, {r, h - r}, {r * 0.8f, h - r * 0.4f}, {0, h}};
  Mesh m =
      in(lathe(profile, 16, true, false, [](float u, float) { return 1 + 0.07f * std::cos(2 * kPi * 8 * round1(u)); }),
         s.cell(kTallCell));
  m.add(in(
      sweep(taper(bend({0, h * 0.4f, 0}, {h * 0.3f, h * 0.4f, 0}, {h * 0.3f, h * 0.75f, 0}, 6), h * 0.06f, h * 0.06f),
            10),
      s.cell(kTallCell)));
  m.add(in(sweep(taper(bend({0, h * 0.55f, 0}, {-h * 0.25f, h * 0.55f, 0}, {-h * 0.25f, h * 0.8f, 0}, 6), h * 0.05f,
                       h * 0.05f),
                 10),
           s.cell(kTallCell)));
  return m;
}

// A fence of square posts and rails along x over exactly `length` (whole spans of
// `spacing`): the last rail ends where the next tile's first post begins.
Mesh railFence(float length, float spacing, float postHeight, float railHeight, float z, const UvRect& cell) {
  Mesh m;
  const int posts = int(std::lround(length / spacing));
  for (int k = 0; k < posts; ++k) {
    const float x = 4 + k * spacing;
    m.add(in(box(8, postHeight, 8), cell).translate(x, postHeight / 2, z));
    m.add(in(box(spacing - 4, 6, 4), cell).translate(x + spacing / 2 - 2, railHeight, z));
  }
  return m;
}

// Crooked posts with two ropes sagging between them.
Mesh ropeFence(float length, float spacing, float z, const UvRect& post, const UvRect& rope) {
  Mesh m;
  const int posts = int(std::lround(length / spacing));
  for (int k = 0; k < posts; ++k) {
    const float x = 5 + k * spacing;
    m.add(in(cone(4.2f, 3.4f, -4, 54, 7), post).rotateZ((hashAt(k, 3, 19) - 0.5f) * 8).translate(x, 0, z));
    for (const float y : {46.0f, 26.0f}) {
      const std::vector<Vec3> line = bend({x, y, z + 4}, {x + spacing / 2, y - 16, z + 4}, {x + spacing, y, z + 4}, 12);
      m.add(in(sweep(taper(line, 1.3f, 1.3f), 5), rope));
    }
  }
  return m;
}

// The moon's lander: a foil-wrapped drum on four splayed legs with round pads, a white
// upper stage and a dish.
Mesh lander(const Sheet& s) {
  Mesh m;
  m.add(in(lathe({{0, 26}, {30, 26}, {30, 52}, {0, 52}}, 8, false), s.cell(kFoilCell)));
  m.add(in(lathe({{0, 52}, {24, 52}, {18, 74}, {0, 74}}, 8, false), s.cell(kPaintCell)));
  for (int k = 0; k < 4; ++k) {
    const float a = (45 + 90 * k) * kPi / 180, c = std::cos(a), sn = std::sin(a);
    const float top[3] = {24 * c, 40, 24 * sn}, foot[3] = {52 * c, 3, 52 * sn};
    m.add(in(rod(top, foot, 2.2f, 6), s.cell(kMetalCell)));
    m.add(in(cone(8, 6, 0, 3, 10), s.cell(kMetalCell)).translate(foot[0], 0, foot[2]));
  }
  const float mast0[3] = {0, 74, 0}, mast1[3] = {6, 96, 0};
  m.add(in(rod(mast0, mast1, 1.6f, 6), s.cell(kMetalCell)));
  Mesh dish = in(lathe({{0, 0}, {3, 0}, {16, 6}, {15, 7.5f}, {2, 2}, {0, 2}}, 14, false), s.cell(kPaintCell));
  m.add(dish.rotateZ(-35).translate(6, 96, 0));
  return m;
}

Mesh flag(const Sheet& s) {
  Mesh m = in(cylinder(1.4f, 124, 8), s.cell(kMetalCell)).translate(0, 58, 0);
  m.add(in(box(46, 28, 1.2f), s.cell(kFlagCell)).translate(24, 104, 0));
  return m;
}

// A lamp post by the fence with a lantern hung from its arm: the post and iron in
// `frame`, the glass, which shines by itself, in `glass`. Big enough to read as a warm
// light from the camera's height.
void lantern(float x, float z, const Sheet& s, Mesh& frame, Mesh& glass) {
  frame.add(in(box(9, 104, 9), s.cell(kPostCell)).translate(x, 50, z));
  const float a[3] = {x, 94, z}, b[3] = {x + 24, 94, z};
  frame.add(in(rod(a, b, 1.8f, 6), s.cell(kIronCell)));
  frame.add(in(cone(12, 3, 0, 9, 8), s.cell(kIronCell)).translate(x + 24, 82, z));
  frame.add(in(box(15, 3, 15), s.cell(kIronCell)).translate(x + 24, 59, z));
  glass.add(
      in(lathe({{0, 0}, {8, 0}, {10, 11}, {8, 22}, {0, 22}}, 8, true), s.cell(kGlowCell)).translate(x + 24, 60, z));
}

struct Decorations {
  std::vector<Part> parts;
  const std::string tex;
  void add(const std::string& node, Mesh mesh, std::uint32_t flags = 0) {
    if (!mesh.indices.empty()) parts.push_back(part(node, std::move(mesh), tex, flags));
  }
};

// Bushes and clouds are seen from the front only: their outline comes from the rings (the
// segments at 0 and 180 degrees trace it), so few segments round keep the outline and the
// smooth shading while the rasteriser sets up a third of the triangles. Both are even, so
// those two segments exist.
constexpr int kBushSegments = 10;
constexpr int kCloudSegments = 8;

// x of the k-th of n things spread over a tile of `width`, jittered by the hash.
float spread(int k, int n, float width, int t, int salt) {
  const float step = width / n;
  return step * (k + 0.2f + 0.6f * hashAt(k, t, salt));
}

void decorate(Decorations& d, const Sheet& s, const Look& l, int t) {
  const float width4 = l.dress == Dress::meadow ? 1000.0f : 2000.0f;
  // G1: a row of small things just behind the track's front edge, swaying hardest.
  Mesh front;
  if (l.dress == Dress::moon) {
    for (int k = 0; k < 9; ++k)
      front.add(boulder(8 + 10 * hashAt(k, t, 1), 4 + 5 * hashAt(k, t, 2), 10, k, s.cell(kRockCell))
                    .translate(spread(k, 9, 900, t, 3), 0, 66 + 10 * hashAt(k, t, 4)));
  } else if (l.dress == Dress::meadow) {
    for (int k = 0; k < 6; ++k) {
      const float x = 20 + k * 150.0f + 40 * hashAt(k, t, 1);
      front.add(in(cone(9, 0, 0, 16 + 8 * hashAt(k, t, 2), 8), s.cell(kTuftCell)).translate(x, 0, 70));
      front.add(in(cone(7, 0, 0, 12, 8), s.cell(kTuftCell)).rotateZ(-20).translate(x + 8, 0, 74));
    }
  } else {
    for (int k = 0; k < 7; ++k)
      front.add(tuft(22 + 12 * hashAt(k, t, 2), k + 7 * t, s.cell(kTuftCell))
                    .translate(spread(k, 7, 900, t, 1), 0, 68 + 6 * hashAt(k, t, 4)));
  }
  front.add(in(box(900, 2, 4), s.cell(kTop)).translate(450, -1, 60));
  d.add(l.dress == Dress::moon ? "G1_pebbles" : "G1_tufts", std::move(front));

  // G2: low growth behind the track. Nothing grows on the moon.
  Mesh low;
  if (l.dress == Dress::meadow || l.dress == Dress::night) {
    for (int k = 0; k < 4; ++k) {
      const float x = 60 + k * 300.0f + 60 * hashAt(k, t, 4);
      low.add(in(roundBox(40, 26, 30, 0.9f, kBushSegments, 10), s.cell(kBushCell)).translate(x, 18, -150));
      low.add(in(roundBox(26, 20, 22, 0.9f, kBushSegments, 10), s.cell(kBushCell)).translate(x + 35, 14, -140));
    }
  } else if (l.dress != Dress::moon) {
    for (int k = 0; k < 5; ++k) {
      const float x = spread(k, 5, 1150, t, 4), size = 44 + 24 * hashAt(k, t, 5);
      low.add(scrub(size, size * 0.6f, k + t, s.cell(kBushCell)).translate(x, 0, -150));
      low.add(scrub(size * 0.6f, size * 0.4f, k + t + 9, s.cell(kBushCell)).translate(x + size * 0.7f, 0, -138));
    }
  }
  if (!low.indices.empty()) {
    low.add(in(box(1200, 2, 4), s.cell(kSoil)).translate(600, -1, -150));
    d.add(l.dress == Dress::meadow || l.dress == Dress::night ? "G2_bushes" : "G2_scrub", std::move(low));
  }

  // G3: the tall things further back, swaying a little.
  Mesh tall;
  for (int k = 0; k < 3 && l.dress != Dress::moon; ++k) {
    const float x = 120 + k * 520.0f + 80 * hashAt(k, t, 5), h = 160 + 80 * hashAt(k, t, 6);
    switch (l.dress) {
      case Dress::desert:
        tall.add(cactus(s, h).translate(x, 0, -240));
        break;
      case Dress::rocks:
        tall.add(deadTree(h * 0.9f, k + 3 * t, s.cell(kDeadWood)).translate(x, 0, -240));
        break;
      case Dress::night:
        // A dark stand of firs: a tall one with a shorter one at its side.
        tall.add(pine(s, h * 1.1f, 4).translate(x, 0, -240));
        tall.add(pine(s, h * 0.7f, 3).translate(x + 70, 0, -275));
        break;
      default:
        tall.add(pine(s, h, 3).translate(x, 0, -240));
    }
  }
  if (!tall.indices.empty()) {
    tall.add(in(box(1600, 2, 4), s.cell(kSoil)).translate(800, -1, -240));
    d.add(l.dress == Dress::desert ? "G3_cacti" : "G3_trees", std::move(tall));
  }

  // G4, standing still: the fence along the track and the rock of the place.
  Mesh fence, rocks, lamps, glass, gear;
  switch (l.dress) {
    case Dress::moon:
      // A low metal guard rail on stubby posts.
      for (int k = 0; k < 10; ++k) {
        const float x = 3 + k * 200.0f;
        fence.add(in(box(5, 30, 5), s.cell(kMetalCell)).translate(x, 15, -90));
        fence.add(in(box(197, 6, 3), s.cell(kMetalCell)).translate(x + 100, 23, -88));
      }
      break;
    case Dress::rocks:
      fence = ropeFence(width4, 200, -90, s.cell(kPostCell), s.cell(kRopeCell));
      break;
    default:
      fence = railFence(width4, 200, 60, 46, -90, s.cell(kPostCell));
  }
  if (l.dress == Dress::night)
    for (int k = 0; k < 3; ++k) lantern(300 + k * 666.0f, -96, s, lamps, glass);
  if (l.dress != Dress::meadow && l.dress != Dress::night) {
    const int boulders = l.dress == Dress::desert ? 6 : 10;
    for (int k = 0; k < boulders; ++k) {
      const float w = 24 + 40 * hashAt(k, t, 20), h = w * (0.5f + 0.3f * hashAt(k, t, 21));
      rocks.add(boulder(w, h, w * 0.8f, k + 11 * t, s.cell(kRockCell))
                    .translate(spread(k, boulders, width4, t, 22), 0, -120 - 90 * hashAt(k, t, 23)));
    }
  }
  if (l.dress == Dress::moon) {
    for (int k = 0; k < 3; ++k)
      rocks.add(craterRim(85 + 40 * hashAt(k, t, 24), 12 + 8 * hashAt(k, t, 25), k, s.cell(kRockCell))
                    .translate(spread(k, 3, width4, t, 26), 0, -190 - 30 * hashAt(k, t, 27)));
    // Outcrops of two or three leaning spires rather than lone cones.
    for (int k = 0; k < 3; ++k) {
      const float x = 300 + 650 * k + 100 * hashAt(k, t, 30), h = 90 + 90 * hashAt(k, t, 29);
      rocks.add(spire(24 + 10 * hashAt(k, t, 28), h, k, s.cell(kStrataCell)).rotateZ(-6).translate(x, 0, -250));
      rocks.add(spire(18, h * 0.6f, k + 3, s.cell(kStrataCell)).rotateZ(14).translate(x - 30, 0, -240));
      if (k != 1) rocks.add(spire(14, h * 0.4f, k + 6, s.cell(kStrataCell)).rotateZ(-20).translate(x + 28, 0, -236));
    }
    gear.add(lander(s).translate(1320, 0, -230));
    gear.add(flag(s).translate(1130, 0, -170));
  }
  if (l.dress == Dress::rocks)
    for (int k = 0; k < 4; ++k)
      rocks.add(
          hoodoo(16 + 8 * hashAt(k, t, 31), 120 + 110 * hashAt(k, t, 32), k, s.cell(kStrataCell), s.cell(kCapCell))
              .translate(spread(k, 4, width4, t, 33), 0, -200 - 40 * hashAt(k, t, 34)));
  if (l.dress == Dress::desert)
    for (int k = 0; k < 2; ++k)
      rocks.add(butte(70 + 30 * hashAt(k, t, 35), 60 + 40 * hashAt(k, t, 36), k + 5, s.cell(kStrataCell))
                    .translate(500 + 1000 * k, 0, -210));
  // One node for everything lit in the group: each node is a draw per tile, and G4 is
  // drawn over six tiles.
  fence.add(rocks).add(gear).add(lamps);
  d.add("G4_fence", std::move(fence));
  d.add("G4_lantern_light", std::move(glass), rv::material::kUnlit);

  // G5: by day, puffy clouds. The night skies carry their own moon and stars, so the blue
  // night has only a few thin wisps (a moon here would repeat with every tile) and the
  // airless moon none at all.
  Mesh far;
  for (int k = 0; k < 3; ++k) {
    const float x = 200 + k * 900.0f, y = 700 + 200 * hashAt(k, t, 7);
    if (l.dress == Dress::night)
      far.add(in(roundBox(150, 10, 20, 1, 12, 8), s.cell(kFarCell)).translate(x, y - 200, -1800));
    else if (l.dress != Dress::moon)
      for (int c = 0; c < 3; ++c)
        far.add(in(roundBox(110 - 25 * c, 45 - 8 * c, 30, 1, kCloudSegments, 12), s.cell(kFarCell))
                    .translate(x + 80 * c - 80, y + 10 * c, -1800));
  }
  // The strip that gives the group its repeat width lies low, behind the hills.
  far.add(in(box(2700, 2, 4), s.cell(kFarCell)).translate(1350, -100, -1800));
  d.add("G5_sky", std::move(far));
}

}  // namespace

std::vector<RootModel> themeModels() {
  std::vector<RootModel> out;
  for (int t = 0; t < 6; ++t) {
    const Look& l = kLooks[t];
    const Sheet s = themeSheet(l);
    const std::string tex = sheetName(l);
    const float r = l.roughness;
    Model base;
    // Deep enough that the camera, looking down and along the track, never sees under it.
    Mesh track = in(box(1000, 2400, 140), s.cell(kSoil)).translate(500, -1202, -40);
    track.add(in(box(1000, 4, 140), s.cell(kTop)).translate(500, -2, -40));
    base.parts.push_back(part("TrackTile", std::move(track), tex));
    base.parts.push_back(
        part("ForegroundTile-1st", range(800, -40, 10, t + 1, -2400, -400, 50, 160, s.cell(kTop), -2400), tex));
    // The ranges, nearest first: reach (tile width), base and height of the hills, depth.
    struct RangeShape {
      const char* name;
      float width, base, height;
      float shadeBottom, z0, z1;
      int layer;
    };
    const RangeShape shapes[] = {
        {"BackgroundTile-1st", 1400, 40 * r, 40 * r, -400, -320, -260, kLayer1},
        {"BackgroundTile-2nd", 2000, 140 * r, 90 * r, -500, -760, -700, kLayer2},
        {"BackgroundTile-3rd", 3000, 200 * r, 110 * r, -700, -1500, -1420, kLayer3},
        {"BackgroundTile-4th", 4400, 330 * r, 180 * r, -900, -2600, -2500, kLayer4},
    };
    const int ranges = t > 0 ? 4 : 3;
    // Every range stands on one foot, as deep as the camera can see any of them.
    std::vector<float> skylines;
    for (int k = 0; k < ranges; ++k) {
      const RangeShape& g = shapes[k];
      skylines.push_back(lowestTop(
          range(g.width, g.base, g.height, t + 2 + k, -2400, g.shadeBottom, g.z0, g.z1, s.cell(g.layer), -2400)));
    }
    float foot = 0;
    for (int k = 0; k < ranges; ++k)
      foot = std::min(foot, k == 0 ? seenDownTo(0, -110, shapes[k].z1)
                                   : std::max(seenDownTo(0, -110, shapes[k].z1),
                                              seenDownTo(skylines[k - 1], shapes[k - 1].z0, shapes[k].z1)));
    foot = std::max(-2400.0f, foot - kFootMargin);
    for (int k = 0; k < ranges; ++k) {
      const RangeShape& g = shapes[k];
      base.parts.push_back(part(
          g.name, range(g.width, g.base, g.height, t + 2 + k, -2400, g.shadeBottom, g.z0, g.z1, s.cell(g.layer), foot),
          tex));
    }
    base.parts.push_back(part("edge_01", in(box(20, 4, 4), s.cell(kTop)).translate(10, -2, 0), tex));
    out.push_back({std::string("level_base_") + l.name + ".pod", std::move(base)});

    // Decorations: G1 small things in front, G2 low growth behind the track, G3 tall
    // plants or trees further back, G4 the fence and rock (still), G5 far-off clouds.
    // Each group spans its repeat width from x = 0.
    Decorations d{{}, tex};
    decorate(d, s, l, t);
    Model elements;
    elements.parts = std::move(d.parts);
    elements.parts.push_back(part("edge_01", in(box(20, 4, 4), s.cell(kTop)).translate(10, -2, 0), tex));
    out.push_back({std::string("level_elements_") + l.name + ".pod", std::move(elements)});
  }
  return out;
}

std::vector<Texture> themeTextures() {
  std::vector<Texture> out;
  for (const Look& l : kLooks) out.push_back({sheetName(l), themeSheet(l).canvas().png()});
  return out;
}

}  // namespace assetgen
