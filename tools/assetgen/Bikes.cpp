// The six bikes. Every bike shares the physics of the frame body and its two wheels
// (RiderFrame.h), so they share a skeleton: hubs, the fork's line of travel, the
// handlebar grips where the rider's hands are held and the foot pegs under the feet.
// What differs is the styling: tank, seat, fenders, lamps, exhaust and trim.
#include <cmath>
#include <optional>

#include "tools/assetgen/Characters.h"
#include "tools/assetgen/RiderFrame.h"
#include "tools/assetgen/Shapes.h"

namespace assetgen {
using namespace tex;

namespace {

namespace rf = riderframe;
constexpr float kPi = 3.14159265f;

Mesh in(Mesh m, const UvRect& r) { return m.uvInto(r); }

// A point on the fork's line, `t` units up from the front hub, in the body's frame.
Vec3 fork(float t, float z) {
  return {rf::kFrontHub[0] + rf::kFrontTravel[0] * t, rf::kFrontHub[1] + rf::kFrontTravel[1] * t, z};
}

Mesh tube(std::vector<Vec3> points, float r, const UvRect& cell, int sides = 10) {
  return in(sweep(taper(points, r, r), sides), cell);
}

// A rounded box turned about z by `degrees` and moved to (x, y, z).
Mesh blob(float x, float y, float z, float rx, float ry, float rz, float e, float degrees, const UvRect& cell) {
  return in(roundBox(rx, ry, rz, e, 20, 12), cell).rotateZ(degrees).translate(x, y, z);
}

// A disc about the z axis: radius r, thickness t, at (x, y, z). `teeth` > 0 cuts a
// sprocket's teeth into its edge.
Mesh disc(float x, float y, float z, float r, float t, const UvRect& cell, int teeth = 0) {
  const std::vector<Vec2> profile = {{0, -t / 2}, {r, -t / 2}, {r, t / 2}, {0, t / 2}};
  // A sprocket's teeth follow the columns (four a tooth): it keeps its count at any detail.
  std::optional<DetailScope> full;
  if (teeth) full.emplace(1.0f);
  Mesh m = lathe(profile, teeth ? 4 * teeth : 32, false, false, [teeth](float u, float) {
    if (!teeth) return 1.0f;
    return std::fmod(u * teeth, 1.0f) < 0.5f ? 1.0f : 0.86f;
  });
  smoothNormals(m, 40);
  return in(std::move(m), cell).rotateX(90).translate(x, y, z);
}

// A coil spring round the line a-b.
Mesh spring(Vec3 a, Vec3 b, float radius, float wire, int turns, const UvRect& cell) {
  const Vec3 d = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  const Vec3 t = {d[0] / len, d[1] / len, d[2] / len};
  const Vec3 n = {-t[1], t[0], 0}, k = {0, 0, 1};
  std::vector<Vec3> points;
  const int steps = turns * detailed(10, 4);
  for (int s = 0; s <= steps; ++s) {
    const float f = float(s) / steps, a2 = 2 * kPi * turns * f;
    const float c = std::cos(a2) * radius, sn = std::sin(a2) * radius;
    points.push_back({a[0] + d[0] * f + n[0] * c + k[0] * sn, a[1] + d[1] * f + n[1] * c + k[1] * sn,
                      a[2] + d[2] * f + n[2] * c + k[2] * sn});
  }
  return in(sweep(taper(points, wire, wire), 6, TubeEnd::round, {t[0], t[1], t[2]}), cell);
}

// The wheel: knobbly tyre, rim, spokes (wire or cast) and hub, round the origin with its
// axle along z. The tyre's knobs reach exactly the rolling radius.
Mesh wheel(float radius, int rimCell, bool cast, bool brakeDisc) {
  const Sheet s = wheelSheet();
  const float knob = 1.2f, outer = radius - knob, inner = radius - 7.0f, half = 4.6f;
  std::vector<Vec2> section = {{inner, -half + 0.8f},        {inner + 0.8f, -half}, {outer - 1.4f, -half},
                               {outer - 0.3f, -half + 0.7f}, {outer, -half + 1.8f}, {outer, half - 1.8f},
                               {outer - 0.3f, half - 0.7f},  {outer - 1.4f, half},  {inner + 0.8f, half},
                               {inner, half - 0.8f}};
  // Drawn small, the tyre's section loses the chamfers of its corners (under a unit)
  // and keeps the knobs and the crown.
  if (currentDetail() < 1.0f)
    section = {{inner, -half},       {outer - 1.4f, -half}, {outer, -half + 1.8f},
               {outer, half - 1.8f}, {outer - 1.4f, half},  {inner, half}};
  const int knobs = 24, segments = 4 * knobs;
  // The knobs follow the columns (two raised, two not), so the tyre keeps its full count
  // at any detail.
  Mesh tyre = [&] {
    const DetailScope full(1.0f);
    return lathe(section, segments, true, true);
  }();
  // Knobs: the crown's points at every other pair of columns stand out to full radius.
  for (Vertex& v : tyre.vertices) {
    const float r = std::hypot(v.p[0], v.p[2]);
    if (r < outer - 0.35f) continue;
    const float phi = std::atan2(-v.p[2], v.p[0]);
    const float f = std::fmod(phi / (2 * kPi) * knobs + 8.0f + 0.01f, 1.0f);
    const float up = f < 0.5f ? (r + knob) / r : 1.0f;
    v.p[0] *= up;
    v.p[2] *= up;
  }
  // The crown takes the tread, the walls their plain rubber.
  for (Vertex& v : tyre.vertices) {
    const float r = std::hypot(v.p[0], v.p[2]);
    const UvRect& cell = r > outer - 0.4f ? s.cell(kTread) : s.cell(kSidewall);
    v.uv[0] = cell.u0 + (cell.u1 - cell.u0) * v.uv[0];
    v.uv[1] = cell.v0 + (cell.v1 - cell.v0) * (0.5f + v.p[1] / (2 * half));
  }
  smoothNormals(tyre, 45);
  Mesh m = tyre.rotateX(90);

  const float rimIn = inner - 2.6f;
  const std::vector<Vec2> rimSection = {{rimIn, -2.6f}, {inner + 0.3f, -3.0f}, {inner + 0.3f, 3.0f}, {rimIn, 2.6f}};
  Mesh rim = lathe(rimSection, 64, false, true);
  smoothNormals(rim, 50);
  m.add(in(std::move(rim), s.cell(rimCell)).rotateX(90));

  const Vec3 hub = {0, 0, 0};
  if (cast) {
    for (int k = 0; k < 5; ++k) {
      const float a = 2 * kPi * k / 5 + 0.3f;
      const Vec3 p = {std::cos(a) * (rimIn + 0.8f), std::sin(a) * (rimIn + 0.8f), 0};
      const Vec3 q = {std::cos(a + 0.25f) * 9.0f, std::sin(a + 0.25f) * 9.0f, 0};
      m.add(in(sweep({{hub, 2.2f, 1.6f}, {q, 1.8f, 1.3f}, {p, 1.6f, 1.2f}}, 8), s.cell(rimCell)));
    }
  } else {
    const int spokes = 24;
    for (int k = 0; k < spokes; ++k) {
      const float a = 2 * kPi * k / spokes, side = k % 2 ? 1.0f : -1.0f;
      const float b = a + side * 0.35f;
      const Vec3 p = {std::cos(a) * 3.6f, std::sin(a) * 3.6f, 2.6f * side};
      const Vec3 q = {std::cos(b) * (rimIn + 0.6f), std::sin(b) * (rimIn + 0.6f), 1.2f * side};
      m.add(in(sweep({{p, 0.45f, 0.45f}, {q, 0.45f, 0.45f}}, 5, TubeEnd::flat), s.cell(kSpoke)));
    }
  }
  m.add(in(cylinder(4.2f, 9.0f, 20), s.cell(kHub)).rotateX(90));
  if (brakeDisc) m.add(disc(0, 0, 5.0f, 9.5f, 0.8f, s.cell(kDisc)));
  return m;
}

Part part(const std::string& node, Mesh mesh, const std::string& texture) {
  Part p;
  p.node = node;
  p.mesh = std::move(mesh);
  p.texture = texture;
  return p;
}

}  // namespace

Model bikeModel(const Character& c, int index) {
  const Sheet s = bikeSheet(c);
  const std::string tex = bikeSheetName(c);
  const BikeStyle style = c.bike;
  const bool chromeFrame = style == BikeStyle::cruiser || style == BikeStyle::cafe || style == BikeStyle::sleigh;
  const UvRect frameCell = s.cell(chromeFrame ? kChrome : style == BikeStyle::spiky ? kPaint2 : kDarkMetal);
  const UvRect paint = s.cell(kPaint), paint2 = s.cell(kPaint2), trim = s.cell(kTrim);

  Mesh body;
  // Frame: backbone from the steering head to under the seat, the down tube to the
  // engine's front and the cradle under it, and the seat rails.
  body.add(tube({fork(58, 0), {8, 9, 0}, {-38, 5, 0}}, 2.2f, frameCell));
  body.add(tube({fork(50, 0), {20, -6, 0}, {12, -21, 0}}, 2.2f, frameCell));
  for (float z : {-5.0f, 5.0f}) {
    body.add(tube({{12, -21, z}, {-14, -23, z}, {-26, -12, z}, {-30, 4, z}}, 1.8f, frameCell));
    body.add(tube({{-30, 4, z}, {-56, 2, z}}, 1.5f, frameCell));
  }
  // Steering head, stanchions and clamps: the fork's upper half, in the frame.
  body.add(in(capsule(fork(44, 0), fork(61, 0), 3.2f), s.cell(kDarkMetal)));
  for (float z : {-5.5f, 5.5f}) body.add(in(capsule(fork(22, z), fork(60, z), 1.8f), s.cell(kChrome)));
  for (float t : {49.0f, 59.0f}) {
    const Vec3 p = fork(t, 0);
    body.add(blob(p[0], p[1], 0, 3.6f, 2.0f, 8.0f, 0.3f, -30, s.cell(kAlloy)));
  }
  // Handlebar: from the stem over the top clamp out to the grips where the hands are.
  const Vec3 stem = fork(61, 0);
  body.add(tube({stem, {stem[0] - 1, stem[1] + 5, 0}}, 1.6f, s.cell(kAlloy)));
  const float lift = style == BikeStyle::cruiser ? 7.0f : 0.0f;
  const float bx = stem[0] - 1, by = stem[1] + 5;
  std::vector<Vec3> bar;
  for (int k = -6; k <= 6; ++k) {
    const float z = 4.4f * k, f = std::abs(z) / 26.0f;
    const float hump = lift * std::sin(std::min(1.0f, f * 1.4f) * kPi);
    bar.push_back({bx + (16 - bx) * f * f, by + (32 - by) * f + hump, z});
  }
  body.add(in(sweep(taper(bar, 1.3f, 1.3f), 8, TubeEnd::round, {1, 0, 0}), s.cell(kChrome)));
  for (float z : {-1.0f, 1.0f}) {
    body.add(in(capsule({16, 32, z * 18}, {16, 32, z * 27}, 2.1f), s.cell(kRubber)));
    body.add(tube({{bx + 2, by + 1, z * 10}, {21, 35, z * 17}}, 0.5f, s.cell(kDarkMetal), 5));  // levers
  }

  // Engine: crankcase, cylinder with fins, side cover, carburettor.
  const Poly crank = {{-24, -10}, {-21, -22}, {16, -22}, {23, -12}, {14, -1}, {-14, 1}};
  body.add(in(bevelSlab(crank, -7.5f, 7.5f, 1.5f), s.cell(kAlloy)));
  body.add(blob(6, -2, 0, 7.5f, 9.5f, 6.5f, 0.3f, -25, s.cell(kFins)));
  body.add(blob(7, 7, 0, 6, 2.4f, 7.0f, 0.3f, -25, s.cell(kAlloy)));
  body.add(disc(-5, -13, 8.2f, 7.5f, 1.6f, s.cell(kAlloy)));
  body.add(disc(-5, -13, -8.2f, 6.0f, 1.6f, s.cell(kAlloy)));
  body.add(blob(-7, 0, 5, 3.5f, 3, 3.5f, 0.6f, 0, s.cell(kDarkMetal)));
  // Swing-arm pivot plates and chain guard, where the frame holds the swing arm.
  for (float z : {-6.5f, 6.5f})
    body.add(in(sweep({{{-12, -8, z}, 5.0f, 1.2f}, {{-36, -21, z}, 3.5f, 1.2f}}, 10), s.cell(kDarkMetal)));
  // Foot pegs under the rider's feet.
  for (float z : {-1.0f, 1.0f}) body.add(in(capsule({-10, -24, z * 5}, {-10, -24, z * 19}, 1.6f), s.cell(kRubber)));
  // Rear shock with its spring, from the swing arm to the seat rails.
  body.add(in(capsule({-40, -14, 0}, {-28, 3, 0}, 1.3f), s.cell(kChrome)));
  body.add(spring({-38.5f, -11.5f, 0}, {-30, 0.5f, 0}, 2.6f, 0.7f, 6, paint2));

  // Exhaust on the camera's side: header round the engine's front to a silencer.
  const std::vector<Vec3> header = {{10, -5, 5},    {19, -11, 8},   {17, -22, 9}, {2, -26, 9.5f},
                                    {-20, -24, 10}, {-34, -12, 10}, {-42, -5, 10}};
  body.add(in(sweep(taper(header, 1.8f, 1.9f), 10), s.cell(kExhaust)));
  const float canTail = style == BikeStyle::cafe ? -70.0f : -64.0f;
  body.add(in(capsule({-36, -8, 10}, {canTail, 2, 10}, 3.6f, 14), s.cell(kExhaust)));

  // Tank with its decal, seat.
  // The tank rises towards the steering head, over the frame's front piece.
  float tankRx = 16, tankRy = 9.5f, tankE = 0.5f;
  if (style == BikeStyle::cruiser) tankRx = 17, tankRy = 10, tankE = 0.7f;
  if (style == BikeStyle::motocross || style == BikeStyle::trial) tankRy = 9, tankE = 0.4f;
  Mesh tank = roundBox(tankRx, tankRy, 9.5f, tankE, 24, 14);
  tank.rotateZ(14).translate(9, 15, 0);
  float lo[3], hi[3];
  tank.bounds(lo, hi);
  sideUv(tank, lo[0], lo[1], hi[0], hi[1], s.decal(0));
  body.add(tank);
  const float seatLen = style == BikeStyle::cafe ? 16.0f : 21.0f;
  body.add(blob(-30, 8, 0, seatLen, 3.2f, 8.5f, 0.35f, 2, s.cell(kSeat)));
  if (style == BikeStyle::cafe) body.add(blob(-50, 11, 0, 5, 5, 8, 0.5f, -20, paint));  // seat hump

  // Tail: the rear fender running back from under the seat, a tail lamp at its end.
  std::vector<Vec3> tail;
  const float drop = style == BikeStyle::cruiser ? 12.0f : 6.0f;
  for (int k = 0; k <= 8; ++k) {
    const float f = k / 8.0f;
    tail.push_back({-34 - 42 * f, 4 - drop * f * f, 0});
  }
  std::vector<Station> tailStations;
  for (const Vec3& p : tail) tailStations.push_back({p, 2.2f, 6.5f});
  body.add(in(sweep(tailStations, 12), paint));
  body.add(blob(tail.back()[0] + 2, tail.back()[1] + 1.5f, 0, 2.2f, 1.6f, 3.5f, 0.5f, 0, s.cell(kTailLamp)));
  // Side plates under the seat with the character's lettering.
  for (float z : {-1.0f, 1.0f}) {
    const Poly plate = {{-50, -6}, {-28, -9}, {-24, 4}, {-46, 5}};
    Mesh p = bevelSlab(plate, z > 0 ? 7.5f : -10.0f, z > 0 ? 10.0f : -7.5f, 0.8f);
    sideUv(p, -50, -9, -24, 5, s.decal(1));
    body.add(p);
  }

  // Front: a lamp for the road bikes, a number plate for the off-road ones.
  const Vec3 lampAt = fork(47, 0);
  switch (style) {
    case BikeStyle::cruiser:
    case BikeStyle::sleigh:
      body.add(blob(lampAt[0] + 6, lampAt[1], 0, 5.5f, 5.5f, 5.5f, 0.9f, 0, s.cell(kChrome)));
      body.add(blob(lampAt[0] + 10.5f, lampAt[1], 0, 1.4f, 4.4f, 4.4f, 0.8f, 0, s.cell(kLamp)));
      break;
    case BikeStyle::cafe:
      body.add(blob(lampAt[0] + 6, lampAt[1] + 2, 0, 8, 9, 9, 0.8f, -20, paint));
      body.add(blob(lampAt[0] + 13, lampAt[1], 0, 1.4f, 5, 5, 0.8f, -20, s.cell(kLamp)));
      break;
    default:
      body.add(blob(lampAt[0] + 5, lampAt[1] + 3, 0, 1.2f, 9, 8, 0.5f, -30, paint2));
      break;
  }

  // Character trim.
  switch (style) {
    case BikeStyle::cruiser:  // sissy bar behind the seat
      body.add(tube({{-46, 4, -6}, {-52, 24, -6}, {-56, 30, 0}, {-52, 24, 6}, {-46, 4, 6}}, 1.2f, s.cell(kChrome)));
      body.add(blob(-52, 22, 0, 2.5f, 6, 7, 0.4f, 15, s.cell(kSeat)));
      break;
    case BikeStyle::sleigh:  // a gold runner curling up behind, like a sleigh's
      for (float z : {-7.0f, 7.0f}) {
        std::vector<Vec3> curl;
        for (int k = 0; k <= 24; ++k) {
          const float f = k / 24.0f, a = -kPi / 2 + f * 1.7f * kPi, r = 10 - 6 * f;
          curl.push_back({-66 + 5 * f + r * std::cos(a) * 0.9f, -4 + r + r * std::sin(a), z});
        }
        body.add(in(sweep(taper(curl, 1.4f, 0.8f), 8), trim));
      }
      break;
    case BikeStyle::spiky:  // spikes along the tail and on the tank
      for (int k = 0; k < 4; ++k) {
        const Vec3& p = tail[2 + 2 * k];
        body.add(in(cone(2.2f, 0, 0, 7, 10), trim).rotateZ(20).translate(p[0], p[1] + 0.5f, 0));
      }
      body.add(in(cone(2.0f, 0, 0, 6, 10), trim).rotateZ(-10).translate(4, 21.5f, 0));
      body.add(in(cone(2.0f, 0, 0, 6, 10), trim).rotateZ(-10).translate(12, 20.5f, 0));
      break;
    case BikeStyle::motocross:
    case BikeStyle::trial:  // radiator shrouds beside the tank
      for (float z : {-1.0f, 1.0f}) {
        const Poly shroud = {{10, 0}, {28, 4}, {24, 16}, {12, 14}};
        body.add(in(bevelSlab(shroud, z > 0 ? 8 : -10.5f, z > 0 ? 10.5f : -8, 0.8f), paint));
      }
      break;
    case BikeStyle::cafe:  // a chrome strap over the tank
      body.add(blob(9, 22.5f, 0, 1.6f, 1.0f, 8.0f, 0.5f, -8, s.cell(kChrome)));
      break;
  }

  // Suspension: the fork's lower legs with the front fender ride with the front hub;
  // the swing arm with the sprocket rides with the back hub.
  Mesh front;
  const float fx = rf::kFrontTravel[0], fy = rf::kFrontTravel[1];
  for (float z : {-5.5f, 5.5f})
    front.add(in(capsule({0, 0, z}, {fx * 24, fy * 24, z}, 2.6f), s.cell(chromeFrame ? kChrome : kAlloy)));
  front.add(in(capsule({0, 0, -6}, {0, 0, 6}, 1.4f), s.cell(kAlloy)));
  {
    const float r = rf::kFrontRadius + (style == BikeStyle::cruiser ? 5.0f : 4.0f);
    const float a0 = style == BikeStyle::cruiser ? 0.15f * kPi : 0.3f * kPi, a1 = 0.8f * kPi;
    std::vector<Station> guard;
    for (int k = 0; k <= 12; ++k) {
      const float a = a0 + (a1 - a0) * k / 12.0f;
      guard.push_back({{r * std::cos(a), r * std::sin(a), 0}, 1.0f, 6.0f});
    }
    front.add(in(sweep(guard, 12), style == BikeStyle::spiky ? paint2 : paint));
  }
  Mesh back;
  for (float z : {-6.0f, 6.0f}) {
    std::vector<Station> arm = {{{0, 0, z}, 2.2f, 1.4f}, {{34, 20, z}, 2.6f, 1.6f}};
    back.add(in(sweep(arm, 8), s.cell(chromeFrame ? kChrome : kDarkMetal)));
  }
  back.add(in(capsule({0, 0, -7}, {0, 0, 7}, 1.4f), s.cell(kAlloy)));
  back.add(disc(0, 0, 7.5f, 8.0f, 0.9f, s.cell(kDarkMetal), 20));
  // The chain from the sprocket towards the engine.
  for (float side : {-1.0f, 1.0f}) {
    const Vec3 a = {0, 8.0f * side, 7.5f}, b = {34, 20 + 3.0f * side, 7.5f};
    back.add(in(capsule(a, b, 0.8f, 6), s.cell(kDarkMetal)));
  }

  Model m;
  (void)index;
  m.parts.push_back(part("bike_susp_front", std::move(front), tex));
  m.parts.push_back(part("bike_susp_back", std::move(back), tex));
  m.parts.push_back(
      part("bike_front_wheel", wheel(rf::kFrontRadius, kRim + index, style == BikeStyle::cafe, true), kWheelSheet));
  m.parts.push_back(
      part("bike_back_wheel", wheel(rf::kBackRadius, kRim + index, style == BikeStyle::cafe, false), kWheelSheet));
  m.parts.push_back(part("bike_body", std::move(body), tex));
  return m;
}

}  // namespace assetgen
