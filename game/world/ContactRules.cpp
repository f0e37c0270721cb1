/*
 * Turns Box2D contacts between the bike, its rider, the ragdoll and the level's props into game
 * state: crashes, explosions, queued prop hits and pick-ups, the surface underfoot, the camera
 * push, impact flags, wheel dust and sounds. BeginContact handles hazards, pick-ups, hard wheel
 * landings and the wreck's knocks. PostSolve ends the ride when the rider's body meets anything
 * solid and uses the solver's impulse to mark wheels down and raise dust. Both read a contact
 * through Touch and measure it with impactSpeed. Props are not changed here; their uids are queued
 * with addContact for the riding tick.
 */
#include "game/world/ContactRules.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "game/state/GameData.h"
#include "game/world/RaceEvents.h"
#include "game/world/WorldServices.h"
#include "game/world/physics/Physics.h"
#include "xt/base/Log.h"

using namespace physics;

namespace {

// The two sides of one contact.
struct Touch {
  // The contact and, for fixtures A and B, their bodies and fixture codes, all read once at
  // construction.
  b2Contact* contact;
  b2Body* bodyA;
  b2Body* bodyB;
  std::int32_t codeA;
  std::int32_t codeB;

  explicit Touch(b2Contact* c)
      : contact(c),
        bodyA(c->GetFixtureA()->GetBody()),
        bodyB(c->GetFixtureB()->GetBody()),
        codeA(fixtureCode(c->GetFixtureA())),
        codeB(fixtureCode(c->GetFixtureB())) {}

  // A null body never matches, so a wheel or ragdoll part that does not exist is simply ignored.
  bool has(const b2Body* body) const { return body != nullptr && (bodyA == body || bodyB == body); }
  bool hasAny(std::initializer_list<const b2Body*> bodies) const {
    return std::any_of(bodies.begin(), bodies.end(), [this](const b2Body* b) { return has(b); });
  }
  bool code(std::int32_t c) const { return codeA == c || codeB == c; }
  bool anyCode(std::initializer_list<std::int32_t> codes) const {
    return std::any_of(codes.begin(), codes.end(), [this](std::int32_t c) { return code(c); });
  }
  // The body whose fixture carries `c` (A first).
  b2Body* bodyWithCode(std::int32_t c) const { return codeA == c ? bodyA : codeB == c ? bodyB : nullptr; }
};

// Hands the element behind the body to the riding tick; a body that is no prop queues
// nothing.
void queueBody(GameData& gd, const b2Body* body) {
  // A body with no prop uid queues nothing.
  if (auto uid = propUid(body)) gd.addContact(*uid);
}

// The bodies are listed as torso, head, right arm, left arm, right leg, left leg. Index 0 is the
// torso and index 1 the head, which the dust test below relies on.
void ragdollBodies(const GameData& gd, const b2Body* (&out)[10]) {
  const b2Body* bodies[10] = {gd.ragdollBody(),  gd.ragdollHead(),  gd.ragdollArmR1(), gd.ragdollArmR2(),
                              gd.ragdollArmL1(), gd.ragdollArmL2(), gd.ragdollLegR1(), gd.ragdollLegR2(),
                              gd.ragdollLegL1(), gd.ragdollLegL2()};
  std::copy(std::begin(bodies), std::end(bodies), std::begin(out));
}

bool touchesAnyOf(const Touch& t, const b2Body* const* bodies, int count) {
  for (int i = 0; i < count; ++i) {
    if (t.has(bodies[i])) return true;
  }
  return false;
}

// What a crash and an explosion share: the race is over for the rider.
void endRide(GameData& gd, SoundSink& sound, bool explosion, const b2Vec2& where) {
  // The finish frame and time are set only if the race has not finished already. Frame 90 gives
  // 90/30*1000 = 3000 ms.
  if (!gd.isFinished()) {
    const std::int32_t frame = currentAnimationFrame(gd);
    gd.setRace_finished_frame(frame);
    gd.setRace_finished_time(static_cast<float>(frame) / 30.0f * 1000.0f);
  }
  gd.setIsCrashed(true);
  if (explosion) {
    gd.setTotal_times_exploded(countUp(gd.total_times_exploded(), 1));
  } else {
    gd.setTotal_times_crashed(countUp(gd.total_times_crashed(), 1));
  }
  // The camera change timer counts down one per tick in updateMenuTimersAndMusic, so the change
  // lasts 120 ticks.
  gd.setLe_cam_change_duration(120.0f);
  gd.setLe_cam_change_timer(gd.le_cam_change_duration());
  // The world keeps being stepped so the wreck can fall.
  if (!gd.isFinished()) gd.setControls_enabled(true);
  gd.setDriverCreated(false);
  gd.setRace_countdown(false);
  gd.setAcc_down(false);
  gd.setBrake_down(false);
  gd.setLeft_down(false);
  gd.setRight_down(false);
  gd.setImpact_position(GamePoint{where.x, where.y});
  sound.stopEngineSound();
  sound.playEngineDownSound(true, gd.sfx_volume());
  if (explosion) {
    gd.setWas_impact_explode(true);
  } else {
    sound.playCrowdSound(gd.crowd_volume());
    sound.playCrowdSound(gd.crowd_volume());
  }
}

// The first contact point, or (for a contact without points) the middle of the two bodies.
b2Vec2 contactPoint(const Touch& t) {
  float speed = 0.0f;
  b2Vec2 p;
  if (impactSpeed(t.contact, &speed, &p)) return p;
  // A contact without points falls back to the midpoint of the two bodies.
  return 0.5f * (t.bodyA->GetPosition() + t.bodyB->GetPosition());
}

void wheelDust(GameData& gd, const b2Vec2& p, float dirZ, float life, float minSize, float maxSize) {
  const float speed = gd.rand_FloatRange(0.01f, 0.15f);
  const float size = gd.rand_FloatRange(minSize, maxSize);
  // The contact point is swapped into the particle frame as (-p.y, -p.x).
  addDustParticle(gd, GameVec3{-p.y, -p.x, 0.0f}, GameVec3{-0.1f, -0.1f, dirZ}, life, speed, 0.002f, size);
}

}  // namespace

