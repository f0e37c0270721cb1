#pragma once
// The particle list of GameData (`particles`, `particle_count`): dust, sparks, puffs,
// floating score texts and the debris of broken props. The game update and the contact
// listener add them, updateParticles advances them once per tick, and the drawing reads
// them by index. Particles never touch the physics world.
//
// Types: 1 grows and fades; 2 grows for the first half of its life, then shrinks; 3 is a
// text that fades; 4 starts turned by pi; 100-105 are debris pieces (damped, falling,
// spinning); any other type only moves.
#include <cstdint>
#include <string>

#include "game/state/GameData.h"

// Appends one particle: full alpha, life_length = life, a random starting angle in
// [0, pi] (pi for type 4). `text` is kept for type 3 only.
void addParticle(GameData& gd, GameVec3 position, GameVec3 direction, float life, float speed, float growth_speed,
                 float size, std::int32_t texture_id, std::int32_t type, const std::string& text = {});
// One tick of every particle. Beyond 120 ordinary or 40 debris particles, those with the
// least life left are dropped.
void updateParticles(GameData& gd);
// Removes every particle and resets the speech bubbles.
void clearParticles(GameData& gd);

// Read accessors by index; outside the list: position (0, 0, 10000), far out of view; 0
// for numbers; "" for the text.
GameVec3 getParticlePosition(const GameData& gd, std::int32_t index);
std::int32_t getParticleTextureId(const GameData& gd, std::int32_t index);
float getParticleAlpha(const GameData& gd, std::int32_t index);
float getParticleSize(const GameData& gd, std::int32_t index);
float getParticleAngle(const GameData& gd, std::int32_t index);
std::int32_t getParticleType(const GameData& gd, std::int32_t index);
std::string getParticleText(const GameData& gd, std::int32_t index);
