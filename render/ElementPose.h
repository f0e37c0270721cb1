#pragma once
// Where a level element stands: its placed pose, or its body's while riding, or its
// recorded frame in the replay, with the editor's snapping preview. The drawing and the
// shadow volumes both take an element's matrix from here.
#include <cstdint>

#include "xt/Mat4.h"

class GameData;
class myElement;

// Drawing units and degrees.
struct ElementPlace {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float angle = 0.0f;
};

// The element's place before any depth separation: placed, from its body (riding) or its
// recorded frame (replay), moved back by the snap preview when it is the editor's
// selection; `snapped` tells whether that preview applied.
ElementPlace elementPlace(const GameData& gd, const myElement& e, int32_t index, bool* snapped = nullptr);
// Elements closer than this apart in depth would fight for the same pixels: element i is
// moved (i mod 100) x 0.03 units nearer.
float elementDepthOffset(int32_t index);
// translation x (a half turn about y when mirrored) x rotation about z by the angle;
// `skipSmallAngle` leaves the last rotation out for |angle| <= 0.0001.
xt::Mat4 elementMatrix(const ElementPlace& place, bool mirrored, bool skipSmallAngle);
// The model matrix the shadow volumes use (no view): the element's place, separated in
// depth only while the editor previews a snap.
void elementTransform(const GameData& gd, xt::Mat4& out, const myElement& e, int32_t index);
// translation (x, y, z) x rotation about z by angle degrees.
void poseMatrix(xt::Mat4& out, float x, float y, float z, float angle);
