// Props whose removal countdown ran out (ice shatters, everything else explodes and throws
// the bodies around it) and the bike's own explosion, which tears nearby props loose.
#include <box2d/box2d.h>

#include <array>
#include <cstdint>

#include "game/state/GameData.h"
#include "game/update/RaceEffects.h"
#include "game/update/RidingPhases.h"
#include "game/world/ElementStore.h"
#include "game/world/Replay.h"
#include "game/world/WorldServices.h"
#include "game/world/myElement.h"
#include "game/world/physics/Physics.h"
#include "xt/base/Log.h"

namespace {

using raceeffects::ParticleSet;

constexpr std::int32_t kExplodingPillar = 16;
constexpr std::int32_t kExplodingDelayedBreak = 57;
constexpr std::int32_t kExplodingIceVariant = 3;

constexpr std::int32_t kSfxExplosion = 9;  // four of them
constexpr float kExplosionVolume = 2.0f;
// A prop caught in a blast goes off this long after it.
constexpr float kChainCountdown = 2.0f;
// The bike's explosion tears at most this many props loose.
constexpr std::int32_t kMaxLoosenedProps = 25;
constexpr float kLoosenedDensity = 0.3f;

// Explosion particles: flash, fire, smoke and sparks, in this order. The flash's size and
// the counts of fire and sparks set a prop's blast apart from the bike's.
constexpr std::array<ParticleSet, 4> explosion(raceeffects::Range flashSize, std::int32_t fire, std::int32_t sparks) {
  constexpr raceeffects::Range kNear{-0.4f, 0.4f};
  constexpr raceeffects::Range kSideways{-0.5f, 0.5f};
  constexpr raceeffects::Range kUpward{-0.5f, 0.0f};
  constexpr raceeffects::Range kFlat{0.07f, 0.07f};
  return {{
      {1,
       {-0.1f, 0.1f},
       {-0.1f, 0.1f},
       kSideways,
       kUpward,
       kFlat,
       {0.01f, 0.15f},
       flashSize,
       {0.2f, 0.2f},
       0.3f,
       92,
       1},
      {fire,
       {-0.8f, 0.8f},
       {-0.8f, 0.4f},
       kSideways,
       kUpward,
       kFlat,
       {0.03f, 0.35f},
       {0.04f, 0.75f},
       {0.02f, 0.02f},
       0.6f,
       92,
       1},
      {3, kNear, kNear, kSideways, kUpward, kFlat, {0.01f, 0.15f}, {0.04f, 0.55f}, {0.05f, 0.05f}, 1.1f, 93, 1},
      {sparks, kNear, kNear, kSideways, kUpward, kFlat, {0.5f, 3.55f}, {0.005f, 0.015f}, {0.001f, 0.001f}, 0.8f, 92, 2},
  }};
}
constexpr auto kPropExplosion = explosion({0.12f, 0.135f}, 2, 4);
// The bike's is bigger: a larger flash, more fire and twice the sparks.
constexpr auto kBikeExplosion = explosion({0.16f, 0.175f}, 3, 8);

// Broken pieces: large, middle and small, of debris types `firstType` on (ice 103-105,
// other props 100-102).
constexpr std::array<ParticleSet, 3> brokenPieces(std::int32_t firstType) {
  const auto piece = [](std::int32_t count, float life, raceeffects::Range dirY, raceeffects::Range speed,
                        std::int32_t type) {
    return ParticleSet{count, {-0.1f, 0.1f},  {-0.1f, 0.1f},  {-0.5f, 0.5f}, dirY, {-0.25f, 0.25f},
                       speed, {0.04f, 0.75f}, {0.02f, 0.02f}, life,          0,    type};
  };
  return {{
      piece(6, 5.0f, {-0.8f, 0.2f}, {0.5f, 0.7f}, firstType),
      piece(3, 4.0f, {-0.65f, 0.15f}, {0.4f, 0.45f}, firstType + 1),
      piece(2, 3.0f, {-0.5f, 0.1f}, {0.3f, 0.35f}, firstType + 2),
  }};
}
constexpr auto kIcePieces = brokenPieces(103);
constexpr auto kPropPieces = brokenPieces(100);

// A countdown loses 1/30 s a tick in single precision, which leaves a crumb of a second
// countdown after its whole ticks (0.5 s would take 16 ticks, 2.0 s 61): less than half a
// tick left counts as run out, so a countdown takes exactly its ticks.
constexpr float kRunOutSlack = 0.5f / 30.0f;
bool countdownRunOut(const myElement& e) { return e.remove_timer < kRunOutSlack; }

bool isIceBlock(const myElement& e) {
  return e.type != kExplodingPillar && e.can_change_texture && e.texture_id == kExplodingIceVariant;
}

void boom(GameData& gd, SoundSink& sound) {
  raceeffects::playRecordedSfx(gd, sound, kSfxExplosion + gd.rand_Int() % 4, kExplosionVolume);
  sound.playCrowdSound(gd.crowd_volume());
  sound.playCrowdSound(gd.crowd_volume());
}

// The element's body goes, the element leaves play and the replay hears of it.
void takeOut(GameData& gd, myElement& e) {
  const std::int32_t uid = e.uid;
  raceeffects::destroyPropBody(gd, e.bBody);
  markElementRemovedById(gd, uid);
  addPickupReplayFrame(gd, gd.game_frame_count(), uid);
}

// The element a body belongs to; null for bodies that are no prop or name no element.
std::shared_ptr<myElement> elementOf(const GameData& gd, const b2Body* body) {
  const auto uid = physics::propUid(body);
  return uid ? getElementById(gd, *uid) : nullptr;
}

void blast(GameData& gd, b2Vec2 center) {
  b2World* world = gd.myWorld();
  if (world == nullptr) return;
  for (b2Body* body = world->GetBodyList(); body; body = body->GetNext()) {
    const float d = (body->GetPosition() - center).Length();
    if (!(d < raceeffects::kBlastRadius)) continue;
    // Props that break later are set off by their neighbours, one after another.
    if (const auto e = elementOf(gd, body); e && e->type == kExplodingDelayedBreak) {
      setElementRemovedTimerById(gd, e->uid, kChainCountdown);
    }
    if (body->GetType() == b2_dynamicBody) raceeffects::pushFromBlast(gd, body, center, d);
  }
}

bool carriesBlastableFixture(const b2Body* body) {
  for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
    switch (physics::fixtureCode(f)) {
      case physics::kFixtureStaticSolid:
      case physics::kFixtureBarrel:
      case physics::kFixtureCheckpoint:
      case physics::kFixtureBomb:
        return true;
      default:
        break;
    }
  }
  return false;
}

