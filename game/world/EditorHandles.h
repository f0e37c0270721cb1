#pragma once
// The selected element's handles in the level editor, shared by the press that grabs them
// and the world pass that draws them: a disc of radius R round the element's placing
// point that moves it, and the ring on its rim that turns it. Drawing and grabbing use
// the same sizes and the same plane, so the player grabs what they see.
#include <cstdint>

// How much further the camera stands at zoom level 2 or 3 than at level 1 (0 and 1 are
// level 1): the handles grow with it so they keep their size on the screen.
float editorZoomFactor(std::int32_t camType);

// The handle pictures are drawn this many times their own size in level units: in
// proportion to the element (its bounding radius `bsRadius`, level units), held between
// 1.2 z and 1.35 z at zoom factor z, so a coin can still be grabbed and a long plank does
// not fill the screen. An element without a size (or a broken one) gets the smallest.
float editorHandleScale(float bsRadius, float zoom);

// The handle picture is this many pixels square, its ring this many from the centre.
inline constexpr float kEditorHandlePixels = 96.0f;
inline constexpr float kEditorHandleRingPixels = 40.0f;

// The side of the drawn handle quad in level units (1/100 m) for a handle picture
// `pictureWidth` pixels wide: twice the scale times the picture.
inline float editorHandleQuadSize(float bsRadius, float zoom, float pictureWidth) {
  return 2.0f * editorHandleScale(bsRadius, zoom) * pictureWidth;
}

// The handle ring's radius in metres: where the drawn ring lies.
float editorRingRadius(float bsRadius, float zoom);

// Half the width of the band round the ring that turns the element, in metres, for a
// ring of radius `ringRadius`: the ring picture and the turning arrows on it; inside the
// band is the disc that moves it.
inline float editorRingHalfWidth(float ringRadius) { return 0.25f * ringRadius; }

// The handles stand this far (level units) in front of their element, drawn over the
// ground in front of it; a press grabs them on that plane (metres from the level's plane,
// for an element standing `elementDepth` level units from it).
inline constexpr float kEditorHandleLift = 30.0f;
inline float editorHandleDepth(float elementDepth) { return (elementDepth + kEditorHandleLift) / 100.0f; }

// Kinds that are never turned: the finish and the coins.
inline bool editorKindTurns(std::int32_t type) { return type != 8 && type != 15; }
