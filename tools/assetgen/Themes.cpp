// The six themes' scenery. The base model holds the ground and the ranges of hills
// behind it, one node per tile layer, each tiling seamlessly along x over its own
// width (the background code repeats a layer every width of its node); the elements
// model holds the decorations in tile groups G1..G5, standing on y = 0 so that their
// sway (a shear growing with height) keeps their feet in place. Both carry an "edge"
// node at depth 0, which the loader measures the depth offset from. The bike rides at
// z = 0 on the ground's top, y = 0.
#include <algorithm>
#include <cmath>

#include "tools/assetgen/Shapes.h"
#include "tools/assetgen/TexturePaint.h"
#include "tools/assetgen/Themes.h"

namespace assetgen {
using namespace tex;

namespace {

constexpr float kPi = 3.14159265f;

Mesh in(Mesh m, const UvRect& r) { return m.uvInto(r); }

Part part(const std::string& node, Mesh mesh, const std::string& texture) {
  Part p;
  p.node = node;
  p.mesh = std::move(mesh);
  p.texture = texture;
  return p;
}

enum Decor { kTuft, kBush, kTall, kPost, kFar };
enum ThemeCell {
  kTop,
  kSoil,
  kLayer1,
  kLayer2,
  kLayer3,
  kLayer4,
  kTuftCell,
  kBushCell,
  kTallCell,
  kTrunk,
  kPostCell,
  kFarCell
};

struct Look {
  const char* name;   // as in the file names
  const char* title;  // as in the atlas and texture names
  Rgb top, soil, layers[4], tuft, bush, tall, trunk, post, far;
  float roughness;  // how high the hills rise
  bool caps;        // snow on the ranges
};

const Look kLooks[6] = {
    {"greenhills",
     "GreenHills",
     rgbOf(90, 170, 60),
     rgbOf(120, 84, 50),
     {rgbOf(70, 150, 60), rgbOf(90, 160, 90), rgbOf(110, 160, 140), rgbOf(150, 180, 200)},
     rgbOf(110, 190, 70),
     rgbOf(50, 130, 50),
     rgbOf(40, 120, 50),
     rgbOf(110, 74, 40),
     rgbOf(170, 130, 80),
     rgbOf(250, 250, 255),
     1.0f,
     false},
    {"coldmountains",
     "ColdMountains",
     rgbOf(240, 244, 250),
     rgbOf(110, 110, 120),
     {rgbOf(200, 210, 225), rgbOf(150, 160, 180), rgbOf(130, 140, 170), rgbOf(170, 180, 210)},
     rgbOf(220, 230, 240),
     rgbOf(40, 90, 70),
     rgbOf(30, 80, 60),
     rgbOf(90, 64, 44),
     rgbOf(120, 90, 60),
     rgbOf(240, 244, 255),
     1.8f,
     true},
    {"desert",
     "Desert",
     rgbOf(236, 196, 120),
     rgbOf(200, 150, 90),
     {rgbOf(230, 180, 100), rgbOf(220, 160, 90), rgbOf(200, 140, 100), rgbOf(210, 170, 150)},
     rgbOf(170, 160, 80),
     rgbOf(120, 140, 60),
     rgbOf(70, 140, 70),
     rgbOf(150, 110, 60),
     rgbOf(140, 100, 60),
     rgbOf(250, 240, 220),
     0.9f,
     false},
    {"bluenight",
     "BlueNight",
     rgbOf(40, 60, 110),
     rgbOf(26, 30, 60),
     {rgbOf(30, 50, 100), rgbOf(36, 44, 90), rgbOf(50, 50, 100), rgbOf(70, 60, 120)},
     rgbOf(60, 90, 150),
     rgbOf(30, 60, 110),
     rgbOf(80, 200, 230),
     rgbOf(30, 40, 70),
     rgbOf(60, 60, 90),
     rgbOf(90, 100, 150),
     1.1f,
     false},
    {"hardrocks",
     "HardRocks",
     rgbOf(150, 90, 60),
     rgbOf(110, 60, 40),
     {rgbOf(140, 80, 60), rgbOf(120, 70, 60), rgbOf(130, 90, 80), rgbOf(160, 120, 110)},
     rgbOf(140, 120, 60),
     rgbOf(100, 90, 50),
     rgbOf(120, 70, 50),
     rgbOf(80, 50, 30),
     rgbOf(100, 70, 50),
     rgbOf(230, 200, 180),
     2.0f,
     false},
    {"moon",
     "Moon",
     rgbOf(170, 170, 176),
     rgbOf(110, 110, 118),
     {rgbOf(140, 140, 150), rgbOf(110, 110, 124), rgbOf(90, 90, 106), rgbOf(70, 70, 90)},
     rgbOf(150, 150, 156),
     rgbOf(120, 120, 130),
     rgbOf(200, 200, 210),
     rgbOf(90, 90, 100),
     rgbOf(180, 180, 190),
     rgbOf(120, 170, 240),
     0.7f,
     false},
};

std::string sheetName(const Look& l) { return std::string("Theme-") + l.title + ".png"; }

Sheet themeSheet(const Look& l) {
  Sheet s;
  s.paintCell(kTop, flat(l.top, 0.12f, 31));
  s.paintCell(kSoil, [&](float u, float v, int x, int y) {
    const float strata = 0.9f + 0.1f * std::sin(v * 30 + valueNoise(float(x), float(y), 8, 32) * 4);
    return scaled(flat(l.soil, 0.2f, 33)(u, v, x, y), strata);
  });
  for (int k = 0; k < 4; ++k)
    s.paintCell(kLayer1 + k, [&, k](float u, float v, int x, int y) {
      const Rgb base = flat(l.layers[k], 0.1f, 40 + k)(u, v, x, y);
      if (l.caps && v < 0.3f) return blend(base, rgbOf(250, 252, 255), 1 - v / 0.3f);
      return scaled(base, 1.05f - 0.25f * v);
    });
  s.paintCell(kTuftCell, gloss(l.tuft, 0.2f));
  s.paintCell(kBushCell, flat(l.bush, 0.25f, 50));
  s.paintCell(kTallCell, flat(l.tall, 0.2f, 51));
  s.paintCell(kTrunk, flat(l.trunk, 0.2f, 52));
  s.paintCell(kPostCell, flat(l.post, 0.15f, 53));
  s.paintCell(kFarCell, gloss(l.far, 0.2f));
  return s;
}

// A range of hills: the profile y(x) over one tile (periodic), down to `bottom`, as a
// slab from z0 to z1. Whole periods of sines keep the tile's ends level with each other.
// The texture's shading runs from the crest down to `shadeBottom`; below it the slab keeps
// the colour of the cell's foot.
Mesh range(float width, float base, float height, int seed, float bottom, float shadeBottom, float z0, float z1,
           const UvRect& cell) {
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
  return m;
}

Mesh pine(const Sheet& s, const Look& l, float h, bool cactus) {
  Mesh m;
  if (cactus) {
    m.add(in(capsule({0, 0, 0}, {0, h, 0}, h * 0.09f), s.cell(kTallCell)));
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
  m.add(in(cylinder(h * 0.05f, h * 0.3f, 10), s.cell(kTrunk)).translate(0, h * 0.15f, 0));
  for (int k = 0; k < 3; ++k) {
    const float y0 = h * (0.2f + 0.25f * k), r = h * (0.32f - 0.07f * k);
    m.add(in(cone(r, 0, y0, y0 + h * 0.42f, 16), s.cell(kTallCell)));
  }
  (void)l;
  return m;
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
        part("ForegroundTile-1st", range(800, -40, 10, t + 1, -2400, -400, 50, 160, s.cell(kTop)), tex));
    base.parts.push_back(
        part("BackgroundTile-1st", range(1400, 40 * r, 40 * r, t + 2, -2400, -400, -320, -260, s.cell(kLayer1)), tex));
    base.parts.push_back(
        part("BackgroundTile-2nd", range(2000, 140 * r, 90 * r, t + 3, -2400, -500, -760, -700, s.cell(kLayer2)), tex));
    base.parts.push_back(part("BackgroundTile-3rd",
                              range(3000, 200 * r, 110 * r, t + 4, -2400, -700, -1500, -1420, s.cell(kLayer3)), tex));
    if (t > 0)
      base.parts.push_back(part("BackgroundTile-4th",
                                range(4400, 330 * r, 180 * r, t + 5, -2400, -900, -2600, -2500, s.cell(kLayer4)), tex));
    base.parts.push_back(part("edge_01", in(box(20, 4, 4), s.cell(kTop)).translate(10, -2, 0), tex));
    out.push_back({std::string("level_base_") + l.name + ".pod", std::move(base)});

    // Decorations: G1 tufts in front, G2 bushes behind the track, G3 tall plants or
    // trees further back, G4 posts, G5 far-off clouds or moons. Each group spans its
    // repeat width from x = 0.
    Model elements;
    const bool desert = t == 2;
    Mesh tufts, bushes, tall, posts, far;
    for (int k = 0; k < 6; ++k) {
      const float x = 20 + k * 150.0f + 40 * hashAt(k, t, 1);
      tufts.add(in(cone(9, 0, 0, 16 + 8 * hashAt(k, t, 2), 8), s.cell(kTuftCell)).translate(x, 0, 70));
      tufts.add(in(cone(7, 0, 0, 12, 8), s.cell(kTuftCell)).rotateZ(-20).translate(x + 8, 0, 74));
    }
    tufts.add(in(box(900, 2, 4), s.cell(kTop)).translate(450, -1, 60));
    for (int k = 0; k < 4; ++k) {
      const float x = 60 + k * 300.0f + 60 * hashAt(k, t, 4);
      bushes.add(in(roundBox(40, 26, 30, 0.9f, 16, 10), s.cell(kBushCell)).translate(x, 18, -150));
      bushes.add(in(roundBox(26, 20, 22, 0.9f, 16, 10), s.cell(kBushCell)).translate(x + 35, 14, -140));
    }
    bushes.add(in(box(1200, 2, 4), s.cell(kSoil)).translate(600, -1, -150));
    for (int k = 0; k < 3; ++k) {
      const float x = 120 + k * 520.0f + 80 * hashAt(k, t, 5);
      tall.add(pine(s, l, 160 + 80 * hashAt(k, t, 6), desert).translate(x, 0, -240));
    }
    tall.add(in(box(1600, 2, 4), s.cell(kSoil)).translate(800, -1, -240));
    for (int k = 0; k < 5; ++k) {
      const float x = 10 + k * 200.0f;
      posts.add(in(box(8, 60, 8), s.cell(kPostCell)).translate(x, 30, -90));
      posts.add(in(box(200, 6, 4), s.cell(kPostCell)).translate(x + 100, 46, -90));
    }
    posts.add(in(box(8, 60, 8), s.cell(kPostCell)).translate(1006, 30, -90));
    // By day, puffy clouds. The night skies carry their own moon and stars, so the blue
    // night has only a few thin wisps (a moon here would repeat with every tile) and the
    // airless moon none at all.
    for (int k = 0; k < 3; ++k) {
      const float x = 200 + k * 900.0f, y = 700 + 200 * hashAt(k, t, 7);
      if (t == 3)
        far.add(in(roundBox(150, 10, 20, 1, 24, 8), s.cell(kFarCell)).translate(x, y - 200, -1800));
      else if (t != 5)
        for (int c = 0; c < 3; ++c)
          far.add(in(roundBox(110 - 25 * c, 45 - 8 * c, 30, 1, 20, 12), s.cell(kFarCell))
                      .translate(x + 80 * c - 80, y + 10 * c, -1800));
    }
    // The strip that gives the group its repeat width lies low, behind the hills.
    far.add(in(box(2700, 2, 4), s.cell(kFarCell)).translate(1350, -100, -1800));
    elements.parts.push_back(part("G1_tufts", std::move(tufts), tex));
    elements.parts.push_back(part("G2_bushes", std::move(bushes), tex));
    elements.parts.push_back(part(desert ? "G3_cacti" : "G3_trees", std::move(tall), tex));
    elements.parts.push_back(part("G4_fence", std::move(posts), tex));
    elements.parts.push_back(part("G5_sky", std::move(far), tex));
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
