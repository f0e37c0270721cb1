#pragma once
// The main menu and its character-selection panel (game states 1 and 3).
#include "screens/OverlayCanvas.h"

class GameData;

void drawMainMenu(GameData& gd, OverlayCanvas& canvas);
