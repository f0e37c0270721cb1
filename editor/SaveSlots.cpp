#include "editor/SaveSlots.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <vector>

#include "game/state/Alerts.h"
#include "game/state/EditorLevels.h"
#include "game/state/GameData.h"
#include "game/world/ReplayFile.h"
#include "platform/Paths.h"
#include "xt/base/Log.h"

namespace editor {

namespace {

// The characters of a level name a copy keeps before " copy".
constexpr std::size_t kCopyNameChars = 15;
// Names tried for a copy before the last one is taken as it is.
constexpr std::int32_t kCopyNameTries = 1000;

bool cardNameTaken(const GameData& gd, const std::string& name, std::int32_t exceptSlot) {
  for (std::int32_t i = 0; i < gd.save_slots_size(); ++i) {
    if (i != exceptSlot && isSlotUsed(gd, i) && getSaveSlotLevelName(gd, i) == name) return true;
  }
  for (std::int32_t i = 0; i < gd.downloaded_levels_size(); ++i) {
    if (gd.downloaded_levels_at(i)->objectForKey("name").stringValue() == name) return true;
  }
  return false;
}

// The length of the UTF-8 character starting at s[i] when it is a whole, valid character
// of text; 0 otherwise.
std::size_t textCharLength(const std::string& s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = byte(i);
  if (c < 0x80) return (c >= 0x20 && c != 0x7F) || c == '\t' || c == '\n' || c == '\r' ? 1 : 0;
  std::size_t length = 0;
  std::uint32_t lowest = 0;
  std::uint32_t cp = 0;
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2, lowest = 0x80, cp = c & 0x1Fu;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3, lowest = 0x800, cp = c & 0x0Fu;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4, lowest = 0x10000, cp = c & 0x07u;
  } else {
    return 0;
  }
  if (s.size() - i < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0u) != 0x80u) return 0;
    cp = (cp << 6) | (byte(i + k) & 0x3Fu);
  }
  if (cp < lowest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return length;
}

save_slot_info* usedSlot(GameData& gd, std::int32_t slot, const char* operation) {
  save_slot_info* info = gd.save_slots_at(slot);
  if (info == nullptr) gameLog("[ERROR] %s: no save slot %d", operation, slot);
  return info;
}

}  // namespace

std::string cutText(const std::string& text, std::size_t maxBytes) {
  std::size_t end = 0;
  while (end < text.size()) {
    const std::size_t length = textCharLength(text, end);
    if (length == 0 || end + length > maxBytes) break;
    end += length;
  }
  return text.substr(0, end);
}

bool isSlotUsed(const GameData& gd, std::int32_t slot) {
  const save_slot_info* info = gd.save_slots_at(slot);
  return info != nullptr && info->used;
}

std::int32_t getSaveSlotFileId(const GameData& gd, std::int32_t slot) {
  const save_slot_info* info = gd.save_slots_at(slot);
  return info != nullptr && info->used ? info->save_file_id : -1;
}

bool setSaveSlotFileId(GameData& gd, std::int32_t slot, std::int32_t id) {
  save_slot_info* info = usedSlot(gd, slot, "setSaveSlotFileId");
  if (info == nullptr) return false;
  if (id < 0) {
    gameLog("[ERROR] setSaveSlotFileId: file number %d refused", id);
    return false;
  }
  for (std::int32_t i = 0; i < gd.save_slots_size(); ++i) {
    const save_slot_info* other = gd.save_slots_at(i);
    if (i != slot && other->used && other->save_file_id == id) {
      gameLog("[ERROR] setSaveSlotFileId: file number %d belongs to slot %d", id, i);
      return false;
    }
  }
  info->used = true;
  info->save_file_id = id;
  return true;
}

std::string getSaveSlotLevelName(const GameData& gd, std::int32_t slot) {
  const save_slot_info* info = gd.save_slots_at(slot);
  return info != nullptr ? info->level_name : std::string();
}

void setSaveSlotLevelName(GameData& gd, std::int32_t slot, const std::string& name) {
  if (save_slot_info* info = usedSlot(gd, slot, "setSaveSlotLevelName"))
    info->level_name = cutText(name, kSlotNameBytes);
}

std::string getSaveSlotLevelUid(const GameData& gd, std::int32_t slot) {
  const save_slot_info* info = gd.save_slots_at(slot);
  return info != nullptr ? info->level_uid : std::string();
}

void setSaveSlotLevelUid(GameData& gd, std::int32_t slot, const std::string& code) {
  if (save_slot_info* info = usedSlot(gd, slot, "setSaveSlotLevelUid")) info->level_uid = code;
}

