// Coins, nitro cans, pumpkins, the golden figure, ice, animals and delayed-break props
// touched during a step, and the burning nitro.
#include <box2d/box2d.h>

#include <cmath>
#include <string>

#include "game/world/HudMessages.h"
#include "game/world/Replay.h"
#include "tests/game/update/RaceEffectsTestSupport.h"

namespace ridingtest {
namespace {

// Fixture that starts each test with a fresh world at the origin and no remembered nitro cheer,
// and clears the cheer again afterwards; touch and achievementPercent are shared by the tests
// below.
class PickupsTest : public RidingFixture {
 protected:
  void SetUp() override {
    RidingFixture::SetUp();
    reset(b2Vec2(0.0f, 0.0f));
    gd->riderVoices().nitroVoice = -1;
  }
  void TearDown() override {
    gd->riderVoices().nitroVoice = -1;
    RidingFixture::TearDown();
  }
  // Queues the prop's uid as a contact for processPickupContacts; calling it twice queues the same
  // uid twice.
  void touch(const std::shared_ptr<myElement>& e) { gd->addContact(e->uid); }
  // Looks through achievement slots 0 to 9 only; -1 means not found, which makes any percent check
  // fail.
  float achievementPercent(const std::string& id) {
    for (std::int32_t i = 0; i < 10; ++i) {
      if (gd->getAchievement(i).identifier == id) return gd->getAchievement(i).percent;
    }
    return -1.0f;
  }
};

// Two contacts from the same coin in one step must count, sound and record once. The coin's body
// is destroyed and its pointer cleared, the coin waits in the checkpoint queue, and a bubble shows
// "1/5 COINS".
TEST_F(PickupsTest, ACoinTouchedTwiceInOneStepIsCollectedOnce) {
  gd->setRace_all_coins_count(5);
  auto coin = addProp(*gd, *world, 15, b2Vec2(1.0f, 2.0f), physics::kFixtureCoin);
  b2Body* body = coin->bBody;
  touch(coin);
  touch(coin);
  processPickupContacts(*gd, services.sound());

  EXPECT_EQ(sound.calls, std::vector<std::string>{"sfx 13 0.5 0"});
  EXPECT_TRUE(coin->removed);
  EXPECT_FALSE(bodyAlive(*world, body));
  EXPECT_EQ(coin->bBody, nullptr);
  EXPECT_EQ(gd->race_coins_queued_count(), 1);
  EXPECT_EQ(gd->removed_coins_queue_size(), 1);
  // Both replay tracks get exactly one frame, and the pickup frame names the coin's uid.
  EXPECT_EQ(getPickupReplayFrameCount(*gd, 0), 1);
  EXPECT_EQ(getPickupReplayFrame(*gd, 0, 0).prop_id, coin->uid);
  EXPECT_EQ(getSfxReplayFrameCount(*gd, 0), 1);
  EXPECT_EQ(gd->total_coins_collected(), 1);

  const bubble b = getBubble(*gd, 0);
  EXPECT_TRUE(b.active);
  EXPECT_EQ(b.type, 1);
  EXPECT_EQ(b.line1, "1/5");
  EXPECT_EQ(b.line2, "COINS");
  EXPECT_EQ(b.time_to_live, 30);
  EXPECT_EQ(b.position.z, 10.0f);
  EXPECT_EQ((std::vector<int>{b.c_r, b.c_g, b.c_b}), (std::vector<int>{242, 208, 36}));
}

// A coin or a pumpkin, each in a ride of its own kind alone, is committed at once in mode 1
// and waits for a checkpoint in the others.
TEST_F(PickupsTest, CoinsAndPumpkinsCountAtOnceInModeOneAndWaitForACheckpointOtherwise) {
  struct Case {
    std::int32_t type;  // 15 coin, 56 pumpkin
    std::int32_t mode;
    std::int32_t count, queued;  // after one more of that kind
    std::int32_t queueSize;
  };
  // Each case starts with 2 of 9 counted; in mode 1 the pickup goes straight into the count (3,
  // nothing queued), and otherwise the count stays 2 with 1 queued.
  for (const Case c : {Case{15, 1, 3, 0, 0}, Case{15, 0, 2, 1, 1}, Case{15, 2, 2, 1, 1}, Case{56, 1, 3, 0, 0},
                       Case{56, 0, 2, 1, 1}, Case{56, 2, 2, 1, 1}}) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " mode " << c.mode);
    reset(b2Vec2(0.0f, 0.0f));
    const bool coin = c.type == 15;
    gd->setPlayer_checkpoints(c.mode);
    if (coin) {
      gd->setRace_coins_count(2);
      gd->setRace_all_coins_count(9);
    } else {
      gd->setRace_pumpkins_count(2);
      gd->setRace_all_pumpkins_count(9);
    }
    auto prop =
        addProp(*gd, *world, c.type, b2Vec2(0.0f, 0.0f), coin ? physics::kFixtureCoin : physics::kFixturePumpkin);
    touch(prop);
    processPickupContacts(*gd, services.sound());
    EXPECT_EQ(coin ? gd->race_coins_count() : gd->race_pumpkins_count(), c.count);
    EXPECT_EQ(coin ? gd->race_coins_queued_count() : gd->race_pumpkins_queued_count(), c.queued);
    // The other kind is left as it was.
    EXPECT_EQ(coin ? gd->race_pumpkins_count() : gd->race_coins_count(), 0);
    EXPECT_EQ(coin ? gd->race_pumpkins_queued_count() : gd->race_coins_queued_count(), 0);
    EXPECT_EQ(gd->removed_coins_queue_size(), c.queueSize);
    // The prop lands in exactly one list, removed_coins when committed and the queue when waiting,
    // so the two sizes add up to 1.
    EXPECT_EQ(gd->removed_coins_size(), 1 - c.queueSize);
    // The bubble shows count plus queued: 3 + 0 in mode 1 and 2 + 1 otherwise.
    EXPECT_EQ(getBubble(*gd, 0).line1, "3/9");  // the same total either way
  }
}

