// The six themes' colours and texture sheets.
#include "tools/assetgen/ThemeLooks.h"

#include <algorithm>
#include <cmath>

namespace assetgen::themes {

using namespace tex;

namespace {

// Turns whole periods into radians, so each stripe, grain or ring pattern below repeats a set
// number of times across its cell.
constexpr float kPi = 3.14159265f;

}  // namespace

// Each entry follows Look's field order: name, title, top, soil, the four layers, tuft, bush,
// tall, trunk, post, far, rock, roughness, caps, dress. Themes.cpp uses the index as a seed and
// gives index 0 only three ranges, so the order of entries matters. Only the cold mountains set
// caps.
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
     rgbOf(140, 140, 130),
     1.0f,
     false,
     Dress::meadow},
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
     rgbOf(130, 130, 140),
     1.8f,
     true,
     Dress::meadow},
    {"desert",
     "Desert",
     rgbOf(236, 196, 120),
     rgbOf(200, 150, 90),
     {rgbOf(230, 180, 100), rgbOf(220, 160, 90), rgbOf(200, 140, 100), rgbOf(210, 170, 150)},
     rgbOf(196, 176, 104),
     rgbOf(150, 140, 82),
     rgbOf(70, 140, 70),
     rgbOf(150, 110, 60),
     rgbOf(150, 120, 90),
     rgbOf(250, 240, 220),
     rgbOf(196, 120, 70),
     0.9f,
     false,
     Dress::desert},
    {"bluenight",
     "BlueNight",
     rgbOf(40, 60, 110),
     rgbOf(26, 30, 60),
     {rgbOf(30, 50, 100), rgbOf(36, 44, 90), rgbOf(50, 50, 100), rgbOf(70, 60, 120)},
     rgbOf(44, 72, 74),
     rgbOf(30, 62, 64),
     rgbOf(28, 64, 58),
     rgbOf(52, 40, 36),
     rgbOf(70, 56, 48),
     rgbOf(90, 100, 150),
     rgbOf(70, 74, 96),
     1.1f,
     false,
     Dress::night},
    {"hardrocks",
     "HardRocks",
     rgbOf(150, 90, 60),
     rgbOf(110, 60, 40),
     {rgbOf(140, 80, 60), rgbOf(120, 70, 60), rgbOf(130, 90, 80), rgbOf(160, 120, 110)},
     rgbOf(170, 150, 90),
     rgbOf(120, 110, 66),
     rgbOf(120, 70, 50),
     rgbOf(80, 50, 30),
     rgbOf(120, 92, 64),
     rgbOf(230, 200, 180),
     rgbOf(176, 96, 62),
     2.0f,
     false,
     Dress::rocks},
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
     rgbOf(150, 150, 158),
     0.7f,
     false,
     Dress::moon},
};

// The first look gives "Theme-GreenHills.png". themeModels and themeTextures both take the name
// from here, so the models' texture names match the written files.
std::string sheetName(const Look& l) { return std::string("Theme-") + l.title + ".png"; }

