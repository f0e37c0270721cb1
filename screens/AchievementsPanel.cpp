// Not drawn yet: the frame already calls it, so the screen only has to fill this in.
#include "screens/AchievementsPanel.h"

void drawAchievementsPanel(GameData&, OverlayCanvas&) {}
