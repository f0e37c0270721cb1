#pragma once
// Reading a drawn button back from the recording canvas as a rectangle, to compare it with
// the one its layout publishes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RecordingCanvas.h"
#include "game/state/GameData.h"
#include "screens/Layout.h"
#include "screens/OverlayToolkit.h"

// The bounding box of some quads as a rectangle hanging from its top-left corner.
inline OverlayRect boxOf(const std::vector<RecordedQuad>& quads) {
  float left = quads.at(0).minX(), right = quads[0].maxX(), bottom = quads[0].minY(), top = quads[0].maxY();
  for (const RecordedQuad& q : quads) {
    left = std::min(left, q.minX());
    right = std::max(right, q.maxX());
    bottom = std::min(bottom, q.minY());
    top = std::max(top, q.maxY());
  }
  return {left, top, right - left, top - bottom};
}

inline void expectSameRect(const OverlayRect& drawn, const OverlayRect& published, const std::string& what) {
  SCOPED_TRACE(what);
  constexpr float kTolerance = 1e-3f;
  EXPECT_NEAR(drawn.x, published.x, kTolerance);
  EXPECT_NEAR(drawn.y, published.y, kTolerance);
  EXPECT_NEAR(drawn.w, published.w, kTolerance);
  EXPECT_NEAR(drawn.h, published.h, kTolerance);
}

// A text button is its bar of three quads; the n-th bar drawn in that sprite.
inline OverlayRect barOf(const RecordingCanvas& canvas, const char* sprite, std::size_t n) {
  const std::vector<RecordedQuad> all = canvas.quadsOf(sprite);
  EXPECT_GE(all.size(), 3 * (n + 1)) << sprite;
  if (all.size() < 3 * (n + 1)) return {};
  return boxOf(
      {all.begin() + static_cast<std::ptrdiff_t>(3 * n), all.begin() + static_cast<std::ptrdiff_t>(3 * n + 3)});
}

inline OverlayRect quadOf(const RecordingCanvas& canvas, const char* sprite, std::size_t n = 0) {
  const std::vector<RecordedQuad> all = canvas.quadsOf(sprite);
  EXPECT_GT(all.size(), n) << sprite;
  if (all.size() <= n) return {};
  return boxOf({all[n]});
}

// A key's letter on its cap: the cap (a quad of `capSprite`) under the letter's middle holds
// it centred across, on its face.
inline void expectOnKeyCap(const RecordingCanvas& canvas, const char* capSprite, const RecordedText& letter,
                           const std::string& what) {
  SCOPED_TRACE(what);
  const float middle = 0.5f * (letter.left + letter.right);
  for (const RecordedQuad& q : canvas.quadsOf(capSprite)) {
    if (q.minX() > middle || middle > q.maxX()) continue;
    if (letter.top >= q.minY() && q.maxY() >= letter.bottom) {
      const OverlayRect face = keyCapFace(boxOf({q}));
      EXPECT_TRUE(letter.boxed);
      EXPECT_NEAR(middle, face.x + 0.5f * face.w, 1e-3f);
      EXPECT_GE(letter.left, face.x - 1e-3f);
      EXPECT_LE(letter.right, face.x + face.w + 1e-3f);
      EXPECT_GE(letter.bottom, face.y - face.h - 1e-3f);
      EXPECT_LE(letter.top, face.y + 1e-3f);
      return;
    }
  }
  ADD_FAILURE() << "no key cap under the letter";
}

// The pointer (the metrics' pointer) on the middle of a rectangle, or nowhere.
inline void pointAt(UiMetrics& m, const OverlayRect& r) {
  m.pointerFromTop = m.screenHeight - (r.y - 0.5f * r.h);
  m.pointerFromLeft = r.x + 0.5f * r.w;
}
inline void noPointer(UiMetrics& m) {
  m.pointerFromTop = -1e6f;
  m.pointerFromLeft = -1e6f;
}

struct ScreenSize {
  int w, h;
};
// The sizes every layout is checked at.
inline constexpr ScreenSize kLayoutSizes[] = {{1024, 768}, {1280, 720}};
// The store and the overlay's metrics at screen size `s` (the card width the shell gives it),
// no pointer, and the canvas emptied.
inline void layoutScreen(GameData& gd, RecordingCanvas& canvas, const ScreenSize& s) {
  gd.setScreen_max_x(s.w);
  gd.setScreen_max_y(s.h);
  gd.setTouch_max_x(s.h);
  gd.setTouch_max_y(s.w);
  gd.setPolaroid_width(static_cast<float>(s.h) * 0.55f * 0.69f);
  initUiMetrics(canvas.metrics(), gd, 0.0);
  noPointer(canvas.metrics());
  canvas.metrics().textAlpha = 255;
  canvas.clear();
}
inline std::string at(const ScreenSize& s, const char* what) {
  return std::string(what) + " at " + std::to_string(s.w) + "x" + std::to_string(s.h);
}

// An own level in the next save slot, as the editor would keep it.
inline void appendSaveSlot(GameData& gd, const char* name, bool approved, const char* code) {
  save_slot_info slot;
  slot.used = true;
  slot.save_file_id = gd.save_slots_size();
  slot.level_name = name;
  slot.approved = approved;
  slot.level_uid = code;
  gd.save_slots_append(slot);
}
