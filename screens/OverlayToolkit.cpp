/*
 * Drawing primitives for the overlay in screen pixels: model matrices, sprite quads that hang down
 * from their top-left corner, nine-patch boxes, three-part bars, buttons, key hints and text
 * fitted into boxes. Every shape goes through the canvas's addSprite or addQuad with a model
 * matrix whose translation carries its position and z. Texture coordinates are mapped into the
 * atlas through the sprite's uvScale and uvOffset. The canvas's current text scale is shared
 * state: fittedTextScale and drawTextInBox leave it at the fitted value, so later reads of
 * textScale see the shrunk size. drawButton flushes the canvas around its bar so that the label
 * draws over it.
 */
#include "screens/OverlayToolkit.h"

#include <algorithm>
#include <cmath>

#include "game/state/GameData.h"
#include "xt/gl/TextureAtlas.h"

namespace {

// Bars and buttons take their angles in radians; makeRotation here is given degrees.
constexpr float kDegreesPerRadian = 180.0f / 3.14159265358979f;
// A button's label keeps within this share of its bar's width.
constexpr float kButtonLabelShare = 0.86f;
// How much of its scale a line of capitals stands, with room above and below.
constexpr float kLetterHeight = 0.9f;

// A texture coordinate of the sprite's own image mapped into its atlas.
float atlasU(const xt::Sprite* s, float u) { return s ? u * s->uvScaleX + s->uvOffsetX : u; }
// With no sprite, the coordinate passes through unchanged.
float atlasV(const xt::Sprite* s, float v) { return s ? v * s->uvScaleY + s->uvOffsetY : v; }

// A fraction of the sprite's size; 0 for a sprite without a size (nothing is loaded under
// its name), so a missing image never turns the geometry into NaN.
float fractionOf(float pixels, std::int32_t size) { return size > 0 ? pixels / static_cast<float>(size) : 0.0f; }

}  // namespace

xt::Mat4 overlayTranslation(float x, float y, float z) {
  xt::Mat4 m = xt::Mat4::identity;
  // Translation sits in elements 12 to 14, the column-major layout of OpenGL-style matrices.
  m.m[12] = x;
  m.m[13] = y;
  m.m[14] = z;
  return m;
}

xt::Mat4 overlayRotationZ(float degrees) {
  static const float kAxis[3] = {0.0f, 0.0f, 1.0f};
  xt::Mat4 m;
  xt::Mat4::makeRotation(m, kAxis, degrees);
  return m;
}

xt::Mat4 overlayRotation(float x, float y, float z, float degrees) {
  const float axis[3] = {x, y, z};
  xt::Mat4 m;
  xt::Mat4::makeRotation(m, axis, degrees);
  return m;
}

xt::Mat4 overlayScale(float s) {
  xt::Mat4 m = xt::Mat4::identity;
  m.m[0] = s;
  m.m[5] = s;
  m.m[10] = s;
  return m;
}

