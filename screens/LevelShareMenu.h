#pragma once
// The editor's level menu with its sharing panel (game state 10).
#include "screens/OverlayCanvas.h"

class GameData;

void drawLevelShareMenu(GameData& gd, OverlayCanvas& canvas);
