// The world pass's physics debug hook.
#include "game/state/GameData.h"
#include "render/PhysicsDebugShapes.h"
#include "render/RenderServices.h"
#include "render/ResourceContext.h"
#include "render/WorldPass.h"

// Draws nothing without a resource context or a physics world; otherwise it passes the world, the
// debug flags and the pass, converted to a scene pass, to the shape drawing.
void drawPhysicsDebug(const RenderServices& services, GameData& gd) {
  ResourceContext* rc = services.context();
  b2World* world = gd.myWorld();
  if (!rc || !world) return;
  drawPhysicsDebugShapes(*rc, *world, gd.bDebug(), scenePassFromWorld(services.pass()));
}
