#include "screens/Hud.h"

void drawHud(GameData&, OverlayCanvas&) {}
