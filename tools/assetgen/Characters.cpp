/*
 * Builds the character roster and paints each character's bike sheet and rider sheet, plus the
 * wheel sheet they all share. Each sheet first fills its cells with colour functions of the cell's
 * coordinates (u, v) and the pixel position. It then fills its decal boxes with a base colour and
 * layers masked colours on top through Canvas::over. The small mask helpers return coverage from 0
 * to 1 in a region's 0..1 coordinates. Callers pass the box's width over height so that round
 * shapes stay round in pixels. The wheel sheet reads the roster and gives each character a rim
 * cell in list order.
 */
#include "tools/assetgen/Characters.h"

#include <algorithm>
#include <cmath>

namespace assetgen {
using namespace tex;

namespace {

constexpr float kPi = 3.14159265f;

// A five-pointed star centred at (cx, cy), radius r, in a region's 0..1 coordinates
// stretched by `aspect` (width over height).
float star(float u, float v, float cx, float cy, float r, float aspect) {
  // Scaling the horizontal offset by aspect measures distance in units of the region's height, so
  // the star is not squashed when the box is wider than it is tall.
  const float x = (u - cx) * aspect, y = v - cy;
  const float a = std::atan2(y, x) + kPi / 2, d = std::hypot(x, y);
  // k is the position within one of five equal sectors, 0 at one boundary and 1 at the next.
  // Adding 4π first keeps fmod's argument positive, since atan2 plus π/2 can be as low as −π/2 and
  // fmod keeps the sign.
  const float k = std::fmod(a + 4 * kPi, 2 * kPi / 5) / (2 * kPi / 5);
  // The outline radius is r at the sector boundaries (k of 0 or 1, the points) and 0.45r at k =
  // 0.5, the notch between them. For example, k = 0.25 gives r(0.45 + 0.55·0.5) = 0.725r.
  const float edge = r * (0.45f + 0.55f * std::abs(k - 0.5f) * 2);
  // Coverage is 1 inside the outline and falls to 0 over 1/200 = 0.005 units beyond it, which
  // gives a soft edge.
  return std::clamp((edge - d) * 200, 0.0f, 1.0f);
}

// An anti-aliased round dot with the same 0.005 ramp as star. With r = 0.03, a point 0.0275 from
// the centre gets (0.0025)·200 = 0.5 coverage.
float disc(float u, float v, float cx, float cy, float r, float aspect) {
  return std::clamp((r - std::hypot((u - cx) * aspect, v - cy)) * 200, 0.0f, 1.0f);
}

// A hard-edged box mask, inclusive on all four sides. Callers add two rects to get two stripes, or
// subtract an inner one from an outer one to get a frame.
float rect(float u, float v, float u0, float v0, float u1, float v1) {
  return (u >= u0 && u <= u1 && v >= v0 && v <= v1) ? 1.0f : 0.0f;
}

// Flames licking from the left of a panel.
float flames(float u, float v) {
  // Two sine waves of different frequency along v set how far each row's flame reaches in u.
  const float tongue = 0.5f + 0.3f * std::sin(v * 18.0f) + 0.12f * std::sin(v * 41.0f + 1.3f);
  // The reach tapers towards top and bottom (factor 1 at v = 0.5, 0.4 at v = 0 or 1) and gains
  // 0.1. At v = 0.5 the tongue is about 0.65, so u below about 0.75 is filled.
  return (u < tongue * (1.0f - std::abs(v - 0.5f) * 1.2f) + 0.1f) ? 1.0f : 0.0f;
}

}  // namespace

const std::vector<Character>& characters() {
  // Built once on the first call and kept after that. Entries are positional: after key, files,
  // plate and the two styles, the thirteen colours fill paint, paint2, trim, rim, skin, top, top2,
  // pants, gloves, boots, helmet, helmet2 and hair in that order. Reordering Character's fields
  // would silently reassign them. The list order also fixes each character's rim cell on the wheel
  // sheet.
  static const std::vector<Character> list = {
      {"YoungTolvar", "bike_american.pod", "driver_youngtolvar.pod", "ACE", HeadStyle::openHelmet, BikeStyle::cruiser,
       rgbOf(28, 52, 132), rgbOf(196, 30, 40), rgbOf(244, 244, 240), rgbOf(200, 200, 206), rgbOf(240, 196, 160),
       rgbOf(232, 120, 30), rgbOf(250, 250, 245), rgbOf(54, 84, 150), rgbOf(250, 250, 245), rgbOf(240, 240, 236),
       rgbOf(90, 170, 230), rgbOf(250, 250, 250), rgbOf(170, 100, 40)},
      {"Rallyvane", "bike_red.pod", "driver_tolvar.pod", "1", HeadStyle::fullHelmet, BikeStyle::trial,
       rgbOf(206, 28, 28), rgbOf(250, 250, 250), rgbOf(30, 30, 34), rgbOf(40, 40, 44), rgbOf(236, 190, 150),
       rgbOf(200, 26, 30), rgbOf(250, 250, 250), rgbOf(36, 36, 42), rgbOf(30, 30, 34), rgbOf(30, 30, 34),
       rgbOf(250, 250, 250), rgbOf(206, 28, 28), rgbOf(90, 60, 30)},
      {"Zadodiz", "bike_yellow.pod", "driver_zadodiz.pod", "Z", HeadStyle::alien, BikeStyle::motocross,
       rgbOf(250, 204, 20), rgbOf(30, 30, 34), rgbOf(250, 250, 250), rgbOf(250, 204, 20), rgbOf(120, 200, 70),
       rgbOf(40, 40, 46), rgbOf(250, 204, 20), rgbOf(40, 40, 46), rgbOf(250, 204, 20), rgbOf(40, 40, 46),
       rgbOf(120, 200, 70), rgbOf(96, 170, 56), rgbOf(96, 170, 56)},
      {"Santa", "bike_white.pod", "driver_santa.pod", "XMAS", HeadStyle::santa, BikeStyle::sleigh, rgbOf(246, 246, 242),
       rgbOf(196, 24, 32), rgbOf(222, 176, 60), rgbOf(222, 176, 60), rgbOf(244, 200, 172), rgbOf(196, 24, 32),
       rgbOf(250, 250, 248), rgbOf(196, 24, 32), rgbOf(30, 30, 30), rgbOf(24, 24, 24), rgbOf(196, 24, 32),
       rgbOf(250, 250, 248), rgbOf(250, 250, 248)},
      {"Vazivadu", "bike_black.pod", "driver_vazivadu.pod", "666", HeadStyle::horned, BikeStyle::spiky,
       rgbOf(26, 24, 30), rgbOf(130, 40, 200), rgbOf(255, 120, 20), rgbOf(130, 40, 200), rgbOf(120, 70, 150),
       rgbOf(30, 28, 34), rgbOf(130, 40, 200), rgbOf(44, 40, 50), rgbOf(30, 28, 34), rgbOf(20, 18, 24),
       rgbOf(120, 70, 150), rgbOf(90, 50, 116), rgbOf(30, 20, 40)},
      {"MrCool", "bike_cool.pod", "driver_mrcool.pod", "COOL", HeadStyle::cool, BikeStyle::cafe, rgbOf(20, 170, 170),
       rgbOf(246, 244, 236), rgbOf(20, 20, 24), rgbOf(220, 222, 228), rgbOf(222, 176, 138), rgbOf(24, 24, 28),
       rgbOf(246, 246, 246), rgbOf(60, 90, 150), rgbOf(24, 24, 28), rgbOf(120, 70, 40), rgbOf(24, 24, 28),
       rgbOf(24, 24, 28), rgbOf(16, 14, 14)},
  };
  return list;
}

// Sheet names come from the key alone; for example, the Santa entry gives Santa-Bike.png and
// Santa-Driver.png.
std::string bikeSheetName(const Character& c) { return std::string(c.key) + "-Bike.png"; }
std::string driverSheetName(const Character& c) { return std::string(c.key) + "-Driver.png"; }

// Solid material cells are painted first. Decal 0 (the tank side) then gets the body paint with a
// motif chosen by bike style. Decal 1 (the side plate) gets a framed panel with the plate
// lettering centred on it.
Sheet bikeSheet(const Character& c) {
  Sheet s;
  s.paintCell(kPaint, gloss(c.paint, 0.55f));
  s.paintCell(kPaint2, gloss(c.paint2, 0.45f));
  s.paintCell(kTrim, gloss(c.trim, 0.4f));
  // Reads only v. v/0.45 runs 0→1 across the sky band, a flat dark line fills 0.45 to 0.52, and (v
  // − 0.52)/0.48 runs 0→1 over the ground, so v = 0.76 sits halfway.
  s.paintCell(kChrome, [](float, float v, int, int) {
    // Sky above, horizon line, dark ground below: what chrome shows.
    if (v < 0.45f) return blend(rgbOf(250, 252, 255), rgbOf(150, 180, 210), v / 0.45f);
    if (v < 0.52f) return rgbOf(60, 62, 70);
    return blend(rgbOf(120, 110, 100), rgbOf(220, 214, 200), (v - 0.52f) / 0.48f);
  });
  s.paintCell(kDarkMetal, flat(rgbOf(52, 54, 60), 0.1f, 3));
  s.paintCell(kRubber, flat(rgbOf(26, 26, 28), 0.1f, 4));
  s.paintCell(kSeat, [&](float u, float v, int x, int y) {
    // Cruiser and cafe bikes get a brown seat; every other style gets a near-black one.
    const Rgb base = c.bike == BikeStyle::cruiser || c.bike == BikeStyle::cafe ? rgbOf(96, 56, 30) : rgbOf(30, 30, 32);
    // fmod(u·6, 1) repeats six times across the cell, so six stitch lines, each 0.08/6 ≈ 0.013 of
    // the width, are darkened to 80%.
    const float stitch = (std::fmod(u * 6, 1.0f) < 0.08f) ? 0.8f : 1.0f;
    return scaled(flat(base, 0.12f, 5)(u, v, x, y), stitch);
  });
  s.paintCell(kAlloy, gloss(rgbOf(176, 178, 182), 0.35f));
  s.paintCell(kExhaust, [](float u, float v, int, int) {
    const Rgb hot = blend(rgbOf(200, 170, 120), rgbOf(120, 80, 120), u);
    // Three parts glossy metal to one part heat tint, where the tint shifts with u. The gloss
    // painter is sampled at pixel 0,0.
    return blend(gloss(rgbOf(200, 200, 206), 0.6f)(u, v, 0, 0), hot, 0.25f);
  });
  s.paintCell(kFins, [](float, float v, int, int) {
    // Eight dark/light stripe pairs down the cell, each stripe half of an eighth of v.
    return std::fmod(v * 8, 1.0f) < 0.5f ? rgbOf(40, 40, 44) : rgbOf(150, 150, 156);
  });
  s.paintCell(kLamp, [](float u, float v, int, int) {
    // A radial falloff: the blend factor is 1.6 times the distance from the cell centre, reaching
    // 1 at 0.625 out. The tail lamp uses the same shape in other colours.
    return blend(rgbOf(255, 255, 230), rgbOf(255, 214, 120), std::hypot(u - 0.5f, v - 0.5f) * 1.6f);
  });
  s.paintCell(kTailLamp, [](float u, float v, int, int) {
    return blend(rgbOf(255, 120, 110), rgbOf(170, 10, 10), std::hypot(u - 0.5f, v - 0.5f) * 1.6f);
  });
  // Decal 0: the tank's side. Decal 1: the side plate with the character's lettering.
  s.paintDecal(0, gloss(c.paint, 0.55f));
  int x, y, w, h;
  // decalBox writes the decal's pixel rectangle into x, y, w, h. Every over call in the switch
  // paints within it.
  s.decalBox(0, x, y, w, h);
  Canvas& cv = s.canvas();
  // Handed to star and disc so that their shapes keep their proportions on a non-square box.
  const float aspect = float(w) / h;
  // Each of the six BikeStyle values has a case here; a style without one would get a plain tank.
  switch (c.bike) {
    case BikeStyle::cruiser:
      // Passing 0 for u makes the mask depend on v only, giving two full-width stripes at v
      // 0.68–0.76 and 0.84–0.92. The trim star sits above them.
      cv.over(x, y, w, h, c.paint2,
              [](float, float v) { return rect(0, v, 0, 0.68f, 1, 0.76f) + rect(0, v, 0, 0.84f, 1, 0.92f); });
      cv.over(x, y, w, h, c.trim, [&](float u, float v) { return star(u, v, 0.5f, 0.38f, 0.28f, aspect); });
      break;
    case BikeStyle::trial:
    case BikeStyle::motocross:
      // A paint2 band at v 0.55–0.7, with a thinner trim pinstripe at 0.62–0.66 drawn over its
      // middle. Trial and motocross share this motif.
      cv.over(x, y, w, h, c.paint2, [](float u, float v) { return rect(u, v, 0, 0.55f, 1, 0.7f); });
      cv.over(x, y, w, h, c.trim, [](float u, float v) { return rect(u, v, 0, 0.62f, 1, 0.66f); });
      break;
    case BikeStyle::sleigh:
      cv.over(x, y, w, h, c.paint2, [](float u, float v) { return rect(u, v, 0, 0.6f, 1, 0.75f); });
      cv.over(x, y, w, h, c.trim, [&](float u, float v) { return star(u, v, 0.5f, 0.33f, 0.22f, aspect); });
      break;
    case BikeStyle::spiky:
      cv.over(x, y, w, h, c.paint2, [](float u, float v) { return flames(u, v); });
      // Sampling flames at 1.5 times u shrinks its reach to two thirds of the paint2 flame's, so
      // the trim flame sits inside it. It is also cut off past u = 0.35.
      cv.over(x, y, w, h, c.trim, [](float u, float v) { return flames(u * 1.5f, v) * (u < 0.35f ? 1.0f : 0.0f); });
      break;
    case BikeStyle::cafe:
      cv.over(x, y, w, h, c.paint2, [](float u, float v) { return rect(u, v, 0, 0.25f, 1, 0.5f); });
      cv.over(x, y, w, h, c.trim, [](float u, float v) { return rect(u, v, 0, 0.36f, 1, 0.39f); });
      break;
  }
  // The box variables are reused for decal 1. The next over covers all but a 0.04 (u) / 0.08 (v)
  // margin with paint, leaving a paint2 border.
  s.decalBox(1, x, y, w, h);
  s.paintDecal(1, gloss(c.paint2, 0.3f));
  cv.over(x, y, w, h, c.paint, [](float u, float v) { return rect(u, v, 0.04f, 0.08f, 0.96f, 0.92f); });
  const std::string plate = c.plate;
  // Plates longer than three characters (XMAS, COOL) use scale 3 so they fit; ACE, 1, Z and 666
  // use 5.
  const int scale = plate.size() > 3 ? 3 : 5;
  // The text is centred using its measured width and a height of 7 times scale, for example 35
  // pixels at scale 5.
  cv.text(x + (w - cv.textWidth(plate, scale)) / 2, y + (h - 7 * scale) / 2, plate, scale, c.paint2);
  return s;
}

// Tyre, spoke, hub and disc cells shared by all bikes, followed by one rim cell per character.
Sheet wheelSheet() {
  Sheet s;
  s.paintCell(kTread, [](float u, float v, int x, int y) {
    // Blocks of tread across the tyre's crown, dark grooves between them.
    const bool groove = std::fmod(u * 16 + (v > 0.5f ? 0.5f : 0.0f), 1.0f) < 0.25f;
    return scaled(flat(rgbOf(34, 34, 36), 0.12f, 6)(u, v, x, y), groove ? 0.55f : 1.0f);
  });
  s.paintCell(kSidewall, flat(rgbOf(40, 40, 42), 0.08f, 7));
  s.paintCell(kSpoke, gloss(rgbOf(210, 212, 218), 0.5f));
  s.paintCell(kHub, gloss(rgbOf(150, 152, 158), 0.4f));
  s.paintCell(kDisc, [](float u, float v, int, int) {
    // u·10 + v·3 makes slanted slots, ten across, each a fifth of the period.
    return std::fmod(u * 10 + v * 3, 1.0f) < 0.2f ? rgbOf(90, 90, 96) : rgbOf(176, 178, 184);
  });
  const auto& list = characters();
  // Character i's rim colour lands in cell kRim + i, so the six characters fill cells 5 to 10.
  for (std::size_t i = 0; i < list.size(); ++i) s.paintCell(kRim + static_cast<int>(i), gloss(list[i].rim, 0.5f));
  return s;
}

// Material cells come first. Decal 0 (the torso) then gets colour bands and a motif chosen by head
// style. Decal 1 (the head) gets a helmet or skin base and a face, also chosen by head style.
Sheet driverSheet(const Character& c) {
  Sheet s;
  s.paintCell(kSkin, flat(c.skin, 0.04f, 11));
  s.paintCell(kTop, flat(c.top, 0.06f, 12));
  s.paintCell(kTop2, flat(c.top2, 0.06f, 13));
  s.paintCell(kPants, [&](float u, float v, int x, int y) {
    // A seam line at u = 0.25, 0.03 either side, darkened to 80%.
    const bool seam = std::abs(u - 0.25f) < 0.03f;
    return scaled(flat(c.pants, 0.1f, 14)(u, v, x, y), seam ? 0.8f : 1.0f);
  });
  s.paintCell(kGloves, flat(c.gloves, 0.05f, 15));
  s.paintCell(kBoots, [&](float u, float v, int x, int y) {
    // Below v = 0.8 the boot colour is halved with no texture; above it, the textured boot colour
    // is used.
    return v > 0.8f ? scaled(c.boots, 0.5f) : flat(c.boots, 0.05f, 16)(u, v, x, y);
  });
  s.paintCell(kHelmet, gloss(c.helmet, 0.45f));
  s.paintCell(kHelmet2, gloss(c.helmet2, 0.45f));
  s.paintCell(kHair, [&](float u, float v, int x, int y) {
    // Sampling noise 40 times along u but only 4 times along v gives streaks running down the
    // cell. The noise sets brightness as 0.8 plus 0.4 times its value.
    const float strand = valueNoise(u * 40, v * 4, 1, 17);
    return scaled(flat(c.hair, 0.05f, 18)(u, v, x, y), 0.8f + 0.4f * strand);
  });
  s.paintCell(kWhite, flat(riderpaint::kFur, 0.08f, 19));
  s.paintCell(kBlack, gloss(riderpaint::kShades, 0.35f));
  s.paintCell(kVisor, gloss(riderpaint::kGoggles, 0.6f));
  s.paintCell(kEyeGlow, [](float u, float v, int, int) {
    // The blend factor is twice the distance from the centre, so the edge colour is reached 0.5
    // out.
    return blend(riderpaint::kGlowCore, riderpaint::kGlowEdge, std::hypot(u - 0.5f, v - 0.5f) * 2);
  });
  // Horns run from the tip colour at v = 0 to the root colour at v = 1.
  s.paintCell(kHorn, [](float, float v, int, int) { return blend(riderpaint::kHornTip, riderpaint::kHornRoot, v); });
  s.paintCell(kNose, flat(riderpaint::nose(c), 0.03f, 20));

  // Decal 0 wraps the torso: u = 0.5 is the chest, 0.25 the side towards the camera;
  // v runs from the collar (0) to the seat (1).
  int x, y, w, h;
  Canvas& cv = s.canvas();
  s.decalBox(0, x, y, w, h);
  // The stops rise through 0.08, 0.82, 0.88 and 1.0. The zip and stripe motifs below run from v
  // 0.08 to 0.82, between the first two stops.
  s.paintDecal(0, bands({{0.08f, c.top2}, {0.82f, c.top}, {0.88f, rgbOf(30, 26, 24)}, {1.0f, c.pants}}));
  const float aspect = float(w) / h;
  // All six HeadStyle values have a case, both here and in the head switch below.
  switch (c.head) {
    case HeadStyle::openHelmet:  // a hoodie with a big number on the side
      cv.over(x, y, w, h, c.top2, [](float u, float v) { return rect(u, v, 0.49f, 0.08f, 0.51f, 0.82f); });
      // The number 7 at scale 4, placed near u = 0.25 (the side towards the camera), pulled 9
      // pixels left and set 16 below the box top.
      cv.text(x + w / 4 - 9, y + 16, "7", 4, c.top2);
      break;
    case HeadStyle::fullHelmet:  // racing stripes down the side
      cv.over(x, y, w, h, c.top2, [](float u, float v) { return rect(u, v, 0.2f, 0.08f, 0.3f, 0.82f); });
      cv.over(x, y, w, h, c.top2, [](float u, float v) { return rect(u, v, 0.7f, 0.08f, 0.8f, 0.82f); });
      break;
    case HeadStyle::alien:  // a yellow chevron
      cv.over(x, y, w, h, c.top2, [](float u, float v) {
        // A chevron is the band where v − 0.3 lies within 0.1 of 2.2·|u − centre|. Its apex is at
        // v = 0.3, its arms reach v = 0.52 at 0.1 from the centre, and it is cut off at v = 0.7
        // (0.18 out). One chevron sits on each side, at u = 0.25 and 0.75.
        return (std::abs(std::abs(u - 0.25f) * 2.2f - (v - 0.3f)) < 0.1f && v < 0.7f) ? 1.0f : 0.0f;
      });
      cv.over(x, y, w, h, c.top2, [](float u, float v) {
        return (std::abs(std::abs(u - 0.75f) * 2.2f - (v - 0.3f)) < 0.1f && v < 0.7f) ? 1.0f : 0.0f;
      });
      break;
    case HeadStyle::santa:  // white fur down the front and round the hem, a black belt, gold buckle
      cv.over(x, y, w, h, c.top2,
              [](float u, float v) { return rect(u, v, 0.45f, 0, 0.55f, 1) + rect(u, v, 0, 0, 1, 0.1f); });
      cv.over(x, y, w, h, riderpaint::kBelt, [](float u, float v) { return rect(u, v, 0, 0.62f, 1, 0.72f); });
      cv.over(x, y, w, h, riderpaint::kBuckle, [&](float u, float v) {
        // The outer box minus the inner box leaves a frame, 1 on its border and 0 inside, so the
        // belt shows through. The frame overhangs the belt by 0.02 above and below.
        return rect(u, v, 0.2f, 0.6f, 0.3f, 0.74f) - rect(u, v, 0.22f, 0.63f, 0.28f, 0.71f);
      });
      break;
    case HeadStyle::horned:  // studded straps
      cv.over(x, y, w, h, c.top2, [&](float u, float v) {
        float a = 0;
        // Eight studs at u = 0.0625, 0.1875 … 0.9375, the centres of eight equal slices, all at v
        // = 0.4 with radius 0.03.
        for (int k = 0; k < 8; ++k) a += disc(u, v, 0.0625f + k * 0.125f, 0.4f, 0.03f, aspect);
        return a;
      });
      break;
    case HeadStyle::cool:  // an open leather jacket over a white T-shirt
      // A white shirt at u 0.4–0.6, with a grey edge just left of it at 0.38–0.4.
      cv.over(x, y, w, h, rgbOf(246, 246, 246), [](float u, float v) { return rect(u, v, 0.4f, 0.05f, 0.6f, 0.82f); });
      cv.over(x, y, w, h, rgbOf(160, 160, 166), [](float u, float v) { return rect(u, v, 0.38f, 0.05f, 0.4f, 0.82f); });
      break;
  }

  // Decal 1 wraps the head: u = 0.5 is the face, 0.25 the side towards the camera; v
  // runs from the crown (0) to the chin (1).
  s.decalBox(1, x, y, w, h);
  // Only the two helmet styles get a glossy helmet base on the head; every other style shows skin.
  const bool helmet = c.head == HeadStyle::openHelmet || c.head == HeadStyle::fullHelmet;
  s.paintDecal(1, helmet ? gloss(c.helmet, 0.45f) : flat(c.skin, 0.04f, 21));
  // Draws a mirrored pair of dots at u = 0.5 ± spread, row vy, radius r. The inner lambda copies
  // its arguments and aspect, while x, y, w, h and cv are read from the enclosing scope at each
  // call.
  auto eyes = [&](Rgb colour, float r, float vy, float spread) {
    cv.over(x, y, w, h, colour, [=](float u, float v) {
      return disc(u, v, 0.5f - spread, vy, r, aspect) + disc(u, v, 0.5f + spread, vy, r, aspect);
    });
  };
  switch (c.head) {
    case HeadStyle::openHelmet:
      // Open face: skin over the lower half from u 0.34 to 0.66, a helmet2 brow band at v
      // 0.42–0.5, a stripe on the camera side, then eyes and a mouth.
      cv.over(x, y, w, h, c.skin, [](float u, float v) { return rect(u, v, 0.34f, 0.5f, 0.66f, 1); });
      cv.over(x, y, w, h, c.helmet2, [](float u, float v) { return rect(u, v, 0, 0.42f, 1, 0.5f); });
      cv.over(x, y, w, h, c.helmet2, [](float u, float v) { return rect(u, v, 0.23f, 0, 0.27f, 0.42f); });
      eyes(rgbOf(30, 30, 40), 0.022f, 0.62f, 0.07f);
      cv.over(x, y, w, h, rgbOf(200, 110, 90), [](float u, float v) { return rect(u, v, 0.45f, 0.84f, 0.55f, 0.87f); });
      break;
    case HeadStyle::fullHelmet:
      cv.over(x, y, w, h, c.helmet2, [](float u, float v) { return rect(u, v, 0, 0.46f, 1, 0.52f); });
      cv.over(x, y, w, h, c.helmet2,
              [](float u, float v) { return rect(u, v, 0.22f, 0, 0.28f, 0.46f) + rect(u, v, 0.72f, 0, 0.78f, 0.46f); });
      cv.over(x, y, w, h, riderpaint::kVisor, [](float u, float v) { return rect(u, v, 0.36f, 0.54f, 0.64f, 0.76f); });
      cv.over(x, y, w, h, riderpaint::kVisorGlint,
              [](float u, float v) { return rect(u, v, 0.4f, 0.56f, 0.5f, 0.59f); });
      break;
    case HeadStyle::alien:
      cv.over(x, y, w, h, rgbOf(10, 10, 14), [&](float u, float v) {
        // Scaling v by 0.7 stretches each dot vertically, putting its centre at v = 0.38/0.7 ≈
        // 0.54 with a vertical radius of 0.05/0.7 ≈ 0.071.
        return disc(u, v * 0.7f, 0.39f, 0.38f, 0.05f, aspect) + disc(u, v * 0.7f, 0.61f, 0.38f, 0.05f, aspect);
      });
      // White dots at u 0.4 and 0.6, v 0.5, drawn over the dark eyes, whose v runs roughly 0.47 to
      // 0.61.
      eyes(rgbOf(250, 250, 250), 0.012f, 0.5f, 0.1f);
      cv.over(x, y, w, h, rgbOf(40, 80, 30), [](float u, float v) { return rect(u, v, 0.44f, 0.8f, 0.56f, 0.83f); });
      break;
    case HeadStyle::santa:
      eyes(rgbOf(30, 30, 40), 0.02f, 0.45f, 0.07f);
      cv.over(x, y, w, h, rgbOf(250, 250, 250), [](float u, float v) { return rect(u, v, 0.4f, 0.36f, 0.6f, 0.39f); });
      break;
    case HeadStyle::horned:
      cv.over(x, y, w, h, riderpaint::kDevilEyes, [&](float u, float v) {
        auto slit = [&](float cx) {
          // A slit is a band 0.09 wide and 0.06 tall along v = 0.5 − slope·(u − cx). A slope of
          // 0.8 for the left eye and −0.8 for the right mirrors them so both inner ends sit
          // highest. For example, 0.04 towards the middle the centre line is at v = 0.468.
          return (std::abs(u - cx) < 0.045f && std::abs(v - 0.5f + (u - cx) * (cx < 0.5f ? 0.8f : -0.8f)) < 0.03f)
                     ? 1.0f
                     : 0.0f;
        };
        return slit(0.42f) + slit(0.58f);
      });
      cv.over(x, y, w, h, riderpaint::kDevilMouth,
              [](float u, float v) { return rect(u, v, 0.42f, 0.78f, 0.58f, 0.82f); });
      break;
    case HeadStyle::cool:
      cv.over(x, y, w, h, rgbOf(180, 90, 80), [](float u, float v) { return rect(u, v, 0.45f, 0.8f, 0.55f, 0.83f); });
      // Two narrow hair-coloured strips, at u 0.31–0.35 and 0.65–0.69 over v 0.34–0.58, one on
      // each side of the face centre.
      cv.over(x, y, w, h, c.hair, [](float u, float v) {
        return rect(u, v, 0.31f, 0.34f, 0.35f, 0.58f) + rect(u, v, 0.65f, 0.34f, 0.69f, 0.58f);
      });
      break;
  }
  return s;
}

}  // namespace assetgen
