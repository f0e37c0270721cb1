// Not drawn yet: the HUD already calls it, so the screen only has to fill this in.
#include "screens/TutorialScreens.h"

void drawTutorialScreens(GameData&, OverlayCanvas&, std::int32_t) {}
