// Props whose countdown ran out (ice shatters, the rest explode and push what is near) and
// the bike's explosion tearing props loose.
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "game/world/Replay.h"
#include "tests/game/update/RaceEffectsTestSupport.h"

namespace ridingtest {
namespace {

// Each test starts from a world reset with a zero vector and controls enabled.
// CountdownsRunOnlyWhileTheRaceRuns shows why controls matter: removal timers only advance while
// riding or after the finish.
class ExplosionsTest : public RidingFixture {
 protected:
  void SetUp() override {
    RidingFixture::SetUp();
    reset(b2Vec2(0.0f, 0.0f));
    gd->setControls_enabled(true);
  }
  // One riding tick's share of the work: the contacts of the step, then the countdowns.
  void tick() {
    // The order matters. Contacts recorded with addContact are handled and then cleared, so each
    // touch is processed once, and only after that does updateRemovedElements advance the
    // countdowns.
    processPickupContacts(*gd, services.sound());
    gd->clearContacts();
    updateRemovedElements(*gd, services.sound());
  }
  // Counts every current particle of the given type, including any made before the step under
  // test.
  std::int32_t countType(std::int32_t type) {
    const auto types = particleTypes(*gd);
    return static_cast<std::int32_t>(std::count(types.begin(), types.end(), type));
  }
};

TEST_F(ExplosionsTest, IceShattersFifteenTicksAfterTheTouch) {
  auto ice = addProp(*gd, *world, 5, b2Vec2(1.0f, 1.0f));
  ice->can_change_texture = true;
  ice->texture_id = 3;
  b2Body* body = ice->bBody;
  gd->addContact(ice->uid);
  // Tick 0 records the touch. The loop then checks that ticks 1 to 14 leave the ice standing, and
  // the fifteenth tick after the touch must remove it.
  tick();  // the touch
  for (int t = 1; t < 15; ++t) {
    tick();
    ASSERT_FALSE(ice->removed) << "tick " << t;
  }
  // Counted from here so only the shatter's particles are measured: 11 = 6 of type 103 + 3 of 104
  // + 2 of 105.
  const std::int32_t particlesBefore = gd->particle_count();
  tick();
  EXPECT_TRUE(ice->removed);
  // The body is destroyed in the world and the element's pointer cleared, so nothing keeps a
  // destroyed body.
  EXPECT_FALSE(bodyAlive(*world, body));
  EXPECT_EQ(ice->bBody, nullptr);
  EXPECT_EQ(gd->particle_count() - particlesBefore, 11);
  EXPECT_EQ(countType(103), 6);
  EXPECT_EQ(countType(104), 3);
  EXPECT_EQ(countType(105), 2);
  EXPECT_EQ(sound.count("sfx 9"), 0);  // ice makes no explosion
  // The removal also lands in the replay as one pickup frame.
  EXPECT_EQ(getPickupReplayFrameCount(*gd, 0), 1);
}

TEST_F(ExplosionsTest, ADelayedBreakPropExplodesWithPiecesAndSetsOffItsNeighbour) {
  // Every random draw returns 3, which fixes the sounds and the particle list seen at the first
  // blast.
  gd->setRandomSource(scriptedDraws({3}));
  // A row 3 apart: each is within the blast of the one before.
  auto first = addProp(*gd, *world, 57, b2Vec2(0.0f, 0.0f));
  auto second = addProp(*gd, *world, 57, b2Vec2(0.0f, 3.0f));
  auto third = addProp(*gd, *world, 57, b2Vec2(0.0f, 6.0f));
  // Only the first prop is touched; the other two can only be set off by a neighbour's blast.
  gd->addContact(first->uid);
  int tickFirst = -1, tickSecond = -1, tickThird = -1;
  // Bounded at 200 ticks so a chain that never reaches the third prop ends instead of looping
  // forever. With 60 ticks per link, the props go off at ticks 60, 120 and 180.
  for (int t = 0; t < 200 && tickThird < 0; ++t) {
    tick();
    if (first->removed && tickFirst < 0) tickFirst = t;
    if (second->removed && tickSecond < 0) tickSecond = t;
    if (third->removed && tickThird < 0) tickThird = t;
    // Checked only on the tick the first prop goes off, before any neighbour adds its own sounds
    // and particles.
    if (t == tickFirst) {
      EXPECT_EQ(sound.calls, (std::vector<std::string>{"sfx 12 1 0", "crowd 0.8", "crowd 0.8"}));
      // The replay stores this sound's volume as 2.0.
      EXPECT_EQ(getSfxReplayFrame(*gd, 0, 0).sfx_volume, 2.0f);
      // Flash, fire, smoke and sparks, then the pieces.
      EXPECT_EQ(particleTypes(*gd), (std::vector<std::int32_t>{1,   1,   1,   1,   1,   1,   2,   2,   2,   2,  100,
                                                               100, 100, 100, 100, 100, 101, 101, 101, 102, 102}));
      // to_remove marks the neighbour as set off. Its own countdown then runs the full 60 ticks,
      // which is why the props go off 60 apart rather than all at once.
      EXPECT_TRUE(second->to_remove);
      EXPECT_FALSE(third->to_remove);  // 6 away: out of reach
    }
  }
  EXPECT_EQ(tickFirst, 60);
  EXPECT_EQ(tickSecond - tickFirst, 60);
  EXPECT_EQ(tickThird - tickSecond, 60);
}

TEST_F(ExplosionsTest, TheBlastPushesDynamicBodiesByDistanceAndNeverAtFour) {
  struct Case {
    b2Vec2 offset;
    float force;
  };
  // The force falls off linearly with distance d from the centre, as 130 × (1 − d/4). For example,
  // d = 2 gives 65 and d = 3 gives 32.5, while 4 and beyond give nothing.
  const Case cases[] = {
      {b2Vec2(0.0f, 0.0f), 130.0f}, {b2Vec2(0.0f, 2.0f), 65.0f},
      {b2Vec2(-3.0f, 0.0f), 32.5f}, {b2Vec2(0.0f, 4.0f), 0.0f},  // exactly at the radius: untouched
      {b2Vec2(0.0f, -5.0f), 0.0f},
  };
  const b2Vec2 center(1.0f, 1.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset.y);
    reset(b2Vec2(0.0f, 0.0f));
    gd->setControls_enabled(true);
    auto barrel = addProp(*gd, *world, 5, center, physics::kFixtureBarrel);
    // A zero timer makes the barrel go off within this single update call.
    setElementRemovedTimerById(*gd, barrel->uid, 0.0f);
    b2Body* box = looseBox(*world, center + c.offset);
    updateRemovedElements(*gd, services.sound());
    EXPECT_TRUE(barrel->removed);
    const b2Vec2 f = forceOn(*world, box);
    // The relative tolerance covers float rounding, and the small absolute term lets the
    // zero-force cases compare against 0.
    EXPECT_NEAR(f.Length(), c.force, c.force * 1e-3f + 1e-4f);
    if (c.force > 0.0f) {
      // Away from a point 2 below the centre.
      const b2Vec2 from = center - b2Vec2(2.0f, 0.0f);
      const float a = std::atan2(c.offset.y + center.y - from.y, c.offset.x + center.x - from.x);
      EXPECT_NEAR(f.x / f.Length(), std::cos(a), 1e-3f);
      EXPECT_NEAR(f.y / f.Length(), std::sin(a), 1e-3f);
      // A pushed box also gets some spin; an untouched one keeps exactly zero angular velocity.
      EXPECT_GT(std::fabs(box->GetAngularVelocity()), 0.0f);  // and a spin
    } else {
      EXPECT_EQ(box->GetAngularVelocity(), 0.0f);
    }
  }
}

TEST_F(ExplosionsTest, CountdownsRunOnlyWhileTheRaceRuns) {
  struct Case {
    const char* name;
    bool controls, finished, cameraMode;
    bool runs;
  };
  // The countdown runs while riding or after the finish, but not before the start or in camera
  // mode.
  const Case cases[] = {
      {"riding", true, false, false, true},
      {"after the finish", false, true, false, true},
      {"before the start", false, false, false, false},
      {"camera mode", true, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset(b2Vec2(0.0f, 0.0f));
    gd->setControls_enabled(c.controls);
    gd->setRace_finished(c.finished);
    gd->setCamera_mode(c.cameraMode);
    auto e = addProp(*gd, *world, 57, b2Vec2(0.0f, 0.0f));
    setElementRemovedTimerById(*gd, e->uid, 1.0f);
    updateRemovedElements(*gd, services.sound());
    // One update takes 1/30 off a running timer, so 1.0 becomes about 0.9667; a stopped timer
    // stays at 1.0.
    EXPECT_NEAR(e->remove_timer, c.runs ? 1.0f - 1.0f / 30.0f : 1.0f, 1e-6f);
  }
}

TEST_F(ExplosionsTest, AnElementWithoutABodyStillGoesOff) {
  // The prop is static and created without a body, so the blast has to use the element's placed
  // position.
  auto e = addProp(*gd, *world, 5, b2Vec2(2.0f, 0.0f), physics::kFixtureBarrel, b2_staticBody, false);
  b2Body* box = looseBox(*world, b2Vec2(2.0f, 1.0f));
  setElementRemovedTimerById(*gd, e->uid, 0.0f);
  updateRemovedElements(*gd, services.sound());
  EXPECT_TRUE(e->removed);
  // The box sits 1 from the placed position (2, 0), so the force is 130 × (1 − 1/4) = 97.5.
  EXPECT_NEAR(forceOn(*world, box).Length(), 97.5f, 0.1f);  // 1 from its placed position
}

TEST_F(ExplosionsTest, ABarrelGoingOffBesideTheBikeThrowsTheBikeToo) {
  // The same tiny step with and without the blast: the difference is the blast's. (The
  // random spin on the light frame turns into motion through the wheel joints, so the
  // direction is not a clean signal here; that every part moved is.)
  struct Motion {
    b2Vec2 v;
    float w = 0.0f;
  };
  // parts[0] holds the motions without the blast and parts[1] those with it, one entry per bike
  // part, in the same order.
  std::vector<Motion> parts[2];
  for (int blast = 0; blast < 2; ++blast) {
    reset(b2Vec2(0.0f, 0.0f));
    gd->setControls_enabled(true);
    buildGroundAndBike();
    const b2Vec2 frameAt = gd->mainBody()->GetPosition();
    auto barrel = addProp(*gd, *world, 5, frameAt + b2Vec2(0.0f, 1.5f), physics::kFixtureBarrel);
    // Only the second run arms the barrel.
    if (blast) setElementRemovedTimerById(*gd, barrel->uid, 0.0f);
    updateRemovedElements(*gd, services.sound());
    EXPECT_EQ(barrel->removed, blast == 1);
    // A tiny step with one velocity and one position iteration, so the two runs differ mainly by
    // the blast's forces.
    world->Step(1e-4f, 1, 1);
    for (b2Body* part : {gd->mainBody(), gd->frontWheelBody(), gd->backWheelBody()}) {
      parts[blast].push_back({part->GetLinearVelocity(), part->GetAngularVelocity()});
    }
  }
  for (std::size_t k = 0; k < parts[0].size(); ++k) {
    SCOPED_TRACE(k);
    // Linear and angular change are summed, so each of the three parts must have moved by more
    // than 0.1 in one way or the other.
    const float moved = (parts[1][k].v - parts[0][k].v).Length() + std::fabs(parts[1][k].w - parts[0][k].w);
    EXPECT_GT(moved, 0.1f);
  }
}

// The frame is a loose box at the origin and the impact-explode flag is set; LogCapture gathers
// the log lines the tests check.
class BikeExplosionTest : public ExplosionsTest {
 protected:
  void SetUp() override {
    ExplosionsTest::SetUp();
    frame = looseBox(*world, b2Vec2(0.0f, 0.0f));
    gd->setMainBody(frame);
    gd->setWas_impact_explode(true);
  }
  b2Body* frame = nullptr;
  LogCapture log;
};

TEST_F(BikeExplosionTest, AtMostTwentyFivePropsAreTornLoose) {
  std::vector<std::shared_ptr<myElement>> props;
  // Thirty props on a circle of radius 2 around the frame, at angles 0 to 5.8 rad in steps of 0.2,
  // all close enough to qualify.
  for (int k = 0; k < 30; ++k) {
    const float a = static_cast<float>(k) * 0.2f;
    props.push_back(addProp(*gd, *world, 5, b2Vec2(2.0f * std::cos(a), 2.0f * std::sin(a))));
  }
  explodeAndSpawnDynamicProps(*gd, services.sound());
  int loose = 0;
  for (const auto& e : props) {
    if (e->dynamic) {
      ++loose;
      EXPECT_TRUE(e->exploded);
      EXPECT_EQ(e->bBody->GetType(), b2_dynamicBody);
      // A torn-loose prop gets a dynamic body with density 0.3 and is woken so it moves at once.
      EXPECT_FLOAT_EQ(e->bBody->GetFixtureList()->GetDensity(), 0.3f);
      EXPECT_TRUE(e->bBody->IsAwake());
    } else {
      EXPECT_EQ(e->bBody->GetType(), b2_staticBody);
    }
  }
  // Only 25 of the 30 qualifying props are torn loose; the other five keep their static bodies.
  EXPECT_EQ(loose, 25);
  EXPECT_EQ(log.lines.back(), "Added 25 dynamic props");
  EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "Adding dynamic prop, tempe.type: 5"), 25);
  EXPECT_EQ(sound.calls, (std::vector<std::string>{"sfx 9 1 0", "crowd 0.8", "crowd 0.8"}));
  EXPECT_EQ(gd->particle_count(), 1 + 3 + 3 + 8);
}

