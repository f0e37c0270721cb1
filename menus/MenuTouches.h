#pragma once
// What the menus' pointer blocks share: the layouts' rectangles at the screen's size with
// the pictures the shell has loaded, and the ways into the level lists.
#include <cstdint>
#include <span>

#include "game/state/GameRecords.h"
#include "menus/TouchBlocks.h"
#include "screens/Layout.h"

class GameData;
class WorldResources;
struct GameTick;

// A drag of a row (the level cards, the rider ring) along the screen's width. beginDrag
// starts one where the pointer is. dragStep answers how far the pointer went across since
// the last tick (doubled on Retina, turned with the screen), keeps it as the fling the row
// glides on with after the release, and marks the press a drag for good once it wandered
// more than ten touch units from where it began; the caller moves its row by the step.
void beginDrag(GameData& gd, const TouchAt& at);
float dragStep(GameData& gd, const TouchAt& at);
// What le_drag_start holds once a press became a drag.
inline constexpr GamePoint kDraggedMark{-100.0f, -100.0f};

// The tilts of the cards of the rows, as the screens draw them (none without a shell).
std::span<const float> tickCardAngles(const GameTick& tick);

// From a level list back to the main menu: the cards' atlas swapped for the menu's scene,
// the camera at the menu pod, the race flags and particles cleared; game state 3.
void leaveListToMainMenu(GameData& gd, WorldResources& resources);

// The level list of one difficulty tab (0 easy .. 3 extreme), entered from the main menu.
void openLevelsTab(GameData& gd, WorldResources& resources, std::int32_t tab);
// The player's own levels (state 12). From the main menu the menu's scene is swapped for
// the cards; the level list has them loaded already.
void openUserLevels(GameData& gd, WorldResources& resources, bool fromMainMenu);
