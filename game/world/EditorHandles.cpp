/*
 * Sizes the editor handles: each zoom level as a ratio of camera distances, a handle scale clamped
 * around the element's radius, and the ring radius taken from the drawn quad.
 */
#include "game/world/EditorHandles.h"

#include <algorithm>
#include <cmath>

float editorZoomFactor(std::int32_t camType) {
  // The camera distances of the three zoom levels are 850, 1400 and 500.
  if (camType == 2) return 1.6470588f;
  if (camType == 3) return 0.5882353f;
  return 1.0f;
}

float editorHandleScale(float bsRadius, float zoom) {
  float u = bsRadius / 240.0f * 1.3f * zoom;
  if (!std::isfinite(u)) u = 0.0f;
  return std::min(1.35f * zoom, std::max(1.2f * zoom, u));
}

float editorRingRadius(float bsRadius, float zoom) {
  const float quad = editorHandleQuadSize(bsRadius, zoom, kEditorHandlePixels);
  return quad * (kEditorHandleRingPixels / kEditorHandlePixels) / 100.0f;
}
