#pragma once
// The achievements and leaderboards panels.
#include "screens/OverlayCanvas.h"

class GameData;

void drawAchievementsPanel(GameData& gd, OverlayCanvas& canvas);
