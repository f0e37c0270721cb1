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

// A rectangle in overlay pixels, placed by its top-left corner: it covers x to x + w and
// y - h to y.
struct OverlayRect {
  float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
  bool operator==(const OverlayRect&) const = default;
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

// The face of a key cap drawn as `cap` (a key frame picture): where its letter stands.
OverlayRect keyCapFace(const OverlayRect& cap);
// The width of the texts on the dark band of the pause and level-finished screens: the
// band's 0.8 screen heights less a margin either side.
inline constexpr float kRaceBandTextWidth = 0.74f;

// The number of stars in the bank at the screen's top right, left of the star drawn `q`
// wide at 0.96 W: at 1.25 F, shrunk to keep inside its fifth of the screen.
void drawStarBankCount(OverlayCanvas& canvas, std::int32_t stars, float q);
// A key's letter in the canvas's font, shrunk from its scale onto the cap's face, centred.
void drawOnKeyCap(OverlayCanvas& canvas, const char* text, const OverlayRect& cap);
// A configured key on its key cap `cap`: an arrow key as the turned arrow sprite centred on
// `centre` (sprite size x uiScale x sizeFactor, at depth 110), any other key as its
// character fitted to the cap's face in the current font, scale and colour.
void drawKeyHint(OverlayCanvas& canvas, std::uint16_t key, OverlayPoint centre, float sizeFactor, float alpha,
                 const OverlayRect& cap);
// The rotation (degrees) of the arrow sprite for an arrow key; false for any other key.
bool keyArrowAngle(std::uint16_t key, float* degrees);
// The UTF-8 form of a 16-bit key character (at most 3 bytes and the terminator); a lone
// surrogate, which no text can hold, becomes U+FFFD.
void keyText(std::uint16_t key, char out[4]);

// The scale at which a text of `width` (at `scale`) fits in `allowed`: `scale` when it fits
// already, else scale x allowed / width. A text of no width (or one that is not a number)
// keeps its scale: there is nothing to shrink.
float fitTextScale(float scale, float width, float allowed);

// A text fitted into a box and drawn there, the box announced to the canvas (`textBox`):
// shrunk from `scale` until the whole of it (an outline included) fits the box's width and
// its glyphs the box's height, placed across by `align`; down, the line's top a tenth of the
// scale under the box's top (`Top`: the rim an outline needs), or the glyphs centred on the
// box's height (`Middle`). The height is that of `heightOf`'s glyphs when given (a line that
// must not move as its text changes: give it the tallest and deepest letters it may hold),
// else the text's own. Leaves the canvas at the fitted scale; answers the text's width.
enum class TextAlign { Left, Centre, Right };
enum class TextPlace { Top, Middle };
// The scale drawTextInBox draws the text at.
float fittedTextScale(OverlayCanvas& canvas, const char* text, const OverlayRect& box, float scale,
                      const char* heightOf = nullptr, TextPlace place = TextPlace::Top);
float drawTextInBox(OverlayCanvas& canvas, const char* text, const OverlayRect& box, float scale,
                    TextAlign align = TextAlign::Centre, const char* heightOf = nullptr,
                    TextPlace place = TextPlace::Top);
// Capitals, a descender and the underscore: the deepest line a typed text may make.
inline constexpr const char* kTypedLineHeight = "Hgjy_";
// The room of one line of text at `scale` placed with its top at `top`: `width` from `left`,
// a tenth of the scale above the top (an outline's rim) and 1.2 scales high.
OverlayRect lineBox(float left, float top, float width, float scale);
// The same, centred across on `centre`.
OverlayRect centredLineBox(float centre, float top, float width, float scale);
