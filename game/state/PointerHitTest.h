#pragma once
// The one test of whether the pointer presses a rectangle of the screen: the overlay's
// pressed looks and the game's click handlers both ask it.
class GameData;

// The pointer (touch units: from the top edge, from the left edge) in overlay pixels, origin
// bottom left and y up, doubled on a Retina screen and turned by 180 degrees when `flipped`.
// In doubles: the no-touch value must not overflow when doubled or subtracted from the
// screen size.
struct PointerPixel {
  double x, y;
};
PointerPixel pointerPixel(const GameData& gd, float first, float second, bool flipped);

// Whether the pointer (touch units: from the top edge, from the left edge) lies strictly
// inside the rectangle (top-left x, y, size w x h, overlay coordinates: y up). Touch units are
// doubled on a Retina screen; `flipped` turns the pointer by 180 degrees. A pointer that is
// not a number, or the no-touch value, is inside nothing.
bool hitTestRect(const GameData& gd, float first, float second, float x, float y, float w, float h, bool flipped);
// hitTestRect with the screen turned when flip_screen says so.
bool hitTestRectWithFlip(const GameData& gd, float first, float second, float x, float y, float w, float h);
// hitTestRectWithFlip on a rectangle turned by `angle` (radians, counter-clockwise) about the
// overlay point (px, py): the rectangle is given in that turned frame, as a tilted card's
// buttons are.
bool hitTestTurnedRect(const GameData& gd, float first, float second, float x, float y, float w, float h, float px,
                       float py, float angle);
