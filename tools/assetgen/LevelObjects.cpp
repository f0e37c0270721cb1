#include "tools/assetgen/LevelObjects.h"

#include <algorithm>
#include <cmath>

#include "render/MaterialFlags.h"
#include "tools/assetgen/Shapes.h"
#include "tools/assetgen/Slab.h"
#include "tools/assetgen/Textures.h"

// Sizes are in level units, 100 to a metre, against a bike whose wheels are 25 units in
// radius and about 108 apart. Props stand centred on their origin unless said otherwise,
// so the editor turns them about their middle; the bike rides at z = 0, which is where
// every collision outline lies.
namespace assetgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

Mesh in(Mesh mesh, Cell cell) { return mesh.uvInto(cellRect(cell)); }

Part part(const std::string& node, Mesh mesh, const std::string& texture) {
  Part p;
  p.node = node;
  p.mesh = std::move(mesh);
  p.texture = texture;
  return p;
}

Poly ccw(Poly poly) {
  if (signedArea(poly) < 0) std::reverse(poly.begin(), poly.end());
  return poly;
}

// The side-view hull of some meshes: the solid shape of round, lumpy props.
Poly hullOf(std::initializer_list<const Mesh*> meshes, std::size_t maxPoints) {
  std::vector<Vec2> points;
  for (const Mesh* m : meshes)
    for (const Vertex& v : m->vertices) points.push_back({v.p[0], v.p[1]});
  return convexHull(points, maxPoints);
}

Model single(const std::string& name, Mesh mesh, const std::string& texture, Poly outline) {
  Model m;
  m.parts.push_back(part("le_" + name, std::move(mesh), texture));
  m.outline = std::move(outline);
  m.outlineNode = "lee_" + name;
  return m;
}

// How thin the visible edge of a ramp may run out where it meets the ground: the
// collision outline ends in a sliver, the wood would not.
constexpr float kLip = 4;

// A flat-sided prop: its side-view outline extruded through its depth, bevelled, with
// its texture laid on at the size of the world. `visible` replaces the outline for the
// drawn shape where the two differ (the lips of ramps).
Model slab(const std::string& name, const Poly& outline, float depth, const std::string& texture, float bevel = 2,
           const Poly& visible = {}) {
  Model m =
      single(name, worldSlab(visible.empty() ? outline : visible, -depth / 2, depth / 2, bevel, {}), texture, outline);
  centre(m);
  return m;
}

Model crate(const std::string& name, float w, float h, float d) {
  // Larger crates get a broader bevel, so that every one reads as a solid box.
  const float bevel = std::clamp(std::min({w, h, d}) * 0.05f, 2.0f, 5.0f);
  return slab(name, rectPoly(-w / 2, -h / 2, w / 2, h / 2), d, kMaterialWood, bevel);
}

// A wedge rising to the right at `degrees`.
Poly rampPoly(float length, float degrees) {
  const float h = length * static_cast<float>(std::tan(degrees * kPi / 180.0));
  return {{0, 0}, {length, 0}, {length, h}};
}

// The outline with its thin lip at the left end (where it starts from the ground at the
// origin) thickened to kLip: points of the slope below it go, a short upright face
// takes their place.
Poly lipped(const Poly& outline) {
  Poly out;
  for (const Vec2& p : outline)
    if (p.x == 0 && p.y == 0)
      out.push_back(p);
    else if (p.y >= kLip || p.x >= outline[1].x)
      out.push_back(p);
  out.push_back({0, kLip});
  return out;
}

// A ramp rising from the ground at the origin, its lip thickened.
Model ramp(const std::string& name, const Poly& outline, float depth) {
  return slab(name, outline, depth, kMaterialWood, 1.5f, lipped(outline));
}

// A quarter pipe: the riding surface curves from the ground up to vertical.
Poly quarterPipe(float r, float lip, int steps) {
  Poly p = {{0, 0}, {r + lip, 0}, {r + lip, r}, {r, r}};
  for (int k = steps - 1; k >= 1; --k) {
    const double a = kPi / 2 * k / steps;
    p.push_back({static_cast<float>(r * std::sin(a)), static_cast<float>(r - r * std::cos(a))});
  }
  return p;
}

// A gentle ramp whose slope grows along it (y = h (x / l)^2).
Poly mildRamp(float l, float h, int steps) {
  Poly p = {{0, 0}, {l, 0}, {l, h}};
  for (int k = steps - 1; k >= 1; --k) {
    const float x = l * k / steps;
    p.push_back({x, h * (x / l) * (x / l)});
  }
  return p;
}

