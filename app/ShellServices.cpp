#include "app/ShellServices.h"

#include "menus/TouchBlocks.h"
#include "sharing/EditorStore.h"
#include "sharing/OnlineLevelPlay.h"

#include "game/state/GameData.h"
#include "game/world/PhysicsDebugDraw.h"
#include "game/world/SuspendedGame.h"
#include "render/ResourceContext.h"
#include "xt/base/Log.h"

void NullFrameDrawer::clearColor(float rgba[4]) const {
  rgba[0] = 0.10f;
  rgba[1] = 0.12f;
  rgba[2] = 0.16f;
  rgba[3] = 1.0f;
}

bool StoredSuspendedGame::saveGameState(GameData& gd, const WorldServices& world) { return ::saveGameState(gd, world); }

void StoredSuspendedGame::loadGameState(GameData& gd, const WorldServices& world) {
  // A level fetched by its code that was being ridden is fetched (or read) again.
  ::loadGameState(gd, world, [&gd, &world](std::int32_t id, bool edit) { playOnlineLevel(gd, world, id, edit); });
}

struct ShellFallbacks::Parts {
  NullSoundLoader silent;
  StoredSuspendedGame suspended;
  sharing::EditorStore editor;
  GameTouchHandlers touch;
  // The test ride's physics debug drawer: the worlds of every load are pointed at it.
  gDebug physicsDebugDraw{100.0f};
};

ShellFallbacks::ShellFallbacks() : parts_(std::make_unique<Parts>()) {}

ShellFallbacks::~ShellFallbacks() = default;

ShellServices withGameServices(ShellServices services, ShellFallbacks& fallbacks) {
  ShellFallbacks::Parts& own = *fallbacks.parts_;
  if (!services.music) services.music = &own.silent;
  if (!services.suspended) services.suspended = &own.suspended;
  if (!services.editor) services.editor = &own.editor;
  if (!services.touch) services.touch = &own.touch;
  if (!services.world.physicsDebugDraw) services.world.physicsDebugDraw = &own.physicsDebugDraw;
  return services;
}

WorldServices shellWorldServices(const ShellServices& services, WorldResources& resources, ResourceContext* context) {
  WorldServices world = services.world;
  if (!world.worldResources) {
    world.worldResources = &resources;
    if (!world.elementShadowLink && context) world.elementShadowLink = &context->shadowLink();
  }
  return world;
}
