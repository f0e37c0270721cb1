/*
 * Fills the overlay's cached metrics from GameData and restarts its frame-rate clock, then keeps
 * overlay texts in their fixed buffers. setOverlayText empties the buffer and hands over to
 * appendOverlayText, which copies only what fittingBytes lets fit.
 */
#include "screens/UiMetrics.h"

#include <cstdio>
#include <cstring>

#include "game/state/GameData.h"

void initUiMetrics(UiMetrics& m, GameData& gd, double nowSeconds) {
  m.screenWidth = static_cast<float>(gd.screen_max_x());
  m.screenHeight = static_cast<float>(gd.screen_max_y());
  // Example: a screen 1536 high gives uiScale 2.0 and baseFontSize 92.16.
  m.uiScale = m.screenHeight / 768.0f;
  m.baseFontSize = m.screenHeight * 0.06f;
  setOverlayText(m.scratchText, "");
  m.textAlpha = 255;
  gd.setFpsc("fps: none");
  gd.setTime_now(nowSeconds);
  gd.setLast_time(nowSeconds);
  m.pointerFromTop = 0.0f;
  m.pointerFromLeft = 0.0f;
  m.cardWidth = gd.polaroid_width() / 0.69f;
}

namespace {

// How many bytes of text fit in `room` without splitting a UTF-8 sequence.
std::size_t fittingBytes(const char* text, std::size_t length, std::size_t room) {
  if (length <= room) return length;
  std::size_t n = room;
  // Step back over continuation bytes so the cut falls before a lead byte.
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0u) == 0x80u) --n;
  return n;
}

}  // namespace

void setOverlayText(OverlayText& out, const char* text) {
  out.text[0] = '\0';
  out.length = 0;
  appendOverlayText(out, text);
}

void appendOverlayText(OverlayText& out, const char* text) {
  if (!text) return;
  const std::size_t room = static_cast<std::size_t>(OverlayText::kCapacity - out.length);
  const std::size_t n = fittingBytes(text, std::strlen(text), room);
  std::memcpy(out.text + out.length, text, n);
  out.length += static_cast<std::int32_t>(n);
  out.text[out.length] = '\0';
}

void appendInt(OverlayText& out, std::int32_t value) {
  // Any int32 needs at most 11 characters plus the terminator.
  char digits[17];
  std::snprintf(digits, sizeof digits, "%d", value);
  appendOverlayText(out, digits);
}