Poly quarterDisc(float r, int steps) {
  Poly p = {{0, 0}, {r, 0}};
  for (int k = 1; k < steps; ++k) {
    const double a = kPi / 2 * k / steps;
    p.push_back({static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a))});
  }
  p.push_back({0, r});
  return p;
}

// A ribbed ball: ribs crest where the texture's bands are lightest.
Mesh ribbedBall(float radius, int ribs, int segments, int rings) {
  return sphere(radius, segments, rings, [ribs](float u, float) {
    const double c = std::abs(std::cos(ribs * kPi * u));
    return static_cast<float>(1.0 - 0.08 * std::pow(c, 1.5));
  });
}

// A fuse from the top of a round bomb: one rope bent over from the brass cap, ending in
// a spark whose top is at `top`.
Mesh fuse(float capY, float top, int segments) {
  Mesh m = in(cylinder(10, 10, segments).translate(0, capY + 5, 0), Cell::Brass);
  const std::vector<Vec3> path = bend({0, capY + 8, 0}, {0, top - 2, 0}, {8, top - 5.5f, 0}, 10);
  m.add(in(sweep(taper(path, 2.4f, 2.0f), 8, TubeEnd::round), Cell::Rope));
  m.add(in(sphere(3.5f, 10, 8).translate(8, top - 3.5f, 0), Cell::Spark));
  return m;
}

// The sparks spraying from the burning end of a fuse made by `fuse`: thin glowing spikes
// round the ember, a part of its own so that it is drawn unlit. The ember stays in the
// main body, whose bounds give the rolling radius.
Mesh sparks(float top) {
  Mesh m;
  const float cx = 8, cy = top - 3.5f;
  for (int k = 0; k < 7; ++k) {
    const double a = kPi * (0.15 + 0.1 * k) - kPi * 0.25 * (k % 2);
    const float len = 5.5f + 2.0f * (k % 3);
    Mesh spike = cone(1.1f, 0, 0, len, 6).rotateZ(static_cast<float>(a * 180 / kPi) - 90);
    m.add(in(spike.translate(cx, cy, 0), Cell::Spark));
  }
  return m;
}

Part glowing(Part p) {
  p.materialFlags = rv::material::kUnlit;
  return p;
}

Model bomb(int detail) {
  // The bomb rolls as a circle of half its bounding sphere: the fuse reaches just high
  // enough (y = 64 over a body of radius 35) for that to be the body's radius.
  const int segs = detail ? 24 : 12, rings = detail ? 14 : 8;
  Mesh m = in(sphere(35, segs, rings), Cell::BombMetal);
  m.add(fuse(31, 64, segs));
  Model model = single("bomb_01", std::move(m), kPropSheet, ellipsePoly(0, 0, 35, 35, 16));
  model.parts.insert(model.parts.begin(), glowing(part("le_bomb_01-spark", sparks(64), kPropSheet)));
  return model;
}

Model pumpkin(const std::string& name, Cell skin, bool withFuse, int detail) {
  const int segs = detail ? 32 : 16, rings = detail ? 14 : 8;
  Mesh m = in(ribbedBall(30, 8, segs, rings).scale(1, 0.8f, 1), skin);
  if (withFuse)
    m.add(fuse(21, 52, segs / 2));
  else
    m.add(in(cone(4.5f, 3, 21, 32, 8), Cell::Stem));
  Model model = single(name, std::move(m), kPropSheet, ellipsePoly(0, 0, 30, 24, 16));
  if (withFuse) model.parts.insert(model.parts.begin(), glowing(part("le_" + name + "-spark", sparks(52), kPropSheet)));
  return model;
}

Model giantPumpkin() {
  // Rolls as a circle of its bounding sphere / 1.75, which for this ball and stem is
  // its radius.
  Mesh m = in(ribbedBall(90, 12, 36, 18), Cell::Pumpkin);
  m.add(in(cone(11, 8, 82, 108, 10), Cell::Stem));
  m.add(in(sphere(1, 10, 6).scale(18, 3, 10).rotateZ(20).translate(16, 90, 4), Cell::Leaf));
  return single("giantpumpkin_01", std::move(m), kPropSheet, ellipsePoly(0, 0, 90, 90, 24));
}

