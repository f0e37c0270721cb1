#pragma once
// The level editor's store as the game update reaches it: the save slots, the level file
// and the editor opened on a slot or again after a test ride.
#include <cstdint>

#include "game/update/UpdateServices.h"

namespace sharing {

class EditorStore final : public LevelEditorStore {
 public:
  void setLevelApproved(GameData& gd, std::int32_t slot, bool approved) override;
  // The level of slot actual_les; a part that could not be written is logged by saveLevel.
  SaveLevelResult saveLevel(GameData& gd, const WorldServices& world, bool thumbnail, bool zip) override;
  std::int32_t editLevel(GameData& gd, const WorldServices& world, std::int32_t slot) override;
  // Posts the slot's level to the level server (sharing/Sharing.h); its answer comes back
  // on the game thread.
  void uploadLevel(GameData& gd, const WorldServices& world, std::int32_t fileId, std::int32_t slot) override;
  // Back from a test ride (its finish or its edit button) to the editor, the elements as
  // they were when the ride began. Nothing but a log line when no test ride is under way.
  void returnToEditor(GameData& gd, GameTick& tick) override;
};

}  // namespace sharing