Sheet themeSheet(const Look& l) {
  Sheet s;
  // Cells are chosen by ThemeCell value, so that enum's order decides where each surface lies on
  // the sheet.
  s.paintCell(kTop, flat(l.top, 0.12f, 31));
  s.paintCell(kSoil, [&](float u, float v, int x, int y) {
    // Because sin stays in [-1, 1], the strata factor stays between 0.8 and 1.0. v * 30 gives
    // almost five bands down the cell, and the noise bends their edges.
    const float strata = 0.9f + 0.1f * std::sin(v * 30 + valueNoise(float(x), float(y), 8, 32) * 4);
    return scaled(flat(l.soil, 0.2f, 33)(u, v, x, y), strata);
  });
  // kLayer1 + k relies on kLayer1 to kLayer4 being consecutive in ThemeCell. Seeds 40 to 43 give
  // each layer its own noise.
  for (int k = 0; k < 4; ++k)
    s.paintCell(kLayer1 + k, [&, k](float u, float v, int x, int y) {
      const Rgb base = flat(l.layers[k], 0.1f, 40 + k)(u, v, x, y);
      // With snow caps, the top 30% of the cell fades toward near-white: full white weight at v =
      // 0, half at v = 0.15, none at v = 0.3.
      if (l.caps && v < 0.3f) return blend(base, rgbOf(250, 252, 255), 1 - v / 0.3f);
      // Without a cap, the layer darkens downward, by a factor of 1.05 at v = 0 falling to 0.80 at
      // v = 1.
      return scaled(base, 1.05f - 0.25f * v);
    });
  s.paintCell(kTuftCell, gloss(l.tuft, 0.2f));
  s.paintCell(kBushCell, flat(l.bush, 0.25f, 50));
  s.paintCell(kTallCell, flat(l.tall, 0.2f, 51));
  s.paintCell(kTrunk, flat(l.trunk, 0.2f, 52));
  s.paintCell(kPostCell, flat(l.post, 0.15f, 53));
  s.paintCell(kFarCell, gloss(l.far, 0.2f));
  // Rock: mottled, with the odd darker fleck.
  s.paintCell(kRockCell, [&](float, float, int x, int y) {
    const float n = valueNoise(float(x), float(y), 6, 60) + 0.5f * valueNoise(float(x), float(y), 2, 61);
    return scaled(l.rock, 0.82f + 0.28f * n);
  });
  // Layered rock for the spires and hoodoos, whose texture is laid on from the side so
  // the layers run level.
  s.paintCell(kStrataCell, [&](float, float v, int x, int y) {
    const float wobble = 0.03f * valueNoise(float(x), float(y), 8, 62);
    // Five light-and-dark bands over v. Themes.cpp lays this cell on from the side with v running
    // up the height, so the bands lie level. The 0.03 wobble shifts band edges slightly.
    const float layer = std::sin((v + wobble) * 2 * kPi * 5);
    // The blend weight stays within 0.1 to 0.9, so each band stays a mix of rock and soil colour.
    const Rgb c = blend(l.rock, l.soil, 0.5f + 0.4f * layer);
    return scaled(c, 0.9f + 0.2f * valueNoise(float(x), float(y), 3, 63));
  });
  s.paintCell(kCapCell, flat(scaled(l.rock, 0.7f), 0.3f, 64));
  s.paintCell(kDeadWood, [&](float u, float, int x, int y) {
    // Six grain lines across u, with a brightness factor between 0.70 and 1.00.
    const float grain = 0.85f + 0.15f * std::sin(u * 2 * kPi * 6 + valueNoise(float(x), float(y), 4, 65) * 3);
    return scaled(rgbOf(128, 116, 102), grain);
  });
  s.paintCell(kRopeCell, [&](float u, float v, int, int) {
    // Using u + v makes the eight stripes run diagonally, like twisted strands.
    return scaled(rgbOf(186, 156, 104), 0.85f + 0.15f * std::sin((u + v) * 2 * kPi * 8));
  });
  s.paintCell(kMetalCell, gloss(rgbOf(170, 176, 186), 0.5f));
  s.paintCell(kFoilCell, [&](float u, float v, int x, int y) {
    const float crinkle = valueNoise(float(x), float(y), 3, 66);
    return blend(gloss(rgbOf(214, 164, 52), 0.4f)(u, v, x, y), rgbOf(255, 236, 170), 0.4f * crinkle * crinkle);
  });
  // A pennant of no country: orange with a white ring, stiff in the airless calm.
  s.paintCell(kFlagCell, [&](float u, float v, int, int) {
    const float d = std::hypot(u - 0.45f, v - 0.5f);
    // A ring of radius 0.22 with a half-width of 0.06, centred a little left of middle. A pixel at
    // distance 0.25 is white; one at 0.30 is orange.
    return std::abs(d - 0.22f) < 0.06f ? rgbOf(250, 250, 250) : rgbOf(236, 110, 40);
  });
  // Lantern light: hot in the middle, amber at the edge of the glass.
  s.paintCell(kGlowCell, [&](float u, float v, int, int) {
    // Doubling the distance sends the colour to full amber at 0.5 from the centre. The min keeps
    // the corners at amber instead of going past it.
    const float d = std::min(1.0f, 2 * std::hypot(u - 0.5f, v - 0.5f));
    return blend(rgbOf(255, 222, 128), rgbOf(244, 128, 32), d);
  });
  s.paintCell(kIronCell, flat(rgbOf(46, 42, 40), 0.2f, 67));
  s.paintCell(kPaintCell, gloss(rgbOf(226, 226, 232), 0.3f));
  return s;
}

}  // namespace assetgen::themes