Model barrel() {
  const std::vector<Vec2> profile = {{0, -50}, {31, -50}, {35, -46}, {36, -36}, {37, 0},
                                     {36, 36}, {35, 46},  {31, 50},  {0, 50}};
  // Staves and a hazard band at the size of the world; the hoops take a cell of the prop
  // sheet, so they are a part of their own.
  Mesh body = worldLathe(profile, 24, false, worldTexture(surfaceRect(Surface::Staves)));
  body.add(worldLathe({{36.2f, -8}, {37.6f, -8}, {37.6f, 8}, {36.2f, 8}}, 24, true,
                      worldTexture(surfaceRect(Surface::Hazard))));
  Mesh bands;
  for (float y : {-36.0f, 36.0f}) bands.add(in(torus(36, 1.8f, 24, 6).translate(0, y, 0), Cell::Black));
  Poly outline = {{-31, -50}, {31, -50}, {35, -46}, {37, 0},  {35, 46},
                  {31, 50},   {-31, 50}, {-35, 46}, {-37, 0}, {-35, -46}};
  Model model = single("barrel_01", std::move(body), kSurfaceSheet, outline);
  model.parts.insert(model.parts.begin(), part("le_barrel_01-hoops", std::move(bands), kPropSheet));
  return model;
}

// The woolly animal that stands in for both the tarvik and the sheep.
Model tarvik(int detail) {
  const int segs = detail ? 20 : 10, rings = detail ? 12 : 6;
  const int tufts = detail ? 10 : 5;
  Mesh body = in(sphere(1, segs, rings,
                        [tufts](float u, float t) {
                          return static_cast<float>(1.0 + 0.06 * std::sin(2 * kPi * tufts * u) * std::sin(6 * kPi * t));
                        })
                     .scale(52, 36, 30),
                 Cell::Wool);
  Mesh m = body;
  m.add(in(sphere(7, segs / 2, rings / 2).translate(-54, 8, 0), Cell::Wool));
  m.add(in(sphere(1, segs, rings).scale(17, 14, 13).translate(56, 16, 0), Cell::DarkSkin));
  m.add(in(sphere(3, 8, 6).translate(72, 12, 0), Cell::Pink));
  for (float z : {-1.0f, 1.0f}) {
    m.add(in(sphere(1, 8, 6).scale(9, 4, 5).rotateZ(-25).translate(50, 28, 12 * z), Cell::DarkSkin));
    m.add(in(sphere(3.2f, 8, 6).translate(63, 20, 10 * z), Cell::White));
    m.add(in(sphere(1.6f, 6, 4).translate(65.5f, 20.5f, 12.2f * z), Cell::Black));
    for (float x : {-28.0f, 28.0f}) {
      m.add(in(cylinder(5, 30, 8).translate(x, -42, 13 * z), Cell::DarkSkin));
      m.add(in(cylinder(5.6f, 6, 8).translate(x, -57, 13 * z), Cell::Black));
    }
  }
  Model model = single("tarvik_01", m, kPropSheet, hullOf({&m}, 14));
  centre(model);
  return model;
}

