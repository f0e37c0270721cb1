#pragma once
// The pause screen (game state 6): over the frozen race, the HUD's restart and resume icons
// with their keys, a darkened panel with the level's title, "GAME PAUSED", the level's
// authors (an online level, a test ride from the editor) or its goal list (a built-in
// level), the row of three buttons (level list, play again, and next level, resume or edit)
// with the key that works each, and the rotating race statistics line. It only draws: what
// a click or a key does is the menu actions' business. A button shows its pressed look
// while the pointer lies inside its rectangle.
//
// Render thread only.
#include <array>
#include <cstdint>

#include "screens/OverlayCanvas.h"
#include "screens/OverlayToolkit.h"
#include "screens/UiMetrics.h"

class GameData;
class OverlayModels;
struct ScreenServices;

// "GAME PAUSED" and its dotted line stand lower than 0.93 and 0.87 of the height: our
// font's letters fill more of their line than a thin title font's, and the tails of a
// name's lower-case letters ("Dune Run copy", "jpgqy") hung over the heading's capitals
// there ("copy" read "copv"). The title keeps its place at the top; the author lines and
// the goal list keep theirs below the dots.
inline constexpr float kPauseHeadingHeight = 0.895f;
inline constexpr float kPauseLeaderHeight = 0.835f;
inline constexpr const char* kPauseKeyFrame = "Tutorial-ButtonFrame-Mac.tga";
inline constexpr const char* kPauseNextLevel = "Menu-Item-NextLevel.tga";
inline constexpr const char* kPauseNextLevelPressed = "Menu-Item-NextLevel-Pressed.tga";
inline constexpr const char* kPauseUnlockNext = "Menu-Item-UnlockNext.tga";
inline constexpr const char* kPauseUnlockNextPressed = "Menu-Item-UnlockNext-Pressed.tga";
inline constexpr const char* kPauseResume = "Menu-Item-Resume.tga";
inline constexpr const char* kPauseResumePressed = "Menu-Item-Resume-Pressed.tga";
inline constexpr const char* kPauseEditLevel = "Menu-Item-EditLevel.tga";
inline constexpr const char* kPauseEditLevelPressed = "Menu-Item-EditLevel-Pressed.tga";
inline constexpr const char* kPauseLevelList = "Menu-Item-LevelList.tga";
inline constexpr const char* kPauseLevelListPressed = "Menu-Item-LevelList-Pressed.tga";
inline constexpr const char* kPausePlayAgain = "Menu-Item-PlayAgain.tga";
inline constexpr const char* kPausePlayAgainPressed = "Menu-Item-PlayAgain-Pressed.tga";

// The level's own lines (its name plain, its authors instead of its goals): an online level
// or a test ride from the editor.
bool pauseShowsAuthors(const GameData& gd);

// The title line into `out` (cleared first): the plain name for an online level or a test
// ride, else "#<place in the list> <name>", a level without a name going by
// levelTitleName's "Level". Cut at the 256 bytes of an overlay text.
void composePauseTitle(const GameData& gd, OverlayText& out);

// The right-hand button of a built-in level, the next level on offer: found in the tab
// after this level, or else from the tab's start.
struct PauseNextButton {
  bool found = false;   // a level to offer
  bool locked = false;  // the level found must first be bought with a star
  const char* normal = kPauseNextLevel;
  const char* pressed = kPauseNextLevelPressed;
  bool grey = true;  // nothing to offer, or a locked level with no star to buy it
};
PauseNextButton pauseNextButton(const GameData& gd);

// One button of the row and the key shown under it; each is placed by `menuRowButton` of
// its centre and sprites (screens/Layout.h), by the drawing and the click handlers alike.
inline constexpr OverlayColour kPauseGrey{100.0f / 255.0f, 100.0f / 255.0f, 100.0f / 255.0f, 1.0f};
struct PauseButton {
  float centreX;
  const char* normal;
  const char* pressed;
  // The sprite whose rectangle the pointer is tested against.
  const char* hitArea;
  // The sprite whose height places the key hint; null for the one drawn.
  const char* hintHeight;
  OverlayColour colour;
  std::uint16_t key;
};
// In the order drawn: the right-hand button (next level, resume or edit), level list, play
// again.
std::array<PauseButton, 3> pauseMenuButtons(const GameData& gd, const UiMetrics& m);

// The game's screen: the goal list's stars are the services' models.
void drawPauseMenu(GameData& gd, OverlayCanvas& canvas, const ScreenServices& services);
// The same with the goal list's stars drawn through `models`.
void drawPauseMenu(GameData& gd, OverlayCanvas& canvas, OverlayModels& models);