// The speed is zeroed first, so a null contact or one without points returns false with speed 0.
// The result is the closing speed along the normal at the first point: va (0,0), vb (0,-3) and
// normal (0,1) give 3. The point is written only when one is asked for.
bool impactSpeed(b2Contact* contact, float* speed, b2Vec2* point) {
  *speed = 0.0f;
  if (contact == nullptr || contact->GetManifold()->pointCount <= 0) return false;
  b2WorldManifold manifold;
  contact->GetWorldManifold(&manifold);
  const b2Vec2 p = manifold.points[0];
  const b2Body* a = contact->GetFixtureA()->GetBody();
  const b2Body* b = contact->GetFixtureB()->GetBody();
  const b2Vec2 va = a->GetLinearVelocityFromWorldPoint(p);
  const b2Vec2 vb = b->GetLinearVelocityFromWorldPoint(p);
  *speed = std::fabs(b2Dot(vb - va, manifold.normal));
  if (point) *point = p;
  return true;
}

void myContactListener::BeginContact(b2Contact* contact) {
  GameData& gd = gd_;
  const Touch t(contact);
  float s = 0.0f;
  b2Vec2 p(0.0f, 0.0f);
  // This one speed serves every section below. It stays 0 when the contact has no point.
  const bool hasPoint = impactSpeed(contact, &s, &p);

  // Hazards: barrels, bombs, pumpkins and moving props against the bike.
  if (!gd.isCrashed() && t.hasAny({gd.backWheelBody(), gd.frontWheelBody(), gd.driverCollisionBody(), gd.mainBody()}) &&
      t.anyCode({kFixtureBarrel, kFixtureDynamicProp, kFixtureBomb, kFixturePumpkin})) {
    // The rider's own body sets a bomb off at any touch; the bike's parts need a real hit.
    const float threshold = t.has(gd.driverCollisionBody()) ? 0.0f : kBombSpeed;
    // A barrel is always explosive. A bomb explodes only at a speed of at least the threshold, and
    // with a threshold of 0 it always does. The pumpkin and moving-prop branches come first, so a
    // contact carrying one of those codes never explodes.
    const bool explosive = t.anyCode({kFixtureBarrel, kFixtureBomb}) && !(s < threshold && t.code(kFixtureBomb));
    if (t.code(kFixturePumpkin)) {
      if (s > kPumpkinSmashSpeed) {
        queueBody(gd, t.bodyWithCode(kFixturePumpkin));
        // The smashing contact is disabled, so the pumpkin does not stop the bike.
        contact->SetEnabled(false);
      }
    } else if (t.code(kFixtureDynamicProp)) {
      if (s > kDynamicPropHitSpeed) queueBody(gd, t.bodyWithCode(kFixtureDynamicProp));
    } else if (explosive) {
      gameLog("explosion!!!");
      endRide(gd, world_.sound(), true, contactPoint(t));
    }
  }

  // Pick-ups, and the surface under the bike.
  if (t.hasAny(
          {gd.mainBody(), gd.frontWheelBody(), gd.backWheelBody(), gd.driverCollisionBody(), gd.driverPickupBody()})) {
    for (std::int32_t code : {kFixtureCoin, kFixtureGoldenFigure, kFixtureNitro, kFixtureBombPumpkin}) {
      if (gd.isCrashed()) break;
      if (t.codeA == code) queueBody(gd, t.bodyA);
      if (t.codeB == code) queueBody(gd, t.bodyB);
    }
    // A texture-3 prop is solid scenery: the wide pick-up reach must not collect it.
    if (!gd.isCrashed() && !t.has(gd.driverPickupBody())) {
      if (t.codeA == kFixtureTexture3Prop) queueBody(gd, t.bodyA);
      if (t.codeB == kFixtureTexture3Prop) queueBody(gd, t.bodyB);
    }
    if (t.code(kFixtureEdge)) gd.setActual_surface(1);
    // A contact carrying both codes leaves surface 2, because that is set last.
    if (t.code(kFixtureStaticSolid)) gd.setActual_surface(2);
  }

  // Hard wheel landings shake the camera and sound a strong impact.
  if (hasPoint && t.hasAny({gd.frontWheelBody(), gd.backWheelBody()}) && s > kStrongWheelImpact) {
    if (!gd.push_cam() && t.anyCode({kFixtureEdge, kFixtureStaticSolid})) {
      // The shake lasts 1.1 times the impact speed, capped at kMaxPushCamTimer. It is started only
      // when no push is running, so a shake in progress is not restarted.
      gd.setPush_cam_timer(std::min(1.1f * s, kMaxPushCamTimer));
      gd.setPush_cam_timer_full(gd.push_cam_timer());
      gd.setPush_cam(true);
    }
    if (t.code(kFixtureStaticSolid)) {
      // A static solid outranks an edge for the strength flag.
      gd.setWas_impact_strong(2);
    } else if (t.code(kFixtureEdge)) {
      gd.setWas_impact_strong(1);
    }
  }

  // The wreck: dust, knocks and the rider's cries.
  if (!gd.isCrashed() || !gd.driverCreated()) return;
  const b2Body* ragdoll[10];
  ragdollBodies(gd, ragdoll);
  // Torso and limbs (not the head), the frame and the golden figure raise dust and knock.
  const b2Body* dusty[11] = {gd.pellinoBody(), ragdoll[0], gd.mainBody(), ragdoll[2], ragdoll[3], ragdoll[4],
                             ragdoll[5],       ragdoll[6], ragdoll[7],    ragdoll[8], ragdoll[9]};
  // The head is left out of this list.
  if (hasPoint && touchesAnyOf(t, dusty, 11)) {
    if (t.anyCode({kFixtureEdge, kFixtureStaticSolid}) && s > 0.01f) wheelDust(gd, p, -0.06997f, 0.5f, 0.01f, 0.05f);
    if (s > 0.4f) {
      const float r = gd.rand_FloatRange(0.0f, 1.0f);
      // One of three sound ids is chosen with equal chances by a random draw.
      const int id = r > 0.66f ? 33 : r > 0.33f ? 34 : 35;
      world_.sound().playSfx(id, gd.sfx_volume() * 0.2f, false);
      // The same id and factor 0.2 are passed to recordSfx.
      recordSfx(gd, id, 0.2f, false);
    }
  }
  // Ragdoll hits against ground or explosives above 5 raise the impact flag, even when the contact
  // has no point, because s is then 0 and fails the test anyway.
  if (touchesAnyOf(t, ragdoll, 10) && t.anyCode({kFixtureEdge, kFixtureStaticSolid, kFixtureBarrel, kFixtureBomb}) &&
      s > 5.0f) {
    gd.setWas_impact_ragdoll(true);
  }
}

