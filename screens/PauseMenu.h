#pragma once
// The pause screen (game state 6).
#include "screens/OverlayCanvas.h"

class GameData;

void drawPauseMenu(GameData& gd, OverlayCanvas& canvas);
