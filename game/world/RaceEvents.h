#pragma once
// Small steps the bike and the contact rules share: the race clock, and a dust particle or
// an effect that is also recorded for the replay at the current frame.
#include <cstdint>

#include "game/state/GameRecords.h"

class GameData;

// The race clock (the animator's frame); 0 when there is none.
std::int32_t currentAnimationFrame(const GameData& gd);
// One dust particle (texture 91, type 1), added to the particles and recorded.
void addDustParticle(GameData& gd, const GameVec3& position, const GameVec3& direction, float life, float speed,
                     float growth, float size);
// Records an effect in the sound track at game_frame_count; `volume` is the factor before
// the player's sfx volume.
void recordSfx(GameData& gd, std::int32_t id, float volume, bool loop);
