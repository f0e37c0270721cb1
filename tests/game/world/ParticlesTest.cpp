#include <gtest/gtest.h>

#include <cmath>

#include "game/world/Animations.h"
#include "game/world/HudMessages.h"
#include "game/world/Particle.h"
#include "game/world/Particles.h"
#include "tests/game/world/WorldTestSupport.h"
#include "xt/base/Angles.h"

namespace {

using xt::kPi;

void add(GameData& gd, std::int32_t type, float life, float speed = 0.0f, float growth = 0.0f, float size = 1.0f,
         GameVec3 position = {}, GameVec3 direction = {}) {
  addParticle(gd, position, direction, life, speed, growth, size, 7, type);
}

// Ticks until the first particle is gone; -1 when it outlives `limit` ticks.
int ticksToVanish(GameData& gd, int limit = 1000) {
  for (int tick = 1; tick <= limit; ++tick) {
    updateParticles(gd);
    if (gd.particle_count() == 0) return tick;
  }
  return -1;
}

TEST(Animations, CountsTicksBothWays) {
  Animations a;
  a.incrementBy(9);
  a.initAnimations();
  for (int i = 0; i < 3; ++i) a.incrementBy(1);
  EXPECT_EQ(a.getFrame(), 3);
  a.incrementBy(-1);
  EXPECT_EQ(a.getFrame(), 2);
  a.setFrame(120);
  EXPECT_EQ(a.getFrame(), 120);
}

TEST(Particles, AddSetsLifeAlphaAngleAndKeepsTextOnlyForTextParticles) {
  auto gd = newStore();
  gd->setRandomSource(scriptedDraws({1073741824u}));  // about half of the range
  addParticle(*gd, {1, 2, 3}, {0, 1, 0}, 2.0f, 0.5f, 0.1f, 4.0f, 9, 1, "ignored");
  addParticle(*gd, {}, {}, 1.0f, 0, 0, 1, 9, 4);
  addParticle(*gd, {}, {}, 1.0f, 0, 0, 1, 9, 3, "+100");
  ASSERT_EQ(gd->particle_count(), 3);
  const Particle& p = *(*gd->particles)[0];
  EXPECT_EQ(p.life, 2.0f);
  EXPECT_EQ(p.life_length, 2.0f);
  EXPECT_EQ(p.alpha, 1.0f);
  EXPECT_NEAR(p.angle, kPi / 2, 1e-3);
  EXPECT_EQ(getParticleText(*gd, 0), "");
  EXPECT_EQ(getParticleAngle(*gd, 1), kPi);
  EXPECT_EQ(getParticleText(*gd, 2), "+100");
  EXPECT_EQ(getParticlePosition(*gd, 0), (GameVec3{1, 2, 3}));
  EXPECT_EQ(getParticleTextureId(*gd, 0), 9);
  EXPECT_EQ(getParticleSize(*gd, 0), 4.0f);
  EXPECT_EQ(getParticleType(*gd, 2), 3);
}

TEST(Particles, GettersPastTheCountAnswerOutOfView) {
  auto gd = newStore();
  for (std::int32_t index : {0, -1}) {  // no list yet
    EXPECT_EQ(getParticlePosition(*gd, index), (GameVec3{0, 0, 10000}));
  }
  add(*gd, 1, 1.0f);
  const std::int32_t past = gd->particle_count();
  EXPECT_EQ(getParticlePosition(*gd, past), (GameVec3{0, 0, 10000}));
  EXPECT_EQ(getParticleTextureId(*gd, past), 0);
  EXPECT_EQ(getParticleAlpha(*gd, past), 0.0f);
  EXPECT_EQ(getParticleSize(*gd, past), 0.0f);
  EXPECT_EQ(getParticleAngle(*gd, -1), 0.0f);
  EXPECT_EQ(getParticleType(*gd, past), 0);
  EXPECT_EQ(getParticleText(*gd, past), "");
}

TEST(Particles, LifetimesByType) {
  struct Case {
    const char* what;
    std::int32_t type;
    float life, growth, size;
    int ticks;
  };
  const Case cases[] = {
      // Removed on the first tick its life goes below 0: thirty steps of 1/30 in single
      // precision already take 1.0 below 0.
      {"type 1, life 1", 1, 1.0f, 0.0f, 1.0f, 30},
      // Grows for half its life, then shrinks by 5 x growth a tick: below 0 at tick 19,
      // gone the tick after.
      {"type 2", 2, 1.0f, 0.1f, 1.0f, 20},
      // Gone when its alpha reaches 0, not when its life ends (same here: 30 steps).
      {"type 3", 3, 1.0f, 0.0f, 1.0f, 30},
      // Other types only move; debris ends with its life.
      {"debris", 101, 0.5f, 0.0f, 1.0f, 16},
  };
  for (const Case& c : cases) {
    auto gd = newStore();
    add(*gd, c.type, c.life, 0.0f, c.growth, c.size);
    EXPECT_EQ(ticksToVanish(*gd), c.ticks) << c.what;
  }
  auto gd = newStore();
  add(*gd, 5, 0.1f);
  EXPECT_EQ(ticksToVanish(*gd, 200), -1) << "a plain mover lives on";
}

TEST(Particles, AlphaFadesToExactlyZero) {
  auto gd = newStore();
  add(*gd, 1, 0.5f);
  (*gd->particles)[0]->life = 2.0f;  // outlives its fade
  float last = 1.0f;
  for (int tick = 0; tick < 20; ++tick) {
    updateParticles(*gd);
    ASSERT_EQ(gd->particle_count(), 1) << tick;
    const float alpha = getParticleAlpha(*gd, 0);
    EXPECT_LE(alpha, last);
    EXPECT_GE(alpha, 0.0f);
    last = alpha;
  }
  EXPECT_EQ(last, 0.0f);
  // A text particle goes on the tick its alpha reaches 0, before its life ends.
  auto text = newStore();
  addParticle(*text, {}, {}, 0.5f, 0, 0, 1, 0, 3, "+1");
  (*text->particles)[0]->life = 2.0f;
  int ticks = 0;
  while (text->particle_count() > 0 && ticks < 100) {
    const float before = getParticleAlpha(*text, 0);
    updateParticles(*text);
    ++ticks;
    if (text->particle_count() > 0) {
      EXPECT_GT(getParticleAlpha(*text, 0), 0.0f) << "alive at 0 after " << before;
    }
  }
  EXPECT_LE(ticks, 16);
  // A particle born with no life fades out at once instead of dividing by zero.
  auto gd2 = newStore();
  add(*gd2, 3, 0.0f);
  updateParticles(*gd2);
  EXPECT_EQ(gd2->particle_count(), 0);
}

TEST(Particles, MovesAlongItsDirection) {
  auto gd = newStore();
  add(*gd, 7, 1.0f, 2.0f, 0.0f, 1.0f, {1, 1, 1}, {1, 0, -0.5f});
  updateParticles(*gd);
  updateParticles(*gd);
  EXPECT_EQ(getParticlePosition(*gd, 0), (GameVec3{5, 1, -1}));
}

TEST(Particles, DebrisNeverRisesAboveGroundAndStopsSpinning) {
  auto gd = newStore();
  gd->setRandomSource(scriptedDraws({0}));
  // Thrown upwards (negative y is up here) from just under the ground line.
  add(*gd, 100, 3.0f, 1.0f, 0.0f, 1.0f, {0, -0.5f, 0}, {0.3f, -1.0f, 0});
  float prev_angle = 0.0f;
  bool stopped = false;
  for (int tick = 0; tick < 80; ++tick) {
    updateParticles(*gd);
    ASSERT_EQ(gd->particle_count(), 1);
    EXPECT_LE(getParticlePosition(*gd, 0).y, 0.0f) << tick;
    const float angle = getParticleAngle(*gd, 0);
    const float speed = (*gd->particles)[0]->speed;
    if (speed <= 0.1f) {
      EXPECT_EQ(angle, prev_angle) << "spins on at speed " << speed;
      stopped = true;
    } else {
      EXPECT_GT(angle, prev_angle);
    }
    prev_angle = angle;
  }
  EXPECT_TRUE(stopped);
  EXPECT_EQ(getParticlePosition(*gd, 0).y, 0.0f);
}

TEST(Particles, CapsDropTheOldestOrdinaryAndDebrisParticles) {
  // 121 ordinary: the one with the least life goes. 121 of type 5 (not capped) all stay.
  // 41 debris: the one with the least life goes.
  const struct {
    std::int32_t type;
    int count;
    int expected;
  } cases[] = {{1, 121, 120}, {2, 121, 120}, {3, 121, 120}, {5, 121, 121}, {1, 120, 120}, {103, 41, 40}, {103, 40, 40}};
  for (const auto& c : cases) {
    auto gd = newStore();
    for (int i = 0; i < c.count; ++i) add(*gd, c.type, 5.0f + 0.1f * i);
    updateParticles(*gd);
    EXPECT_EQ(gd->particle_count(), c.expected) << "type " << c.type << " x" << c.count;
    if (c.expected < c.count) {
      EXPECT_NEAR((*gd->particles)[0]->life_length, 5.1f, 1e-5) << "the oldest went first";
    }
  }
  // Debris and ordinary particles are capped apart: 120 ordinary and 40 debris all stay.
  auto gd = newStore();
  for (int i = 0; i < 120; ++i) add(*gd, 1, 5.0f + 0.1f * i);
  for (int i = 0; i < 40; ++i) add(*gd, 104, 5.0f + 0.1f * i);
  updateParticles(*gd);
  EXPECT_EQ(gd->particle_count(), 160);
  // Sharing the least life, several go at once.
  auto same = newStore();
  for (int i = 0; i < 125; ++i) add(*same, 1, i < 3 ? 2.0f : 5.0f);
  updateParticles(*same);
  EXPECT_EQ(same->particle_count(), 122);
}

TEST(Particles, ClearEmptiesTheListAndResetsBubbles) {
  auto gd = newStore();
  add(*gd, 1, 1.0f);
  addBubble(*gd, {}, 1, "a", "b", 1, 2, 3, 30);
  clearParticles(*gd);
  EXPECT_EQ(gd->particle_count(), 0);
  EXPECT_EQ(gd->particles->size(), 0u);
  EXPECT_FALSE(getBubble(*gd, 0).active);
  updateParticles(*gd);
  EXPECT_EQ(gd->particle_count(), 0);
}

}  // namespace
