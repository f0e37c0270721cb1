#pragma once
// The strip along the bottom of the main menu, the level selection and the user levels
// screen: the four difficulty cards (easy, medium, hard, extreme), each with the share of
// its stars won and, while some of its levels are still to be played, a bubble with their
// number; the level editor's card at the right end; the bottom bar under them.
//
// It only draws: no pointer, no pressed look beyond the chosen tab, no game state changed.
// Render thread only.
#include <cstdint>

#include "screens/OverlayCanvas.h"

class GameData;

inline constexpr std::int32_t kDifficultyCount = 4;
// menu_levels_tab of the editor card.
inline constexpr std::int32_t kEditorTab = 4;

inline constexpr const char* kBottomBarSprite = "Menu-Item-Bottom-Bar.tga";
inline constexpr const char* kEditorCardSprite = "Menu-Item-Editor.tga";
inline constexpr const char* kEditorCardPressedSprite = "Menu-Item-Editor-Pressed.tga";
inline constexpr const char* kNotificationBubbleSprite = "Menu-Item-NotificationBubble.tga";
inline constexpr const char* kEasyCardBlueSprite = "Menu-Item-Easy-Blue.tga";

struct DifficultyCard {
  const char* sprite;
  const char* selectedSprite;  // the chosen tab's card in the level selection
  std::int32_t starsTotal;
  // The levels the bubble counts: first..last, without the two hidden joker levels (0 when
  // the difficulty has only one).
  std::int32_t firstLevel, lastLevel;
  std::int32_t hiddenLevels[2];
  float bubbleTextFactor;  // where the number sits on the bubble, in bubble widths from the card's edge
};

// The card of difficulty d (0 easy .. 3 extreme); null for any other d.
const DifficultyCard* difficultyCard(std::int32_t d);

// floor(stars / total x 100) without overflow or rounding error, saturated to the i32
// range; 0 when total is not positive. Not capped at 100: more stars than the total show
// more.
std::int32_t starPercent(std::int32_t stars, std::int32_t total);
// The stars won of difficulty d in the current checkpoint setting; 0 for any other d.
std::int32_t difficultyStarsWon(const GameData& gd, std::int32_t d);
// The card's percentage; 0 for any other d.
std::int32_t difficultyStarPercent(const GameData& gd, std::int32_t d);
// The number in the card's bubble: the counted levels of d whose record (as getLevelInfo
// answers it) is not both unlocked and played. 0 for any other d.
std::int32_t levelsToPlay(const GameData& gd, std::int32_t d);

// Draws the strip. levelSelect: the level selection's look (the chosen tab's card raised
// in its selected sprite, the other easy card blue, the editor card pressed on its tab);
// otherwise the main menu's. slide: the cards' top edge in easy-card heights above the
// bottom (1 stands them on it); the editor card and the bar do not slide. opacity: alpha
// of everything drawn. Leaves the text shadow offset at (1, -1); writes the overlay's
// scratch text.
void drawDifficultyCards(const GameData& gd, OverlayCanvas& canvas, bool levelSelect, float slide, float opacity);
