#include "app/ShellServices.h"

#include "game/state/GameData.h"
#include "game/state/GameLog.h"

void NullResourceLayer::createContext(const GameDirectories&, bool) {
  gameLog("[INFO] No resource system yet: the resource context stays empty.");
}

bool NullResourceLayer::loadSplash() {
  gameLog("[INFO] No resource system yet: no splash picture.");
  return false;
}

bool NullResourceLayer::loadResources(const std::string& resourceDir, const std::string&, bool) {
  gameLog("[INFO] No resource system yet: models, atlases and sounds in %s are not loaded.", resourceDir.c_str());
  return true;
}

std::int32_t NullMusicPlayer::loadMusic(const std::string& path) {
  gameLog("[INFO] No sound system yet: music %s is not played.", path.c_str());
  return -1;
}

void NullFrameDrawer::clearColor(float rgba[4]) const {
  rgba[0] = 0.10f;
  rgba[1] = 0.12f;
  rgba[2] = 0.16f;
  rgba[3] = 1.0f;
}

void NullSuspendedGame::saveGameState(GameData& gd) {
  gameLog("[INFO] The suspended race is not kept yet (game_state %d not saved).", gd.game_state());
}

void NullSuspendedGame::loadGameState(GameData&) {
  gameLog("[INFO] The suspended race is not kept yet: nothing to resume.");
}

void NullLevelEditorStore::setLevelApproved(GameData&, std::int32_t slot, bool approved) {
  gameLog("[INFO] No level editor yet: save slot %d is not marked %s.", slot, approved ? "approved" : "unapproved");
}

void NullLevelEditorStore::saveLevel(GameData& gd, bool, bool) {
  gameLog("[INFO] No level editor yet: save slot %d is not saved.", gd.actual_les());
}

ShellServices withNullFallbacks(ShellServices services) {
  static NullResourceLayer resources;
  static NullMusicPlayer music;
  static NullFrameDrawer drawer;
  static NullSuspendedGame suspended;
  static NullLevelEditorStore editor;
  if (!services.resources) services.resources = &resources;
  if (!services.music) services.music = &music;
  if (!services.drawer) services.drawer = &drawer;
  if (!services.suspended) services.suspended = &suspended;
  if (!services.editor) services.editor = &editor;
  return services;
}
