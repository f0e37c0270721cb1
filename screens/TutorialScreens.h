#pragma once
// The two overlays the HUD ends every frame with at the start of a run:
// - the tutorial pictures of the first levels (luids 1, 2, 3 and 29, right-handed layout):
//   two pictures side by side over a multiplied gradient, fading out over the race clock's
//   first five frames;
// - the control hints: the configured brake, drive, lean-left and lean-right keys in their
//   frames along the bottom edge, and "P" in a small frame under the pause button, at full
//   strength while the HUD is hidden and fading out as it fades in.
// It only draws; the HUD's fade amount `hide` (0 the HUD fully shown, 255 hidden) is
// handed in.
#include <cstdint>

#include "screens/OverlayCanvas.h"

class GameData;

void drawTutorialScreens(GameData& gd, OverlayCanvas& canvas, std::int32_t hide);

// The pictures' alpha at this race-clock frame: 1 at frame 0 falling by 0.2 a frame, 0 (not
// drawn) from frame 5 on. A frame before 0 (a clock never started) shows them at full
// strength rather than brighter than opaque.
float tutorialScreenAlpha(std::int32_t frame);
