#pragma once
// The editor's level menu with its sharing panel (game state 10): the level page (name
// field with its cursor, the six theme icons, the difficulty, "SHARE", "BACKUP", "QUIT") or,
// with le_sharing_menu_on, the two steps of sharing (a test ride, then the upload or the
// code). Every pressable rectangle comes from levelMenuLayout (UserLevelsLayout.h).
#include "screens/OverlayCanvas.h"
#include "screens/UiMetrics.h"

class GameData;

// What the menu says under the name field once the full name refused a letter.
inline constexpr const char* kLevelNameFullText = "NAME FULL: 20 CHARACTERS AT MOST";

void drawLevelShareMenu(GameData& gd, OverlayCanvas& canvas);
void drawLevelShareMenu(const GameData& gd, OverlayCanvas& canvas, const UiMetrics& m);
