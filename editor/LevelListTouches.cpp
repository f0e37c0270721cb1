// Not answering the pointer yet.
#include "editor/TouchBlocks.h"

void levelListTouchBegan(GameData&, GameTick&, const TouchAt&) {}
void levelListTouchMoved(GameData&, GameTick&, const TouchAt&) {}
void levelListTouchEnded(GameData&, GameTick&, const TouchAt&) {}
