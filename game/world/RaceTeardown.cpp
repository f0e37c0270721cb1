#include "game/world/RaceTeardown.h"

#include <box2d/box2d.h>

#include "game/state/GameData.h"
#include "game/world/myElement.h"

namespace {

// Destroys a body held by a GameData field and clears the field. A body's joints go with
// it, so joint pointers to it must be cleared by the caller first.
template <typename Getter, typename Setter>
void destroyBody(GameData& gd, Getter get, Setter set) {
  b2Body* body = (gd.*get)();
  if (body == nullptr) return;
  if (b2World* world = gd.myWorld()) world->DestroyBody(body);
  (gd.*set)(nullptr);
}

}  // namespace

void destroyBikeBodies(GameData& gd) {
  b2World* world = gd.myWorld();
  if (b2WheelJoint* joint = gd.motor_front(); joint && world) world->DestroyJoint(joint);
  gd.setMotor_front(nullptr);
  if (b2WheelJoint* joint = gd.motor_back(); joint && world) world->DestroyJoint(joint);
  gd.setMotor_back(nullptr);
  destroyBody(gd, &GameData::frontWheelBody, &GameData::setFrontWheelBody);
  destroyBody(gd, &GameData::backWheelBody, &GameData::setBackWheelBody);
  destroyBody(gd, &GameData::driverCollisionBody, &GameData::setDriverCollisionBody);
  destroyBody(gd, &GameData::driverPickupBody, &GameData::setDriverPickupBody);
  destroyBody(gd, &GameData::mainBody, &GameData::setMainBody);
}

void destroyRagdoll(GameData& gd) {
  // The shoulder joints go with the torso; their pointers must not outlive it.
  gd.setRagdollArmR(nullptr);
  gd.setRagdollArmL(nullptr);
  destroyBody(gd, &GameData::ragdollBody, &GameData::setRagdollBody);
  destroyBody(gd, &GameData::ragdollHead, &GameData::setRagdollHead);
  destroyBody(gd, &GameData::ragdollArmR1, &GameData::setRagdollArmR1);
  destroyBody(gd, &GameData::ragdollArmR2, &GameData::setRagdollArmR2);
  destroyBody(gd, &GameData::ragdollArmL1, &GameData::setRagdollArmL1);
  destroyBody(gd, &GameData::ragdollArmL2, &GameData::setRagdollArmL2);
  destroyBody(gd, &GameData::ragdollLegR1, &GameData::setRagdollLegR1);
  destroyBody(gd, &GameData::ragdollLegR2, &GameData::setRagdollLegR2);
  destroyBody(gd, &GameData::ragdollLegL1, &GameData::setRagdollLegL1);
  destroyBody(gd, &GameData::ragdollLegL2, &GameData::setRagdollLegL2);
}

void destroyPellino(GameData& gd) { destroyBody(gd, &GameData::pellinoBody, &GameData::setPellinoBody); }

void destroyEdgeBody(GameData& gd) { destroyBody(gd, &GameData::edgeBody, &GameData::setEdgeBody); }

void destroyRaceWorld(GameData& gd) {
  destroyBikeBodies(gd);
  destroyRagdoll(gd);
  destroyPellino(gd);
  destroyBody(gd, &GameData::edgeBody, &GameData::setEdgeBody);
  if (b2World* world = gd.myWorld()) {
    // Whatever is left: the props' bodies and any loose parts (the wheels a crash set free
    // are held by the wheel fields, but a body nobody holds must go too).
    while (b2Body* body = world->GetBodyList()) world->DestroyBody(body);
  }
  // The elements held the prop bodies just destroyed; so may the level snapshot's copies.
  for (std::int32_t i = 0; i < gd.elements_size(); ++i) {
    if (const auto* element = gd.elements_at(i); element && *element) (*element)->bBody = nullptr;
  }
  for (std::int32_t i = 0; i < gd.elements_saved_size(); ++i) {
    if (const auto* element = gd.elements_saved_at(i); element && *element) (*element)->bBody = nullptr;
  }
}
