#pragma once
// The in-race HUD (game state 5 while riding, and after the finish in camera mode).
#include "screens/OverlayCanvas.h"

class GameData;

void drawHud(GameData& gd, OverlayCanvas& canvas);
