// The layout a window's drawable gets: its own size down to the smallest window the screens
// are whole in; below it the minimum height, as wide as the window's shape allows but never
// narrower than 4:3, drawn scaled into the middle of the window.
#include <gtest/gtest.h>

#include <cmath>

#include "app/ScaledLayout.h"

namespace {

using platform::WindowSize;

TEST(ScaledLayoutTest, BelowTheMinimumTheScreensAreLaidOutWholeAndScaledIntoTheWindow) {
  struct Case {
    WindowSize drawable;
    WindowSize layout;
    float scale;
    WindowSize shown;
    std::int32_t offsetX, offsetY;
  };
  const Case cases[] = {
      {{1280, 800}, {1280, 800}, 1.0f, {1280, 800}, 0, 0},
      {{800, 600}, {800, 600}, 1.0f, {800, 600}, 0, 0},
      {{800, 1000}, {800, 1000}, 1.0f, {800, 1000}, 0, 0},  // a window the minimum allows
      {{400, 300}, {800, 600}, 2.0f, {400, 300}, 0, 0},
      {{320, 240}, {800, 600}, 2.5f, {320, 240}, 0, 0},
      {{1000, 500}, {1200, 600}, 1.2f, {1000, 500}, 0, 0},
      {{1000, 400}, {1500, 600}, 1.5f, {1000, 400}, 0, 0},
      {{401, 300}, {802, 600}, 2.0f, {401, 300}, 0, 0},
      // Narrower than 4:3: the minimum itself, with bars above and below.
      {{700, 600}, {800, 600}, 8.0f / 7.0f, {700, 525}, 0, 37},
      {{500, 700}, {800, 600}, 1.6f, {500, 375}, 0, 162},
      {{799, 1200}, {800, 600}, 800.0f / 799.0f, {799, 599}, 0, 300},
      {{1, 1}, {800, 600}, 800.0f, {1, 1}, 0, 0},
      // No area: nothing to lay out.
      {{0, 0}, {0, 0}, 1.0f, {0, 0}, 0, 0},
      {{0, 700}, {0, 700}, 1.0f, {0, 700}, 0, 0},
  };
  for (const Case& c : cases) {
    const LayoutFit fit = layoutForWindow(c.drawable);
    const std::string what = std::to_string(c.drawable.width) + "x" + std::to_string(c.drawable.height);
    EXPECT_EQ(fit.layout, c.layout) << what << ": " << fit.layout.width << "x" << fit.layout.height;
    EXPECT_FLOAT_EQ(fit.scale, c.scale) << what;
    EXPECT_EQ(fit.shown(), c.shown) << what << ": " << fit.shown().width << "x" << fit.shown().height;
    EXPECT_EQ(fit.offsetX, c.offsetX) << what;
    EXPECT_EQ(fit.offsetY, c.offsetY) << what;
    if (fit.scale != 1.0f) {
      // Whole screens: at least the minimum, never narrower than 4:3.
      EXPECT_GE(fit.layout.height, platform::kMinimumWindowHeight) << what;
      EXPECT_GE(fit.layout.width * 3, fit.layout.height * 4) << what;
    }
    // A point of the window lands on the layout point drawn under it, and back.
    const float x = 0.3f * static_cast<float>(c.drawable.width), y = 0.6f * static_cast<float>(c.drawable.height);
    EXPECT_NEAR(fit.windowX(fit.layoutX(x)), x, 1e-3f) << what;
    EXPECT_NEAR(fit.windowY(fit.layoutY(y)), y, 1e-3f) << what;
    EXPECT_NEAR(fit.layoutY(static_cast<float>(fit.offsetY)), 0.0f, 1e-3f) << what;
  }
}

}  // namespace
