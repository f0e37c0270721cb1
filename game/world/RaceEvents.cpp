/*
 * Pairs a live effect with its replay record. A dust particle goes into the running particles and
 * into the replay's particle track under the same frame, while a sound effect is only recorded,
 * and playing it is left to the caller.
 */
#include "game/world/RaceEvents.h"

#include "game/state/GameData.h"
#include "game/world/Animations.h"
#include "game/world/Particles.h"
#include "game/world/Replay.h"

// With no animator the clock reads 0.
std::int32_t currentAnimationFrame(const GameData& gd) { return gd.animator() ? gd.animator()->getFrame() : 0; }

void addDustParticle(GameData& gd, const GameVec3& position, const GameVec3& direction, float life, float speed,
                     float growth, float size) {
  constexpr std::int32_t kDustTexture = 91;
  constexpr std::int32_t kDustType = 1;
  addParticle(gd, position, direction, life, speed, growth, size, kDustTexture, kDustType);
  // Recorded under game_frame_count, not the animator frame that currentAnimationFrame returns,
  // and with the same arguments as the live particle, so playback can rebuild it exactly.
  addParticleReplayFrame(gd, gd.game_frame_count(), position, direction, life, speed, growth, size, kDustTexture,
                         kDustType);
}

void recordSfx(GameData& gd, std::int32_t id, float volume, bool loop) {
  addSfxReplayFrame(gd, gd.game_frame_count(), id, volume, loop);
}
