#pragma once
// What the settings, achievements and leaderboard panels share: the frame they lie in (the
// dimmed screen, the paper panel and the back button in the top-left corner), the dark text
// colour of their pages and the rule that keeps a row's text inside its column.
#include <cstdint>
#include <string>

#include "screens/OverlayCanvas.h"
#include "screens/OverlayToolkit.h"

class GameData;

// The dark text of the panels' pages, at the overlay's text alpha.
OverlayColour panelTextColour(const UiMetrics& m);

// The dimmed screen (z 99), the panel of 1.3 x 0.95 screen heights centred on the screen
// (z 100) and the back button at (0.05 W, 0.99 H) at depth `backZ`, pressed while the pointer
// is inside its tested rectangle. `flushBeforePanel` flushes between the dimming and the
// panel (the settings panel queues its version line there).
void drawPanelDimming(OverlayCanvas& canvas);
void drawPanelBox(GameData& gd, OverlayCanvas& canvas);
void drawPanelBackButton(GameData& gd, OverlayCanvas& canvas, float backZ);

// A title of the panel's pages: 1.4 x the base font, dark, centred at `y`.
void drawPanelTitle(OverlayCanvas& canvas, const char* title, float y);

// Fits `text` into `allowed` pixels at `scale`: it shrinks, down to `minFactor` x `scale`,
// and a text still too wide at that scale loses characters from its end (never inside one),
// ending in "...". Sets the canvas's text scale to the scale chosen and returns the text to
// draw; a text that fits already is returned unchanged at `scale`.
std::string fitPanelText(OverlayCanvas& canvas, const std::string& text, float scale, float allowed, float minFactor);