// Finish, start, checkpoints and the like stay where they are.
bool staysPut(std::int32_t type) { return type == 8 || type == 11 || type == 14 || type == 24 || type == 58; }
// Bombs, pumpkins and props that break later are torn loose in name only: they keep their
// body as it is.
bool keepsBodyType(std::int32_t type) { return type == 28 || type == 56 || type == 57; }

}  // namespace

void updateRemovedElements(GameData& gd, SoundSink& sound) {
  for (std::int32_t i = 0; i < gd.propCount(); ++i) {
    const auto element = getElement(gd, i);
    if (element == nullptr || element->removed || !element->to_remove || !countdownRunOut(*element)) continue;
    myElement& e = *element;

    // An element whose body was never built still goes, from where it was placed.
    const b2Vec2 p = raceeffects::elementPosition(e);
    if (isIceBlock(e)) {
      for (const ParticleSet& set : kIcePieces) raceeffects::emitParticleSet(gd, set, p);
      takeOut(gd, e);
      continue;
    }

    boom(gd, sound);
    for (const ParticleSet& set : kPropExplosion) raceeffects::emitParticleSet(gd, set, p);
    if (e.type == kExplodingDelayedBreak) {
      for (const ParticleSet& set : kPropPieces) raceeffects::emitParticleSet(gd, set, p);
    }
    takeOut(gd, e);
    blast(gd, p);
  }

  if ((gd.controls_enabled() || gd.race_finished()) && !gd.camera_mode()) updateElementsRemoveTimer(gd);
}

void explodeAndSpawnDynamicProps(GameData& gd, SoundSink& sound) {
  if (!gd.was_impact_explode()) return;
  boom(gd, sound);
  b2Body* frame = gd.mainBody();
  b2World* world = gd.myWorld();
  if (frame == nullptr || world == nullptr) return;
  const b2Vec2 p = frame->GetPosition();
  for (const ParticleSet& set : kBikeExplosion) raceeffects::emitParticleSet(gd, set, p);

  std::int32_t loosened = 0;
  for (b2Body* body = world->GetBodyList(); body && loosened < kMaxLoosenedProps; body = body->GetNext()) {
    const float d = (body->GetPosition() - p).Length();
    if (!(d < raceeffects::kBlastRadius) || !carriesBlastableFixture(body)) continue;
    // A body that names no element has nothing to mark: it is passed over and does not use
    // up one of the props the explosion may tear loose.
    const auto e = elementOf(gd, body);
    if (e == nullptr || staysPut(e->type)) continue;

    gameLog("Adding dynamic prop, tempe.type: %d", e->type);
    if (!keepsBodyType(e->type)) {
      body->SetType(b2_dynamicBody);
      if (b2Fixture* first = body->GetFixtureList()) first->SetDensity(kLoosenedDensity);
      body->ResetMassData();
      body->SetAwake(true);
    }
    e->dynamic = true;
    e->exploded = true;
    raceeffects::pushFromBlast(gd, body, p, d);
    ++loosened;
  }
  gameLog("Added %d dynamic props", loosened);
}
