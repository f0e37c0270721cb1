#include "game/state/PointerHitTest.h"

#include <cmath>

#include "game/state/GameData.h"

// Doubles throughout, so that a pointer that is not a number lies nowhere: every comparison
// with a NaN is false.
PointerPixel pointerPixel(const GameData& gd, float first, float second, bool flipped) {
  double f = first;
  double s = second;
  if (gd.iRetina()) {
    f *= 2.0;
    s *= 2.0;
  }
  const double sx = gd.screen_max_x();
  const double sy = gd.screen_max_y();
  if (flipped) {
    f = sy - f;
    s = sx - s;
  }
  return {s, sy - f};
}

namespace {

bool strictlyInside(PointerPixel p, float x, float y, float w, float h) {
  return static_cast<double>(y) - static_cast<double>(h) < p.y && p.y < static_cast<double>(y) &&
         static_cast<double>(x) < p.x && p.x < static_cast<double>(x) + static_cast<double>(w);
}

}  // namespace

bool hitTestRect(const GameData& gd, float first, float second, float x, float y, float w, float h, bool flipped) {
  return strictlyInside(pointerPixel(gd, first, second, flipped), x, y, w, h);
}

bool hitTestTurnedRect(const GameData& gd, float first, float second, float x, float y, float w, float h, float px,
                       float py, float angle) {
  const PointerPixel p = pointerPixel(gd, first, second, gd.flip_screen());
  // Into the turned frame: turned back by the angle about the pivot.
  const double c = std::cos(static_cast<double>(angle));
  const double s = std::sin(static_cast<double>(angle));
  const double dx = p.x - px;
  const double dy = p.y - py;
  return strictlyInside({px + dx * c + dy * s, py - dx * s + dy * c}, x, y, w, h);
}

bool hitTestRectWithFlip(const GameData& gd, float first, float second, float x, float y, float w, float h) {
  return hitTestRect(gd, first, second, x, y, w, h, gd.flip_screen());
}
