/*
 * Keeps GameData's shared list of particle objects and advances it once per tick. addParticle
 * appends, creating the list on first use. updateParticles counts, moves, ages and culls in one
 * pass, then compacts the list in order. The getters read one field by index for the drawing.
 * Every change writes the list's size back to particle_count, so readers can loop up to that
 * count.
 */
#include "game/world/Particles.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "game/world/HudMessages.h"
#include "game/world/Particle.h"
#include "xt/base/Angles.h"

namespace {

using xt::kPi;
constexpr float kTick = 1.0f / 30.0f;
// Ordinary particles beyond this many start to be dropped, oldest first.
constexpr std::int32_t kOrdinaryCap = 121;
// Debris beyond this many starts to be dropped, oldest first.
constexpr std::int32_t kDebrisCap = 40;

// Types 100 to 105 inclusive are debris; every other type counts as ordinary for the caps.
bool isDebris(std::int32_t type) { return type >= 100 && type <= 105; }

// No list yet, or an index outside it, gives null, which each getter turns into its fallback
// value.
const Particle* particleAt(const GameData& gd, std::int32_t index) {
  if (!gd.particles || index < 0 || static_cast<std::size_t>(index) >= gd.particles->size()) return nullptr;
  return (*gd.particles)[static_cast<std::size_t>(index)].get();
}

// Fades by one tick's share of the particle's whole life, never below 0. A particle born
// with no life fades out at once.
void fade(Particle& p) { p.alpha = p.life_length > 0.0f ? std::max(p.alpha - kTick / p.life_length, 0.0f) : 0.0f; }

}  // namespace

void addParticle(GameData& gd, GameVec3 position, GameVec3 direction, float life, float speed, float growth_speed,
                 float size, std::int32_t texture_id, std::int32_t type, const std::string& text) {
  if (!gd.particles) gd.particles = std::make_shared<ParticleList>();
  auto p = std::make_shared<Particle>();
  p->position = position;
  p->direction = direction;
  p->life = life;
  p->life_length = life;
  p->speed = speed;
  p->texture_id = texture_id;
  p->alpha = 1.0f;
  p->size = size;
  // The random angle is drawn for every type, even type 4, whose angle is then replaced.
  p->angle = gd.rand_FloatRange(0.0f, kPi);
  if (type == 4) p->angle = kPi;
  p->type = type;
  p->growth_speed = growth_speed;
  if (type == 3) p->text = text;
  gd.particles->push_back(std::move(p));
  gd.setParticle_count(static_cast<std::int32_t>(gd.particles->size()));
}

void updateParticles(GameData& gd) {
  if (!gd.particles) {
    gd.setParticle_count(0);
    return;
  }
  ParticleList& list = *gd.particles;

  // Census before anything moves.
  std::int32_t debris = 0;
  std::int32_t ordinary = 0;
  // A sentinel above any real life, so the first particle of each kind sets the minimum.
  float least_debris_life = 2147483648.0f;
  float least_ordinary_life = 2147483648.0f;
  for (const auto& p : list) {
    if (isDebris(p->type)) {
      ++debris;
      least_debris_life = std::min(least_debris_life, p->life);
    } else {
      ++ordinary;
      least_ordinary_life = std::min(least_ordinary_life, p->life);
    }
  }

  std::vector<bool> drop(list.size(), false);
  for (std::size_t i = 0; i < list.size(); ++i) {
    Particle& p = *list[i];
    // Life is reduced before any test, so a type 1 particle added with life 0.02 is removed on its
    // first update.
    p.life -= kTick;
    if ((p.type == 1 && p.life < 0.0f) || (p.type == 2 && p.size < 0.0f)) {
      drop[i] = true;
      continue;
    }
    p.position.x += p.direction.x * p.speed;
    p.position.y += p.direction.y * p.speed;
    p.position.z += p.direction.z * p.speed;
    // The census minimum is taken before this tick's decrement, so once the cap is reached every
    // particle within one tick of the least life is dropped. With a least of 0.5, one at 0.52
    // falls to about 0.487 and goes too. Only types 1 to 3 are culled here, though the count
    // includes every non-debris type.
    if ((p.type == 1 || p.type == 2 || p.type == 3) && ordinary >= kOrdinaryCap && p.life <= least_ordinary_life) {
      drop[i] = true;
    }
    switch (p.type) {
      case 1:
        p.size += p.growth_speed;
        fade(p);
        break;
      case 2:
        // Type 2 grows while more than half its life remains, then shrinks five times as fast, and
        // is removed once its size goes negative.
        p.size += p.life > p.life_length * 0.5f ? p.growth_speed : -5.0f * p.growth_speed;
        break;
      case 3:
        fade(p);
        if (p.alpha == 0.0f) drop[i] = true;
        break;
      default:
        if (isDebris(p.type)) {
          p.speed = std::max(p.speed * 0.95f, 0.0f);
          // Debris falls as it ages and comes to rest on the ground, y = 0.
          p.position.y = std::min(0.0f, p.position.y + (p.life_length - p.life) / 3.0f);
          if (p.speed > 0.1f) p.angle += 2.0f * p.speed;
          // Debris is culled on expiry or, above the cap, by least life, with the same one-tick
          // window as ordinary particles.
          if (p.life < 0.0f || (debris > kDebrisCap && p.life <= least_debris_life)) drop[i] = true;
        }
        break;
    }
  }

  // Stable compaction: kept particles move forward in their original order, so the drawing order
  // is preserved.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (!drop[i]) list[kept++] = std::move(list[i]);
  }
  list.resize(kept);
  gd.setParticle_count(static_cast<std::int32_t>(list.size()));
}

void clearParticles(GameData& gd) {
  if (gd.particles) gd.particles->clear();
  gd.setParticle_count(0);
  resetBubbles(gd);
}

GameVec3 getParticlePosition(const GameData& gd, std::int32_t index) {
  const Particle* p = particleAt(gd, index);
  return p ? p->position : GameVec3{0.0f, 0.0f, 10000.0f};
}

std::int32_t getParticleTextureId(const GameData& gd, std::int32_t index) {
  const Particle* p = particleAt(gd, index);
  return p ? p->texture_id : 0;
}

float getParticleAlpha(const GameData& gd, std::int32_t index) {
  const Particle* p = particleAt(gd, index);
  return p ? p->alpha : 0.0f;
}

float getParticleSize(const GameData& gd, std::int32_t index) {
  const Particle* p = particleAt(gd, index);
  return p ? p->size : 0.0f;
}

float getParticleAngle(const GameData& gd, std::int32_t index) {
  const Particle* p = particleAt(gd, index);
  return p ? p->angle : 0.0f;
}

std::int32_t getParticleType(const GameData& gd, std::int32_t index) {
  const Particle* p = particleAt(gd, index);
  return p ? p->type : 0;
}

std::string getParticleText(const GameData& gd, std::int32_t index) {
  const Particle* p = particleAt(gd, index);
  return p ? p->text : std::string();
}
