// The overlay is the screens' to draw; until they exist a game frame has none.
#include "app/FrameDrawing.h"

void drawOverlay(GameData&) {}