void drawQuad(OverlayCanvas& canvas, float x, float y, float w, float h, const xt::Sprite* sprite,
              const OverlayColour& colour, float z, const xt::Mat4& transform) {
  // The corners run bottom-left, bottom-right, top-right, top-left, so the quad spans y - h up to
  // y and x up to x + w.
  const float corners[12] = {0.0f, -h, 0.0f, w, -h, 0.0f, w, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  xt::Mat4 model;
  // The model is transform times translation: the quad is first moved to (x, y, z) and then
  // transformed. drawKeyHint relies on this order to rotate a quad about its own centre.
  xt::Mat4::multiply(model, transform, overlayTranslation(x, y, z));
  canvas.addSprite(corners, sprite, model, colour.data());
}

void drawPlainQuad(OverlayCanvas& canvas, float x, float y, float w, float h, const xt::Sprite* sprite,
                   const OverlayColour& colour, float z) {
  drawQuad(canvas, x, y, w, h, sprite, colour, z, xt::Mat4::identity);
}

void drawNinePatch(OverlayCanvas& canvas, OverlayPoint topLeft, float w, float h, float corner,
                   const xt::Sprite* sprite, bool fullCorners, float z, const OverlayColour& colour) {
  // Without full corners the corner cells are half as large on screen but still show `corner`
  // pixels of the texture. For example, corner 30 gives cells of 15 pixels.
  const float cell = fullCorners ? corner : corner / 2.0f;
  const float xs[4] = {0.0f, cell, w - cell, w};
  // The rows run downward from the top-left, so their y values are zero or negative.
  const float ys[4] = {0.0f, -cell, cell - h, -h};
  // A sprite 100 wide with corner 30 gives fu = 0.3, so the columns sample 0, 0.3, 0.7 and 1
  // before atlas mapping.
  const float fu = sprite ? fractionOf(corner, sprite->width) : 0.0f;
  const float fv = sprite ? fractionOf(corner, sprite->height) : 0.0f;
  const float us[4] = {atlasU(sprite, 0.0f), atlasU(sprite, fu), atlasU(sprite, 1.0f - fu), atlasU(sprite, 1.0f)};
  const float vs[4] = {atlasV(sprite, 0.0f), atlasV(sprite, fv), atlasV(sprite, 1.0f - fv), atlasV(sprite, 1.0f)};
  const xt::Mat4 model = overlayTranslation(topLeft.x, topLeft.y, z);
  // Nine quads share their edges, so the middle row and column stretch while the corners keep
  // their size.
  for (int r = 0; r < 3; ++r) {
    for (int k = 0; k < 3; ++k) {
      // bottom-left, top-left, top-right, bottom-right
      const int rows[4] = {r + 1, r, r, r + 1};
      const int cols[4] = {k, k, k + 1, k + 1};
      float corners[12];
      float uv[8];
      for (int j = 0; j < 4; ++j) {
        corners[3 * j] = xs[cols[j]];
        corners[3 * j + 1] = ys[rows[j]];
        corners[3 * j + 2] = 0.0f;
        uv[2 * j] = us[cols[j]];
        uv[2 * j + 1] = vs[rows[j]];
      }
      canvas.addQuad(corners, uv, sprite, model, colour.data());
    }
  }
}

void drawThreePartBar(OverlayCanvas& canvas, OverlayPoint topLeft, float w, float h, const xt::Sprite* sprite,
                      const OverlayColour& colour, float angle) {
  // The caps are half the bar's height wide: h = 40 gives 20-pixel caps and a middle w - 40 wide.
  const float cap = h / 2.0f;
  const float xs[4] = {0.0f, cap, w - cap, w};
  // A cap shows a whole number of the sprite's pixel columns, a third of its width.
  float third = 1.0f / 3.0f;
  // Integer division rounds down to whole columns: a sprite 100 wide gives 33 / 100 = 0.33.
  if (sprite && sprite->width > 0) third = fractionOf(static_cast<float>(sprite->width / 3), sprite->width);
  const float us[4] = {atlasU(sprite, 0.0f), atlasU(sprite, third), atlasU(sprite, 1.0f - third), atlasU(sprite, 1.0f)};
  const float vTop = atlasV(sprite, 0.0f);
  const float vBottom = atlasV(sprite, 1.0f);
  xt::Mat4 model;
  // Translation times rotation: the bar turns about its top-left corner, then moves into place.
  xt::Mat4::multiply(model, overlayTranslation(topLeft.x, topLeft.y, 0.0f),
                     overlayRotationZ(angle * kDegreesPerRadian));
  for (int k = 0; k < 3; ++k) {
    const float corners[12] = {xs[k], -h, 0.0f, xs[k], 0.0f, 0.0f, xs[k + 1], 0.0f, 0.0f, xs[k + 1], -h, 0.0f};
    const float uv[8] = {us[k], vBottom, us[k], vTop, us[k + 1], vTop, us[k + 1], vBottom};
    canvas.addQuad(corners, uv, sprite, model, colour.data());
  }
}

void drawButton(OverlayCanvas& canvas, const char* label, OverlayPoint position, OverlayPoint pivot, float w, float h,
                float textScale, std::int32_t style, bool pressed, float angle, float alpha, float z) {
  // The first flush puts earlier batched drawing down before the bar; the flush after the bar lets
  // the label draw over it.
  canvas.flushAll();
  const char* barName =
      style == 1 ? (pressed ? kThinButtonPressed : kThinButton) : (pressed ? kThickButtonPressed : kThickButton);
  const xt::Sprite* bar = canvas.sprite(barName);
  const float sn = std::sin(angle);
  const float cs = std::cos(angle);
  // land rotates a point by the angle about the origin and adds the pivot, so `position` lies in a
  // frame turned about the pivot.
  auto land = [&](float u, float v) { return OverlayPoint{u * cs - v * sn + pivot.x, u * sn + v * cs + pivot.y}; };
  const float a = alpha / 255.0f;
  drawThreePartBar(canvas, land(position.x, position.y), w, h, bar, {1.0f, 1.0f, 1.0f, a}, angle);
  canvas.flushAll();

  canvas.setTextScale(textScale * 39.0f);
  canvas.setFont(1);
  if (pressed)
    canvas.setTextColor(120.0f / 255.0f, 163.0f / 255.0f, 204.0f / 255.0f, a);
  else
    canvas.setTextColor(1.0f, 1.0f, 1.0f, a);
  // A label wider than the bar's inner 0.86, or taller than the bar, shrinks to fit it.
  canvas.setTextScale(fitTextScale(canvas.textScale(), canvas.textWidth(label), kButtonLabelShare * w));
  // The width fit comes first, then the height: the scale never exceeds h / 0.9, so a line of
  // capitals stays inside the bar.
  canvas.setTextScale(std::min(canvas.textScale(), h / kLetterHeight));
  const float tw = canvas.textWidth(label);
  const float ts = canvas.textScale();
  const OverlayPoint anchor = land(position.x + w / 2.0f - tw / 2.0f, position.y - h / 2.0f + 0.45f * ts);
  // The bar's inner part in the label's own frame (the label is drawn at its origin).
  canvas.textBox(0.5f * tw - 0.5f * kButtonLabelShare * w, 0.5f * h - 0.45f * ts, kButtonLabelShare * w, h);
  canvas.drawText(0.0f, 0.0f, label);
  xt::Mat4 model;
  // The label gets the same rotation as the bar, anchored at its rotated start point.
  xt::Mat4::multiply(model, overlayTranslation(anchor.x, anchor.y, z), overlayRotationZ(angle * kDegreesPerRadian));
  canvas.flushText(model);
  canvas.setFont(0);
}

bool keyArrowAngle(std::uint16_t key, float* degrees) {
  float d = 0.0f;
  switch (key) {
    case kKeyUp:
      d = 90.0f;
      break;
    case kKeyDown:
      d = -90.0f;
      break;
    case kKeyLeft:
      d = 180.0f;
      break;
    case kKeyRight:
      d = 0.0f;
      break;
    default:
      return false;
  }
  // A null `degrees` lets a caller only ask whether the key is an arrow.
  if (degrees) *degrees = d;
  return true;
}

void keyText(std::uint16_t key, char out[4]) {
  std::uint32_t c = key;
  // Surrogate halves are not characters on their own, so they become U+FFFD.
  if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
  // The UTF-8 encoding of a 16-bit code needs at most three bytes plus the terminator, which `out`
  // holds. For example, 0xE9 becomes C3 A9.
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    out[1] = '\0';
  } else if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    out[2] = '\0';
  } else {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    out[3] = '\0';
  }
}