Model moose() {
  // The first shape of the moose, from which its outline (and where the model stands)
  // was taken: the levels rest on that outline, so it is kept for those two only.
  Mesh body = in(sphere(1, 20, 12).scale(100, 55, 42).translate(0, 150, 0), Cell::Fur);
  Mesh legs;
  for (float x : {-65.0f, 65.0f})
    for (float z : {-22.0f, 22.0f}) {
      legs.add(in(cylinder(9, 110, 10).translate(x, 60, z), Cell::Fur));
      legs.add(in(cylinder(10, 10, 10).translate(x, 5, z), Cell::Hoof));
    }
  Mesh head = in(sphere(1, 12, 8).scale(42, 24, 22).rotateZ(35).translate(92, 185, 0), Cell::Fur);
  head.add(in(sphere(1, 14, 10).scale(38, 20, 19).rotateZ(-20).translate(138, 205, 0), Cell::Fur));
  head.add(in(sphere(1, 10, 8).scale(18, 15, 15).translate(168, 192, 0), Cell::Hoof));
  Mesh reference = body;
  reference.add(legs).add(head);
  const Poly outline = hullOf({&body, &legs, &head}, 16);

  // What is drawn: a neck rising from the shoulders, legs tapering from the body to
  // slim ankles with a bend at the knee, small hooves.
  Mesh m = in(sphere(1, 24, 16).scale(100, 55, 42).translate(0, 150, 0), Cell::Fur);
  for (float x : {-65.0f, 65.0f})
    for (float z : {-22.0f, 22.0f}) {
      const float knee = x < 0 ? -5.0f : 4.0f;
      m.add(in(sweep({{{x, 128, z}, 13, 12}, {{x + knee, 62, z}, 7, 7}, {{x, 14, z}, 5, 5}}, 10), Cell::Fur));
      m.add(in(cone(8, 6, 0, 12, 10).translate(x, 0, z), Cell::Hoof));
    }
  m.add(in(sweep(taper(bend({55, 165, 0}, {95, 178, 0}, {128, 204, 0}, 8), 28, 15), 14), Cell::Fur));
  m.add(in(sphere(1, 16, 12).scale(38, 20, 19).rotateZ(-20).translate(138, 205, 0), Cell::Fur));
  m.add(in(sphere(1, 12, 10).scale(18, 15, 15).translate(168, 192, 0), Cell::Hoof));
  const Poly palm =
      ccw({{0, 0}, {12, 0}, {26, 14}, {44, 30}, {36, 32}, {34, 46}, {24, 36}, {20, 52}, {12, 36}, {2, 46}, {-2, 24}});
  for (float z : {-16.0f, 16.0f}) {
    m.add(in(sphere(3.6f, 8, 6).translate(152, 212, z), Cell::White));
    m.add(in(sphere(1.8f, 6, 4).translate(154, 212.5f, z * 1.2f), Cell::Black));
    m.add(in(bevelSlab(palm, -2, 2, 0.8f).translate(118, 218, z), Cell::Antler));
  }
  m.add(in(sphere(1, 8, 6).scale(10, 16, 8).rotateZ(30).translate(-100, 168, 0), Cell::Fur));
  // The antlers and tail reached as far as they do now, so the reference spans them too.
  for (float z : {-16.0f, 16.0f}) reference.add(extrude(palm, -2, 2).translate(118, 218, z));
  reference.add(sphere(1, 8, 6).scale(10, 16, 8).rotateZ(30).translate(-100, 168, 0));
  Model model = single("moose", m, kPropSheet, outline);
  float lo[3], hi[3];
  reference.bounds(lo, hi);
  const float cx = (lo[0] + hi[0]) / 2, cy = (lo[1] + hi[1]) / 2;
  model.parts[0].mesh.translate(-cx, -cy, 0);
  model.outline = translated(model.outline, -cx, -cy);
  return model;
}

// A gate the bike rides past: two posts with a crossbar, a red lamp lit while the gate
// waits and a green one once it is checked, and a barrier that lifts over frames 0 to 14.
Model checkpoint(Cell postColour, Cell barColour) {
  Model model;
  Part handle =
      part("le_checkpoint_active_handle_01",
           in(box(128, 9, 6).translate(66, 0, 0).add(box(14, 14, 7).translate(-7, 0, 0)), Cell::Barrier), kPropSheet);
  // Low enough that the lifted barrier clears the crossbar.
  handle.pivot[0] = -63;
  handle.pivot[1] = 70;
  handle.pivot[2] = 9;
  model.frames = 16;
  for (std::uint32_t f = 0; f < model.frames; ++f) {
    const double t = std::min(1.0, f / 14.0);
    handle.turns.push_back(static_cast<float>(80.0 * (1.0 - (1.0 - t) * (1.0 - t))));
  }
  model.parts.push_back(handle);
  model.parts.push_back(glowing(
      part("le_checkpoint_active_light_02", in(sphere(8, 12, 8).translate(-70, 234, 0), Cell::LampRed), kPropSheet)));
  model.parts.push_back(glowing(
      part("le_checkpoint_active_light_01", in(sphere(8, 12, 8).translate(70, 234, 0), Cell::LampGreen), kPropSheet)));
  // The lettered bar sits between the posts, its ends just inside them, so no face of
  // it lies on a face of a post.
  Mesh frame = box(130, 16, 10, UvMode::stretch).translate(0, 212, 0).uvInto(stripRect(Strip::Checkpoint));
  (void)barColour;
  for (float x : {-70.0f, 70.0f}) {
    frame.add(in(box(14, 220, 14).translate(x, 110, 0), postColour));
    frame.add(in(box(30, 8, 30).translate(x, 4, 0), Cell::Steel));
    frame.add(in(cylinder(7, 6, 12).translate(x, 223, 0), Cell::Steel));
  }
  model.parts.push_back(part("le_checkpoint_frame_01", frame, kPropSheet));
  model.outline = rectPoly(-80, 0, 80, 242);
  model.outlineNode = "lee_checkpoint_01";
  return model;
}

// A five-pointed star of outer radius r, counter-clockwise, a point upwards.
Poly starPoly(float r, float inner) {
  Poly p;
  for (int k = 0; k < 10; ++k) {
    const double a = kPi / 2 + kPi * k / 5;
    const float q = k % 2 ? inner : r;
    p.push_back({static_cast<float>(q * std::cos(a)), static_cast<float>(q * std::sin(a))});
  }
  return p;
}

