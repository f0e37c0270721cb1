/*
 * Gathers the effects that the pick-ups, the nitro and the blasts share, so each one reaches the
 * screen and the replay in the same step. Sounds and particles go out through one call that also
 * writes a replay frame at the current race tick. Random values come from `Range` pairs drawn in a
 * fixed order, so a seeded run repeats itself. Removing a prop body first clears every element's
 * pointer to it, in both the live list and the saved list, and only then destroys it in the world.
 */
#include "game/update/RaceEffects.h"

#include <cmath>

#include "game/state/GameData.h"
#include "game/world/Particles.h"
#include "game/world/Replay.h"
#include "game/world/WorldServices.h"
#include "game/world/myElement.h"
#include "game/world/physics/Physics.h"

namespace raceeffects {

namespace {

// The push is taken from a point this far below the centre, so what lies beside a blast
// is thrown up and away rather than flat along the ground.
constexpr float kBlastLift = 2.0f;
constexpr float kBlastForce = 32.5f;  // 0.25 x 130: the push at the very centre is 130
constexpr Range kBlastSpin{0.25f, 0.6f};

// Walks either the elements in play or the saved copies and sets every `bBody` equal to `body` to
// null; an empty slot or a null element is skipped.
void clearBodyPointers(GameData& gd, const b2Body* body, bool saved) {
  const std::int32_t n = saved ? gd.elements_saved_size() : gd.elements_size();
  for (std::int32_t i = 0; i < n; ++i) {
    const auto* slot = saved ? gd.elements_saved_at(i) : gd.elements_at(i);
    if (slot && *slot && (*slot)->bBody == body) (*slot)->bBody = nullptr;
  }
}

}  // namespace

// The live sound plays at the effect volume times `factor`, but the replay stores only `factor`,
// so playback can apply its own volume.
void playRecordedSfx(GameData& gd, SoundSink& sound, std::int32_t id, float factor) {
  sound.playSfx(id, gd.sfx_volume() * factor, false);
  addSfxReplayFrame(gd, gd.game_frame_count(), id, factor, false);
}

void addRecordedParticle(GameData& gd, GameVec3 position, GameVec3 direction, float life, float speed,
                         float growth_speed, float size, std::int32_t texture_id, std::int32_t type) {
  ::addParticle(gd, position, direction, life, speed, growth_speed, size, texture_id, type);
  addParticleReplayFrame(gd, gd.game_frame_count(), position, direction, life, speed, growth_speed, size, texture_id,
                         type);
}

// Equal bounds return `low` without using the random source. This keeps the random sequence
// unchanged, so a fixed value such as growth {0.02, 0.02} costs no draw.
float draw(GameData& gd, Range range) {
  return range.low == range.high ? range.low : gd.rand_FloatRange(range.low, range.high);
}

// Each particle uses eight draws. With three sets of 4, 2 and 1 pieces, 56 draws are made in all,
// fewer when some ranges are fixed.
void emitParticleSet(GameData& gd, const ParticleSet& set, b2Vec2 center) {
  for (std::int32_t k = 0; k < set.count; ++k) {
    // Drawn one by one, in a fixed order, so a seeded run throws the same pieces.
    const float jx = draw(gd, set.jitter_x);
    const float jy = draw(gd, set.jitter_y);
    const float dx = draw(gd, set.direction_x);
    const float dy = draw(gd, set.direction_y);
    const float dz = draw(gd, set.direction_z);
    const float speed = draw(gd, set.speed);
    const float size = draw(gd, set.size);
    const float growth = draw(gd, set.growth);
    addRecordedParticle(gd, {-center.y + jx, -center.x - jy, 0.0f}, {dx, dy, dz}, set.life, speed, growth, size,
                        set.texture_id, set.type);
  }
}

// Example for an element with no body: translation (200, 50) gives (0.5, -2.0).
b2Vec2 elementPosition(const myElement& element) {
  if (element.bBody) return element.bBody->GetPosition();
  // Level units to physics metres: (x, y) -> (0.01 y, -0.01 x).
  return b2Vec2(element.translation.y * 0.01f, -element.translation.x * 0.01f);
}

// This is a linear walk over every body in the world. It returns null when the world is missing or
// when no body's tag matches `uid`.
b2Body* findPropBody(const GameData& gd, std::int32_t uid) {
  b2World* world = gd.myWorld();
  if (world == nullptr) return nullptr;
  for (b2Body* body = world->GetBodyList(); body; body = body->GetNext()) {
    if (physics::propUid(body) == uid) return body;
  }
  return nullptr;
}

// Pointers are cleared before the body is destroyed, so no element is left holding a freed body.
// With no world, the pointers are still cleared but the body is not destroyed.
void destroyPropBody(GameData& gd, b2Body* body) {
  if (body == nullptr) return;
  clearBodyPointers(gd, body, false);
  clearBodyPointers(gd, body, true);
  if (b2World* world = gd.myWorld()) world->DestroyBody(body);
}

void pushFromBlast(GameData& gd, b2Body* body, b2Vec2 center, float distance) {
  const b2Vec2 at = body->GetPosition();
  // The angle is measured from a point 2 to the left of the centre on x, not from the centre
  // itself.
  const float a = std::atan2(at.y - center.y, at.x - (center.x - kBlastLift));
  // Example: at distance 1 the force is (4 - 1) x 32.5 = 97.5; at distance 0 it is 130.
  const float force = (kBlastRadius - distance) * kBlastForce;
  physics::applyForce(body, b2Vec2(force * std::cos(a), force * std::sin(a)), at);
  float spin = draw(gd, kBlastSpin);
  // A second draw picks the sign of the spin, so each push uses two or three draws from the random
  // source.
  if (gd.rand_FloatRange(-1.0f, 1.0f) < 0.0f) spin = -spin;
  physics::applyAngularImpulse(body, spin);
}

}  // namespace raceeffects
