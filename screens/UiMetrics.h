#pragma once
// The overlay's cached screen metrics and scratch state: the screen size, the ui scale
// (screen height / 768), the base font size (screen height x 0.06), the level-card width,
// the pointer of the current frame, the two scratch texts and the overlay matrices. Every
// layout of the screens is a formula of these. The shell's frame drawer keeps the game's
// one and fills it by `initUiMetrics` at start-up and after every resize; between resizes
// only the scratch fields, the pointer and the matrices change. The screens reach it through
// their canvas; a test or a tool keeps its own.
//
// Render thread only.
#include <cstdint>

#include "xt/Mat4.h"
#include "xt/base/FixedString.h"

class GameData;

using OverlayText = FixedStringN<256>;

struct UiMetrics {
  float uiScale = 0.0f;
  float screenWidth = 0.0f;
  float screenHeight = 0.0f;
  // A scratch pair: the size (or a key hint's centre) of the element being placed.
  float elementWidth = 0.0f;
  float elementHeight = 0.0f;
  float cardWidth = 0.0f;
  float baseFontSize = 0.0f;
  OverlayText scratchText;
  OverlayText lineText;
  std::uint8_t textAlpha = 255;
  // Touch units: distance from the top edge, distance from the left edge.
  float pointerFromTop = 0.0f;
  float pointerFromLeft = 0.0f;
  xt::Mat4 modelView = xt::Mat4::identity;
  xt::Mat4 projection = xt::Mat4::identity;
};

// Fills the metrics from the screen size and card width of GameData and restarts the
// frame-rate count at `nowSeconds` ("fps: none" until the first window has passed).
void initUiMetrics(UiMetrics& m, GameData& gd, double nowSeconds);

// Copies text into an overlay text, cut at its 256 bytes on a character boundary rather
// than refused: a long title loses its end, never the whole of it.
void setOverlayText(OverlayText& out, const char* text);
// Appends, cut in the same way.
void appendOverlayText(OverlayText& out, const char* text);
// Appends the decimal form of value ("%d").
void appendInt(OverlayText& out, std::int32_t value);
