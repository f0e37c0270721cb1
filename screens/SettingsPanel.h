#pragma once
// The settings panel with its statistics and key set-up pages.
#include "screens/OverlayCanvas.h"

class GameData;

void drawSettingsPanel(GameData& gd, OverlayCanvas& canvas);
