// Segment crossings, button rectangles, the held mouse over a button, and the rays between
// the screen and the world plane.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "game/state/GameData.h"
#include "game/state/PointerHitTest.h"
#include "game/update/ScreenCoordinates.h"
#include "xt/Matrix4.h"

namespace {

TEST(SegmentIntersectionTest, Cases) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    std::array<float, 8> s;
    bool hit;
    float t;  // checked when hit
  };
  const std::vector<Case> cases = {
      {"crossing", {0, 0, 2, 2, 0, 2, 2, 0}, true, 0.5f},
      {"end to end", {0, 0, 1, 0, 1, 0, 1, 5}, true, 1.0f},
      {"end on the other's start", {0, 0, 4, 0, 0, 0, 0, 3}, true, 0.0f},
      {"short of the other", {0, 0, 1, 0, 2, -1, 2, 1}, false, 0},
      {"overlapping collinear", {0, 0, 4, 0, 2, 0, 6, 0}, true, 0.0f},
      {"collinear, starting inside the other", {3, 0, 8, 0, 2, 0, 6, 0}, true, 0.25f},
      {"collinear, reversed", {8, 0, 3, 0, 2, 0, 6, 0}, true, 0.25f},
      {"vertical collinear", {0, 1, 0, 3, 0, 0, 0, 2}, true, 0.5f},
      {"disjoint collinear", {0, 0, 1, 0, 2, 0, 3, 0}, false, 0},
      {"disjoint collinear behind", {5, 0, 4, 0, 2, 0, 3, 0}, false, 0},
      {"parallel", {0, 0, 4, 0, 0, 1, 4, 1}, false, 0},
      {"not a number", {nan, 0, 4, 0, 0, 1, 4, 1}, false, 0},
  };
  for (const Case& c : cases) {
    // -7 is a value the call would not set on its own, so the later checks show that the call
    // wrote t.
    float t = -7.0f;
    const auto& s = c.s;
    // Each row is two segments, (s[0], s[1])-(s[2], s[3]) and (s[4], s[5])-(s[6], s[7]). In the
    // collinear rows t is where the overlap begins, measured along the second segment: (3,0)-(8,0)
    // and (2,0)-(6,0) overlap from x 3, which is a quarter of the way from 2 to 6. In "end to
    // end", t = 1 is the first segment's own end.
    EXPECT_EQ(segmentIntersection(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], &t), c.hit) << c.name;
    if (c.hit) {
      // t is compared only for hits; a miss may leave it at any value.
      EXPECT_FLOAT_EQ(t, c.t) << c.name;
    }
  }
  // A point as a segment meets nothing, even on the other segment.
  float t = -7.0f;
  // The zero-length segment (1,0)-(1,0) lies on (0,0)-(4,0) but still misses, and t is reset to 0
  // rather than left at -7.
  EXPECT_FALSE(segmentIntersection(1, 0, 1, 0, 0, 0, 4, 0, &t));
  EXPECT_EQ(t, 0.0f);
}

class ButtonTest : public ::testing::Test {
 protected:
  // Touch space is the screen with its axes swapped: 1440 by 900 pixels on screen, 900 by 1440 in
  // touch coordinates.
  void SetUp() override {
    gd.setScreen_max_x(1440);
    gd.setScreen_max_y(900);
    gd.setTouch_max_x(900);
    gd.setTouch_max_y(1440);
  }
  GameData gd;
};

TEST_F(ButtonTest, APointOnTheEdgeIsOutside) {
  // The rect from x 100 (width 50) and y 800 (height 40): the first coordinate must lie
  // strictly between 100 and 140, the second strictly between 100 and 150.
  struct Case {
    GamePoint p;
    bool in;
  };
  // Each rect edge is probed once, plus one point just inside a corner, so a change from strict to
  // inclusive bounds fails a row.
  for (const Case c : {Case{{120, 120}, true}, Case{{100, 120}, false}, Case{{140, 120}, false},
                       Case{{120, 100}, false}, Case{{120, 150}, false}, Case{{100.01f, 149.99f}, true}}) {
    EXPECT_EQ(hitTestRect(gd, c.p.x, c.p.y, 100, 800, 50, 40, false), c.in) << c.p.x << "," << c.p.y;
    // With the screen not flipped, isPointInButton is expected to answer exactly as hitTestRect
    // does with its last argument false.
    EXPECT_EQ(isPointInButton(gd, c.p, 100, 800, 50, 40), c.in);
  }
}

TEST_F(ButtonTest, RetinaPointsAreDoubledAndAFlippedScreenIsMirrored) {
  gd.setIRetina(true);
  // With retina on, the point is doubled before the test: (60, 60) becomes (120, 120), inside the
  // rect, while (120, 120) becomes (240, 240), outside it.
  EXPECT_TRUE(hitTestRect(gd, 60, 60, 100, 800, 50, 40, false));
  EXPECT_FALSE(hitTestRect(gd, 120, 120, 100, 800, 50, 40, false));
  gd.setIRetina(false);
  // Mirrored: 900 - 780 = 120 and 1440 - 1320 = 120.
  EXPECT_TRUE(hitTestRect(gd, 780, 1320, 100, 800, 50, 40, true));
  // The flip flag makes isPointInButton mirror the point, as hitTestRect does when passed true.
  gd.setFlip_screen(true);
  EXPECT_TRUE(isPointInButton(gd, {780, 1320}, 100, 800, 50, 40));
  EXPECT_FALSE(isPointInButton(gd, {120, 120}, 100, 800, 50, 40));
}