OverlayRect keyCapFace(const OverlayRect& cap) {
  // The face is inset by a tenth of the cap's width on each side and 0.08 of its height from the
  // top, and is 0.7 of the cap tall.
  return {cap.x + 0.1f * cap.w, cap.y - 0.08f * cap.h, 0.8f * cap.w, 0.7f * cap.h};
}

void drawKeyHint(OverlayCanvas& canvas, std::uint16_t key, OverlayPoint centre, float sizeFactor, float alpha,
                 const OverlayRect& cap) {
  const UiMetrics& m = canvas.metrics();
  float degrees = 0.0f;
  // Arrow keys draw as a rotated sprite; every other key draws as text on the cap.
  if (keyArrowAngle(key, &degrees)) {
    const xt::Sprite* arrow = canvas.sprite(kKeyArrowSprite);
    const float w = static_cast<float>(arrow->width) * m.uiScale * sizeFactor;
    const float h = static_cast<float>(arrow->height) * m.uiScale * sizeFactor;
    xt::Mat4 transform;
    xt::Mat4::multiply(transform, overlayTranslation(centre.x, centre.y, 0.0f), overlayRotationZ(degrees));
    // The quad is centred on the origin so the rotation turns it in place before it moves to
    // `centre`. Its z of 110 is the top of the overlay's depth range.
    drawQuad(canvas, -w / 2.0f, h / 2.0f, w, h, arrow, {1.0f, 1.0f, 1.0f, alpha}, 110.0f, transform);
    return;
  }
  char text[4];
  keyText(key, text);
  drawOnKeyCap(canvas, text, cap);
}

void drawOnKeyCap(OverlayCanvas& canvas, const char* text, const OverlayRect& cap) {
  drawTextInBox(canvas, text, keyCapFace(cap), canvas.textScale(), TextAlign::Centre, nullptr, TextPlace::Middle);
}

