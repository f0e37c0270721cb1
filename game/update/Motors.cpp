// The bike between the controls and the world: the break-up after a crash, the wheel
// torques and brakes, the world step and the sounds of what the step ran into.
#include <box2d/box2d.h>

#include <cmath>
#include <cstdint>

#include "game/state/GameData.h"
#include "game/update/RaceEffects.h"
#include "game/update/RaceTransitions.h"
#include "game/update/RidingPhases.h"
#include "game/world/Motorbike.h"
#include "game/world/Player.h"
#include "game/world/Ragdoll.h"
#include "game/world/Replay.h"
#include "game/world/WorldServices.h"
#include "game/world/physics/Physics.h"

namespace {

using physics::BodyKind;

// Sound effect ids.
constexpr std::int32_t kSfxTyreHit = 15;
constexpr std::int32_t kSfxGroundImpact = 17;  // three of them
constexpr std::int32_t kSfxRampImpact = 20;    // three
constexpr std::int32_t kSfxBrakeGround = 23;   // two
constexpr std::int32_t kSfxBrakeRamp = 25;     // four
constexpr std::int32_t kSfxFallApart = 29;     // four

constexpr float kStep = 1.0f / 30.0f;  // [s]

// Accelerating: the torque on a back wheel with ground under it, and in the air.
constexpr float kPushGround = 2.35f;  // [N·m]
constexpr float kPushAir = 0.1175f;   // [N·m]
// Spinning forward faster than this the torque grows with the spin.
constexpr float kPushSpinLimit = -40.0f;  // [rad/s]
constexpr float kPushSpinScale = 38.0f;   // [rad/s]
// A wheel spinning free faster than this is slowed down.
constexpr float kOverSpin = 20.0f;          // [rad/s]
constexpr float kOverSpinBrake = 0.5f;      // [N·m]
constexpr float kFrontHelpTorque = -0.25f;  // [N·m]
constexpr float kFrontHelpSpeed = 0.5f;     // [m/s]

// Braking: the wheel-joint motors hold a slow wheel hard and drag a fast one.
constexpr float kBrakeSlowLimit = 2.0f;    // [rad/s]
constexpr float kBrakeSlowSpeed = 3.8f;    // [rad/s] motor speed
constexpr float kBrakeSlowTorque = 1.65f;  // [N·m] motor torque
constexpr float kBrakeFastSpeed = 13.5f;   // [rad/s] motor speed
constexpr float kBrakeFastTorque = 1.0f;   // [N·m] motor torque
constexpr float kBrakeSoundSpin = 20.0f;   // [rad/s]

// The loose wheels of a wreck.
constexpr float kLooseWheelRadius = 0.25f;      // [m]
constexpr float kLooseWheelFriction = 10.0f;    // [-]
constexpr float kLooseWheelRestitution = 0.8f;  // [-]
constexpr float kLooseWheelDensity = 0.73f;     // [kg/m²]

bool isDynamic(const b2Body* body) { return body != nullptr && body->GetType() == b2_dynamicBody; }

// Replaces a wheel by a loose one in the same place, moving as it moved.
b2Body* looseWheel(b2World& world, b2Body* wheel, BodyKind kind) {
  const b2Vec2 position = wheel->GetPosition();
  const b2Vec2 velocity = wheel->GetLinearVelocity();
  const float spin = wheel->GetAngularVelocity();
  world.DestroyBody(wheel);

  b2BodyDef def;
  def.type = b2_dynamicBody;
  def.position = position;
  physics::setBodyTag(def, kind);
  b2Body* body = world.CreateBody(&def);

  b2CircleShape circle;
  if (physics::makeCircleShape(kLooseWheelRadius, b2Vec2(0.0f, 0.0f), circle)) {
    b2FixtureDef fixture;
    fixture.shape = &circle;
    fixture.friction = kLooseWheelFriction;
    fixture.restitution = kLooseWheelRestitution;
    fixture.density = kLooseWheelDensity;
    fixture.filter.categoryBits = 0x0001;
    fixture.filter.maskBits = 0xFFFF;
    fixture.filter.groupIndex = 1;
    physics::setFixtureTag(fixture, kind);
    physics::createFixture(body, fixture);
  }
  body->SetLinearVelocity(velocity);
  body->SetAngularVelocity(spin);
  return body;
}

void enableMotor(b2WheelJoint* joint, bool on) {
  if (joint) joint->EnableMotor(on);
}

void brakeWith(b2WheelJoint* joint, float speed, float torque) {
  if (!joint) return;
  joint->EnableMotor(true);
  joint->SetMotorSpeed(speed);
  joint->SetMaxMotorTorque(torque);
}

}  // namespace

