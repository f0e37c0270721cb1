#pragma once
// Level codes: the four characters a player types to fetch a shared level. A code is a
// base-33 number over the alphabet "abcdefghijkmnopqrstuvwxyz23456789" (no l, no 0 or 1, so
// nothing reads as something else), first character most significant, case-insensitive.
// The level server hands codes out, the game decodes what the player typed; both sides go
// through this one table.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "game/state/EditorLevels.h"

inline constexpr std::string_view kLevelCodeAlphabet = "abcdefghijkmnopqrstuvwxyz23456789";
inline constexpr std::size_t kLevelCodeLength = 4;
// Every id a code can name: 0 to 33^4 - 1.
inline constexpr std::int32_t kLevelCodeIdCount = 33 * 33 * 33 * 33;

// Level ids the game keeps progress under: built-in levels are difficulty x 100 + number
// (below 400), editor slots 401 + their file number (EditorLevels.h). Shared levels get
// ids from kFirstSharedLevelId on, so their progress, records and replays never land on a
// built-in or an editor level's.
inline constexpr std::int32_t kFirstSharedLevelId = 2000;
static_assert(kFirstSharedLevelId > kEditorLevelFirstLuid + kEditorFileNumbers);

// The luid a downloaded level keeps its progress, records and replays under. Whatever id a
// server (ours or another) gave it, and whatever a player typed, it lands in a range of its
// own from kFirstSharedLevelId on, never on a built-in or an editor level's luid; -1 (no
// record kept) for an id no code can name.
constexpr std::int32_t downloadedLevelLuid(std::int32_t onlineId) {
  return onlineId >= 0 && onlineId < kLevelCodeIdCount ? kFirstSharedLevelId + onlineId : -1;
}
constexpr bool isDownloadedLevelLuid(std::int32_t luid) {
  return luid >= kFirstSharedLevelId && luid < kFirstSharedLevelId + kLevelCodeIdCount;
}

// The id a typed code names: exactly four characters of the alphabet, either case.
// Nothing for any other length or for a character outside the alphabet (0, 1, l, a space).
std::optional<std::int32_t> decodeLevelCode(std::string_view code);
// Whether a typed character can stand in a code: one of the alphabet, either case.
bool isLevelCodeCharacter(char c);
// The lower-case code of an id; nothing outside 0 .. kLevelCodeIdCount - 1.
std::optional<std::string> encodeLevelCode(std::int32_t id);
// Whether the text is a level code as decodeLevelCode takes it.
inline bool isLevelCode(std::string_view code) { return decodeLevelCode(code).has_value(); }