TEST_F(ButtonTest, TheHeldMouseHitsAButtonWhereItIsDrawn) {
  // The replay pause button's kind of rect: in the pointer form the mouse at window
  // (120, 780) is 120 from the top and 120 from the left.
  EXPECT_FALSE(isRectTouched2(gd, 100, 800, 50, 40));  // button up
  gd.mouse_clicks[0] = {120.0f, 780.0f};
  // A click only counts while the click count is nonzero.
  gd.setMouse_click_count(1);
  EXPECT_TRUE(isRectTouched2(gd, 100, 800, 50, 40));
  gd.mouse_clicks[0] = {780.0f, 120.0f};  // the coordinates swapped: elsewhere on the screen
  EXPECT_FALSE(isRectTouched2(gd, 100, 800, 50, 40));
  gd.setMouse_click_count(0);
  // With the count at 0, even a position inside the rect is ignored.
  gd.mouse_clicks[0] = {120.0f, 780.0f};
  EXPECT_FALSE(isRectTouched2(gd, 100, 800, 50, 40));
}

class WorldPointTest : public ButtonTest {
 protected:
  void SetUp() override {
    ButtonTest::SetUp();
    // The aspect ratio matches the 1440 by 900 screen, with the near plane at 1 and the far plane
    // at 1000.
    projection.perspective(45.0f, 1440.0f / 900.0f, 1.0f, 1000.0f);
    // The same view matrix is given both as the unrotated view and as the unscaled view; the
    // singular-matrix test shows that each of them is needed.
    gd.setM_unrotated_plane_projection(projection.m);
    gd.setM_unrotated_view(view.m);
    gd.setM_view_unscaled(view.m);
  }
  void look(Vector3<float> eye, Vector3<float> target, Vector3<float> up) { view.lookAt(eye, target, up); }

  Matrix4 projection{};
  Matrix4 view{};
};

TEST_F(WorldPointTest, TheMiddleOfTheScreenLooksAtTheWorldBelowTheCamera) {
  // The camera is 10 above (3, 4) and looks straight down, so the ray through the screen centre
  // hits the z = 0 plane right below it.
  look({3, 4, 10}, {3, 4, 0}, {0, 1, 0});
  const GamePoint middle{450.0f, 720.0f};  // touch space: (height / 2, width / 2)
  const GamePoint w = screenToWorldPoint(gd, middle);
  EXPECT_NEAR(w.x, 3.0f, 1e-4f);
  EXPECT_NEAR(w.y, 4.0f, 1e-4f);
  const float world[3] = {3, 4, 0};
  // The reverse mapping is expected to return the centre point to within a hundredth of a pixel.
  const GamePoint s = worldToScreenPoint(gd, world);
  EXPECT_NEAR(s.x, middle.x, 1e-2f);
  EXPECT_NEAR(s.y, middle.y, 1e-2f);
}

TEST_F(WorldPointTest, ARayThatNeverMeetsThePlaneEndsAHundredUnitsOut) {
  look({0, 0, 5}, {10, 0, 5}, {0, 0, 1});  // level with the plane
  const GamePoint w = screenToWorldPoint(gd, {450.0f, 720.0f});
  // The ray runs parallel to the plane, so the point is taken 100 units along the view direction
  // from (0, 0): (100, 0).
  EXPECT_NEAR(w.x, 100.0f, 1e-3f);
  EXPECT_NEAR(w.y, 0.0f, 1e-3f);
  look({0, 0, 5}, {10, 0, 6}, {0, 0, 1});  // looking up, away from it
  const GamePoint up = screenToWorldPoint(gd, {450.0f, 720.0f});
  // The direction (10, 0, 1) has unit length sqrt(101). A point 100 units along it lies 100 * 10 /
  // sqrt(101), about 99.50, from the origin in x and y.
  EXPECT_NEAR(std::hypot(up.x, up.y), 100.0f * 10.0f / std::hypot(10.0f, 1.0f), 1e-2f);
}

TEST_F(WorldPointTest, MissingOrSingularMatricesAnswerTheOrigin) {
  look({0, 0, 5}, {0, 0, 0}, {0, 1, 0});
  const float world[3] = {1, 1, 0};
  Matrix4 zero{};
  // An all-zero matrix cannot be inverted, and it gives the same origin result as a null pointer.
  gd.setM_view_unscaled(zero.m);
  EXPECT_EQ(screenToWorldPoint(gd, {100, 100}), (GamePoint{}));
  gd.setM_view_unscaled(nullptr);
  EXPECT_EQ(screenToWorldPoint(gd, {100, 100}), (GamePoint{}));
  gd.setM_unrotated_view(zero.m);
  EXPECT_EQ(screenToWorldPoint(gd, {100, 100}), (GamePoint{}));
  gd.setM_unrotated_view(nullptr);
  // worldToScreenPoint also returns the origin once the unrotated view is null.
  EXPECT_EQ(worldToScreenPoint(gd, world), (GamePoint{}));
}

}  // namespace
