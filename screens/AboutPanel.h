#pragma once
// The about panel and its credits roll.
#include "screens/OverlayCanvas.h"

class GameData;

void drawAboutPanel(GameData& gd, OverlayCanvas& canvas);
