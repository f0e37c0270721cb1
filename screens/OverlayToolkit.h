#pragma once
// The shared drawing operations every screen of the overlay is built from, in overlay
// coordinates: screen pixels, origin at the bottom-left corner, y up, z from -110 to 110
// (a larger z on top). A quad or box is placed by its top-left corner and hangs down from
// it. Colours are four floats 0 to 1; angles in radians.
//
// Everything only queues geometry and text on the canvas (and flushes where said); nothing
// changes game state.
#include <cstdint>

#include "game/state/PointerHitTest.h"
#include "screens/OverlayCanvas.h"
#include "screens/UiMetrics.h"

class GameData;

struct OverlayColour {
  float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
  const float* data() const { return &r; }
};
inline constexpr OverlayColour kOverlayWhite{};
// The red of a line that says why a key was refused.
inline constexpr OverlayColour kRefusalInk{0.78f, 0.1f, 0.08f, 1.0f};

struct OverlayPoint {
  float x = 0.0f, y = 0.0f;
};

// The arrow keys as the key settings hold them.
inline constexpr std::uint16_t kKeyUp = 0xF700;
inline constexpr std::uint16_t kKeyDown = 0xF701;
inline constexpr std::uint16_t kKeyLeft = 0xF702;
inline constexpr std::uint16_t kKeyRight = 0xF703;

inline constexpr const char* kThickButton = "Button-Blue-Thick.png";
inline constexpr const char* kThickButtonPressed = "Button-Blue-Thick-Pressed.png";
inline constexpr const char* kThinButton = "Button-Blue-Thin.png";
inline constexpr const char* kThinButtonPressed = "Button-Blue-Thin-Pressed.png";
inline constexpr const char* kKeyArrowSprite = "Tutorial-ButtonArrow-Mac.png";

// Translation and rotation about z (degrees), as the screens compose them.
xt::Mat4 overlayTranslation(float x, float y, float z);
xt::Mat4 overlayRotationZ(float degrees);
// Rotation about the axis (x, y, z), in degrees, and a scale alike in x, y and z.
xt::Mat4 overlayRotation(float x, float y, float z, float degrees);
xt::Mat4 overlayScale(float s);

// One textured quad covering x to x + w and y - h to y at depth z, then moved by the
// transform.
void drawQuad(OverlayCanvas& canvas, float x, float y, float w, float h, const xt::Sprite* sprite,
              const OverlayColour& colour, float z, const xt::Mat4& transform);
void drawPlainQuad(OverlayCanvas& canvas, float x, float y, float w, float h, const xt::Sprite* sprite,
                   const OverlayColour& colour, float z);

// A box of nine quads: fixed corners (corner pixels with fullCorners, else half of it, always
// showing the sprite's full `corner` texels), edges stretched one way, the centre both.
void drawNinePatch(OverlayCanvas& canvas, OverlayPoint topLeft, float w, float h, float corner,
                   const xt::Sprite* sprite, bool fullCorners, float z, const OverlayColour& colour);

// A horizontal bar of three quads (caps h / 2 wide showing a third of the sprite each),
// turned by `angle` about its top-left corner.
void drawThreePartBar(OverlayCanvas& canvas, OverlayPoint topLeft, float w, float h, const xt::Sprite* sprite,
                      const OverlayColour& colour, float angle);

// A text button: the bar (style 0 thick, 1 thin; its pressed sprite when pressed) and its
// label centred on it in the outlined font, pale blue when pressed. `position` is the
// top-left corner in the button's own frame, which is turned by `angle` and moved to
// `pivot`. Draws at once: it flushes what was queued before, then the bar, then the label.
void drawButton(OverlayCanvas& canvas, const char* label, OverlayPoint position, OverlayPoint pivot, float w, float h,
                float textScale, std::int32_t style, bool pressed, float angle, float alpha, float z);

// A configured key shown centred on a point: an arrow key as the turned arrow sprite
// (sprite size x uiScale x sizeFactor, at depth 110), any other key as its character drawn
// at height textY in the current font, scale and colour.
void drawKeyHint(OverlayCanvas& canvas, std::uint16_t key, OverlayPoint centre, float sizeFactor, float alpha,
                 float textY);
// The rotation (degrees) of the arrow sprite for an arrow key; false for any other key.
bool keyArrowAngle(std::uint16_t key, float* degrees);
// The UTF-8 form of a 16-bit key character (at most 3 bytes and the terminator); a lone
// surrogate, which no text can hold, becomes U+FFFD.
void keyText(std::uint16_t key, char out[4]);

// The scale at which a text of `width` (at `scale`) fits in `allowed`: `scale` when it fits
// already, else scale x allowed / width. A text of no width (or one that is not a number)
// keeps its scale: there is nothing to shrink.
float fitTextScale(float scale, float width, float allowed);
