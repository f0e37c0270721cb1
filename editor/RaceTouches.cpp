// Not answering the pointer yet.
#include "editor/TouchBlocks.h"

// While riding, press, hold and release leave the game data and tick as they were.
void ridingTouchBegan(GameData&, GameTick&, const TouchAt&) {}
void ridingTouchMoved(GameData&, GameTick&, const TouchAt&) {}
void ridingTouchEnded(GameData&, GameTick&, const TouchAt&) {}
// The pause screen likewise ignores press and release.
void pauseTouchBegan(GameData&, GameTick&, const TouchAt&) {}
void pauseTouchEnded(GameData&, GameTick&, const TouchAt&) {}
