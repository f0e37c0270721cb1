// Not answering the pointer yet.
#include "editor/TouchBlocks.h"

void editorTouchBegan(GameData&, GameTick&, const TouchAt&) {}
void editorTouchMoved(GameData&, GameTick&, const TouchAt&) {}
void editorTouchEnded(GameData&, GameTick&, const TouchAt&) {}
