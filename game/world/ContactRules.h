#pragma once
// The contact rules: what touched what during a physics step, and what that means for the
// race. The listener only writes GameData flags, counters and the contact queue (the
// element uids the riding tick handles after the step); it never creates or destroys a
// body inside the step. The one change it makes to the simulation is letting the bike
// through a pumpkin it hits hard enough.
#include <box2d/box2d.h>

#include "game/world/WorldServices.h"

class GameData;

// Impact speed above which a pumpkin is smashed (and the bike passes through it), a
// moving prop is knocked loose, and a bomb goes off on a bike part other than the rider.
inline constexpr float kPumpkinSmashSpeed = 2.15f;
inline constexpr float kDynamicPropHitSpeed = 2.5f;
inline constexpr float kBombSpeed = 5.5f;
// A wheel landing faster than this shakes the camera and sounds a strong impact.
inline constexpr float kStrongWheelImpact = 3.2f;
inline constexpr float kMaxPushCamTimer = 15.0f;

// The closing speed of the two bodies along the contact normal at the first contact point,
// which is written to `point` (when not null). A contact without points (a sensor touching
// anything) has no such speed: 0, and false is returned with `point` unchanged.
bool impactSpeed(b2Contact* contact, float* speed, b2Vec2* point);

class myContactListener : public b2ContactListener {
 public:
  // The crash and the knocks are heard through `world`'s sound (silent when it has none).
  explicit myContactListener(GameData& gd, const WorldServices& world = {}) : gd_(gd), world_(world) {}
  ~myContactListener() override = default;

  void BeginContact(b2Contact* contact) override;
  void EndContact(b2Contact*) override {}
  void PreSolve(b2Contact*, const b2Manifold*) override {}
  void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;

 private:
  GameData& gd_;
  WorldServices world_;
};
