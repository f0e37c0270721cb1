#pragma once
// The level editor's pointer block (game state 9), which the game's touch frame
// (menus/TouchFrame.cpp) hands the pointer to: the press and the release in
// EditorTouches.cpp, the held pointer in EditorDrags.cpp.
#include "screens/Pointer.h"

class GameData;
struct GameTick;

void editorTouchBegan(GameData& gd, GameTick& tick, const TouchAt& at);
void editorTouchMoved(GameData& gd, GameTick& tick, const TouchAt& at);
void editorTouchEnded(GameData& gd, GameTick& tick, const TouchAt& at);
