#pragma once
// The about panel: the back button in the top-left corner and the credits of the text
// table rolling up over the screen, centred, the section titles larger and in gold. The
// roll is the race clock (`animator`): one pixel a frame (two on a Retina screen) from
// just below the bottom edge; once the last line has gone past the top the clock is set
// back to 0 and the roll starts again. That rewind is the only thing the panel changes.
#include <cstdint>

#include "screens/OverlayCanvas.h"

class GameData;

void drawAboutPanel(GameData& gd, OverlayCanvas& canvas);

// The bottom of the clear band along the top that holds BACK: the roll shows a line only
// while it lies wholly below it (and above the bottom edge), shrunk to 0.94 of the width.
float aboutBandBottom(UiMetrics& m, SpriteSizes& sizes);

// The gold of the credits' section titles (the bytes 242, 208, 36).
inline constexpr float kCreditsTitleColour[4] = {242.0f / 255.0f, 208.0f / 255.0f, 36.0f / 255.0f, 1.0f};
