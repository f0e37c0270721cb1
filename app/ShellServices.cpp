#include "app/ShellServices.h"

#include "editor/EditorStore.h"
#include "editor/OnlineLevelPlay.h"
#include "editor/TouchBlocks.h"

#include "game/state/GameData.h"
#include "game/state/GameLog.h"
#include "game/world/SuspendedGame.h"
#include "render/ResourceContext.h"

void NullFrameDrawer::clearColor(float rgba[4]) const {
  rgba[0] = 0.10f;
  rgba[1] = 0.12f;
  rgba[2] = 0.16f;
  rgba[3] = 1.0f;
}

void StoredSuspendedGame::saveGameState(GameData& gd, const WorldServices& world) { ::saveGameState(gd, world); }

void StoredSuspendedGame::loadGameState(GameData& gd, const WorldServices& world) {
  // A level fetched by its code that was being ridden is fetched (or read) again.
  ::loadGameState(gd, world,
                  [&gd, &world](std::int32_t id, bool edit) { playOnlineLevel(gd, world.resources(), id, edit); });
}

ShellServices withNullFallbacks(ShellServices services) {
  static NullSoundLoader silent;
  static StoredSuspendedGame suspended;
  static editor::EditorStore editor;
  static GameTouchHandlers touch;
  if (!services.music) services.music = &silent;
  if (!services.suspended) services.suspended = &suspended;
  if (!services.editor) services.editor = &editor;
  if (!services.touch) services.touch = &touch;
  return services;
}

WorldServices shellWorldServices(const ShellServices& services, ResourceContext* context) {
  WorldServices world = services.world;
  if (!world.worldResources) {
    const WorldServices own = worldServicesOf(context);
    world.worldResources = own.worldResources;
    if (!world.elementShadowLink) world.elementShadowLink = own.elementShadowLink;
  }
  return world;
}
