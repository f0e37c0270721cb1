// What every screen and panel publishes of its controls, checked against the pointer at
// every window size the game takes: each control answers on the whole of what is drawn of
// it (its picture, its label), and no other control answers there. The controls are not
// listed here: what a screen publishes is what is checked, so a control added later is
// checked too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "ScreenTable.h"
#include "game/update/ScreenCoordinates.h"
#include "screens/Controls.h"
#include "screens/OverlayFrame.h"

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

bool quadHolds(const RecordedQuad& q, OverlayPoint p) {
  return q.minX() <= p.x && p.x <= q.maxX() && q.minY() <= p.y && p.y <= q.maxY();
}

// Whether the control's own picture is drawn at the point: a quad of that sprite.
bool ownPictureAt(const RecordingCanvas& canvas, const char* picture, OverlayPoint p) {
  for (const RecordedQuad& q : canvas.quads)
    if (q.sprite == picture && quadHolds(q, p)) return true;
  return false;
}

// Whether something of the control's own is drawn at the point: a text, or a quad smaller
// than half the screen (a dimmer or a backdrop over the whole screen is nobody's).
bool somethingOwnAt(const RecordingCanvas& canvas, OverlayPoint p, const ScreenSize& s) {
  const float screen = static_cast<float>(s.w) * static_cast<float>(s.h);
  for (const RecordedQuad& q : canvas.quads)
    if (quadHolds(q, p) && (q.maxX() - q.minX()) * (q.maxY() - q.minY()) < 0.5f * screen) return true;
  for (const RecordedText& t : canvas.texts)
    if (t.left <= p.x && p.x <= t.right && t.bottom <= p.y && p.y <= t.top) return true;
  return false;
}

}  // namespace

