// The world pass's physics debug hook: the one place its services are looked up.
#include "game/state/GameData.h"
#include "render/PhysicsDebugShapes.h"
#include "render/ResourceContext.h"
#include "render/WorldPass.h"

void drawPhysicsDebug(GameData& gd) {
  ResourceContext* rc = resourceContext();
  b2World* world = gd.myWorld();
  if (!rc || !world) return;
  drawPhysicsDebugShapes(*rc, *world, gd.bDebug(), scenePassFromWorld(worldPass()));
}
