#include "game/world/LevelState.h"

#include "game/world/ElementStore.h"
#include "game/world/myElement.h"
#include "xt/base/Log.h"

void saveLevelState(GameData& gd) {
  gameLog("saveLevelState for propCount: %d", gd.propCount());
  gd.setLevel_state_saves(gd.level_state_saves() + 1);
  // The whole old snapshot goes, also the part beyond the current store: nothing would
  // read it, and it would keep the old elements' models alive.
  gd.elements_saved_clear();
  for (std::int32_t i = 0; i < gd.elements_size(); ++i) {
    const auto& e = *gd.elements_at(i);
    gd.elements_saved_append(e ? copyElementForSnapshot(*e) : nullptr);
  }
}

void restoreLevelState(GameData& gd) {
  gameLog("restoreLevelState, propCount: %d, propCountSaved: %d", gd.propCount(), gd.propCountSaved);
  gd.setLevel_state_restores(gd.level_state_restores() + 1);
  clearElements(gd);
  for (std::int32_t i = 0; i < gd.elements_saved_size(); ++i) {
    const auto& saved = *gd.elements_saved_at(i);
    if (!saved) {
      gd.elements_append(nullptr);
      continue;
    }
    gd.elements_append(copyElementForSnapshot(*saved));
    for (std::int32_t k = 0; k < gd.le_objects_size(); ++k) {
      le_object* entry = gd.le_objects_at(k);
      if (entry->uid == saved->type) entry->current_count += 1;
    }
  }
}
