/*
 * Helpers for the race tests. step() advances the world the way the game tick does: it updates the
 * wheel springs before each 1/30 s step and clears forces after it.
 */
#include "tests/game/world/RaceTestSupport.h"

#include "game/world/Motorbike.h"

void RaceWorld::step(int times) {
  for (int i = 0; i < times; ++i) {
    updateWheelSprings(*gd);
    world->Step(1.0f / 30.0f, 15, 15);
    // Forces applied during this step are dropped before the next one.
    world->ClearForces();
  }
}

void setBikeVelocity(GameData& gd, b2Vec2 v) {
  for (b2Body* body : {gd.mainBody(), gd.frontWheelBody(), gd.backWheelBody(), gd.driverCollisionBody(),
                       gd.driverPickupBody()}) {
    if (body) body->SetLinearVelocity(v);
  }
}

int bodyCount(const b2World& world) { return world.GetBodyCount(); }
int jointCount(const b2World& world) { return world.GetJointCount(); }

void parkRiderProbe(GameData& gd) {
  // Moved to (50, 50), away from the bike's frame.
  if (b2Body* probe = gd.driverCollisionBody()) probe->SetTransform(b2Vec2(50.0f, 50.0f), 0.0f);
}