TEST_F(BikeExplosionTest, WhichPropsQualifyAndWhichKeepTheirBody) {
  struct Case {
    std::int32_t type;
    std::int32_t code;
    float distance;
    bool marked;
    bool madeDynamic;
  };
  // marked means the dynamic and exploded flags are set; madeDynamic means the body itself became
  // dynamic. Types 28, 56 and 57 are marked but keep a static body, a coin code and a distance of
  // 4 are not marked, and neither are types 8, 11, 14, 24 and 58.
  const Case cases[] = {
      {5, physics::kFixtureStaticSolid, 1.0f, true, true},    {5, physics::kFixtureBarrel, 1.0f, true, true},
      {5, physics::kFixtureCheckpoint, 1.0f, true, true},     {5, physics::kFixtureBomb, 1.0f, true, true},
      {5, physics::kFixtureCoin, 1.0f, false, false},  // a code the blast leaves alone
      {5, physics::kFixtureStaticSolid, 4.0f, false, false},  {28, physics::kFixtureBomb, 1.0f, true, false},
      {56, physics::kFixtureStaticSolid, 1.0f, true, false},  {57, physics::kFixtureStaticSolid, 1.0f, true, false},
      {8, physics::kFixtureStaticSolid, 1.0f, false, false},  {11, physics::kFixtureCheckpoint, 1.0f, false, false},
      {14, physics::kFixtureStaticSolid, 1.0f, false, false}, {24, physics::kFixtureStaticSolid, 1.0f, false, false},
      {58, physics::kFixtureCheckpoint, 1.0f, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " code " << c.code << " at " << c.distance);
    reset(b2Vec2(0.0f, 0.0f));
    gd->setMainBody(looseBox(*world, b2Vec2(0.0f, 0.0f)));
    gd->setWas_impact_explode(true);
    auto e = addProp(*gd, *world, c.type, b2Vec2(0.0f, c.distance), c.code);
    explodeAndSpawnDynamicProps(*gd, services.sound());
    EXPECT_EQ(e->dynamic, c.marked);
    EXPECT_EQ(e->exploded, c.marked);
    EXPECT_EQ(e->bBody->GetType(), c.madeDynamic ? b2_dynamicBody : b2_staticBody);
    // A body left alone keeps its density of 1.0.
    EXPECT_FLOAT_EQ(e->bBody->GetFixtureList()->GetDensity(), c.madeDynamic ? 0.3f : 1.0f);
  }
}

