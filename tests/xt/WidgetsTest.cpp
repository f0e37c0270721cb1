#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "xt/Widgets.h"

namespace w = xt::widgets;

namespace {

class WidgetsTest : public ::testing::Test {
 protected:
  void SetUp() override { w::resetWidgetContext(c); }

  // Each test has a context of its own: nothing carries over from the one before.
  std::unique_ptr<w::WidgetContext> holder = std::make_unique<w::WidgetContext>();
  w::WidgetContext& c = *holder;

  void frame(float dt, const w::WidgetPoint* pointer) {
    w::beginFrame(c, dt);
    w::setPointers(c, pointer, pointer != nullptr ? 1 : 0);
  }
};

// ---- The edge cases, on the process-wide context ------------------------------------------

// One frame of the process-wide context with the pointer at p (none when null), a scroll view
// 100 x 100 at the origin scrolling vertically between minY and 0.
void scrollFrame(float dt, const w::WidgetPoint* p, float* sy, float minY) {
  float sx = 0.0f;
  w::beginFrame(dt);
  w::setPointers(p, p != nullptr ? 1 : 0);
  w::scrollView(1, 0, 0, 100, 100, &sx, sy, 0.0f, 0.0f, minY, 0.0f);
  w::endFrame();
}

// Flings the view 20 units up (from 0, inside limits reaching -1000) and releases it.
float flungAndReleased(float* sy) {
  w::WidgetPoint p{50, 50};
  scrollFrame(0.1f, &p, sy, -1000.0f);
  p.y -= 20;
  scrollFrame(0.1f, &p, sy, -1000.0f);
  scrollFrame(0.1f, nullptr, sy, -1000.0f);  // the release frame still moves at the drag's speed
  return w::widgetContext().scrollStates[0].dragVelocityY;
}

TEST(WidgetEdgeCases, OnTheProcessWideContext) {
  struct Case {
    const char* what;
    std::function<float()> run;
    float expected;
    float tolerance = 0.0f;
  } cases[] = {
      {"the 1024th widget declared in a frame is logged",
       [] {
         w::beginFrame(0.1f);
         for (std::uint32_t id = 1; id <= 1025; ++id) w::panel(id, 0, 0, 10, 10, 0, 0, 0, 0);
         return float(w::findWidget(1024, nullptr));
       },
       1.0f},
      {"the 1025th is not",
       [] {
         w::beginFrame(0.1f);
         for (std::uint32_t id = 1; id <= 1025; ++id) w::panel(id, 0, 0, 10, 10, 0, 0, 0, 0);
         return w::findWidget(1025, nullptr) ? -1.0f : float(w::widgetContext().widgetCount);
       },
       1024.0f},
      {"a fling's speed after release is 0.1% a second later (two half-second frames)",
       [] {
         float sy = 0.0f;
         if (flungAndReleased(&sy) != -20.0f) return 0.0f;
         w::beginFrame(0.5f);
         w::beginFrame(0.5f);
         return w::widgetContext().scrollStates[0].dragVelocityY;
       },
       -20.0f * 0.001f, 1e-6f},
      {"a fling's speed below 0.01 stops and its scroll state goes",
       [] {
         float sy = 0.0f;
         flungAndReleased(&sy);
         w::beginFrame(0.6f);
         w::beginFrame(0.6f);  // 20 x 0.001^1.2 = 0.005
         return float(w::widgetContext().scrollStateCount);
       },
       0.0f},
      {"a drag past the limit moves at a quarter of the finger's speed",
       [] {
         float sy = 0.0f;  // at the top limit
         w::WidgetPoint p{50, 50};
         scrollFrame(0.1f, &p, &sy, -100.0f);
         p.y += 8;
         scrollFrame(0.1f, &p, &sy, -100.0f);  // inside the limits: the whole 8 (to 8, past 0)
         p.y += 8;
         scrollFrame(0.1f, &p, &sy, -100.0f);  // past the limit: a quarter
         return sy;
       },
       8.0f + 2.0f},
      {"released past the limit, the view springs back onto it exactly",
       [] {
         float sy = 0.0f;
         w::WidgetPoint p{50, 50};
         scrollFrame(0.1f, &p, &sy, -100.0f);
         for (int i = 0; i < 3; ++i) {
           p.y += 8;
           scrollFrame(0.1f, &p, &sy, -100.0f);
         }
         int frames = 0;
         do scrollFrame(1.0f / 60.0f, nullptr, &sy, -100.0f);
         while (sy != 0.0f && ++frames < 600);
         return frames < 600 ? sy : 1e9f;
       },
       0.0f},
      {"two pointers at once leave the context as it was",
       [] {
         const w::WidgetPoint one{15, 15}, two[2] = {{1, 2}, {3, 4}};
         w::beginFrame(0.1f);
         w::setPointers(&one, 1);
         auto before = std::make_unique<w::WidgetContext>(w::widgetContext());
         w::setPointers(two, 2);
         // The context byte for byte as it was, still holding its one pointer.
         const bool same = std::memcmp(before.get(), &w::widgetContext(), sizeof(w::WidgetContext)) == 0;
         return same ? float(w::widgetContext().pointerCount) : -1.0f;
       },
       1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w::resetWidgetContext(w::widgetContext());
    EXPECT_NEAR(c.run(), c.expected, c.tolerance);
  }
  w::resetWidgetContext(w::widgetContext());
}

// ---- The same layer over a context of the caller's ----------------------------------------

TEST_F(WidgetsTest, LogHoldsAtMost1024WidgetsPerFrame) {
  w::beginFrame(c, 0.1f);
  for (std::uint32_t id = 1; id <= 1025; ++id) w::panel(c, id, 0, 0, 10, 10, 0, 0, 0, 0);
  EXPECT_EQ(c.widgetCount, 1024);
  EXPECT_TRUE(w::findWidget(c, 1024, nullptr));
  EXPECT_FALSE(w::findWidget(c, 1025, nullptr));

  w::resetReadCursor(c);
  w::WidgetRecord r;
  int read = 0;
  while (w::nextWidget(c, &r)) ++read;
  EXPECT_EQ(read, 1024);
  w::beginFrame(c, 0.1f);  // a new frame starts an empty log
  EXPECT_EQ(c.widgetCount, 0);
}

// Where a widget lands: each row declares its widgets in one frame and names the visible
// and declared rectangles of the last one. An offset parent shifts a widget by its record's
// visible x and y: a panel's place after clipping, a scroll view's rounded offsets.
TEST_F(WidgetsTest, PanelsClipToParentAndShiftByOffsetParent) {
  struct Case {
    const char* what;
    std::function<void(w::WidgetContext&)> declare;
    w::WidgetRect visible, declared;
  } cases[] = {
      {"clipped by its parent",
       [](w::WidgetContext& c) {
         w::panel(c, 1, 10, 10, 100, 100, 0, 4, 0, 0);
         w::panel(c, 9, 50, 50, 100, 100, 7, 0, 1, 0);  // sticks out right and below
       },
       {50, 50, 60, 60},
       {50, 50, 100, 100}},
      {"placed relative to a panel",
       [](w::WidgetContext& c) {
         w::panel(c, 1, 10, 10, 100, 100, 0, 4, 0, 0);
         w::panel(c, 9, 5, 6, 10, 10, 0, 4, 0, 1);
       },
       {15, 16, 10, 10},
       {15, 16, 10, 10}},
      {"placed relative to a panel's clipped place, not its declared one",
       [](w::WidgetContext& c) {
         w::panel(c, 1, 10, 10, 100, 100, 0, 0, 0, 0);
         w::panel(c, 2, -20, -30, 100, 100, 0, 0, 1, 0);  // clipped to start at 10, 10
         w::panel(c, 9, 5, 6, 10, 10, 0, 0, 0, 2);
       },
       {15, 16, 10, 10},
       {15, 16, 10, 10}},
      {"placed relative to a scrolled view: by its rounded offsets, not its place",
       [](w::WidgetContext& c) {
         float sx = -30.4f, sy = -20.6f;
         w::scrollView(c, 1, 100, 100, 50, 50, &sx, &sy, -100, 0, -100, 0);
         w::panel(c, 9, 10, 10, 20, 20, 0, 0, 0, 1);
       },
       {-20, -11, 20, 20},
       {-20, -11, 20, 20}},
      {"placed relative to a panel that a scrolled view shifts",
       [](w::WidgetContext& c) {
         float sx = -30.4f, sy = -20.6f;
         w::scrollView(c, 1, 0, 0, 50, 50, &sx, &sy, -100, 0, -100, 0);
         w::panel(c, 2, 100, 200, 400, 400, 0, 0, 0, 1);  // at 70, 179
         w::panel(c, 9, 5, 6, 10, 10, 0, 0, 2, 2);
       },
       {75, 185, 10, 10},
       {75, 185, 10, 10}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    w::resetWidgetContext(c);
    w::beginFrame(c, 0.1f);
    row.declare(c);
    w::WidgetRecord r;
    ASSERT_TRUE(w::findWidget(c, 9, &r));
    EXPECT_EQ(std::vector<int>({r.visible.x, r.visible.y, r.visible.w, r.visible.h}),
              std::vector<int>({row.visible.x, row.visible.y, row.visible.w, row.visible.h}));
    EXPECT_EQ(std::vector<int>({r.declared.x, r.declared.y, r.declared.w, r.declared.h}),
              std::vector<int>({row.declared.x, row.declared.y, row.declared.w, row.declared.h}));
  }

  // The caller's values and the parent are kept; the log is read back by mask.
  w::resetWidgetContext(c);
  w::beginFrame(c, 0.1f);
  w::panel(c, 1, 10, 10, 100, 100, 0, 4, 0, 0);
  w::panel(c, 2, 50, 50, 100, 100, 7, 0, 1, 0);
  w::panel(c, 3, 5, 6, 10, 10, 0, 4, 0, 1);
  w::WidgetRecord r;
  ASSERT_TRUE(w::findWidget(c, 2, &r));
  EXPECT_EQ(r.value1, 7);
  EXPECT_EQ(r.parentId, 1u);

  w::WidgetRecord out[4];
  EXPECT_EQ(w::collectWidgets(c, out, 4, 4), 2);
  EXPECT_EQ(out[1].id, 3u);
  EXPECT_EQ(w::collectWidgets(c, out, 4, 0), 3);
  EXPECT_EQ(w::collectWidgets(c, out, 1, 0), 1);
}

TEST_F(WidgetsTest, ButtonIsHotOnlyWithExactlyOnePointerInside) {
  const w::WidgetPoint inside{15, 15}, outside{200, 200};
  frame(0.1f, &inside);
  EXPECT_FALSE(w::button(c, 1, 10, 10, 20, 20, 0, 0, 0, 0));
  EXPECT_TRUE(w::isHot(c, 1));
  EXPECT_TRUE(c.hotChanged);
  w::WidgetRecord r;
  ASSERT_TRUE(w::findWidget(c, 1, &r));
  EXPECT_EQ(r.flags, w::kWidgetButton | w::kWidgetHot);
  w::endFrame(c);

  // Two pointers are refused: the context keeps its one pointer.
  w::beginFrame(c, 0.1f);
  w::setPointers(c, &inside, 1);
  const w::WidgetPoint two[2] = {inside, outside};
  w::setPointers(c, two, 2);
  EXPECT_EQ(c.pointerCount, 1);
  EXPECT_EQ(c.pointers[0].x, 15);
  w::endFrame(c);

  // Released while hot: the button fires; endFrame then clears the hot widget.
  frame(0.1f, nullptr);
  EXPECT_TRUE(w::button(c, 1, 10, 10, 20, 20, 0, 0, 0, 0));
  w::endFrame(c);
  EXPECT_FALSE(w::isHot(c, 1));

  // Moving outside takes the hot state away.
  frame(0.1f, &inside);
  w::button(c, 1, 10, 10, 20, 20, 0, 0, 0, 0);
  w::endFrame(c);
  frame(0.1f, &outside);
  w::button(c, 1, 10, 10, 20, 20, 0, 0, 0, 0);
  EXPECT_EQ(c.hotId, 0u);
  w::endFrame(c);
}

TEST_F(WidgetsTest, ButtonTakesHotFromPanelButNotFromButton) {
  const w::WidgetPoint p{15, 15};
  frame(0.1f, &p);
  w::panel(c, 9, 0, 0, 100, 100, 0, 0, 0, 0);
  w::setHot(c, 9);
  w::button(c, 1, 10, 10, 20, 20, 0, 0, 9, 0);
  EXPECT_TRUE(w::isHot(c, 1));
  w::button(c, 2, 10, 10, 20, 20, 0, 0, 9, 0);  // overlapping button: the first keeps it
  EXPECT_TRUE(w::isHot(c, 1));
  // A button clipped away entirely is not logged and not hot.
  EXPECT_FALSE(w::button(c, 3, 200, 200, 10, 10, 0, 0, 9, 0));
  EXPECT_FALSE(w::findWidget(c, 3, nullptr));
}

TEST_F(WidgetsTest, Helpers) {
  EXPECT_TRUE(w::pointInRect(10, 10, 0, 0, 10, 10));  // edges included
  EXPECT_FALSE(w::pointInRect(11, 10, 0, 0, 10, 10));
  w::WidgetRect r{0, 0, 10, 10};
  EXPECT_FALSE(w::clipRect(r, w::WidgetRect{20, 20, 5, 5}));
  EXPECT_EQ(r.w, 10);
  EXPECT_EQ(w::roundToInt(1.5f), 2);
  EXPECT_EQ(w::roundToInt(-1.5f), -2);
  EXPECT_EQ(w::roundToInt(-0.4f), 0);
  EXPECT_EQ(w::roundToInt(1e20f), 2147483647);
  EXPECT_EQ(w::roundToInt(NAN), 0);
  float v = 3.0f;
  EXPECT_EQ(w::smoothDamp(5.0f, 1.0f, &v, 0.0f, 0.1f), 5.0f);
  EXPECT_EQ(w::smoothDamp(5.0f, 1.0f, &v, 0.1f, 0.0f), 1.0f);
  v = 0.0f;
  const float next = w::smoothDamp(1.0f, 0.0f, &v, 0.1f, 0.1f);
  EXPECT_GT(next, 0.0f);
  EXPECT_LT(next, 1.0f);
  EXPECT_LT(v, 0.0f);
}

TEST_F(WidgetsTest, FlingDecaysAndStops) {
  float sx = 0.0f, sy = 0.0f;
  w::WidgetPoint p{50, 50};
  frame(0.1f, &p);
  EXPECT_TRUE(w::scrollView(c, 1, 0, 0, 100, 100, &sx, &sy, -1000, 1000, 0, 0));
  w::endFrame(c);
  p.x = 40;
  frame(0.1f, &p);
  w::scrollView(c, 1, 0, 0, 100, 100, &sx, &sy, -1000, 1000, 0, 0);
  EXPECT_EQ(sx, -10.0f);
  EXPECT_TRUE(c.dragCaptured);
  w::endFrame(c);

  // The frame of the release still moves at the drag's speed (the view was active when it
  // began); from then on the velocity decays by powf(0.001, dt) per frame.
  frame(0.1f, nullptr);
  EXPECT_FALSE(w::scrollView(c, 1, 0, 0, 100, 100, &sx, &sy, -1000, 1000, 0, 0));
  EXPECT_EQ(sx, -20.0f);
  w::endFrame(c);
  float velocity = -10.0f;
  const float factor = std::pow(0.001f, 0.1f);
  int frames = 0;
  while (c.scrollStateCount > 0 && frames < 200) {
    frame(0.1f, nullptr);
    if (c.scrollStateCount == 0) break;
    velocity *= factor;
    EXPECT_FLOAT_EQ(c.scrollStates[0].dragVelocityX, velocity);
    const float before = sx;
    w::scrollView(c, 1, 0, 0, 100, 100, &sx, &sy, -1000, 1000, 0, 0);
    EXPECT_NEAR(sx - before, velocity, 1e-5f);  // the offset itself rounds
    w::endFrame(c);
    ++frames;
  }
  // The state went away once the velocity fell below 0.01.
  EXPECT_EQ(c.scrollStateCount, 0);
  EXPECT_LT(std::fabs(velocity * factor), 0.01f);
  EXPECT_GE(std::fabs(velocity), 0.01f);
}

TEST_F(WidgetsTest, DragPastLimitMovesAtQuarterSpeedAndSpringsBack) {
  float sx = 0.0f, sy = 0.0f;
  w::WidgetPoint p{50, 50};
  frame(0.1f, &p);
  w::scrollView(c, 1, 0, 0, 100, 100, &sx, &sy, 0, 0, 0, 100);
  w::endFrame(c);
  for (int i = 0; i < 2; ++i) {
    // A slanted drag: the x axis, whose limits are both 0, does not scroll at all.
    p.x -= 8;
    p.y -= 8;
    frame(0.1f, &p);
    w::scrollView(c, 1, 0, 0, 100, 100, &sx, &sy, 0, 0, 0, 100);
    w::endFrame(c);
  }
  // The first move started inside the limits (full speed), the second beyond (a quarter).
  EXPECT_FLOAT_EQ(sy, -8.0f - 2.0f);
  EXPECT_EQ(sx, 0.0f);

  int frames = 0;
  do {
    frame(1.0f / 60.0f, nullptr);
    w::scrollView(c, 1, 0, 0, 100, 100, &sx, &sy, 0, 0, 0, 100);
    w::endFrame(c);
  } while (sy != 0.0f && ++frames < 600);
  EXPECT_EQ(sy, 0.0f);  // snapped exactly onto the limit
  EXPECT_LT(frames, 600);
  EXPECT_EQ(sx, 0.0f);
  w::WidgetRecord r;
  ASSERT_TRUE(w::findWidget(c, 1, &r));
  EXPECT_EQ(r.visible.y, 0);

  // Back on its limit with the fling died away, the view's state goes: states that stayed
  // would fill all 50 in time and leave later views without inertia or spring.
  frames = 0;
  do {
    frame(1.0f / 60.0f, nullptr);
    w::scrollView(c, 1, 0, 0, 100, 100, &sx, &sy, 0, 0, 0, 100);
    w::endFrame(c);
  } while (c.scrollStateCount > 0 && ++frames < 600);
  EXPECT_EQ(c.scrollStateCount, 0);
  EXPECT_EQ(sy, 0.0f);
}

// A finger that goes down on a button inside a scroll view and drags the view: the drag
// takes the touch, so the button lets go of it and its release presses nothing. Once the
// finger is up, the next tap presses the button again.
TEST_F(WidgetsTest, ADragAcrossAButtonDoesNotPressItAndTheNextTapDoes) {
  float sx = 0.0f, sy = 0.0f;
  // One frame: the view, then a button on it at (20, 20) moving with the view's offset.
  const auto declare = [&](const w::WidgetPoint* pointer) {
    frame(0.1f, pointer);
    w::scrollView(c, 1, 0, 0, 200, 200, &sx, &sy, 0, 0, -500, 500);
    const bool pressed = w::button(c, 2, 20, 20, 40, 40, 0, 0, 0, 1);
    w::endFrame(c);
    return pressed;
  };
  w::WidgetPoint p{30, 30};
  EXPECT_FALSE(declare(&p));
  EXPECT_TRUE(w::isHot(c, 2)) << "the finger went down on the button";
  p.y += 5;
  EXPECT_FALSE(declare(&p));
  EXPECT_TRUE(c.dragCaptured);
  EXPECT_FALSE(w::isHot(c, 2)) << "the drag took the touch from the button";
  EXPECT_FALSE(declare(nullptr)) << "the finger let go after a drag";
  EXPECT_FALSE(c.dragCaptured) << "the touch is over";

  // Wait for the fling to stop, then tap the button where it now is.
  for (int i = 0; i < 100 && c.scrollStateCount > 0; ++i) declare(nullptr);
  w::WidgetRecord r;
  ASSERT_TRUE(w::findWidget(c, 2, &r));
  const w::WidgetPoint tap{r.visible.x + 5, r.visible.y + 5};
  EXPECT_FALSE(declare(&tap));
  EXPECT_TRUE(w::isHot(c, 2));
  EXPECT_TRUE(declare(nullptr)) << "a tap after the drag presses the button";
}

TEST_F(WidgetsTest, FiftyScrollStatesAtMost) {
  // 50 views flung at once, then a 51st dragged: it gets no state and nothing overruns.
  float offsets[51] = {};
  float zero = 0.0f;
  for (std::uint32_t id = 1; id <= 51; ++id) {
    w::WidgetPoint p{5, 5};
    frame(0.0f, &p);
    w::scrollView(c, id, 0, 0, 10, 10, &offsets[id - 1], &zero, -1000, 1000, 0, 0);
    w::endFrame(c);
    p.x = 9;
    frame(0.0f, &p);  // dt 0: the other states keep their velocity
    w::scrollView(c, id, 0, 0, 10, 10, &offsets[id - 1], &zero, -1000, 1000, 0, 0);
    EXPECT_EQ(offsets[id - 1], 4.0f);  // the drag moves even without a state
    w::endFrame(c);
    frame(0.0f, nullptr);
    w::scrollView(c, id, 0, 0, 10, 10, &offsets[id - 1], &zero, -1000, 1000, 0, 0);
    w::endFrame(c);
  }
  EXPECT_EQ(c.scrollStateCount, 50);
  for (const w::ScrollState& s : c.scrollStates) EXPECT_NE(s.id, 51u);
}

}  // namespace