TEST(Controls, EveryDrawnControlAnswersOnItsWholeLabelNoOtherDoesAndItIsDrawnThere) {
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
          // What is published as drawn is drawn there: a sprite button's own picture under its
          // centre and corners, anything else's label or face (not a dimmer) under its centre.
          const OverlayRect& r = c.drawn;
          if (c.picture) {
            for (const OverlayPoint p : aimedAt(c))
              EXPECT_TRUE(ownPictureAt(canvas, c.picture, p))
                  << screentable::at(screen, s, 0) << ": " << nameOf(&c) << " at " << p.x << "," << p.y
                  << " is not on its picture " << c.picture;
          } else {
            EXPECT_TRUE(somethingOwnAt(canvas, onScreen(c, r.x + 0.5f * r.w, r.y - 0.5f * r.h), s))
                << screentable::at(screen, s, 0) << ": " << nameOf(&c) << " is not drawn";
          }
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

namespace {

// The screen drawn with the pointer at (fromTop, fromLeft) in whole touch units, as the
// game's pointer comes, or nowhere.
struct PointedDrawing {
  GameData gd;
  RecordingCanvas canvas;
};

void drawPointed(PointedDrawing& d, const Screen& screen, const ScreenSize& s, const ScreenServices& services,
                 const TouchPoint* pointer) {
  screentable::setUp(screen, s, screen.frames.front(), d.gd, d.canvas);
  if (pointer) {
    d.gd.setMenu_touch_prev_x(pointer->x);
    d.gd.setMenu_touch_prev_y(d.gd.touch_max_y() - pointer->y);
  }
  drawOverlay(d.gd, d.canvas, services, 1.0);
}

// What is drawn over a rectangle of the screen (a control's extent turned with it, as its
// bounding box): every quad's sprite and corners and every text with its colour, in order.
std::vector<std::string> drawnOver(const RecordingCanvas& canvas, const ScreenControl& c) {
  const OverlayRect& r = c.drawn;
  const OverlayPoint corners[4] = {onScreen(c, r.x, r.y), onScreen(c, r.x + r.w, r.y), onScreen(c, r.x, r.y - r.h),
                                   onScreen(c, r.x + r.w, r.y - r.h)};
  float left = corners[0].x, right = left, bottom = corners[0].y, top = bottom;
  for (const OverlayPoint& p : corners) {
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    bottom = std::min(bottom, p.y);
    top = std::max(top, p.y);
  }
  const auto overlaps = [&](float l, float rt, float b, float t) {
    return l < right && rt > left && b < top && t > bottom;
  };
  std::vector<std::string> out;
  const auto f = [](float v) { return std::to_string(std::lround(v * 10.0f)); };
  for (const RecordedQuad& q : canvas.quads) {
    if (!overlaps(q.minX(), q.maxX(), q.minY(), q.maxY())) continue;
    out.push_back(q.sprite + " " + f(q.minX()) + " " + f(q.maxX()) + " " + f(q.minY()) + " " + f(q.maxY()) + " " +
                  f(q.colour[0]) + f(q.colour[1]) + f(q.colour[2]) + f(q.colour[3]));
  }
  for (const RecordedText& t : canvas.texts) {
    if (!overlaps(t.left, t.right, t.bottom, t.top)) continue;
    out.push_back(t.text + " " + f(t.left) + " " + f(t.top) + " " + f(t.scale) + " " + f(t.colour[0]) + f(t.colour[1]) +
                  f(t.colour[2]) + f(t.colour[3]));
  }
  return out;
}

// Points of a control's press area, in whole touch units (from the top, from the left): its
// centre and its corners two units inside its edges.
std::vector<TouchPoint> pressPoints(const ScreenControl& c, const ScreenSize& s) {
  const OverlayRect& r = c.area;
  const float inset = 2.0f;
  const OverlayPoint points[5] = {onScreen(c, r.x + 0.5f * r.w, r.y - 0.5f * r.h),
                                  onScreen(c, r.x + inset, r.y - inset), onScreen(c, r.x + r.w - inset, r.y - inset),
                                  onScreen(c, r.x + inset, r.y - r.h + inset),
                                  onScreen(c, r.x + r.w - inset, r.y - r.h + inset)};
  std::vector<TouchPoint> out;
  for (const OverlayPoint& p : points) {
    // Only the part of the area on the screen can be pressed.
    const float fromTop = std::round(static_cast<float>(s.h) - p.y), fromLeft = std::round(p.x);
    if (fromTop <= 0.0f || fromLeft <= 0.0f || fromTop >= static_cast<float>(s.h) ||
        fromLeft >= static_cast<float>(s.w))
      continue;
    out.push_back({static_cast<std::int32_t>(fromTop), static_cast<std::int32_t>(fromLeft)});
  }
  return out;
}

}  // namespace

// A control's pressed look comes from the same control the press acts on: a control that
// shows pressed under the pointer on the middle of what is drawn of it shows pressed
// wherever else it answers (its whole press area, less what lies under a control listed
// before it), and where it answers, the screen's drawing and the click handler agree. A
// button drawn pressed on its picture only, while the handler answers on a larger area,
// fails here; so does a picture moved away from where its control answers.
TEST(Controls, AControlLooksPressedWhereverItAnswersAndOnlyItsOwnAnswers) {
  ASSERT_TRUE(GameArt::get().loaded());
  std::size_t checkedLooks = 0;
  for (const Screen& screen : screentable::screens()) {
    for (const ScreenSize& s : kControlSizes) {
      ScreenServices services;
      PointedDrawing rest;
      drawPointed(rest, screen, s, services, nullptr);
      const ScreenControls controls = screenControls(rest.gd, rest.canvas.metrics(), rest.canvas, {});
      for (const ScreenControl& c : controls.all()) {
        if (!(c.drawn.w > 0.0f && c.drawn.h > 0.0f)) continue;
        const std::vector<std::string> atRest = drawnOver(rest.canvas, c);
        // Pointed at the middle of what is drawn: does it have a pressed look at all?
        const OverlayPoint middle = onScreen(c, c.drawn.x + 0.5f * c.drawn.w, c.drawn.y - 0.5f * c.drawn.h);
        const TouchPoint centre{static_cast<std::int32_t>(std::round(static_cast<float>(s.h) - middle.y)),
                                static_cast<std::int32_t>(std::round(middle.x))};
        PointedDrawing onIt;
        drawPointed(onIt, screen, s, services, &centre);
        if (drawnOver(onIt.canvas, c) == atRest) continue;
        ++checkedLooks;
        // A control pressed on just what is drawn of it has been pointed at already.
        if (c.area == c.drawn) continue;
        for (const TouchPoint& p : pressPoints(c, s)) {
          const ScreenControl* hit = controls.at(rest.gd, static_cast<float>(p.x), static_cast<float>(p.y));
          if (hit != &c) continue;  // under a control listed before it
          PointedDrawing pressed;
          drawPointed(pressed, screen, s, services, &p);
          EXPECT_NE(drawnOver(pressed.canvas, c), atRest)
              << screentable::at(screen, s, 0) << ": " << nameOf(&c) << " answers at " << p.y << "," << p.x
              << " (from the left, from the top) but does not look pressed there";
        }
      }
    }
  }
  // The screens do have pressed looks to check.
  EXPECT_GT(checkedLooks, 50u);
}

// The tests above check the controls the screens of the table publish: a control that no
// screen there publishes (one added to the game without a screen here that shows it) goes
// unchecked. Each control is published by some screen, but for those the table does not
// show yet, named here: closing a gap takes its name off. (That each control has a name of
// its own, in its place, is checked where the names are, when the game is built.)
TEST(Controls, EveryControlIsPublishedBySomeScreen) {
  ASSERT_TRUE(GameArt::get().loaded());
  const std::set<ControlId> notShownYet = {
      ControlId::ShareTweet,    // a share panel where tweeting is supported
      ControlId::SharingTweet,  // the sharing panel once the level is shared
      ControlId::SharingMail,
      ControlId::EditorTexture,  // the editor with a piece chosen
  };
  std::set<ControlId> published;
  for (const Screen& screen : screentable::screens()) {
    GameData gd;
    RecordingCanvas canvas;
    ScreenServices services;
    screentable::draw(screen, kControlSizes[0], screen.frames.front(), gd, canvas, services);
    const ScreenControls controls = screenControls(gd, canvas.metrics(), canvas, {});
    for (const ScreenControl& c : controls.all()) published.insert(c.id);
  }
  for (std::size_t i = 0; i < kControlIdCount; ++i) {
    const auto id = static_cast<ControlId>(i);
    if (notShownYet.count(id)) {
      EXPECT_FALSE(published.count(id)) << controlName(id) << " is shown now: take it off the list";
    } else {
      EXPECT_TRUE(published.count(id)) << controlName(id) << " is published by no screen of the table";
    }
  }
  // Past the controls, a message names no control of them.
  EXPECT_STREQ(controlName(static_cast<ControlId>(kControlIdCount)), "?");
}