float fitTextScale(float scale, float width, float allowed) {
  // Widths that are non-positive, NaN or infinite, and widths that already fit, keep the scale.
  // Otherwise, for example, scale 20 with width 500 against 400 allowed becomes 16.
  if (!(width > 0.0f) || !std::isfinite(width) || width <= allowed) return scale;
  // A negative allowance is treated as 0.
  return scale * std::max(allowed, 0.0f) / width;
}

namespace {

// What the glyphs of `measured` need above and below the line's top at the canvas's scale:
// placed at the top, at least the rim of a tenth of the asked scale above it.
OverlayCanvas::TextReach glyphRoom(OverlayCanvas& canvas, const char* measured, float rim, TextPlace place) {
  const OverlayCanvas::TextReach reach = canvas.textReach(measured);
  if (place == TextPlace::Middle) return reach;
  // Placed at the top, the line keeps at least the rim above it even when its glyphs reach lower.
  return {std::max(rim, reach.top), reach.bottom};
}

}  // namespace

float fittedTextScale(OverlayCanvas& canvas, const char* text, const OverlayRect& box, float scale,
                      const char* heightOf, TextPlace place) {
  if (!text) return scale;
  const char* measured = heightOf ? heightOf : text;
  // The rim is the asked scale's, so a line shrunk across keeps its top where it was.
  const float rim = 0.1f * scale;
  canvas.setTextScale(scale);
  const OverlayCanvas::TextReach reach = glyphRoom(canvas, measured, rim, place);
  float fitted = fitTextScale(scale, canvas.textWidth(text), box.w);
  if (reach.top + reach.bottom > box.h) {
    // The glyphs shrink with the scale; the rim above the line does not.
    const OverlayCanvas::TextReach glyphs = canvas.textReach(measured);
    const float room = std::max(box.h, 0.0f);
    // The scale drops in proportion to the room. Glyphs 30 tall at scale 20 in a box 24 high give
    // 20 x 24 / 30 = 16.
    if (glyphs.top + glyphs.bottom > 0.0f) fitted = std::min(fitted, scale * room / (glyphs.top + glyphs.bottom));
    if (place == TextPlace::Top && glyphs.bottom > 0.0f)
      fitted = std::min(fitted, scale * std::max(room - rim, 0.0f) / glyphs.bottom);
  }
  return fitted;
}

float drawTextInBox(OverlayCanvas& canvas, const char* text, const OverlayRect& box, float scale, TextAlign align,
                    const char* heightOf, TextPlace place) {
  if (!text) return 0.0f;
  // The canvas is left at the fitted scale when this returns.
  canvas.setTextScale(fittedTextScale(canvas, text, box, scale, heightOf, place));
  const float width = canvas.textWidth(text);
  // The rim comes from the asked scale, as in fittedTextScale, so the measured reach matches the
  // one the fit assumed.
  const OverlayCanvas::TextReach reach = glyphRoom(canvas, heightOf ? heightOf : text, 0.1f * scale, place);
  float x = box.x;
  if (align == TextAlign::Centre) x = box.x + 0.5f * (box.w - width);
  if (align == TextAlign::Right) x = box.x + box.w - width;
  // Under the box's top, or the glyphs' middle on the box's middle.
  const float y =
      place == TextPlace::Top ? box.y - reach.top : box.y - 0.5f * box.h + 0.5f * (reach.bottom - reach.top);
  canvas.textBox(box.x, box.y, box.w, box.h);
  canvas.drawText(x, y, text);
  return width;
}

OverlayRect lineBox(float left, float top, float width, float scale) {
  // The box starts 0.1 scale above `top` and is 1.2 scale tall: top 100 at scale 20 gives a box
  // from 102 down to 78.
  return {left, top + 0.1f * scale, width, 1.2f * scale};
}

OverlayRect centredLineBox(float centre, float top, float width, float scale) {
  return lineBox(centre - 0.5f * width, top, width, scale);
}

void drawStarBankCount(OverlayCanvas& canvas, std::int32_t stars, float q) {
  UiMetrics& m = canvas.metrics();
  const float W = m.screenWidth, H = m.screenHeight, scale = 1.25f * m.baseFontSize;
  setOverlayText(m.scratchText, "");
  appendInt(m.scratchText, stars);
  // The count is right-aligned in a box 0.2 screen widths wide, ending at 0.96 screen widths less
  // 1.1 q, floored to a whole pixel.
  const float right = 0.96f * W - std::floor(1.1f * q);
  drawTextInBox(canvas, m.scratchText.c_str(),
                lineBox(right - 0.2f * W, std::floor(0.98f * H - 0.1f * q), 0.2f * W, scale), scale, TextAlign::Right);
}
