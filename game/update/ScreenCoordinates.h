#pragma once
// Where a pointer is, in the three forms the game uses, and the conversions between the
// screen and the world.
//
//   window:  points, origin at the bottom left (what the mouse reports).
//   touch:   the screen turned a quarter, as the game logic was laid out for a sideways
//            tablet: x runs down from the top (0 .. touch_max_x, the screen height), y runs
//            left from the right edge (0 .. touch_max_y, the screen width).
//   pointer: x down from the top, y right from the left edge: what the screens' button
//            rectangles are tested against.
//
// Every conversion between them goes through the functions here.
#include <cstdint>
#include <optional>

#include "game/state/GameRecords.h"

class GameData;

// A touch in whole units, as the touch fields keep it.
struct TouchPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const TouchPoint&) const = default;
};

GamePoint windowToTouch(const GameData& gd, GamePoint window);
GamePoint touchToWindow(const GameData& gd, GamePoint touch);
GamePoint windowToPointer(const GameData& gd, GamePoint window);
GamePoint touchToPointer(const GameData& gd, GamePoint touch);
// windowToTouch cut toward zero. A coordinate far outside the screen saturates, and never
// becomes INT_MIN (which the touch fields keep for "no touch"); not-a-number becomes 0.
TouchPoint windowToTouchPoint(const GameData& gd, GamePoint window);
std::int32_t touchCoordinate(float value);

// The point of the world plane z = 0 under a touch: the ray from the camera through the
// touch on the near plane, cut with the plane; a ray that never meets it (parallel, or
// pointing away) ends 100 units from the camera. (0, 0) when a matrix is missing or cannot
// be inverted.
GamePoint screenToWorldPoint(const GameData& gd, GamePoint touch);
// The same, with no point at all (rather than the origin) when the camera gives none or the
// point is not finite: what an editor drag must not move an element to. `depth` (metres)
// cuts the ray with the plane z = depth instead: what is drawn in front of the level is
// grabbed where it is seen.
std::optional<GamePoint> tryScreenToWorldPoint(const GameData& gd, GamePoint touch, float depth = 0.0f);
// A world point projected to the screen, answered as (window y, window x); (0, 0) when it
// cannot be projected.
GamePoint worldToScreenPoint(const GameData& gd, const float world[3]);

// Does segment (x1, y1)-(x2, y2) meet segment (x3, y3)-(x4, y4)? t is the parameter along the
// first segment (ends included); for overlapping collinear segments, where the first begins
// along the second, at least 0. A segment of no length meets nothing (t = 0).
bool segmentIntersection(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, float* t);

// A pointer-form point (half resolution on a retina screen) inside the rect of a screen's
// button, mirrored when flip_screen is set; a point on an edge, or one that is not a number,
// is outside. The one hit test (hitTestRect) decides.
bool isPointInButton(const GameData& gd, GamePoint p, float x, float y, float w, float h);
// Is the held mouse inside the rect? False when the button is up.
bool isRectTouched2(const GameData& gd, float x, float y, float w, float h);
