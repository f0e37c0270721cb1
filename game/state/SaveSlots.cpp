// The level editor's save slots: what the progress side needs of them (deleting a slot).
#include <algorithm>
#include <cstdint>

#include "game/state/GameData.h"
#include "game/state/GameLog.h"

namespace {

save_slot_info clearedSlot() {
  save_slot_info slot;
  slot.save_file_id = -1;
  slot.creator_best_time = kNoTime;
  return slot;
}

}  // namespace

void GameData::removeSaveSlot(std::int32_t slot) {
  const std::int32_t n = entriesInUse(save_slots_count(), save_slots);
  if (slot < 0 || slot >= n) {
    gameLog("[ERROR] removeSaveSlot: no save slot %d", slot);
    return;
  }
  for (std::int32_t j = slot; j < n - 1; ++j) save_slots[j] = save_slots[j + 1];
  save_slots[n - 1] = clearedSlot();
  setSave_slots_count(n - 1);
}
