#include "tools/screenshot/SkyCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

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

// The median of each channel over the rows y0 .. y1: clouds, stars and moons crossing the
// band do not move it, the sky behind them does.
Colour medianColour(const Image& image, int y0, int y1) {
  std::vector<std::uint8_t> channel[3];
  for (int y = std::max(0, y0); y < std::min(image.height, y1); ++y) {
    for (int x = 0; x < image.width; ++x) {
      for (int c = 0; c < 3; ++c) channel[c].push_back(image.at(x, y)[c]);
    }
  }
  Colour out;
  float* values[3] = {&out.r, &out.g, &out.b};
  for (int c = 0; c < 3; ++c) {
    if (channel[c].empty()) continue;
    auto mid = channel[c].begin() + static_cast<std::ptrdiff_t>(channel[c].size() / 2);
    std::nth_element(channel[c].begin(), mid, channel[c].end());
    *values[c] = *mid;
  }
  return out;
}

float distance(const Colour& a, const Colour& b) {
  return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}

// The colour as a direction: the same for every brightness of it.
Colour direction(const Colour& c) {
  const float n = std::sqrt(c.r * c.r + c.g * c.g + c.b * c.b);
  if (!(n > 0.0f)) return {};
  return {c.r / n, c.g / n, c.b / n};
}

}  // namespace

SkyVerdict checkShadedSky(const Image& image, int theme) {
  SkyVerdict v;
  if (theme < 0 || theme > 5 || image.width <= 0) {
    v.detail = "no such theme or no picture";
    return v;
  }
  const Colour band = medianColour(image, 0, image.height / 20);
  const Colour hue = direction(band);
  int nearest = 0;
  for (int t = 1; t < 6; ++t) {
    if (distance(hue, direction(kSkyTop[t])) < distance(hue, direction(kSkyTop[nearest]))) nearest = t;
  }
  char text[160];
  std::snprintf(text, sizeof text, "shaded sky band (%.0f, %.0f, %.0f) is nearest in hue to theme %d's sky",
                double(band.r), double(band.g), double(band.b), nearest);
  v.detail = text;
  v.ok = nearest == theme;
  return v;
}

SkyVerdict checkSky(const Image& image, int theme) {
  SkyVerdict v;
  if (theme < 0 || theme > 5 || image.width <= 0) {
    v.detail = "no such theme or no picture";
    return v;
  }
  // The top twentieth of the screen, clear of the scenery.
  const Colour band = medianColour(image, 0, image.height / 20);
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
