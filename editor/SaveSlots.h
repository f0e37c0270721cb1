#pragma once
// The level editor's save slots: the table of GameData::save_slots, used entries packed
// at the front. Each used slot names its files by a file number N ("level_save_N.dat" and
// its thumbnail and archive); no two slots ever share a number.
//
// Slot numbers come from the menus and are checked: an operation on a slot outside the
// used entries reads as an unused slot and changes nothing. GameData itself owns
// removeSaveSlot, setLevelApproved and setSaveSlotCreatorBestTime, which the race and the
// preferences need too.
#include <cstddef>
#include <cstdint>
#include <string>

class GameData;
class WorldResources;

namespace editor {

// "No best time yet" in a slot's creator best time.
inline constexpr std::int32_t kNoCreatorBestTime = 2147483647;
// The largest edit time read from a slot: the largest float below 2^31 seconds.
inline constexpr float kLongestEditTime = 2147483520.0f;
// The bytes of a slot's level name the preferences file holds.
inline constexpr std::size_t kSlotNameBytes = 25;

// The longest start of `text` that is valid UTF-8 holding no control character other
// than tab and line breaks, and at most maxBytes long: cut before the first character
// that is not text, and never inside a character.
std::string cutText(const std::string& text, std::size_t maxBytes);

bool isSlotUsed(const GameData& gd, std::int32_t slot);
// The slot's file number; -1 for an unused slot.
std::int32_t getSaveSlotFileId(const GameData& gd, std::int32_t slot);
// Marks the slot used with file number `id`. Refused (false, logged) for an unknown slot,
// a negative id or one another slot already has.
[[nodiscard]] bool setSaveSlotFileId(GameData& gd, std::int32_t slot, std::int32_t id);
std::string getSaveSlotLevelName(const GameData& gd, std::int32_t slot);
// Stores the name cut to what the preferences file can hold (cutText).
void setSaveSlotLevelName(GameData& gd, std::int32_t slot, const std::string& name);
std::string getSaveSlotLevelUid(const GameData& gd, std::int32_t slot);
void setSaveSlotLevelUid(GameData& gd, std::int32_t slot, const std::string& code);
// The name of a copy: the first 15 characters of the name, then " copy".
std::string levelCopyName(const std::string& name);
// The name of a copy no card of the user levels shows yet (no used slot but
// `exceptSlot`, no downloaded level): the copy name, else it with " 2", " 3" and on,
// always within what a slot holds.
std::string distinctLevelCopyName(const GameData& gd, const std::string& name, std::int32_t exceptSlot);
bool isLevelApproved(const GameData& gd, std::int32_t slot);
void addSaveSlotEditTime(GameData& gd, std::int32_t slot, float seconds);
// The seconds spent editing the slot's level, as a whole count of them fits an int: 0 for
// an unused slot and for a stored value that is no number or negative (a damaged save),
// at most kLongestEditTime.
float getSaveSlotEditTime(const GameData& gd, std::int32_t slot);
// The slot's creator best time in whole milliseconds, as the slot keeps it: a count that
// fits an int wherever it goes (a float of "no time yet" is 2^31, which no int holds).
// kNoCreatorBestTime for an unused slot, and for a stored value below 1 (the store counts
// those as no time; only a damaged save holds one).
std::int32_t getSaveSlotCreatorBestTime(const GameData& gd, std::int32_t slot);

// Removes a file that may be there, logging "deleting file: <path>" first; a removal that
// fails is logged ("Unable to delete file: <why>") and otherwise ignored.
void deleteStaleFile(const std::string& path);

// Forgets what was ridden under an editor level id: its progress record goes, and its
// replay (the ghost), so that a level given a reused file number starts clean.
void forgetEditorLevelProgress(GameData& gd, const WorldResources& resources, std::int32_t luid);

// A new slot at the end of the used ones: used, the smallest file number no slot has,
// named "level_save_N", not approved, no code, no time, and nothing of an earlier level
// that had the number (forgetEditorLevelProgress). Its index; -1 when the table (or the
// player's limit, les_max_count) is full, with an alert saying so. The caller saves the
// preferences.
std::int32_t newSaveSlot(GameData& gd, const WorldResources& resources);

}  // namespace editor