// The percent is the lifetime total over 5000, capped at 100: a total of 1 gives 0.02, 4999 gives
// 99.98, and 5000 and beyond give 100. With le_can_edit set the coin is not added and the percent
// stays 0.
TEST_F(PickupsTest, TheCoinAchievementFollowsTheLifetimeTotalUpTo5000) {
  struct Case {
    std::int32_t before;
    bool ownLevel;
    std::int32_t after;
    float percent;
  };
  const Case cases[] = {
      {0, false, 1, 0.02f},        {4998, false, 4999, 99.98f}, {4999, false, 5000, 100.0f},
      {7000, false, 7001, 100.0f}, {10, true, 10, 0.0f},  // the editor's own level counts nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    reset(b2Vec2(0.0f, 0.0f));
    // The achievement table is rebuilt for each case so percents from earlier cases do not carry
    // over.
    gd->initAchievements();
    gd->setTotal_coins_collected(c.before);
    gd->setLe_can_edit(c.ownLevel);
    touch(addProp(*gd, *world, 15, b2Vec2(0.0f, 0.0f), physics::kFixtureCoin));
    processPickupContacts(*gd, services.sound());
    EXPECT_EQ(gd->total_coins_collected(), c.after);
    EXPECT_NEAR(achievementPercent("achievement.mac.collect_5000_coins"), c.percent, 1e-3f);
  }
  // An unofficial downloaded level neither.
  reset(b2Vec2(0.0f, 0.0f));
  gd->setOnline_unofficial_level(1);
  touch(addProp(*gd, *world, 15, b2Vec2(0.0f, 0.0f), physics::kFixtureCoin));
  processPickupContacts(*gd, services.sound());
  EXPECT_EQ(gd->total_coins_collected(), 0);
}

// A can sets the fuel to -60 with one pickup sound, one cheer and a HUD message. A second can,
// taken after 10 ticks have burnt, moves -10 to -70, adding another 60, with only the pickup
// sound.
TEST_F(PickupsTest, ASecondNitroCanWhileBurningAddsSixtyTicksWithoutASecondCheer) {
  gd->setPlayer_character(1);
  auto first = addProp(*gd, *world, 17, b2Vec2(0.0f, 0.0f), physics::kFixtureNitro);
  auto second = addProp(*gd, *world, 17, b2Vec2(0.0f, 1.0f), physics::kFixtureNitro);
  touch(first);
  processPickupContacts(*gd, services.sound());
  EXPECT_EQ(gd->nitro_fuel_amount(), -60.0f);
  EXPECT_EQ(sound.calls, (std::vector<std::string>{"sfx 13 0.5 0", "voice 1 29 1.5 0"}));
  EXPECT_EQ(getHudMessage(*gd), "NITRO PICKED UP!");
  EXPECT_TRUE(first->removed);
  EXPECT_EQ(first->bBody, nullptr);

  // Contacts are cleared so the first can's uid is not processed again together with the second.
  gd->clearContacts();
  sound.calls.clear();
  gd->setNitro_fuel_amount(-10.0f);  // some of it burnt
  touch(second);
  processPickupContacts(*gd, services.sound());
  EXPECT_EQ(gd->nitro_fuel_amount(), -70.0f);
  EXPECT_EQ(sound.calls, std::vector<std::string>{"sfx 13 0.5 0"});
}