Model coin() {
  // A raised rim round a sunken face, a star struck on each side.
  const std::vector<Vec2> profile = {{0, -1.6f}, {16.5f, -1.6f}, {18, -2.5f}, {20.5f, -2.5f}, {22, -1.2f},
                                     {22, 1.2f}, {20.5f, 2.5f},  {18, 2.5f},  {16.5f, 1.6f},  {0, 1.6f}};
  Mesh m = lathe(profile, 32, false).rotateX(90);
  smoothNormals(m, 40);
  m.uvInto(cellRect(Cell::Gold));
  for (float side : {-1.0f, 1.0f}) {
    Mesh star = bevelSlab(starPoly(11, 4.6f), 1.2f, 2.4f, 0.5f);
    if (side < 0) star.rotateY(180);
    sideUv(star, -11, -11, 11, 11, cellRect(Cell::Gold));
    m.add(star);
  }
  return single("gold_coin_01", std::move(m), kPropSheet, ellipsePoly(0, 0, 22, 22, 12));
}

Model jetpack() {
  Model model;
  Mesh flame;
  Mesh pack = in(box(34, 44, 5).translate(0, 2, -10), Cell::DarkWood);
  for (float x : {-11.0f, 11.0f}) {
    pack.add(in(cylinder(9, 40, 14).translate(x, 2, 0), Cell::RedPaint));
    pack.add(in(sphere(9, 14, 8).translate(x, 22, 0), Cell::RedPaint));
    pack.add(in(cone(5, 3.5f, 0, 6, 10).rotateZ(180).translate(x, -18, 0), Cell::Steel));
    flame.add(in(cone(4.5f, 0, 0, 18, 10).rotateZ(180).translate(x, -24, 0), Cell::Flame));
  }
  for (float y : {12.0f, -8.0f}) pack.add(in(box(38, 4, 20).translate(0, y, -2), Cell::Black));
  model.parts.push_back(glowing(part("le_jetpack_01-submesh1", flame, kPropSheet)));
  model.parts.push_back(part("le_jetpack_01", pack, kPropSheet));
  model.outline = hullOf({&pack}, 10);
  model.outlineNode = "lee_jetpack_01";
  centre(model);
  return model;
}

// A signpost: the board shows the picture the player picks, the post and frame are wood.
Model sign() {
  Model model;
  model.parts.push_back(part("le_sign_board_01", box(120, 70, 4, UvMode::stretch).translate(0, 150, 0), kMaterialWood));
  Mesh wood = box(10, 112, 10).translate(0, 56, 0);
  wood.add(box(132, 6, 8).translate(0, 188, 0)).add(box(132, 6, 8).translate(0, 112, 0));
  for (float x : {-63.0f, 63.0f}) wood.add(box(6, 70, 8).translate(x, 150, 0));
  model.parts.push_back(part("le_sign_wood_01", in(wood, Cell::LightWood), kPropSheet));
  model.outline = {{-5, 0}, {5, 0}, {5, 109}, {66, 109}, {66, 191}, {-66, 191}, {-66, 109}, {-5, 109}};
  model.outlineNode = "lee_sign_01";
  centre(model);
  return model;
}

Model pillar() {
  // Dressed stone at the size of the world; the shaft runs a little into the base and the
  // capital, so no face of it lies on theirs.
  const WorldTexture stone = worldTexture(surfaceRect(Surface::Masonry));
  Mesh m = worldSlab(rectPoly(-42, 0, 42, 24), -42, 42, 2, stone);
  m.add(worldLathe({{0, 20}, {26, 20}, {26, 368}, {0, 368}}, 16, false, stone));
  m.add(worldSlab(rectPoly(-42, 364, 42, 388), -42, 42, 2, stone));
  Poly outline = {{-42, 0},  {42, 0},    {42, 24},   {26, 24},   {26, 364}, {42, 364},
                  {42, 388}, {-42, 388}, {-42, 364}, {-26, 364}, {-26, 24}, {-42, 24}};
  Model model = single("pillar_01", m, kSurfaceSheet, outline);
  centre(model);
  return model;
}