void breakUpBikeOnCrash(GameData& gd, SoundSink& sound) {
  if (!gd.isCrashed() || gd.driverCreated()) return;
  b2World* world = gd.myWorld();
  if (world == nullptr) return;

  if (gd.driverCollisionBody()) {
    world->DestroyBody(gd.driverCollisionBody());
    gd.setDriverCollisionBody(nullptr);
  }
  if (gd.driverPickupBody()) {
    world->DestroyBody(gd.driverPickupBody());
    gd.setDriverPickupBody(nullptr);
  }
  if (gd.motor_front()) {
    world->DestroyJoint(gd.motor_front());
    gd.setMotor_front(nullptr);
  }
  if (gd.motor_back()) {
    world->DestroyJoint(gd.motor_back());
    gd.setMotor_back(nullptr);
  }
  if (b2Body* front = gd.frontWheelBody()) {
    gd.setFrontWheelBody(nullptr);
    gd.setFrontWheelBody(looseWheel(*world, front, BodyKind::BikeFrontWheel));
  }
  // The back wheel rides on a smaller circle; loose, both wheels are the same.
  if (b2Body* back = gd.backWheelBody()) {
    gd.setBackWheelBody(nullptr);
    gd.setBackWheelBody(looseWheel(*world, back, BodyKind::BikeBackWheel));
  }

  createDriver(gd, true);
  if (gd.player_character() == 0 || gd.player_character() == 1) createPellino(gd, true);
  gd.setDriverCreated(true);

  raceeffects::playRecordedSfx(gd, sound, kSfxFallApart + gd.rand_Int() % 4, 1.0f);
}

void driveMotors(GameData& gd, SoundSink& sound) {
  b2Body* back = gd.backWheelBody();
  b2Body* front = gd.frontWheelBody();
  b2WheelJoint* motorBack = gd.motor_back();
  b2WheelJoint* motorFront = gd.motor_front();
  const float backSpin = back ? back->GetAngularVelocity() : 0.0f;

  if ((gd.inAir() || gd.back_wheel_down_life() == 0) && std::fabs(backSpin) > kOverSpin && isDynamic(back)) {
    physics::applyTorque(back, kOverSpinBrake);
  }
  if (gd.was_brake_delay() > 0) gd.setWas_brake_delay(gd.was_brake_delay() - 1);

  // Burning nitro drives the bike itself: the throttle has nothing to add.
  const bool accelerating = gd.acc_down() && gd.nitro_fuel_amount() >= 0.0f;
  if (!accelerating && !gd.brake_down()) {
    enableMotor(motorBack, false);
    enableMotor(motorFront, false);
    return;
  }

  if (accelerating) {
    enableMotor(motorBack, false);
    enableMotor(motorFront, false);
    const float push = !gd.inAir() && gd.back_wheel_down_life() != 0 ? kPushGround : kPushAir;
    const float w = back ? back->GetAngularVelocity() : 0.0f;
    const float torque = w >= kPushSpinLimit ? -push : -push * std::fabs(w) / kPushSpinScale;
    if (isDynamic(back)) physics::applyTorque(back, torque);
    if (gd.front_wheel_down_life() != 0 && gd.back_wheel_down_life() == 0 && isDynamic(front) &&
        front->GetLinearVelocity().Length() < kFrontHelpSpeed) {
      physics::applyTorque(front, kFrontHelpTorque);
    }
    return;
  }

  const float w = back ? back->GetAngularVelocity() : 0.0f;
  const bool slow = w <= kBrakeSlowLimit;
  const float speed = slow ? kBrakeSlowSpeed : kBrakeFastSpeed;
  const float torque = slow ? kBrakeSlowTorque : kBrakeFastTorque;
  brakeWith(motorBack, speed, torque);
  if (!gd.inAir()) brakeWith(motorFront, speed, torque);

  if (std::fabs(w) > kBrakeSoundSpin && gd.was_brake_delay() <= 0 && !gd.inAir()) {
    if (gd.actual_surface() == 1) {
      raceeffects::playRecordedSfx(gd, sound, kSfxBrakeGround + gd.rand_Int() % 2, 1.0f);
    } else if (gd.actual_surface() == 2) {
      raceeffects::playRecordedSfx(gd, sound, kSfxBrakeRamp + gd.rand_Int() % 4, 1.0f);
    }
  }
}

