#include "game/update/UpdateServices.h"

#include "game/state/GameData.h"
#include "game/state/GameLog.h"

void NullLevelEditorStore::setLevelApproved(GameData&, std::int32_t slot, bool approved) {
  gameLog("[INFO] No level editor yet: save slot %d is not marked %s.", slot, approved ? "approved" : "unapproved");
}

void NullLevelEditorStore::saveLevel(GameData& gd, const WorldServices&, bool, bool) {
  gameLog("[INFO] No level editor yet: save slot %d is not saved.", gd.actual_les());
}

std::int32_t LevelEditorStore::editLevel(GameData&, const WorldServices&, std::int32_t slot) {
  gameLog("[INFO] No level editor yet: save slot %d is not opened.", slot);
  return 0;
}

void LevelEditorStore::uploadLevel(GameData&, const WorldServices&, std::int32_t fileId, std::int32_t slot) {
  gameLog("[INFO] No level sharing yet: level %d of save slot %d is not uploaded.", fileId, slot);
}

void LevelEditorStore::returnToEditor(GameData& gd, GameTick&) {
  gameLog("[INFO] No level editor yet: save slot %d is not opened again after its test ride.", gd.actual_les());
}

bool TickShell::spriteSize(const std::string&, float& width, float& height) {
  width = 0.0f;
  height = 0.0f;
  return false;
}

void TickShell::setCameraView(const CameraView&) {}

void TouchHandlers::touchBegan(GameData&, GameTick&) {}
void TouchHandlers::touchMoved(GameData&, GameTick&) {}
void TouchHandlers::touchEnded(GameData&, GameTick&) {}

UpdateServices withNullUpdateServices(UpdateServices services) {
  static TickShell shell;
  static NullLevelEditorStore editor;
  static TouchHandlers touch;
  if (!services.shell) services.shell = &shell;
  if (!services.editor) services.editor = &editor;
  if (!services.touch) services.touch = &touch;
  return services;
}
