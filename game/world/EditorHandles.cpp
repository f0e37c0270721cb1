#include "game/world/EditorHandles.h"

#include <algorithm>
#include <cmath>

float editorZoomFactor(std::int32_t camType) {
  // The camera distances of the three zoom levels are 850, 1400 and 500.
  if (camType == 2) return 1.6470588f;
  if (camType == 3) return 0.5882353f;
  return 1.0f;
}

float editorRingRadius(float bsRadius, float zoom) {
  // The ring is 1.3 times the bounding sphere, as a share u of a 225-unit sphere held
  // between 1.2 and 1.35 (times the zoom): r = 2.25 u metres. Worked out from the held
  // share, so an element without a size (or a broken one) still gets the smallest ring
  // instead of a division by zero.
  float u = bsRadius / 225.0f * 1.3f * zoom;
  if (!std::isfinite(u)) u = 0.0f;
  return 2.25f * std::clamp(u, 1.2f * zoom, 1.35f * zoom);
}
