#pragma once
// The level-finished screen (game state 5 once the race is finished, outside camera mode).
#include "screens/OverlayCanvas.h"

class GameData;

void drawLevelFinished(GameData& gd, OverlayCanvas& canvas);
