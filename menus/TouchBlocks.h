#pragma once
// The pointer's handlers, screen by screen. GameTouchHandlers (TouchFrame.cpp) reads the
// pointer once, lets an open alert box take it, and otherwise hands it to the block of the
// screen being shown; each block decides what a press, a drag and a release do there.
//
// The pointer itself (TouchAt) and its hit tests are screens/Pointer.h's. Each group of
// blocks has its own source file:
//   TouchFrame.cpp         the frame and the alert box
//   MainMenuTouches.cpp    the main menu (state 3) and its overlays but the settings panel
//   SettingsTouches.cpp    the settings panel and its pages (called by the main menu's blocks)
//   LevelListTouches.cpp   the level selection (state 4)
//   RaceTouches.cpp        riding (state 5) and the pause screen (state 6)
//   editor/                the level editor (state 9, editor/EditorTouches.h)
//   LevelMenuTouches.cpp   the editor's level menu (state 10) and the user levels (state 12)
#include <cstdint>

#include "editor/EditorTouches.h"
#include "game/update/UpdateServices.h"
#include "screens/Pointer.h"

class GameData;
struct GameTick;

// The handlers the tick calls.
class GameTouchHandlers final : public TouchHandlers {
 public:
  void touchBegan(GameData& gd, GameTick& tick) override;
  void touchMoved(GameData& gd, GameTick& tick) override;
  void touchEnded(GameData& gd, GameTick& tick) override;

 private:
  // The screen (game_state) the held press began on; -1 when it began under an alert box
  // or no press is held.
  std::int32_t pressState_ = -1;
};

// ---- The screens' blocks ----
void mainMenuTouchBegan(GameData& gd, GameTick& tick, const TouchAt& at);
void mainMenuTouchMoved(GameData& gd, GameTick& tick, const TouchAt& at);
void mainMenuTouchEnded(GameData& gd, GameTick& tick, const TouchAt& at);

void settingsTouchBegan(GameData& gd, GameTick& tick, const TouchAt& at);
void settingsTouchMoved(GameData& gd, GameTick& tick, const TouchAt& at);
void settingsTouchEnded(GameData& gd, GameTick& tick, const TouchAt& at);

void levelListTouchBegan(GameData& gd, GameTick& tick, const TouchAt& at);
void levelListTouchMoved(GameData& gd, GameTick& tick, const TouchAt& at);
void levelListTouchEnded(GameData& gd, GameTick& tick, const TouchAt& at);

void ridingTouchBegan(GameData& gd, GameTick& tick, const TouchAt& at);
void ridingTouchMoved(GameData& gd, GameTick& tick, const TouchAt& at);
void ridingTouchEnded(GameData& gd, GameTick& tick, const TouchAt& at);
void pauseTouchBegan(GameData& gd, GameTick& tick, const TouchAt& at);
void pauseTouchEnded(GameData& gd, GameTick& tick, const TouchAt& at);

void levelMenuTouchBegan(GameData& gd, GameTick& tick, const TouchAt& at);
void levelMenuTouchEnded(GameData& gd, GameTick& tick, const TouchAt& at);
void userLevelsTouchBegan(GameData& gd, GameTick& tick, const TouchAt& at);
void userLevelsTouchMoved(GameData& gd, GameTick& tick, const TouchAt& at);
void userLevelsTouchEnded(GameData& gd, GameTick& tick, const TouchAt& at);