Mesh stoolMesh(int detail) {
  const int segs = detail ? 16 : 8;
  Mesh m = in(cylinder(22, 6, segs).translate(0, 55, 0), Cell::LightWood);
  for (int k = 0; k < 3; ++k) {
    const double a = kPi / 2 + 2 * kPi * k / 3;
    const float top[3] = {static_cast<float>(16 * std::cos(a)), 53, static_cast<float>(16 * std::sin(a))};
    const float foot[3] = {static_cast<float>(24 * std::cos(a)), 0, static_cast<float>(24 * std::sin(a))};
    m.add(in(rod(top, foot, 2.5f, detail ? 8 : 5), Cell::DarkWood));
  }
  m.add(in(torus(20.5f, 1.4f, segs, 6).translate(0, 20, 0), Cell::DarkWood));
  return m;
}

Model stool(int detail) {
  Mesh m = stoolMesh(detail);
  Model model = single("stool_01", m, kPropSheet, hullOf({&m}, 10));
  centre(model);
  return model;
}

// The golden figure. The game stands it up by a quarter turn about x, so it is built
// upright and laid along -z.
Model goldenFigure() {
  const std::vector<Vec2> bodyProfile = {{0, 0}, {12, 2}, {16, 14}, {14, 28}, {9, 36}, {0, 38}};
  Mesh figure = in(lathe(bodyProfile, 16, true), Cell::Gold);
  figure.add(in(sphere(13, 16, 10).translate(0, 50, 0), Cell::Gold));
  for (float x : {-1.0f, 1.0f}) {
    const float shoulder[3] = {14 * x, 28, 0}, hand[3] = {22 * x, 15, 2};
    figure.add(in(rod(shoulder, hand, 3.5f, 8), Cell::Gold));
    figure.add(in(sphere(1, 8, 6).scale(7, 4, 9).translate(7 * x, 1, 3), Cell::Gold));
    figure.add(in(sphere(2.2f, 6, 4).translate(5 * x, 53, 11.5f), Cell::Black));
  }
  Mesh halo = in(torus(11, 1.6f, 20, 8).translate(0, 70, 0), Cell::Halo);
  Model model;
  model.parts.push_back(glowing(part("le_goldenpellino_Glow", halo, kPropSheet)));
  model.parts.push_back(part("le_goldenpellino_01", figure, kPropSheet));
  model.outline = hullOf({&figure, &halo}, 12);
  model.outlineNode = "lee_goldenpellino_01";
  centre(model);
  // The outline stays upright: the physics takes it as it is, without the game's turn.
  for (Part& p : model.parts) p.mesh.rotateX(-90);
  return model;
}

Model tube() {
  // A concrete pipe lying across the track; it rolls as its outer circle.
  const std::vector<Vec2> profile = {{82, -90}, {100, -90}, {100, 90}, {82, 90}};
  Mesh m = worldLathe(profile, 32, true, worldTexture(surfaceRect(Surface::Concrete))).rotateX(90);
  return single("tube_01", std::move(m), kSurfaceSheet, ellipsePoly(0, 0, 100, 100, 24));
}

Model tavern() {
  Model model;
  Mesh hat = in(cylinder(34, 60, 20).translate(0, 466, 0), Cell::Black);
  hat.add(in(cylinder(56, 6, 20).translate(0, 436, 0), Cell::Black));
  hat.add(in(cylinder(34.5f, 10, 20).translate(0, 446, 0), Cell::RedPaint));
  Mesh counter = in(box(150, 60, 40).translate(-160, 30, 178), Cell::DarkWood);
  counter.add(in(box(160, 6, 48).translate(-160, 63, 178), Cell::LightWood));
  Mesh mug = in(cylinder(8, 16, 12).translate(-130, 74, 178), Cell::Antler);
  mug.add(in(torus(5, 1.5f, 10, 6).rotateX(90).translate(-121, 74, 178), Cell::Antler));
  Mesh stoolPart = stoolMesh(0).scale(0.9f, 0.9f, 0.9f).translate(-80, 0, 215);
  // The painted front once over the front and back; planks, roof tiles and stone at the
  // size of the world.
  WorldTexture walls = worldTexture(tavernRect(TavernCell::Front));
  walls.around = tavernRect(TavernCell::Planks);
  walls.pictureFaces = true;
  Mesh house = worldSlab(rectPoly(-260, 0, 260, 270), -150, 150, 3, walls);
  WorldTexture roof = worldTexture(tavernRect(TavernCell::Planks));
  roof.around = tavernRect(TavernCell::Roof);
  house.add(worldSlab({{-300, 262}, {300, 262}, {0, 430}}, -170, 170, 3, roof));
  house.add(worldSlab(rectPoly(130, 345, 170, 435), -80, -40, 2, worldTexture(tavernRect(TavernCell::Stone))));
  model.parts.push_back(part("le_Tavern-Hat", hat, kPropSheet));
  model.parts.push_back(part("le_Tavern-Counter", counter, kPropSheet));
  model.parts.push_back(part("le_Tavern-Mug", mug, kPropSheet));
  model.parts.push_back(part("le_Tavern-Stool-05", stoolPart, kPropSheet));
  model.parts.push_back(part("le_Tavern-House", house, kTavernSheet));
  model.outline = {{-260, 0}, {260, 0}, {260, 262}, {300, 262}, {0, 430}, {-300, 262}, {-260, 262}};
  model.outlineNode = "lee_tavern_01";
  centre(model);
  return model;
}

