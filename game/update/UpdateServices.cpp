/*
 * Gives the do-nothing and logging behaviour of the update's service interfaces and resolves
 * UpdateServices' members. Each accessor returns the installed object when its pointer is set, and
 * otherwise the matching member of the one StandIns set that makeStandIns made.
 */
#include "game/update/UpdateServices.h"

#include "game/state/GameData.h"
#include "xt/base/Log.h"

void NullLevelEditorStore::setLevelApproved(GameData&, std::int32_t slot, bool approved) {
  gameLog("[INFO] No level editor: save slot %d is not marked %s.", slot, approved ? "approved" : "unapproved");
}

SaveLevelResult NullLevelEditorStore::saveLevel(GameData& gd, const WorldServices&, bool thumbnail, bool zip) {
  gameLog("[INFO] No level editor: save slot %d is not saved.", gd.actual_les());
  // Nothing was written: the share step must not upload what lies on disk.
  return SaveLevelResult{false, !thumbnail, !zip};
}

void LevelEditorStore::saveChangedRide(GameData& gd, const WorldServices& world) {
  // The approval is cleared before the save runs, and saveEditedLevel drops saveLevel's result, so
  // a failed save still leaves the slot unapproved.
  setLevelApproved(gd, gd.actual_les(), false);
  saveEditedLevel(gd, world);
}

std::int32_t LevelEditorStore::editLevel(GameData&, const WorldServices&, std::int32_t slot) {
  gameLog("[INFO] No level editor: save slot %d is not opened.", slot);
  // Returning 0 reports no level-load error to the caller.
  return 0;
}

void LevelEditorStore::uploadLevel(GameData&, const WorldServices&, std::int32_t fileId, std::int32_t slot) {
  gameLog("[INFO] No level sharing: level %d of save slot %d is not uploaded.", fileId, slot);
}

void LevelEditorStore::returnToEditor(GameData& gd, GameTick&) {
  gameLog("[INFO] No level editor: save slot %d is not opened again after its test ride.", gd.actual_les());
}

bool TickShell::spriteSize(const std::string&, float& width, float& height) {
  // Both sizes are zeroed before returning false, so a caller that reads them anyway sees 0 x 0.
  width = 0.0f;
  height = 0.0f;
  return false;
}

void TickShell::setCameraView(const CameraView&) {}

void TouchHandlers::touchBegan(GameData&, GameTick&) {}
void TouchHandlers::touchMoved(GameData&, GameTick&) {}
void TouchHandlers::touchEnded(GameData&, GameTick&) {}

struct UpdateServices::StandIns {
  TickShell shell;
  NullLevelEditorStore editor;
  TouchHandlers touch;
  platform::LoggingUrlOpener logOnly;
};

// Each call makes a fresh set, held by shared_ptr, so copies of one UpdateServices share the same
// set rather than each making their own.
std::shared_ptr<UpdateServices::StandIns> UpdateServices::makeStandIns() { return std::make_shared<StandIns>(); }

TickShell& UpdateServices::tickShell() const { return shell ? *shell : standIns->shell; }

LevelEditorStore& UpdateServices::levelEditor() const { return editor ? *editor : standIns->editor; }

TouchHandlers& UpdateServices::touchHandlers() const { return touch ? *touch : standIns->touch; }

platform::UrlOpener& UpdateServices::opener() const { return urlOpener ? *urlOpener : standIns->logOnly; }