TEST_F(PickupsTest, NitroCheersNeverRepeatAndFollowTheCharacter) {
  struct Case {
    std::int32_t character;
    std::int32_t lastVoice;
    std::vector<std::uint32_t> draws;
    const char* voice;  // null: silent
    std::int32_t remembered;
  };
  const Case cases[] = {
      {0, -1, {2}, "voice 0 31 1.5 0", 2},
      {3, 0, {0, 0, 1}, "voice 3 30 1.5 0", 1},  // 0 again is drawn anew
      {2, 1, {1, 0}, "voice 2 23 1.5 0", 0},     // two voices from 23
      {4, -1, {3}, "voice 4 24 1.5 0", 1},       // 3 mod 2
      {5, -1, {1}, nullptr, 1},                  // the sixth rider has no voices
  };
  // Each case sets a remembered voice and a scripted draw list; a draw equal to the remembered
  // voice is drawn again, and the draw that is kept is remembered even when nothing plays, as for
  // character 5.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.character);
    reset(b2Vec2(0.0f, 0.0f));
    sound.calls.clear();
    gd->setRandomSource(scriptedDraws(c.draws));
    gd->setPlayer_character(c.character);
    gd->riderVoices().nitroVoice = c.lastVoice;
    touch(addProp(*gd, *world, 17, b2Vec2(0.0f, 0.0f), physics::kFixtureNitro));
    processPickupContacts(*gd, services.sound());
    if (c.voice) {
      EXPECT_EQ(sound.count("voice"), 1);
      EXPECT_EQ(sound.calls.back(), c.voice);
    } else {
      EXPECT_EQ(sound.count("voice"), 0);
    }
    EXPECT_EQ(gd->riderVoices().nitroVoice, c.remembered);
  }
}

// A -60 amount burns one unit per tick and spawns two flame particles each tick, so 60 ticks end
// at 0 with 120 particles, and a 61st tick adds none.
TEST_F(PickupsTest, OneCanBurnsForSixtyRidingTicks) {
  buildGroundAndBike();
  gd->setControls_enabled(true);
  gd->setNitro_fuel_amount(-60.0f);
  for (int t = 0; t < 60; ++t) updateNitroFlame(*gd);
  EXPECT_EQ(gd->nitro_fuel_amount(), 0.0f);
  EXPECT_EQ(gd->particle_count(), 120);  // two flame particles a tick
  updateNitroFlame(*gd);
  EXPECT_EQ(gd->particle_count(), 120);
}

// The frame is expected to get a thrust of 5 along its angle minus π/2, plus 2.5 on x, and the
// back wheel that thrust divided by 1.1; the fuel goes from -5 to -4 for the one tick.
TEST_F(PickupsTest, NitroPushesTheFrameAlongItsHeadingAndTheBackWheelByAShare) {
  for (const float angle : {0.0f, 0.4f, -2.5f}) {
    SCOPED_TRACE(angle);
    reset(b2Vec2(0.0f, 0.0f));
    b2Body* frame = looseBox(*world, b2Vec2(1.0f, 2.0f), angle);
    b2Body* wheel = looseBox(*world, b2Vec2(-3.0f, 5.0f));
    gd->setMainBody(frame);
    gd->setBackWheelBody(wheel);
    gd->setControls_enabled(true);
    gd->setNitro_fuel_amount(-5.0f);
    updateNitroFlame(*gd);
    EXPECT_EQ(gd->nitro_fuel_amount(), -4.0f);

    // At angle 0, phi is -π/2 and the thrust is (0, -5).
    const float phi = angle - static_cast<float>(M_PI) / 2.0f;
    const b2Vec2 thrust(5.0f * std::cos(phi), 5.0f * std::sin(phi));
    // One tiny step turns both pushes into velocity.
    const float dt = 1e-4f;
    world->Step(dt, 1, 1);
    // Both boxes start at rest, so mass times velocity over dt gives the force the tick applied.
    const b2Vec2 frameForce = frame->GetMass() / dt * frame->GetLinearVelocity();
    const b2Vec2 wheelForce = wheel->GetMass() / dt * wheel->GetLinearVelocity();
    EXPECT_NEAR(frameForce.x, thrust.x + 2.5f, 0.01f);
    EXPECT_NEAR(frameForce.y, thrust.y, 0.01f);
    EXPECT_NEAR(wheelForce.x, thrust.x / 1.1f, 0.01f);
    EXPECT_NEAR(wheelForce.y, thrust.y / 1.1f, 0.01f);
  }
}

