// What every screen and panel publishes of its controls, checked against the pointer at
// every window size the game takes: each control answers on the whole of what is drawn of
// it (its picture, its label), and no other control answers there. The controls are not
// listed here: what a screen publishes is what is checked, so a control added later is
// checked too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ScreenTable.h"
#include "screens/Controls.h"

namespace {

using screentable::Screen;

// The sizes the controls are checked at: the most common windows and the smallest.
const ScreenSize kControlSizes[] = {
    {1024, 768}, {1280, 800}, {platform::kMinimumWindowWidth, platform::kMinimumWindowHeight}};

// The cards' tilts as the game draws them, at the ends of their range (plus or minus pi/50),
// neighbours leaning apart and towards each other.
std::vector<float> cardTilts(float first) {
  std::vector<float> out(40);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = i % 2 == 0 ? first : -first;
  return out;
}

// A point of the control's own frame on the screen.
OverlayPoint onScreen(const ScreenControl& c, float x, float y) {
  const float cs = std::cos(c.angle), sn = std::sin(c.angle);
  const float dx = x - c.pivot.x, dy = y - c.pivot.y;
  return {c.pivot.x + dx * cs - dy * sn, c.pivot.y + dx * sn + dy * cs};
}

std::string nameOf(const ScreenControl* c) {
  if (!c) return "nothing";
  return std::string(controlName(c->id)) + " " + std::to_string(c->index);
}

// The centre and the corners of what is drawn of the control, a twentieth of its size (at
// least a pixel) inside its edges: a picture's outermost pixels are its soft, see-through
// rim, where the neighbour drawn over it may show.
std::vector<OverlayPoint> aimedAt(const ScreenControl& c) {
  const OverlayRect& r = c.drawn;
  const float dx = std::max(1.0f, 0.05f * r.w), dy = std::max(1.0f, 0.05f * r.h);
  const float left = r.x + dx, right = r.x + r.w - dx, top = r.y - dy, bottom = r.y - r.h + dy;
  return {onScreen(c, r.x + 0.5f * r.w, r.y - 0.5f * r.h), onScreen(c, left, top), onScreen(c, right, top),
          onScreen(c, left, bottom), onScreen(c, right, bottom)};
}

// Whether anything was drawn at the point: a quad or a text.
bool drawnAt(const RecordingCanvas& canvas, OverlayPoint p) {
  for (const RecordedQuad& q : canvas.quads)
    if (q.minX() <= p.x && p.x <= q.maxX() && q.minY() <= p.y && p.y <= q.maxY()) return true;
  for (const RecordedText& t : canvas.texts)
    if (t.left <= p.x && p.x <= t.right && t.bottom <= p.y && p.y <= t.top) return true;
  return false;
}

}  // namespace

TEST(Controls, EveryDrawnControlAnswersOnItsWholeLabelAndNoOtherDoes) {
  ASSERT_TRUE(GameArt::get().loaded());
  const std::vector<float> tilts[] = {cardTilts(0.0628f), cardTilts(-0.0628f)};
  for (const Screen& screen : screentable::screens()) {
    for (const ScreenSize& s : kControlSizes) {
      for (const std::vector<float>& angles : tilts) {
        GameData gd;
        RecordingCanvas canvas;
        ScreenServices services;
        services.cardAngles = angles;
        screentable::draw(screen, s, screen.frames.front(), gd, canvas, services);
        const ScreenControls controls = screenControls(gd, canvas.metrics(), canvas, angles);
        std::size_t aimed = 0;
        for (const ScreenControl& c : controls.all()) {
          if (!(c.drawn.w > 0.0f && c.drawn.h > 0.0f)) continue;
          ++aimed;
          for (const OverlayPoint p : aimedAt(c)) {
            const ScreenControl* hit = controls.at(gd, static_cast<float>(s.h) - p.y, p.x);
            EXPECT_EQ(hit, &c) << screentable::at(screen, s, 0) << ": " << nameOf(&c) << " at " << p.x << "," << p.y
                               << " answers as " << nameOf(hit);
          }
          // What is published as drawn is drawn.
          const OverlayRect& r = c.drawn;
          EXPECT_TRUE(drawnAt(canvas, onScreen(c, r.x + 0.5f * r.w, r.y - 0.5f * r.h)))
              << screentable::at(screen, s, 0) << ": " << nameOf(&c) << " is not drawn";
        }
        // Every screen offers something to press.
        EXPECT_GT(aimed, 0u) << screentable::at(screen, s, 0);
      }
    }
  }
}

// The user levels' panels close on a tap beyond what they draw: just under the panel's
// bottom edge (0.35 of the height from the bottom) is outside, just above it is the panel.
TEST(Controls, AUserLevelsPanelClosesOnATapJustBelowItsDrawnEdge) {
  ASSERT_TRUE(GameArt::get().loaded());
  for (const Screen& screen : screentable::screens()) {
    const std::string name = screen.name;
    if (name != "enter-code panel" && name != "reshare panel") continue;
    for (const ScreenSize& s : kControlSizes) {
      GameData gd;
      RecordingCanvas canvas;
      ScreenServices services;
      screentable::draw(screen, s, screen.frames.front(), gd, canvas, services);
      const ScreenControls controls = screenControls(gd, canvas.metrics(), canvas, {});
      const float W = static_cast<float>(s.w), H = static_cast<float>(s.h);
      const ScreenControl* below = controls.at(gd, H - 0.33f * H, 0.5f * W);
      const ScreenControl* above = controls.at(gd, H - 0.37f * H, 0.5f * W);
      EXPECT_TRUE(below && below->is(ControlId::PanelOutside)) << screentable::at(screen, s, 0);
      EXPECT_FALSE(above && above->is(ControlId::PanelOutside)) << screentable::at(screen, s, 0);
    }
  }
}