void myContactListener::PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) {
  GameData& gd = gd_;
  const Touch t(contact);
  // The first normal impulse is used, or 0 when the solver gives none.
  const float i = impulse != nullptr && impulse->count > 0 ? impulse->normalImpulses[0] : 0.0f;

  // The rider's body hit something solid: a crash.
  if (!gd.isCrashed() && t.has(gd.driverCollisionBody()) &&
      t.anyCode({kFixtureEdge, kFixtureStaticSolid, kFixtureDynamicProp, kFixtureBomb, kFixturePumpkin,
                 kFixtureBombPumpkin, kFixtureTexture3Prop})) {
    endRide(gd, world_.sound(), false, contactPoint(t));
  }

  float speed = 0.0f;
  b2Vec2 p(0.0f, 0.0f);
  const bool hasPoint = impactSpeed(contact, &speed, &p);
  // The current animation frame throttles the dust from each wheel.
  const std::int32_t frame = currentAnimationFrame(gd);
  if (b2Body* back = gd.backWheelBody(); t.has(back)) {
    // A down life of 3 ticks is counted down by updateRaceTimers.
    gd.setBack_wheel_down_life(3);
    if (i > 0.25f) {
      gd.setWas_impact(true);
      // A running impact delay is not restarted; it is set to 4 only once it has dropped below 1.
      if (gd.was_impact_delay() < 1) gd.setWas_impact_delay(4);
    }
    // Dust needs a real impulse and a spin above 1.5 rad/s. It needs at least two frames since
    // this wheel's last dust, so a wheel raises dust at most every other frame.
    if (hasPoint && i > 0.05f && frame - gd.last_particle_frame1() > 1 &&
        std::fabs(back->GetAngularVelocity()) > 1.5f) {
      wheelDust(gd, p, -0.05f, 0.8f, 0.02f, 0.1f);
      gd.setLast_particle_frame1(frame);
    }
  }
  if (b2Body* front = gd.frontWheelBody(); t.has(front)) {
    gd.setFront_wheel_down_life(3);
    if (i > 0.25f) {
      gd.setWas_impact(true);
      if (gd.was_impact_delay() < 1) gd.setWas_impact_delay(4);
    }
    if (hasPoint && i > 0.05f && frame - gd.last_particle_frame2() > 1 &&
        std::fabs(front->GetAngularVelocity()) > 1.5f) {
      wheelDust(gd, p, -0.06997f, 0.5f, 0.01f, 0.05f);
      gd.setLast_particle_frame2(frame);
    }
  }
}