// Before the start the flame shows two particles, but the fuel does not count down. After the
// finish, even with controls on, or after a crash, there are no particles, and no case pushes the
// frame.
TEST_F(PickupsTest, NitroStopsCountingWithoutControlsAndStopsForGoodAtTheFinishOrACrash) {
  struct Case {
    const char* name;
    bool controls, finished, crashed;
    float amount;
    std::int32_t particles;
  };
  const Case cases[] = {
      {"before the start", false, false, false, -30.0f, 2},  // flames, does not count
      {"after the finish", false, true, false, -30.0f, 0},
      {"finished, controls still on", true, true, false, -30.0f, 0},
      {"crashed", true, false, true, -30.0f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset(b2Vec2(0.0f, 0.0f));
    b2Body* frame = looseBox(*world, b2Vec2(0.0f, 0.0f));
    gd->setMainBody(frame);
    gd->setControls_enabled(c.controls);
    gd->setIsFinished(c.finished);
    gd->setIsCrashed(c.crashed);
    gd->setNitro_fuel_amount(-30.0f);
    updateNitroFlame(*gd);
    EXPECT_EQ(gd->nitro_fuel_amount(), c.amount);
    EXPECT_EQ(gd->particle_count(), c.particles);
    EXPECT_EQ(forceOn(*world, frame).Length(), 0.0f);
  }
}

// A pumpkin touched twice smashes once: one sound at 1.5, stored in the replay at 3.0; seven
// pieces of three particle types with seven particle replay frames; and a "1/4 PUMPKINS" bubble
// whose blue value differs from the coin's.
TEST_F(PickupsTest, APumpkinIsSmashedIntoSevenPieces) {
  gd->setRandomSource(scriptedDraws({2}));
  gd->setRace_all_pumpkins_count(4);
  auto pumpkin = addProp(*gd, *world, 56, b2Vec2(1.0f, 2.0f), physics::kFixturePumpkin);
  b2Body* body = pumpkin->bBody;
  touch(pumpkin);
  touch(pumpkin);
  processPickupContacts(*gd, services.sound());

  EXPECT_EQ(sound.calls, std::vector<std::string>{"sfx 55 1.5 0"});
  EXPECT_EQ(getSfxReplayFrame(*gd, 0, 0).sfx_volume, 3.0f);
  EXPECT_TRUE(pumpkin->removed);
  EXPECT_FALSE(bodyAlive(*world, body));
  EXPECT_EQ(gd->race_pumpkins_queued_count(), 1);
  EXPECT_EQ(gd->removed_coins_queue_size(), 1);  // pumpkins share the coin queue
  EXPECT_EQ(gd->total_pumpkins_collected(), 1);
  EXPECT_EQ(particleTypes(*gd), (std::vector<std::int32_t>{100, 100, 100, 100, 101, 101, 102}));
  EXPECT_EQ(getParticleReplayFrameCount(*gd, 0), 7);
  const bubble b = getBubble(*gd, 0);
  EXPECT_EQ(b.line1, "1/4");
  EXPECT_EQ(b.line2, "PUMPKINS");
  EXPECT_EQ((std::vector<int>{b.c_r, b.c_g, b.c_b}), (std::vector<int>{242, 208, 136}));
}

TEST_F(PickupsTest, APumpkinWithoutABodyIsSmashedWhereItWasPlaced) {
  auto pumpkin = addProp(*gd, *world, 56, b2Vec2(1.0f, 2.0f), physics::kFixturePumpkin, b2_staticBody, false);
  touch(pumpkin);
  processPickupContacts(*gd, services.sound());
  EXPECT_TRUE(pumpkin->removed);
  // Seven pieces still spawn when the prop has no body.
  ASSERT_EQ(gd->particle_count(), 7);
  // Lowest draws: jitter -0.1 on both axes around (-p.y, -p.x) = (-2, -1).
  const GameVec3 first = getParticlePosition(*gd, 0);
  EXPECT_NEAR(first.x, -2.1f, 1e-4f);
  EXPECT_NEAR(first.y, -0.9f, 1e-4f);
}

// The first touch on this ice prop (type 5, texture 3, texture change allowed) plays one crack
// sound and starts a 0.5 countdown; the second touch in the same step adds nothing.
TEST_F(PickupsTest, IceCracksAtTheFirstTouchOnly) {
  gd->setRandomSource(scriptedDraws({1}));
  auto ice = addProp(*gd, *world, 5, b2Vec2(0.0f, 0.0f));
  ice->can_change_texture = true;
  ice->texture_id = 3;
  touch(ice);
  touch(ice);
  processPickupContacts(*gd, services.sound());
  EXPECT_EQ(sound.calls, std::vector<std::string>{"sfx 71 1 0"});
  EXPECT_TRUE(ice->to_remove);
  EXPECT_FLOAT_EQ(ice->remove_timer, 0.5f);
  EXPECT_FALSE(ice->removed);  // it shatters when the countdown ends

  // Kinds that are never ice, and a variant that is not.
  for (std::int32_t type : {15, 16, 17, 30, 56, 57}) {
    SCOPED_TRACE(type);
    reset(b2Vec2(0.0f, 0.0f));
    sound.calls.clear();
    // Each type gets the same texture setup as the ice prop, so only the type differs.
    auto e = addProp(*gd, *world, type, b2Vec2(0.0f, 0.0f));
    e->can_change_texture = true;
    e->texture_id = 3;
    touch(e);
    processPickupContacts(*gd, services.sound());
    EXPECT_EQ(sound.count("sfx 7"), 0);
    // The 0.5 countdown is what ice gets, so any other timer value means the prop did not crack.
    EXPECT_NE(e->remove_timer, 0.5f);
  }
}

TEST_F(PickupsTest, AnimalsCallAndStayAndDelayedBreakPropsStartTheirCountdown) {
  gd->setRandomSource(scriptedDraws({1}));
  auto sheep = addProp(*gd, *world, 30, b2Vec2(0.0f, 0.0f));
  auto moose = addProp(*gd, *world, 32, b2Vec2(0.0f, 1.0f));
  auto breaker = addProp(*gd, *world, 57, b2Vec2(0.0f, 2.0f));
  touch(sheep);
  touch(moose);
  touch(breaker);
  processPickupContacts(*gd, services.sound());
  EXPECT_EQ(sound.calls, (std::vector<std::string>{"sfx 67 0.5 0", "sfx 69 0.5 0"}));
  EXPECT_FALSE(sheep->removed);
  EXPECT_FALSE(moose->removed);
  EXPECT_TRUE(breaker->to_remove);
  EXPECT_FLOAT_EQ(breaker->remove_timer, 2.0f);
  EXPECT_FALSE(breaker->removed);
}

// Touching type 59 with actual_luid 28 is expected to unlock entry 28, remove the prop, play the
// pickup sound and spawn a 40-particle burst whose last particle has texture 95.
TEST_F(PickupsTest, TheGoldenFigureIsFoundWithABurst) {
  gd->initGoldenPellinos();
  gd->setActual_luid(28);
  auto figure = addProp(*gd, *world, 59, b2Vec2(0.0f, 0.0f), physics::kFixtureGoldenFigure);
  touch(figure);
  processPickupContacts(*gd, services.sound());
  EXPECT_TRUE(gd->isGoldenPellinoUnlocked(28));
  EXPECT_TRUE(figure->removed);
  EXPECT_EQ(sound.calls, std::vector<std::string>{"sfx 13 0.5 0"});
  EXPECT_EQ(getBubble(*gd, 0).line1, "GOLDEN");
  EXPECT_EQ(getBubble(*gd, 0).line2, "PELLINO");
  EXPECT_EQ(gd->particle_count(), 40);
  EXPECT_EQ(getParticleTextureId(*gd, 39), 95);
}

// A contact for a prop already marked removed, and one for uid 12345 that matches no prop, must
// change nothing: no sound, no queued coin, and the removed coin keeps its body.
TEST_F(PickupsTest, ContactsNamingNothingOrSomethingGoneDoNothing) {
  auto coin = addProp(*gd, *world, 15, b2Vec2(0.0f, 0.0f), physics::kFixtureCoin);
  coin->removed = true;
  touch(coin);
  gd->addContact(12345);
  processPickupContacts(*gd, services.sound());
  EXPECT_TRUE(sound.calls.empty());
  EXPECT_EQ(gd->race_coins_queued_count(), 0);
  EXPECT_NE(coin->bBody, nullptr);
}

}  // namespace
}  // namespace ridingtest
