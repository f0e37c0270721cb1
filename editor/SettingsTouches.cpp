// Not answering the pointer yet.
#include "editor/TouchBlocks.h"

void settingsTouchBegan(GameData&, GameTick&, const TouchAt&) {}
void settingsTouchMoved(GameData&, GameTick&, const TouchAt&) {}
void settingsTouchEnded(GameData&, GameTick&, const TouchAt&) {}
