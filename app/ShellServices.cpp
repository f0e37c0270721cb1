#include "app/ShellServices.h"

#include "app/FrameDrawing.h"

#include "game/state/GameData.h"
#include "game/state/GameLog.h"
#include "game/world/SuspendedGame.h"

void NullFrameDrawer::clearColor(float rgba[4]) const {
  rgba[0] = 0.10f;
  rgba[1] = 0.12f;
  rgba[2] = 0.16f;
  rgba[3] = 1.0f;
}

void StoredSuspendedGame::saveGameState(GameData& gd) { ::saveGameState(gd); }

void StoredSuspendedGame::loadGameState(GameData& gd) { ::loadGameState(gd); }

void NullLevelEditorStore::setLevelApproved(GameData&, std::int32_t slot, bool approved) {
  gameLog("[INFO] No level editor yet: save slot %d is not marked %s.", slot, approved ? "approved" : "unapproved");
}

void NullLevelEditorStore::saveLevel(GameData& gd, bool, bool) {
  gameLog("[INFO] No level editor yet: save slot %d is not saved.", gd.actual_les());
}

ShellServices withNullFallbacks(ShellServices services) {
  static GameFrameDrawer drawer;
  static StoredSuspendedGame suspended;
  if (!services.resources) services.resources = &Rallyvane::instance();
  if (!services.music) services.music = &resourceSound();
  static NullLevelEditorStore editor;
  if (!services.drawer) services.drawer = &drawer;
  if (!services.suspended) services.suspended = &suspended;
  if (!services.editor) services.editor = &editor;
  return services;
}
