// Not answering the pointer yet.
#include "editor/TouchBlocks.h"

// The level menu's press and release both return at once, reading neither the game data, the tick
// nor the touch.
void levelMenuTouchBegan(GameData&, GameTick&, const TouchAt&) {}
void levelMenuTouchEnded(GameData&, GameTick&, const TouchAt&) {}
// The user level list ignores press, hold and release the same way.
void userLevelsTouchBegan(GameData&, GameTick&, const TouchAt&) {}
void userLevelsTouchMoved(GameData&, GameTick&, const TouchAt&) {}
void userLevelsTouchEnded(GameData&, GameTick&, const TouchAt&) {}
