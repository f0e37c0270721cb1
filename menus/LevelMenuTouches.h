#pragma once
// The editor's level menu (state 10) and the user levels (state 12) under the pointer: the
// press areas the level menu answers on (a press is tested on other rectangles than the
// release, which takes the drawn ones of levelMenuLayout), the card a release means, and
// the level code typed into the code panel.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "screens/UserLevelsLayout.h"

class GameData;

// Where a press plays the click on the level menu. The theme row is searched from icon 0,
// each sized from the picture of theme k (the release row from the theme it shows).
struct LevelMenuPresses {
  OverlayRect name;
  std::array<OverlayRect, 6> themes{};
  OverlayRect difficulty, copy, share, quit;
  // The sharing panel: its first step's button, its second step's, and its back sprite.
  OverlayRect test, stepTwo, close;
  // The four margins around the panel of 0.8 W x 0.8 H: top, left, bottom, right. A press
  // there leaves the menu for the editor.
  std::array<OverlayRect, 4> margins{};
};
LevelMenuPresses levelMenuPresses(const UiMetrics& m, SpriteSizes& sizes, std::int32_t difficulty);

// The user levels' code panel and the reshare panel take a press in their margins as a
// close: top, left, bottom, right.
std::array<OverlayRect, 4> codePanelMargins(const UiMetrics& m);

// What the level list's card n (from 1) is: the new-level card, an own level (slot n - 2),
// a level fetched by its code (k = n - slots - 2), or nothing.
struct UserLevelCardKind {
  enum Kind { None, Menu, Own, Fetched } kind = None;
  std::int32_t index = -1;  // the slot or the fetched level's index
};
UserLevelCardKind userLevelCardKind(const GameData& gd, std::int32_t n);

// The line EMAIL FRIEND puts on the clipboard with a level code.
std::string levelCodeMessage(const std::string& code);

// What the code panel's download button makes of the typed code: the id, or the alert's
// message when the code is refused.
struct TypedCode {
  std::optional<std::int32_t> id;
  std::string refusal;
};
TypedCode readTypedLevelCode(const std::string& code);
