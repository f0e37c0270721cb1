/*
 * Small lookups and race actions shared by the menu, editor and sharing cases: counts and
 * save-slot data read straight from GameData, a sprite-size query through the tick shell, and the
 * teardown of a race. tearDownRaceBodies runs tearDownRider first, then also clears particles and
 * returns the camera to the menu pod, so both paths end a race the same way.
 */
#include "game/update/MenuActions.h"

#include <box2d/box2d.h>

#include "game/state/GameData.h"
#include "game/world/ElementStore.h"
#include "game/world/Particles.h"
#include "game/world/RaceTeardown.h"
#include "game/world/Replay.h"
#include "game/world/WorldResources.h"
#include "game/world/WorldServices.h"

LevelEditorStore& levelEditor(const GameTick& tick) { return tick.services.levelEditor(); }

void addSaveSlotEditTime(GameData& gd, std::int32_t slot, float seconds) {
  // A slot that does not exist is skipped, so its editing time is simply dropped.
  if (save_slot_info* info = gd.save_slots_at(slot)) info->time_spent_editing += seconds;
}

std::int32_t getSaveSlotFileId(const GameData& gd, std::int32_t slot) {
  const save_slot_info* info = gd.save_slots_at(slot);
  return info ? info->save_file_id : 0;
}

std::int32_t getOnlineLevelsCount(const GameData& gd, std::int32_t list) {
  // Guards the five-entry count array: list 5 or -1 gives 0 instead of reading outside it.
  if (list < 0 || list >= 5) return 0;
  return gd.online_levels_count[list];
}

std::int32_t getDownloadedLevelsCount(const GameData& gd, std::int32_t difficulty) {
  std::int32_t n = 0;
  for (std::int32_t i = 0; i < gd.downloaded_levels_size(); ++i) {
    // Matches on the difficulty stored in each level's dictionary, so difficulty 4 counts the
    // levels fetched by code.
    if (gd.downloaded_levels_at(i)->objectForKey("difficulty").intValue() == difficulty) ++n;
  }
  return n;
}

bool interfaceSpriteSize(const GameTick& tick, const char* name, float& width, float& height) {
  width = 0.0f;
  height = 0.0f;
  if (tick.services.tickShell().spriteSize(name, width, height)) return true;
  // Reset because the shell may have written to the outputs before failing; callers always see 0 x
  // 0 on false.
  width = 0.0f;
  height = 0.0f;
  return false;
}

void rebuildElementShadows(const WorldServices& world) {
  if (const ElementShadowLink* link = world.shadowLink(); link && link->stencilShadows()) {
    world.resources().markElementShadowsStale();
  }
}

void tearDownRider(GameData& gd, SoundSink& sound, bool engineDownSample) {
  destroyBikeBodies(gd);
  gd.setDriver_offset(GamePoint{});
  destroyRagdoll(gd);
  destroyPellino(gd);
  gd.setIsCrashed(false);
  gd.setDriverCreated(false);
  gd.setLe_cam_change_timer(0.0f);
  gd.setAcc_down(false);
  gd.setBrake_down(false);
  gd.setLeft_down(false);
  gd.setRight_down(false);
  sound.stopEngineSound();
  sound.playEngineDownSound(engineDownSample, gd.sfx_volume());
  // The pointer is cleared even with no world, so nothing later reaches a destroyed boundary body.
  if (b2Body* edge = gd.edgeBody()) {
    if (b2World* world = gd.myWorld()) world->DestroyBody(edge);
    gd.setEdgeBody(nullptr);
  }
  gd.setLe_move_down(false);
  gd.setLe_selected_element(-1);
  gd.setElement_selected_timer(0);
  resetReplay(gd);
  gd.setPhysics_debug_menu_on(false);
  gd.setIngame_debug_menu_on(false);
}

void tearDownRaceBodies(GameData& gd, SoundSink& sound, bool engineDownSample) {
  tearDownRider(gd, sound, engineDownSample);
  clearParticles(gd);
  gd.setLe_cam_type(0);
  gd.setLe_cam_pos(gd.menu_pod_center());
}
