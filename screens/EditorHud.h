#pragma once
// The level editor's overlay (game state 9): the tool buttons along the edges, the palette
// strip down the left edge with every kind's model turning in its slot and a badge with
// what is left of a limited kind, the selected element's delete and texture buttons, and
// two help pictures while the level is new. The selected element's handles lie in the
// world and are drawn by the world pass. The whole overlay fades while an element is
// dragged, so the buttons never hide what is being placed.
#include "screens/OverlayCanvas.h"
#include "screens/UiMetrics.h"

class GameData;
class OverlayModels;
struct ScreenServices;

void drawEditorHud(GameData& gd, OverlayCanvas& canvas, const ScreenServices& services);
// The same with the frame's metrics and the element kinds' models handed in.
void drawEditorHud(GameData& gd, OverlayCanvas& canvas, const UiMetrics& m, OverlayModels& models);

// The overlay's opacity after `dragTicks` ticks of a drag: whole for ten ticks, gone after
// fifteen.
float editorHudOpacity(std::int32_t dragTicks);
