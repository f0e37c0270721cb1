#pragma once
// The level selection screen (game state 4).
#include "screens/OverlayCanvas.h"

class GameData;

void drawLevelSelect(GameData& gd, OverlayCanvas& canvas);
