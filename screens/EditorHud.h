#pragma once
// The level editor's overlay (game state 9).
#include "screens/OverlayCanvas.h"

class GameData;

void drawEditorHud(GameData& gd, OverlayCanvas& canvas);
