#include "tools/screenshot/SkyCheck.h"

#include <cmath>
#include <cstdio>

namespace shot {

namespace {

// The colour at the top of each theme's sky picture, as the resource generator paints it.
constexpr Colour kSkyTop[6] = {
    {0x4A, 0xA8, 0xE8},  // green hills: clear blue
    {0x7F, 0xA9, 0xD6},  // cold mountains: pale blue
    {0xF0, 0x8A, 0x3C},  // desert: orange
    {0x0B, 0x16, 0x40},  // blue night: deep blue
    {0x6A, 0x4A, 0x7A},  // hard rocks: dusky violet
    {0x02, 0x03, 0x0A},  // moon: black
};

float distance(const Colour& a, const Colour& b) {
  return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}

}  // namespace

SkyVerdict checkSky(const Image& image, int theme) {
  SkyVerdict v;
  if (theme < 0 || theme > 5 || image.width <= 0) {
    v.detail = "no such theme or no picture";
    return v;
  }
  // The top twentieth of the screen, clear of the scenery.
  const Colour band = meanColour(image, 0, 0, image.width, image.height / 20);
  int nearest = 0;
  for (int t = 1; t < 6; ++t) {
    if (distance(band, kSkyTop[t]) < distance(band, kSkyTop[nearest])) nearest = t;
  }
  char text[160];
  std::snprintf(text, sizeof text, "sky band (%.0f, %.0f, %.0f) is nearest to theme %d's sky (%.0f away from its own)",
                double(band.r), double(band.g), double(band.b), nearest, double(distance(band, kSkyTop[theme])));
  v.detail = text;
  v.ok = nearest == theme;
  return v;
}

}  // namespace shot
