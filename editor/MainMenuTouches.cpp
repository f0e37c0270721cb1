// Not answering the pointer yet.
#include "editor/TouchBlocks.h"

void mainMenuTouchBegan(GameData&, GameTick&, const TouchAt&) {}
void mainMenuTouchMoved(GameData&, GameTick&, const TouchAt&) {}
void mainMenuTouchEnded(GameData&, GameTick&, const TouchAt&) {}
