#pragma once
// What the pick-ups, the nitro and the explosions of the riding tick share: sounds and
// particles that are also written into the replay, ranges of random particle values, and
// taking a prop's body out of the world without leaving a pointer to it behind.
#include <box2d/box2d.h>

#include <cstdint>

#include "game/state/GameRecords.h"

class GameData;
class SoundSink;
class myElement;

namespace raceeffects {

// An effect at the player's effect volume times `factor`, recorded for the replay with the
// factor as its volume.
void playRecordedSfx(GameData& gd, SoundSink& sound, std::int32_t id, float factor);

// One particle, added to the list and recorded for the replay with the same values.
void addRecordedParticle(GameData& gd, GameVec3 position, GameVec3 direction, float life, float speed,
                         float growth_speed, float size, std::int32_t texture_id, std::int32_t type);

struct Range {
  float low = 0.0f;
  float high = 0.0f;
};

// A set of particles thrown out around a centre: each at the centre's particle-space point
// plus a random jitter, with random direction, speed, size and growth.
struct ParticleSet {
  std::int32_t count = 0;
  Range jitter_x;
  Range jitter_y;
  Range direction_x;
  Range direction_y;
  Range direction_z;
  Range speed;
  Range size;
  Range growth;
  float life = 0.0f;
  std::int32_t texture_id = 0;
  std::int32_t type = 0;
};

// A draw from [low, high]; a range of one value draws nothing.
float draw(GameData& gd, Range range);

// `set.count` particles around the physics point `center`: position (-center.y + jx,
// -center.x - jy, 0). Every one recorded for the replay.
void emitParticleSet(GameData& gd, const ParticleSet& set, b2Vec2 center);

// Where an element is in the physics frame: its body's position, or, for an element
// without a body, its placed position.
b2Vec2 elementPosition(const myElement& element);

// The first body of the world whose tag names the prop `uid`; null when none.
b2Body* findPropBody(const GameData& gd, std::int32_t uid);

// Destroys a prop body and clears every element pointer to it (the elements in play and
// the snapshot's copies). Nothing for a null body.
void destroyPropBody(GameData& gd, b2Body* body);

// The push of a blast centred on `center` on a body `distance` from it: a force of
// (4 - distance) x 32.5 along the direction from a point 2 below the centre, then a random
// spin. Static bodies do not move, though the spin is still drawn.
void pushFromBlast(GameData& gd, b2Body* body, b2Vec2 center, float distance);

inline constexpr float kBlastRadius = 4.0f;

}  // namespace raceeffects