// Start and finish markers: an arch behind the track, origin on the ground where the
// line is; no collision node.
Model gate(const std::string& name, Cell postColour, Strip banner, float halfWidth, float height) {
  Model model;
  const float z = -60;
  model.parts.push_back(
      part(name + "_banner",
           box(2 * halfWidth - 8, 44, 6, UvMode::stretch).translate(0, height - 30, z).uvInto(stripRect(banner)),
           kPropSheet));
  Mesh posts;
  for (float x : {-halfWidth, halfWidth}) {
    posts.add(in(box(14, height, 14).translate(x, height / 2, z), postColour));
    posts.add(in(box(28, 8, 28).translate(x, 4, z), Cell::Steel));
  }
  model.parts.push_back(part(name, posts, kPropSheet));
  return model;
}

// A broken-off piece for the debris of smashed props, its edges bevelled. Pumpkin
// pieces are bits of the shell, curved as the pumpkin was (radius 30); ice stays flat.
Model piece(const std::string& name, Poly outline, float thickness, Mesh extra, const std::string& texture) {
  outline = ccw(std::move(outline));
  Mesh m = bevelSlab(outline, -thickness / 2, thickness / 2, std::min(1.2f, thickness * 0.2f));
  float lo[3], hi[3];
  m.bounds(lo, hi);
  if (texture == kPropSheet) {
    constexpr float kShellRadius = 30;
    for (Vertex& v : m.vertices) v.p[2] -= (v.p[0] * v.p[0] + v.p[1] * v.p[1]) / (2 * kShellRadius);
    smoothNormals(m, 40);
    sideUv(m, lo[0], lo[1], hi[0], hi[1], cellRect(Cell::Pumpkin));
  } else {
    sideUv(m, lo[0], lo[1], hi[0], hi[1], {});
  }
  m.add(extra);
  Model model;
  model.parts.push_back(part(name, m, texture));
  centre(model);
  return model;
}

}  // namespace

