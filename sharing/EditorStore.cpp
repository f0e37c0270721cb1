/*
 * Implements LevelEditorStore by forwarding each call to the editor or sharing function of the
 * same purpose. Only returnToEditor adds a check of its own: the game must be in the riding or
 * paused state with le_can_edit set. Otherwise it only logs the state and returns.
 */
#include "sharing/EditorStore.h"

#include "editor/EditLevel.h"
#include "editor/LevelSave.h"
#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/update/GamePhases.h"
#include "game/world/Motorbike.h"
#include "sharing/Sharing.h"
#include "xt/base/Log.h"

namespace sharing {

void EditorStore::setLevelApproved(GameData& gd, std::int32_t slot, bool approved) {
  gd.setLevelApproved(slot, approved);
}

SaveLevelResult EditorStore::saveLevel(GameData& gd, const WorldServices& world, bool thumbnail, bool zip) {
  return editor::saveLevel(gd, world, thumbnail, zip);
}

std::int32_t EditorStore::editLevel(GameData& gd, const WorldServices& world, std::int32_t slot) {
  return editor::editLevel(gd, world, slot);
}

void EditorStore::uploadLevel(GameData& gd, const WorldServices& world, std::int32_t fileId, std::int32_t slot) {
  sharing::uploadLevel(gd, world, fileId, slot);
}

void EditorStore::returnToEditor(GameData& gd, GameTick& tick) {
  // A paused test ride counts as riding, so its edit button can also return to the editor.
  const bool riding = gd.game_state() == kStateRiding || gd.game_state() == kStatePaused;
  if (!riding || !gd.le_can_edit()) {
    // Only a test ride has an edited level to go back to.
    gameLog("[ERROR] returnToEditor: no test ride under way (game state %d)", gd.game_state());
    return;
  }
  leaveRaceToEditor(gd, tick.services.world);
}

}  // namespace sharing
