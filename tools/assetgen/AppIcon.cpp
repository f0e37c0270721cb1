#include "tools/assetgen/AppIcon.h"

#include <algorithm>
#include <cmath>

#include "tools/assetgen/Art.h"

namespace assetgen {

using namespace shape;

Canvas paintAppIcon(int size) {
  const float s = static_cast<float>(size);
  // Everything is laid out on a 256-pixel grid and scaled, so every size shows the same
  // picture; the margin leaves room for the tile's shadow, as desktop icons have.
  const float k = s / 256.0f;
  const float x0 = 14 * k, y0 = 10 * k, x1 = s - 14 * k, y1 = s - 18 * k;
  const float corner = 48 * k;
  const Shape tile = roundRect(x0, y0, x1, y1, corner);

  Canvas icon(size, size);
  icon.shadow(tile, rgb(0, 0, 0, 0.45f), 6 * k, 0, 5 * k);

  // The landscape and the rider are painted on a canvas of their own and cut to the tile.
  Canvas scene(size, size);
  drawScenery(scene, Scenery::Desert, x0, y0, x1, y1 + 40 * k, 3);
  // A sandy track the bike stands on.
  const float ground = y0 + (y1 - y0) * 0.80f;
  scene.draw(rect(x0, ground, x1, y1), fill::vertical(ground, y1, {{0, hex(0xE2A45A)}, {1, hex(0xA4612C)}}));
  scene.draw(rect(x0, ground - 2 * k, x1, ground + 2 * k), hex(0xF6D08A));
  drawBikeRider(scene, 74 * k, ground, 0.98f * k, 24, rider(1));
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float cover = std::clamp(0.5f - tile(x + 0.5f, y + 0.5f), 0.0f, 1.0f);
      Rgba& p = scene.pixels()[static_cast<std::size_t>(y) * size + x];
      p.r *= cover;
      p.g *= cover;
      p.b *= cover;
      p.a *= cover;
    }
  icon.place(scene, 0, 0);

  // A gold star in the corner: the stars a level is ridden for.
  const float sx = x1 - 44 * k, sy = y0 + 44 * k;
  const Shape star = shape::star(sx, sy, 30 * k, 13 * k, 5);
  icon.shadow(star, rgb(0, 0, 0, 0.4f), 3 * k, 0, 2 * k);
  icon.draw(star, fill::vertical(sy - 30 * k, sy + 26 * k, {{0, hex(0xFFF1A8)}, {1, palette::kOrange}}));
  icon.draw(ring(star, std::max(1.0f, 3 * k)), hex(0x7A3A08));

  // A light rim gives the tile an edge on dark panels too.
  icon.draw(ring(tile, std::max(1.0f, 3 * k)), rgb(255, 255, 255, 0.55f));
  return icon;
}

}  // namespace assetgen
