/*
 * Draws the frame the panels share: a dimming quad over the whole screen at z 99, a nine-patch
 * paper box centred at z 100, and a back button whose sprite switches to its pressed form while
 * the pointer is in its hit area. drawPanelTitle centres a dark title between the back button and
 * its mirror image. fitPanelText shrinks a row's text, and truncates it with "..." when even its
 * lowest scale is too wide.
 */
#include "screens/PanelFrame.h"

#include <algorithm>
#include <cmath>

#include "game/state/GameData.h"
#include "screens/Layout.h"
#include "screens/UiMetrics.h"
#include "xt/gl/TextureAtlas.h"

OverlayColour panelTextColour(const UiMetrics& m) {
  return {0.04f, 0.04f, 0.04f, static_cast<float>(m.textAlpha) / 255.0f};
}

void drawPanelDimming(OverlayCanvas& canvas) {
  const UiMetrics& m = canvas.metrics();
  drawQuad(canvas, 0.0f, m.screenHeight, m.screenWidth, m.screenHeight, canvas.sprite("black.png"),
           {1.0f, 1.0f, 1.0f, 0.6f}, 99.0f, xt::Mat4::identity);
}

void drawPanelBox(GameData& gd, OverlayCanvas& canvas) {
  const UiMetrics& m = canvas.metrics();
  const float W = m.screenWidth, H = m.screenHeight;
  const float pw = 1.3f * H, ph = 0.95f * H;
  const xt::Sprite* paper = canvas.sprite("Level-Editor-Pause-Background.png");
  // Corners take 0.3 of the paper sprite's width, drawn at full size only on retina.
  drawNinePatch(canvas, {(W - pw) / 2.0f, (H + ph) / 2.0f}, pw, ph, 0.3f * static_cast<float>(paper->width), paper,
                gd.iRetina(), 100.0f, kOverlayWhite);
}

void drawPanelBackButton(GameData& gd, OverlayCanvas& canvas, float backZ) {
  UiMetrics& m = canvas.metrics();
  const LayoutButton back = panelBackButton(m, canvas);
  // Leaves the button's drawn size in the shared metrics for whatever reads them next.
  m.elementWidth = back.drawn.w;
  m.elementHeight = back.drawn.h;
  const bool pressed = pointerInRect(gd, m, back.area);
  const OverlayRect& r = pressed ? back.pressed : back.drawn;
  drawQuad(canvas, r.x, r.y, r.w, r.h, canvas.sprite(pressed ? "Menu-Item-Back-Pressed.tga" : "Menu-Item-Back.tga"),
           kOverlayWhite, backZ, xt::Mat4::identity);
}

void drawPanelTitle(OverlayCanvas& canvas, const char* title, float y) {
  UiMetrics& m = canvas.metrics();
  const OverlayColour d = panelTextColour(canvas.metrics());
  canvas.setTextColor(d.r, d.g, d.b, d.a);
  setOverlayText(m.scratchText, title);
  // Centred between BACK and its mirror image, on the paper.
  const OverlayRect back = panelBackButton(m, canvas).drawn;
  const float W = m.screenWidth;
  // For example, with W 1000, H 500 and BACK's right edge at 150, the gap is 1000 - 2 x 160 = 680,
  // so the room is capped at 1.2 H = 600.
  const float room = std::min(1.2f * m.screenHeight, W - 2.0f * (back.x + back.w + 0.01f * W));
  const float scale = 1.4f * m.baseFontSize;
  drawTextInBox(canvas, m.scratchText.c_str(), centredLineBox(0.5f * W, y, std::max(room, 0.0f), scale), scale);
}

namespace {

// Drops the last character (all its UTF-8 bytes) of a text.
void dropLastCharacter(std::string& s) {
  if (s.empty()) return;
  std::size_t n = s.size() - 1;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  s.resize(n);
}

}  // namespace

std::string fitPanelText(OverlayCanvas& canvas, const std::string& text, float scale, float allowed, float minFactor) {
  // Measured as the overlay will hold it: at most its 256 bytes.
  OverlayText held;
  setOverlayText(held, text.c_str());
  std::string out = held.c_str();
  canvas.setTextScale(scale);
  const float width = canvas.textWidth(out.c_str());
  const float fitted = fitTextScale(scale, width, allowed);
  // The clamp keeps the floor at or below `scale`.
  const float lowest = scale * std::clamp(minFactor, 0.0f, 1.0f);
  if (fitted >= lowest) {
    canvas.setTextScale(fitted);
    return out;
  }
  canvas.setTextScale(lowest);
  // A zero, negative or NaN allowance cannot hold any text, not even "...".
  if (!(allowed > 0.0f)) return std::string();
  std::string cut = out;
  std::string shown = cut + "...";
  while (!cut.empty() && canvas.textWidth(shown.c_str()) > allowed) {
    dropLastCharacter(cut);
    shown = cut + "...";
  }
  // When every character is gone, "..." alone is tried, and it is dropped too if it does not fit.
  return canvas.textWidth(shown.c_str()) > allowed ? std::string() : shown;
}
