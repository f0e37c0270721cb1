#pragma once
// The tutorial pictures and control hints at the start of a run, drawn last by the HUD with
// its fade amount `hide` (0 the HUD fully shown, 255 hidden).
#include <cstdint>

#include "screens/OverlayCanvas.h"

class GameData;

void drawTutorialScreens(GameData& gd, OverlayCanvas& canvas, std::int32_t hide);
