#pragma once
// The editor's level menu (state 10) and the user levels (state 12) under the pointer: what
// a card of the user levels is, and the level code typed into the code panel.
#include <cstdint>
#include <optional>
#include <string>

#include "screens/UserLevelsLayout.h"

class GameData;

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
