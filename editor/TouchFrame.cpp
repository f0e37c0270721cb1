// The frame every pointer handler shares. Until the screens answer the pointer it is ignored.
#include "editor/TouchBlocks.h"

void GameTouchHandlers::touchBegan(GameData&, GameTick&) {}
void GameTouchHandlers::touchMoved(GameData&, GameTick&) {}
void GameTouchHandlers::touchEnded(GameData&, GameTick&) {}

bool isPointInButton(const GameData&, const TouchAt&, float, float, float, float) { return false; }

void playMenuClick(float, bool) {}
