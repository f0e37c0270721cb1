// The level editor's save slots: what the progress side and the race need of them.
#include <cmath>
#include <cstdint>

#include "game/state/GameData.h"
#include "xt/base/Log.h"

namespace {

constexpr std::int32_t kNoCreatorTime = 2147483647;

}  // namespace

void GameData::removeSaveSlot(std::int32_t slot) {
  // The used slots close up behind the one removed, so every slot held by its place in the
  // table (the one being edited, an upload waiting for its code, a code on show) moves
  // down with its level: an answer for one level must never land on the next.
  const auto follow = [slot](std::int32_t held) { return held > slot ? held - 1 : held == slot ? -1 : held; };
  if (!save_slots_removeAt(slot)) {
    gameLog("[ERROR] removeSaveSlot: no save slot %d", slot);
    return;
  }
  // The slot just removed is no slot for the upload or the reshare panel any more; the
  // edited slot keeps its place (the next level there is the one now nearest the list's
  // scroll).
  setActual_save_slot_id(follow(actual_save_slot_id()));
  setLe_reshare_slot_id(follow(le_reshare_slot_id()));
  if (actual_les() > slot) setActual_les(actual_les() - 1);
}

void GameData::setLevelApproved(std::int32_t slot, bool approved) {
  save_slot_info* info = save_slots_at(slot);
  if (info == nullptr) {
    gameLog("[ERROR] setLevelApproved: no save slot %d", slot);
    return;
  }
  info->approved = approved;
  if (!approved) {
    info->level_uid.clear();
    info->creator_best_time = kNoCreatorTime;
  }
}

void GameData::setSaveSlotCreatorBestTime(std::int32_t slot, float milliseconds) {
  save_slot_info* info = save_slots_at(slot);
  if (info == nullptr) {
    gameLog("[ERROR] setSaveSlotCreatorBestTime: no save slot %d", slot);
    return;
  }
  if (info->creator_best_time <= 0) info->creator_best_time = kNoCreatorTime;
  // A time that is no number, or does not fit a whole millisecond count, is no time at all.
  if (!(milliseconds >= 0.0f && milliseconds < 2147483520.0f)) return;
  if (static_cast<float>(info->creator_best_time) > milliseconds) {
    info->creator_best_time = static_cast<std::int32_t>(milliseconds);
  }
}
