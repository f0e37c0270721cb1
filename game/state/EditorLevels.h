#pragma once
// The ids under which the player's own levels keep their progress, goals and replays:
// 401 + the save slot's file number, for every file number a slot can have (0 to 999).
// Built-in levels stay below 400.
#include <cstdint>

inline constexpr std::int32_t kEditorLevelFirstLuid = 401;
// One file number per save slot at most.
inline constexpr std::int32_t kEditorFileNumbers = 1000;

constexpr std::int32_t editorLevelLuid(std::int32_t fileId) { return kEditorLevelFirstLuid + fileId; }

// A level of an editor save slot: its creator's time goes to the slot, not to the best-time
// list, and it has no ghost. 400 is the id of a slot that never got a file number.
constexpr bool isEditorLevelLuid(std::int32_t luid) {
  return luid >= kEditorLevelFirstLuid - 1 && luid < kEditorLevelFirstLuid + kEditorFileNumbers;
}
