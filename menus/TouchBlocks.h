#pragma once
// The pointer's handlers, screen by screen. GameTouchHandlers (TouchFrame.cpp) reads the
// pointer once, lets an open alert box take it, and otherwise hands it to the block of the
// screen being shown; each block decides what a press, a drag and a release do there.
//
// Each group of blocks has its own source file:
//   TouchFrame.cpp         the frame, the alert box, isPointInButton, playMenuClick
//   MainMenuTouches.cpp    the main menu (state 3) and its overlays but the settings panel
//   SettingsTouches.cpp    the settings panel and its pages (called by the main menu's blocks)
//   LevelListTouches.cpp   the level selection (state 4)
//   RaceTouches.cpp        riding (state 5) and the pause screen (state 6)
//   EditorTouches.cpp      the level editor (state 9)
//   LevelMenuTouches.cpp   the editor's level menu (state 10) and the user levels (state 12)
#include <cstdint>

#include "game/update/UpdateServices.h"

class GameData;
struct GameTick;

// The pointer as every block reads it: `d` runs down from the top edge of the screen and
// `x` right from its left edge, in touch units; W and H are the drawable size in pixels and
// s = H / 768 the layout scale (the layouts were drawn for a screen 768 pixels high).
struct TouchAt {
  float d = 0.0f;
  float x = 0.0f;
  float W = 0.0f;
  float H = 0.0f;
  float s = 1.0f;
  // Whether the press of this drag or release began on the screen now shown, and that
  // screen is not being covered by a fade. A release that comes after the screen changed (a
  // fade ended, an alert was opened or closed under the held pointer) still ends the new
  // screen's drags, but must not press any of its buttons or cards: the player never saw
  // them under the pointer. Nor may a screen fading away act twice (a second card tapped
  // while the first one's level is loading).
  bool pressedHere = true;
};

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

// Whether the pointer lies strictly inside a button given as (left, top, width, height) in
// pixels: left from the left edge, top measured up from the bottom edge, the button hanging
// down from its top.
bool isPointInButton(const GameData& gd, const TouchAt& at, float left, float top, float width, float height);

// The button click at `volume`: the press click when `down`, else the softer release click.
void playMenuClick(const GameTick& tick, float volume, bool down);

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

void editorTouchBegan(GameData& gd, GameTick& tick, const TouchAt& at);
void editorTouchMoved(GameData& gd, GameTick& tick, const TouchAt& at);
void editorTouchEnded(GameData& gd, GameTick& tick, const TouchAt& at);

void levelMenuTouchBegan(GameData& gd, GameTick& tick, const TouchAt& at);
void levelMenuTouchEnded(GameData& gd, GameTick& tick, const TouchAt& at);
void userLevelsTouchBegan(GameData& gd, GameTick& tick, const TouchAt& at);
void userLevelsTouchMoved(GameData& gd, GameTick& tick, const TouchAt& at);
void userLevelsTouchEnded(GameData& gd, GameTick& tick, const TouchAt& at);
