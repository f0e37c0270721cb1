#pragma once
// The ids under which the player's own levels keep their progress, goals and replays:
// 401 + the save slot's file number, for every file number a slot can have (0 to 999).
// Built-in levels stay below 400. And what a save of the level being edited wrote.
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

// What a save of the edited level wrote to its slot's files. A part not asked for counts as
// written. Whoever hands the files on (the share step) must look: an archive that failed
// leaves an older one on disk.
struct [[nodiscard]] SaveLevelResult {
  bool level = false;
  bool thumbnail = true;
  bool zip = true;
  bool ok() const { return level && thumbnail && zip; }
  // Why the save failed, in words for the player; empty when it did not.
  const char* cause() const {
    if (!level) return "The level file could not be saved. Please check the free disk space and try again.";
    if (!zip) return "The level could not be packed for sharing. Please check the free disk space and try again.";
    if (!thumbnail) return "The level's picture could not be saved. Please try again.";
    return "";
  }
};