bool isLevelApproved(const GameData& gd, std::int32_t slot) {
  const save_slot_info* info = gd.save_slots_at(slot);
  return info != nullptr && info->approved;
}

void addSaveSlotEditTime(GameData& gd, std::int32_t slot, float seconds) {
  if (save_slot_info* info = usedSlot(gd, slot, "addSaveSlotEditTime")) info->time_spent_editing += seconds;
}

float getSaveSlotEditTime(const GameData& gd, std::int32_t slot) {
  const save_slot_info* info = gd.save_slots_at(slot);
  if (info == nullptr || !std::isfinite(info->time_spent_editing)) return 0.0f;
  return std::clamp(info->time_spent_editing, 0.0f, kLongestEditTime);
}

std::int32_t getSaveSlotCreatorBestTime(const GameData& gd, std::int32_t slot) {
  const save_slot_info* info = gd.save_slots_at(slot);
  if (info == nullptr || info->creator_best_time < 1) return kNoCreatorBestTime;
  return info->creator_best_time;
}

void deleteStaleFile(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return;
  gameLog("deleting file: %s", path.c_str());
  if (!std::filesystem::remove(path, ec) || ec) {
    gameLog("Unable to delete file: %s", ec ? ec.message().c_str() : "not removed");
  }
}

void forgetEditorLevelProgress(GameData& gd, const WorldResources& resources, std::int32_t luid) {
  for (std::int32_t i = gd.levels_size() - 1; i >= 0; --i) {
    if (gd.levels_at(i)->luid == luid) gd.levels_removeAt(i);
  }
  // Replays live beside the preferences; older installs kept them in Documents.
  const std::string name = "level_replay_" + std::to_string(luid) + ".dat";
  deleteStaleFile(replayFilePath(resources, luid));
  deleteStaleFile(platform::documentsDir() + "/" + name);
}

std::int32_t newSaveSlot(GameData& gd, const WorldResources& resources) {
  const std::int32_t used = gd.save_slots_size();
  // The player's limit never reaches past the table (0 means not set yet: the table's).
  const std::int32_t cap = GameData::save_slots_capacity;
  const std::int32_t limit = gd.les_max_count() > 0 ? std::min(cap, gd.les_max_count()) : cap;
  if (used >= limit) {
    gameLog("[ERROR] newSaveSlot: all %d save slots are in use", used);
    showFailureAlert(gd, "No Free Slot", "All level slots are in use. Delete a level to make room for a new one.");
    return -1;
  }
  // The smallest file number no slot has; with fewer slots than the limit there is one
  // below it.
  std::vector<bool> taken(static_cast<std::size_t>(limit), false);
  for (const save_slot_info& info : gd.save_slots_entries()) {
    if (info.used && info.save_file_id >= 0 && info.save_file_id < limit)
      taken[static_cast<std::size_t>(info.save_file_id)] = true;
  }
  const auto id = static_cast<std::int32_t>(std::find(taken.begin(), taken.end(), false) - taken.begin());

  save_slot_info slot;
  slot.used = true;
  slot.save_file_id = id;
  slot.level_name = "level_save_" + std::to_string(id);
  slot.creator_best_time = kNoCreatorBestTime;
  if (!gd.save_slots_append(slot)) return -1;
  // The number may have belonged to a deleted level: its times and ghost are not this one's.
  forgetEditorLevelProgress(gd, resources, editorLevelLuid(id));
  return used;
}

std::string levelCopyName(const std::string& name) {
  // Whole characters: a name is UTF-8, and a cut inside a character would leave no text.
  std::size_t end = 0;
  std::size_t chars = 0;
  while (end < name.size() && chars < kCopyNameChars) {
    ++end;
    while (end < name.size() && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) ++end;
    ++chars;
  }
  return name.substr(0, end) + " copy";
}

std::string distinctLevelCopyName(const GameData& gd, const std::string& name, std::int32_t exceptSlot) {
  const std::string copy = levelCopyName(name);
  std::string candidate = cutText(copy, kSlotNameBytes);
  for (std::int32_t n = 2; n <= kCopyNameTries && cardNameTaken(gd, candidate, exceptSlot); ++n) {
    // The number always fits: the name gives way to it.
    // Appended, not put in front: GCC 12 at -O3 misreads an insert at the front as an
    // overlapping copy and stops a warnings-as-errors build.
    std::string number = " ";
    number += std::to_string(n);
    candidate = cutText(copy, kSlotNameBytes - number.size()) + number;
  }
  return candidate;
}

}  // namespace editor
