#include "game/state/PointerHitTest.h"

#include "game/state/GameData.h"

bool hitTestRect(const GameData& gd, float first, float second, float x, float y, float w, float h, bool flipped) {
  // In doubles throughout: the no-touch value must not overflow when doubled or subtracted
  // from the screen size, and every comparison with a NaN is false.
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
  const double top = sy - static_cast<double>(y);
  return top < f && f < top + static_cast<double>(h) && static_cast<double>(x) < s &&
         s < static_cast<double>(x) + static_cast<double>(w);
}

bool hitTestRectWithFlip(const GameData& gd, float first, float second, float x, float y, float w, float h) {
  return hitTestRect(gd, first, second, x, y, w, h, gd.flip_screen());
}
