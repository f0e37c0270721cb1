#pragma once
// The player's own levels (game state 12).
#include "screens/OverlayCanvas.h"

class GameData;

void drawUserLevels(GameData& gd, OverlayCanvas& canvas);