void stepPhysicsWorld(GameData& gd) {
  const b2Body* frame = gd.mainBody();
  if (frame && gd.player()) {
    const b2Vec2 p = frame->GetPosition();
    gd.player()->prev_pos_x = p.x;
    gd.player()->prev_pos_y = p.y;
  }
  clearContactFlags(gd);

  b2World* world = gd.myWorld();
  if (world == nullptr || !(gd.controls_enabled() || gd.race_finished()) || gd.camera_mode()) return;
  // A wreck is a pile of loose parts: it gets more solver iterations to settle.
  const std::int32_t iterations = gd.isCrashed() ? 20 : 15;
  updateWheelSprings(gd);
  world->Step(kStep, iterations, iterations);
  world->ClearForces();
}

void playImpactSounds(GameData& gd, SoundSink& sound) {
  if (gd.was_impact_strong_delay() > 0) gd.setWas_impact_strong_delay(gd.was_impact_strong_delay() - 1);
  if (gd.was_impact_strong() > 0) {
    const float factor = gd.isCrashed() ? 0.2f : 1.0f;
    if (gd.was_impact_strong() == 1) {
      raceeffects::playRecordedSfx(gd, sound, kSfxGroundImpact + gd.rand_Int() % 3, factor);
    } else if (gd.was_impact_strong() == 2) {
      raceeffects::playRecordedSfx(gd, sound, kSfxRampImpact + gd.rand_Int() % 3, factor);
    }
    gd.setWas_impact_strong(0);
    gd.setWas_impact(false);
    if (gd.was_impact_strong_delay() <= 0) {
      if (!gd.isCrashed() && !gd.isFinished()) sound.playCrowdSound(gd.crowd_volume());
      gd.setWas_impact_strong_delay(4);
    }
  }

  if (gd.was_impact_delay() > 0) gd.setWas_impact_delay(gd.was_impact_delay() - 1);
  if (gd.was_impact()) {
    if (gd.was_impact_delay() <= 0) raceeffects::playRecordedSfx(gd, sound, kSfxTyreHit, 1.0f);
    gd.setWas_impact(false);
  }

  if (gd.was_impact_ragdoll()) {
    const std::int32_t character = gd.player_character();
    const std::int32_t count = character == 2 || character == 4 ? 9 : 17;
    std::int32_t& last = gd.riderVoices().ragdollVoice;
    std::int32_t n = gd.rand_Int() % count;
    // A source that keeps repeating itself must not hang the tick: after a bounded number
    // of draws the next voice along is taken instead.
    for (std::int32_t tries = 0; n == last && tries < 64; ++tries) n = gd.rand_Int() % count;
    if (n == last) n = (n + 1) % count;
    if (character >= 0 && character <= 4) {
      sound.playVoice(character, n, gd.sfx_volume(), false);
      addSfxReplayFrame(gd, gd.game_frame_count(), n, 1.0f, false);
    }
    last = n;
    gd.setWas_impact_ragdoll(false);
  }
}
