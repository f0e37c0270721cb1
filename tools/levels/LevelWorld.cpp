/*
 * Serves two needs of the level tools. registerElementCatalogue fills GameData's element list from
 * kRows by loading each model. rideHoldingAccelerate drives an already built world tick by tick
 * with the accelerator held and records where the bike's frame goes. Each tick runs a trimmed
 * riding step: ground counters, the accelerate torques, rider probe placement and wheel springs,
 * then a world step. The ride stops once the frame or a wheel passes the finish x or the game
 * reports a crash, and levelPoint turns physics points into level axes.
 */
#include "tools/levels/LevelWorld.h"

#include <cmath>
#include <string>

#include "game/state/GameData.h"
#include "game/world/LevelPalette.h"
#include "game/world/ModelOutline.h"
#include "game/world/Motorbike.h"
#include "game/world/myElement.h"

namespace levels {

namespace {

// One element kind as registered: uid is the type elements carry, and user_data and max_count go
// into the entry unchanged.
struct CatalogueRow {
  std::int32_t uid;
  bool visible;
  const char* model;
  const char* label;
  std::int32_t user_data;
  bool can_change_texture;
  std::int32_t max_count;
};

// The element catalogue in the order the game registers it (on this platform every row
// with a low-polygon twin takes its full model).
constexpr CatalogueRow kRows[] = {
    {2, false, "le_box_02.pod", "tiny box deprecated", 2, true, 0},
    {1, false, "le_box_01.pod", "small box", 2, true, 0},
    {3, false, "le_box_03.pod", "medium box", 2, true, 0},
    {26, false, "le_box_04.pod", "tiny box", 2, true, 0},
    {4, false, "le_plank_01.pod", "long plank", 2, true, 0},
    {24, false, "le_plank_02.pod", "very long plank", 2, true, 0},
    {5, false, "le_ramp_01.pod", "thin ramp 45", 2, true, 0},
    {23, false, "le_ramp_04.pod", "thin ramp 22.5", 2, true, 0},
    {6, false, "le_triangle_01.pod", "triangle", 2, true, 0},
    {12, false, "le_corner_01.pod", "corner", 2, true, 0},
    {14, false, "le_ramp_03.pod", "mild ramp", 2, true, 0},
    {27, false, "le_backwall_01.pod", "backwall", 11, true, 0},
    {20, false, "le_box_01.pod", "small box (dynamic)", 10, true, 0},
    {21, false, "le_plank_01.pod", "long plank (dynamic)", 10, true, 0},
    {22, false, "le_plank_02.pod", "very long plank", 10, true, 0},
    {53, false, "le_box_11.pod", "normal box (dynamic)", 10, true, 0},
    {54, false, "le_plank_10.pod", "long plank (dynamic)", 10, true, 0},
    {55, false, "le_plank_11.pod", "very long plank", 10, true, 0},
    {40, true, "le_box_10.pod", "square box", 2, true, 0},
    {41, true, "le_box_11.pod", "normal box", 2, true, 0},
    {42, true, "le_box_12.pod", "tall box", 2, true, 0},
    {43, true, "le_box_13.pod", "tiny box", 2, true, 0},
    {44, true, "le_plank_10.pod", "long plank", 2, true, 0},
    {45, true, "le_plank_11.pod", "very long plank", 2, true, 0},
    {46, true, "le_ramp_10.pod", "ramp 22.5", 2, true, 0},
    {47, true, "le_ramp_11.pod", "ramp 45", 2, true, 0},
    {48, true, "le_ramp_12.pod", "ramp 90", 2, true, 0},
    {49, true, "le_ramp_13.pod", "mild ramp", 2, true, 0},
    {9, true, "le_ramp_02.pod", "wide ramp", 2, true, 0},
    {50, true, "le_triangle_10.pod", "triangle", 2, true, 0},
    {51, true, "le_corner_10.pod", "corner", 2, true, 0},
    {29, false, "le_tavern_n.pod", "tavern", 2, false, 0},
    {10, true, "le_barrel_01.pod", "explosive barrel", 3, false, 0},
    {28, true, "le_bomb_01.pod", "explosive bomb", 12, false, 0},
    {56, true, "le_pumpkin_01.pod", "destructible pumpkin", 13, false, 0},
    {57, true, "le_bombkin_01.pod", "destructible pumpkin", 14, false, 0},
    {30, true, "le_sheep_01.pod", "sheep 1", 10, false, 10},
    {32, true, "le_moose.pod", "moose", 10, false, 1},
    {11, true, "le_checkpoint_animated_01.pod", "checkpoint", 6, false, 25},
    {58, true, "le_checkpoint_animated_02.pod", "checkpoint for Zadodiz", 6, false, 25},
    {15, true, "le_coin_gold_lowpoly.pod", "gold coin", 7, false, 0},
    {17, true, "le_jetpack_01.pod", "jet-pack", 9, false, 0},
    {16, true, "le_sign.pod", "sign", 8, true, 0},
    {25, true, "le_pillar_01.pod", "pillar", 11, false, 0},
    {52, true, "le_backwall_10.pod", "backwall", 11, true, 0},
    {31, true, "le_stool_01_n.pod", "stool 1", 10, false, 10},
    {59, false, "le_goldenpellino.pod", "golden pellino", 16, false, 0},
    {60, true, "le_giantpumpkin_01.pod", "big round pumpkin", 10, false, 10},
    {61, false, "le_tube_01_n.pod", "big round tube", 10, false, 3},
};

// The accelerate rule of the riding tick, applied to the back wheel.
constexpr float kGroundPush = 2.35f;
// The push in the air is a twentieth of the push on the ground.
constexpr float kAirPush = 0.1175f;
// When the back wheel spins backwards faster than kFastSpin, the push grows with the spin. When a
// free back wheel spins faster than kOverSpin either way, it is braked.
constexpr float kFastSpin = 40.0f;
constexpr float kOverSpin = 20.0f;

// Recovers the body's angle from its rotation's sine and cosine, in (-pi, pi].
float frameAngle(const b2Body* body) { return std::atan2(body->GetTransform().q.s, body->GetTransform().q.c); }

// Level x is minus physics y and level y is physics x, so physics (1, -5) becomes level (5, 1).
b2Vec2 levelPoint(const b2Vec2& physics) { return b2Vec2(-physics.y, physics.x); }

// The rider sits where the pose code would put him with no lean held; the crash probe
// rides on his head.
void placeRiderProbes(GameData& gd, b2Body* frame) {
  const float theta = frameAngle(frame);
  const float beta = theta - 0.6283185307f;
  // The hip sits at (0.35, 0.2) in the frame's axes. The probe sits 0.25 on and 0.05 up from the
  // hip, along axes turned 0.628 rad from the frame's.
  const b2Vec2 hip = frame->GetPosition() + b2Mul(b2Rot(theta), b2Vec2(0.35f, 0.2f));
  const b2Vec2 probe = hip + b2Mul(b2Rot(beta), b2Vec2(0.25f, 0.05f));
  // Both probe bodies get the same place and the frame's angle. Non-static ones lose their
  // velocity so the step does not carry them off, and a missing body is skipped.
  for (b2Body* body : {gd.driverCollisionBody(), gd.driverPickupBody()}) {
    if (body == nullptr) continue;
    body->SetTransform(probe, theta);
    if (body->GetType() != b2_staticBody) body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
  }
}

void accelerate(GameData& gd) {
  b2Body* back = gd.backWheelBody();
  b2Body* front = gd.frontWheelBody();
  // Nothing is pushed unless the back wheel exists and is dynamic.
  if (back == nullptr || back->GetType() != b2_dynamicBody) return;
  const bool backDown = gd.back_wheel_down_life() != 0;
  const bool frontDown = gd.front_wheel_down_life() != 0;
  const float w = back->GetAngularVelocity();
  // A back wheel spinning faster than kOverSpin while the bike is in the air or the wheel is off
  // the ground gets a +0.5 counter-torque before the push.
  if ((gd.inAir() || !backDown) && std::fabs(w) > kOverSpin) back->ApplyTorque(0.5f, true);
  // With the motors off, the back wheel turns only by the torques applied here.
  if (gd.motor_back() != nullptr) gd.motor_back()->EnableMotor(false);
  if (gd.motor_front() != nullptr) gd.motor_front()->EnableMotor(false);
  const float push = !gd.inAir() && backDown ? kGroundPush : kAirPush;
  // Worked example on the ground: at w = -76, past -kFastSpin, the torque is -2.35 * 76 / 38 =
  // -4.7; at w = -10 it is -2.35.
  const float torque = w >= -kFastSpin ? -push : -push * std::fabs(w) / 38.0f;
  back->ApplyTorque(torque, true);
  // A slow front wheel that is down while the back wheel is up gets a small push of its own.
  if (front != nullptr && frontDown && !backDown && front->GetLinearVelocity().Length() < 0.5f &&
      front->GetType() == b2_dynamicBody)
    front->ApplyTorque(-0.25f, true);
}

bool pastFinish(GameData& gd) {
  for (const b2Body* body : {gd.mainBody(), gd.frontWheelBody(), gd.backWheelBody()})
    if (body != nullptr && -body->GetPosition().y > gd.level_finish().x) return true;
  return false;
}

}  // namespace

bool registerElementCatalogue(GameData& gd, const std::string& dataPath) {
  bool complete = true;
  // The list is cleared first, so calling again does not append twice. A row whose model fails to
  // load is still appended with an empty element and makes complete false, and the start and
  // finish models count toward complete too.
  gd.le_objects_clear();
  auto load = [&](const std::string& model) {
    std::shared_ptr<myElement> t = loadPodToElement(gd, dataPath, "Constant/" + model);
    if (!t || t->name.empty()) complete = false;
    return t;
  };
  for (const CatalogueRow& row : kRows) {
    le_object entry;
    entry.uid = row.uid;
    entry.visible = row.visible;
    entry.element = load(row.model);
    if (entry.element) {
      entry.element->can_change_texture = row.can_change_texture;
      preparePaletteTemplate(row.uid, *entry.element);
    }
    entry.name = row.label;
    entry.user_data = row.user_data;
    entry.max_count = row.max_count;
    gd.le_objects_append(entry);
  }
  gd.setLe_start(load("le_start.pod"));
  gd.setLe_finish(load("le_finish_02.pod"));
  return complete;
}

HoldRide rideHoldingAccelerate(GameData& gd, std::int32_t maxTicks) {
  HoldRide ride;
  b2World* world = gd.myWorld();
  // With no world or frame, the ride comes back as constructed and no ticks are taken.
  if (world == nullptr || gd.mainBody() == nullptr) return ride;
  gd.setControls_enabled(true);
  gd.setAcc_down(true);
  // The point is recorded before the finish and crash checks. So a ride that ends on tick k has k
  // + 1 points and ticks equal to k, and a ride that runs out has maxTicks points.
  for (ride.ticks = 0; ride.ticks < maxTicks; ++ride.ticks) {
    b2Body* frame = gd.mainBody();
    const b2Vec2 at = levelPoint(frame->GetPosition());
    ride.path.push_back(at);
    ride.furthest_x = std::max(ride.furthest_x, at.x);
    if (pastFinish(gd)) {
      ride.finished = true;
      break;
    }
    if (gd.isCrashed()) {
      ride.crashed = true;
      break;
    }
    // The tick's counters: contacts keep a wheel down for three ticks.
    if (gd.front_wheel_down_life() > 0) gd.setFront_wheel_down_life(gd.front_wheel_down_life() - 1);
    if (gd.back_wheel_down_life() > 0) gd.setBack_wheel_down_life(gd.back_wheel_down_life() - 1);
    // inAir holds only when both counters have run out, and it is set before accelerate reads it.
    const bool bothUp = gd.front_wheel_down_life() == 0 && gd.back_wheel_down_life() == 0;
    if (bothUp) gd.setInAir(true);
    if (!bothUp) gd.setInAir(false);
    accelerate(gd);
    placeRiderProbes(gd, frame);
    updateWheelSprings(gd);
    // A fixed 1/30 s step with 15 velocity and 15 position iterations. Forces are cleared after
    // each step so that torques do not carry into the next tick.
    world->Step(1.0f / 30.0f, 15, 15);
    world->ClearForces();
    // Pick-ups are not collected on this ride; the contact queue is only emptied.
    gd.contacts_clear();
  }
  return ride;
}

}  // namespace levels
