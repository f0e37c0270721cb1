#pragma once
// The main menu and its character-selection panel (game states 1 and 3, no panel open).
//
// The menu proper: the checkpoint setting in the middle, the game service's top lists on the
// right, the buttons along the top, the difficulty cards at the bottom and, on the left, the
// stars, achievements and golden-figure counters, each under a small turning 3D figure.
// The character panel: the carousel of the six riders behind a clipping window, the chosen
// rider's name and story lines, the back and "SELECT" buttons. Switching between the two
// fades the old face out over the first half of `le_cam_change_duration` and the new one in
// over the second.
//
// It only draws: the pointer gives the buttons their pressed look and nothing more. The
// figures' swing (kept in GameData) is the one thing carried from frame to frame. Render
// thread only.
#include <cstdint>

#include "game/state/GameRecords.h"
#include "render/ResourceTables.h"
#include "screens/OverlayCanvas.h"
#include "screens/UiMetrics.h"

class GameData;

// A rank the top lists show without a number.
inline constexpr std::int32_t kUnrankedRank = 2147483647;
// The rows the main menu shows of each top list.
inline constexpr std::int32_t kWorldRowsShown = 3;
inline constexpr std::int32_t kFriendsRowsShown = 5;
inline constexpr std::int32_t kGoldenFigureCount = 7;

// The rider's display name; "" for any value outside 0..5.
const char* characterName(std::int32_t character);
// The checkpoint setting's top-list label; "" outside 0..2.
const char* checkpointLabel(std::int32_t checkpoints);

// Which face a frame shows and at what opacity. `visible` is false when the face's opacity
// is 0 or less in the middle of a switch.
struct MainMenuFade {
  bool panel = false;
  float opacity = 1.0f;
  bool visible = true;
};
// t: the switch timer counting down to 0; d: the switch's length. A length that is not a
// positive number (or a timer that is not a number) shows the chosen face at once, at full
// opacity, rather than dividing by it.
MainMenuFade mainMenuFade(bool characterMenuOn, float t, float d);

// The carousel's shift within one turn of the ring: offset modulo 6 x step, in [0, 6 x step).
// An offset that is not a finite number, or a step that is not positive, shifts nothing.
float carouselShift(float offset, float step);

// A top-list row: "<rank>. <name>", or the name alone for the unranked rank; a row of 21
// characters or more is cut to its first 18 characters and "..". Characters are counted and
// cut as UTF-8 characters, never inside one.
void topListRowText(OverlayText& out, std::int32_t rank, const char* name);
void cutTopListRow(OverlayText& text);

// One figure's swing: it turns back and forth between about -0.5 and +0.5 radians. The
// game's three are GameData's `main_menu_figure_swing`.
using FigureSwing = figure_swing;
// Advances the swing by one frame at this step magnitude and answers the new phase.
float swingFigure(FigureSwing& swing, float magnitude);

// Draws the screen. The local player's alias is the signed-in player's name on the game
// service; the game has none on this platform, so the overlay frame passes none: with
// nobody signed in the top lists show their own rows and never put the local player in.
void drawMainMenu(GameData& gd, OverlayCanvas& canvas);
void drawMainMenu(GameData& gd, OverlayCanvas& canvas, const char* localAlias);
