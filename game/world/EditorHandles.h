#pragma once
// The selected element's handles in the level editor, shared by the press that grabs them
// and the world pass that draws them: a disc of radius R round the element's placing
// point that moves it, and the ring on its rim that turns it. Drawing and grabbing use
// the same sizes, so the player grabs what they see.
#include <cstdint>

// How much further the camera stands at zoom level 2 or 3 than at level 1 (0 and 1 are
// level 1): the handles grow with it so they keep their size on the screen.
float editorZoomFactor(std::int32_t camType);

// The handle ring's radius in metres for an element of bounding radius `bsRadius` (level
// units) at zoom factor `zoom`: in proportion to the element, held between 2.7 z and
// 3.0375 z so a coin can still be grabbed and a long plank does not fill the screen.
float editorRingRadius(float bsRadius, float zoom);

// Half the width of the band round the ring that turns the element, in metres.
inline float editorRingHalfWidth(float zoom) { return 0.7f * zoom; }

// Kinds that are never turned: the finish and the coins.
inline bool editorKindTurns(std::int32_t type) { return type != 8 && type != 15; }
