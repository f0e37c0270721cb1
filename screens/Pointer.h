#pragma once
// The pointer as every screen's handlers read it, and its hits on the screens' layouts:
// what the menus' blocks (menus/) and the editor's (editor/) share.
#include "screens/Layout.h"

class GameData;
struct GameTick;

// The pointer as every block reads it: `d` runs down from the top edge of the screen and
// `x` right from its left edge, in touch units; W and H are the drawable size in pixels and
// s = H / 768 the layout scale (the layouts were drawn for a screen 768 pixels high).
struct TouchAt {
  float d = 0.0f;
  float x = 0.0f;
  float W = 0.0f;
  float H = 0.0f;
  float s = 1.0f;
  // Whether the press of this drag or release began on the screen now shown, and that
  // screen is not being covered by a fade. A release that comes after the screen changed (a
  // fade ended, an alert was opened or closed under the held pointer) still ends the new
  // screen's drags, but must not press any of its buttons or cards: the player never saw
  // them under the pointer. Nor may a screen fading away act twice (a second card tapped
  // while the first one's level is loading).
  bool pressedHere = true;
};

// Whether the pointer lies strictly inside a button given as (left, top, width, height) in
// pixels: left from the left edge, top measured up from the bottom edge, the button hanging
// down from its top.
bool isPointInButton(const GameData& gd, const TouchAt& at, float left, float top, float width, float height);

// The button click at `volume`: the press click when `down`, else the softer release click.
void playMenuClick(const GameTick& tick, float volume, bool down);

// The sizes of the interface pictures as the shell has them loaded (0 x 0 for one that is
// not): the layouts place the buttons from these exactly as the screens draw them.
class TickSpriteSizes final : public SpriteSizes {
 public:
  explicit TickSpriteSizes(const GameTick& tick) : tick_(tick) {}
  OverlaySize spriteSize(const char* name) override;

 private:
  const GameTick& tick_;
};

// The screen's metrics as the layouts want them, from the pointer's frame.
UiMetrics touchMetrics(const GameData& gd, const TouchAt& at);

// Whether the pointer lies on a layout rectangle.
bool isPointInRect(const GameData& gd, const TouchAt& at, const OverlayRect& r);