TEST_F(BikeExplosionTest, BodiesWithoutAnElementAreSkippedAndNotCounted) {
  std::vector<std::shared_ptr<myElement>> props;
  for (int k = 0; k < 25; ++k) props.push_back(addProp(*gd, *world, 5, b2Vec2(1.0f, 0.1f * k)));
  // Made last, so they come first in the world's body list: a static box carrying a
  // blastable code but no tag, and prop bodies whose uid names no element.
  for (int k = 0; k < 10; ++k) {
    b2BodyDef def;
    def.position = b2Vec2(-1.0f, 0.1f * k);
    // Odd k gets a prop tag whose uid 9000 + k names no element; even k gets no tag at all.
    if (k % 2) physics::setBodyTag(def, physics::BodyKind::Prop, 9000 + k);
    b2Body* body = world->CreateBody(&def);
    b2PolygonShape box;
    physics::makeBoxShape(0.1f, 0.1f, box);
    b2FixtureDef fixture;
    fixture.shape = &box;
    physics::setFixtureCode(fixture, physics::kFixtureStaticSolid);
    body->CreateFixture(&fixture);
  }
  explodeAndSpawnDynamicProps(*gd, services.sound());
  // All 25 real props are still torn loose, so the skipped bodies do not use up the limit of 25.
  for (const auto& e : props) EXPECT_TRUE(e->dynamic);
  EXPECT_EQ(log.lines.back(), "Added 25 dynamic props");
}

TEST_F(BikeExplosionTest, NothingWithoutAnExplosion) {
  // Without the flag, nothing is torn loose, no sound plays and no particle is made.
  gd->setWas_impact_explode(false);
  auto e = addProp(*gd, *world, 5, b2Vec2(1.0f, 0.0f));
  explodeAndSpawnDynamicProps(*gd, services.sound());
  EXPECT_FALSE(e->dynamic);
  EXPECT_TRUE(sound.calls.empty());
  EXPECT_EQ(gd->particle_count(), 0);
}

}  // namespace
}  // namespace ridingtest
