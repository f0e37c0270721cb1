// The one hit test of the pointer against a screen's rectangle: strict edges, the Retina
// doubling, the turned screen, and pointers that are no place at all.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>

#include "game/state/GameData.h"
#include "game/state/PointerHitTest.h"

namespace {

TEST(PointerHitTest, IsStrictAndFollowsRetinaAndTheTurnedLayout) {
  // GameData is far too large for the stack.
  const auto data = std::make_unique<GameData>();
  GameData& gd = *data;
  gd.setScreen_max_x(1024);
  gd.setScreen_max_y(768);
  // Rectangle x 100..300, y 700 down to 600: from the top edge 68..168.
  struct Case {
    const char* what;
    float first, second;
    bool retina, flipped, hit;
  };
  const float noTouch = static_cast<float>(INT_MIN);
  const Case cases[] = {
      {"inside", 100, 200, false, false, true},
      {"on the top edge", 68, 200, false, false, false},
      {"on the bottom edge", 168, 200, false, false, false},
      {"on the left edge", 100, 100, false, false, false},
      {"on the right edge", 100, 300, false, false, false},
      {"no touch", noTouch, noTouch, false, false, false},
      {"no touch, turned", noTouch, noTouch, false, true, false},
      {"no touch, Retina", noTouch, noTouch, true, false, false},
      {"no touch in one coordinate", 100, noTouch, false, true, false},
      {"Retina doubles", 50, 100, true, false, true},
      {"Retina, undoubled miss", 100, 200, true, false, false},
      {"turned: near the opposite corner", 768 - 100, 1024 - 200, false, true, true},
      {"turned: the plain spot misses", 100, 200, false, true, false},
      {"not a number", std::nanf(""), 200, false, false, false},
  };
  for (const Case& c : cases) {
    gd.setIRetina(c.retina);
    EXPECT_EQ(hitTestRect(gd, c.first, c.second, 100, 700, 200, 100, c.flipped), c.hit) << c.what;
  }
  gd.setIRetina(false);
  gd.setFlip_screen(true);
  EXPECT_TRUE(hitTestRectWithFlip(gd, 768 - 100, 1024 - 200, 100, 700, 200, 100));
}

}  // namespace