std::vector<ModelFile> levelObjectModels() {
  std::vector<ModelFile> out;
  auto add = [&out](std::vector<std::string> names, Model model) {
    out.push_back({std::move(names), std::move(model)});
  };

  add({"le_box_02.pod"}, crate("box_02", 40, 40, 40));
  add({"le_box_01.pod"}, crate("box_01", 100, 100, 100));
  add({"le_box_03.pod"}, crate("box_03", 150, 150, 120));
  add({"le_box_04.pod"}, crate("box_04", 50, 50, 50));
  add({"le_box_10.pod"}, crate("box_10", 100, 100, 100));
  add({"le_box_11.pod"}, crate("box_11", 200, 100, 100));
  add({"le_box_12.pod"}, crate("box_12", 100, 200, 100));
  add({"le_box_13.pod"}, crate("box_13", 50, 50, 50));
  add({"le_plank_01.pod"}, crate("plank_01", 400, 20, 80));
  add({"le_plank_02.pod"}, crate("plank_02", 800, 20, 80));
  add({"le_plank_10.pod"}, crate("plank_10", 400, 25, 100));
  add({"le_plank_11.pod"}, crate("plank_11", 800, 25, 100));
  add({"le_ramp_01.pod"}, ramp("ramp_01", rampPoly(150, 45), 40));
  add({"le_ramp_04.pod"}, ramp("ramp_04", rampPoly(300, 22.5f), 40));
  add({"le_ramp_10.pod"}, ramp("ramp_10", rampPoly(400, 22.5f), 120));
  add({"le_ramp_11.pod"}, ramp("ramp_11", rampPoly(200, 45), 120));
  add({"le_ramp_12.pod"}, ramp("ramp_12", quarterPipe(200, 25, 12), 120));
  add({"le_ramp_13.pod"}, ramp("ramp_13", mildRamp(400, 120, 10), 120));
  add({"le_ramp_03.pod"}, ramp("ramp_03", mildRamp(300, 80, 8), 100));
  add({"le_ramp_02.pod"}, slab("ramp_02", {{0, 0}, {600, 0}, {400, 100}, {200, 100}}, 120, kMaterialWood, 1.5f,
                               {{0, 0}, {600, 0}, {600, kLip}, {400, 100}, {200, 100}, {0, kLip}}));
  add({"le_triangle_01.pod"}, slab("triangle_01", {{0, 0}, {200, 0}, {100, 100}}, 100, kMaterialWood));
  add({"le_triangle_10.pod"}, slab("triangle_10", {{0, 0}, {200, 0}, {100, 100}}, 120, kMaterialWood));
  add({"le_corner_01.pod"}, slab("corner_01", quarterDisc(100, 8), 100, kMaterialWood));
  add({"le_corner_10.pod"}, slab("corner_10", quarterDisc(100, 8), 120, kMaterialWood));
  add({"le_backwall_01.pod"}, slab("backwall_01", rectPoly(0, 0, 400, 300), 20, kMaterialRock));
  add({"le_backwall_10.pod"}, slab("backwall_10", rectPoly(0, 0, 500, 320), 20, kMaterialRock));
  add({"le_tavern_n.pod"}, tavern());
  add({"le_barrel_01.pod"}, barrel());
  add({"le_bomb_01.pod"}, bomb(1));
  add({"le_bomb_01_low.pod"}, bomb(0));
  add({"le_pumpkin_01.pod"}, pumpkin("pumpkin_01", Cell::Pumpkin, false, 1));
  add({"le_pumpkin_01_lowpoly.pod"}, pumpkin("pumpkin_01", Cell::Pumpkin, false, 0));
  add({"le_bombkin_01.pod"}, pumpkin("bombkin_01", Cell::Bombkin, true, 1));
  add({"le_bombkin_01_lowpoly.pod"}, pumpkin("bombkin_01", Cell::Bombkin, true, 0));
  // The palette and the element catalogue name this animal's files differently.
  add({"le_tarvik_01.pod", "le_sheep_01.pod"}, tarvik(1));
  add({"le_tarvik_01_lowpoly.pod", "le_sheep_01_lowpoly.pod"}, tarvik(0));
  add({"le_moose.pod"}, moose());
  add({"le_checkpoint_animated_01.pod"}, checkpoint(Cell::GateBlue, Cell::GateWhite));
  add({"le_checkpoint_animated_02.pod"}, checkpoint(Cell::GatePurple, Cell::GateLime));
  add({"le_coin_gold_lowpoly.pod"}, coin());
  add({"le_jetpack_01.pod"}, jetpack());
  add({"le_sign.pod"}, sign());
  add({"le_pillar_01.pod"}, pillar());
  add({"le_stool_01_n.pod"}, stool(1));
  add({"le_stool_01_lowpoly_n.pod"}, stool(0));
  add({"le_goldenpellino.pod"}, goldenFigure());
  add({"le_giantpumpkin_01.pod"}, giantPumpkin());
  add({"le_tube_01_n.pod"}, tube());
  add({"le_start.pod"}, gate("le_start_01", Cell::GateWhite, Strip::Start, 80, 240));
  add({"le_finish_02.pod"}, gate("le_finish_02", Cell::RedPaint, Strip::Finish, 95, 260));

  add({"le_pumpkin_piece_01.pod"},
      piece("le_pumpkin_piece_01", {{-10, -6}, {9, -8}, {12, 4}, {-2, 9}, {-11, 3}}, 6, {}, kPropSheet));
  add({"le_pumpkin_piece_02.pod"},
      piece("le_pumpkin_piece_02", {{-8, -8}, {10, -4}, {6, 8}, {-9, 5}}, 6, {}, kPropSheet));
  add({"le_pumpkin_piece_03.pod"}, piece("le_pumpkin_piece_03", {{-12, -5}, {12, -6}, {8, 6}, {-6, 8}}, 6,
                                         in(cone(2.2f, 1.6f, 6, 16, 8), Cell::Stem), kPropSheet));
  add({"le_ice_piece_01.pod"}, piece("le_ice_piece_01", {{-9, -9}, {10, -6}, {7, 10}, {-6, 8}}, 10, {}, kMaterialIce));
  add({"le_ice_piece_02.pod"},
      piece("le_ice_piece_02", {{-12, -4}, {0, -10}, {12, -2}, {4, 9}, {-8, 7}}, 8, {}, kMaterialIce));
  add({"le_ice_piece_03.pod"}, piece("le_ice_piece_03", {{-6, -12}, {7, -10}, {9, 12}, {-7, 6}}, 12, {}, kMaterialIce));
  return out;
}

}  // namespace assetgen
