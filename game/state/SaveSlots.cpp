// The level editor's save slots: what the progress side needs of them (deleting a slot).
#include <cstdint>

#include "game/state/GameData.h"
#include "game/state/GameLog.h"

void GameData::removeSaveSlot(std::int32_t slot) {
  if (!save_slots_removeAt(slot)) gameLog("[ERROR] removeSaveSlot: no save slot %d", slot);
}
