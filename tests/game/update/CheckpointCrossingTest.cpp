// Checkpoint gates crossed by the bike: the committed counters, the time at the gate, the
// comparison with the best run, the screen corners and the crashed rider's arms.
#include "game/state/GameStates.h"
#include "game/update/GamePhases.h"
#include "game/update/ScreenCoordinates.h"
#include "game/world/Checkpoints.h"
#include "tests/game/update/RaceResultsSupport.h"
#include "xt/Matrix4.h"

namespace ridingtest {
namespace {

class CheckpointCrossingTest : public RaceResultsFixture {
 protected:
  // A wheel in the gate frame (level x, y).
  static GamePoint frameOf(const b2Body* b) { return {-b->GetPosition().y, b->GetPosition().x}; }
  GamePoint middle() {
    const GamePoint f = frameOf(gd->frontWheelBody()), b = frameOf(gd->backWheelBody());
    return {(f.x + b.x) / 2.0f, (f.y + b.y) / 2.0f};
  }
  // A gate from `from` to `to` in the gate frame.
  void addGate(GamePoint from, GamePoint to) {
    ASSERT_TRUE(addCheckpoint(*gd, from.x, from.y, 90.0f, 100 + gd->checkpoint_count(), 11));
    checkpoint c = getCheckpoint(*gd, gd->checkpoint_count() - 1);
    c.end_point = to;
    setCheckpoint(*gd, gd->checkpoint_count() - 1, c);
  }
  // An upright gate through the middle of the wheelbase.
  void addGateAtBike() {
    const GamePoint m = middle();
    addGate({m.x, m.y + 2.0f}, {m.x, m.y - 2.0f});
  }
  void update() { updateCheckpointsAndCounters(*gd, tick); }
  bool checked(std::int32_t i) { return getCheckpoint(*gd, i).checked; }

  GameTick tick = tickWith(services);
};

TEST_F(CheckpointCrossingTest, AGateCrossedCommitsWhatWasCollectedAndKeepsItsTime) {
  addGateAtBike();
  addGateAtBike();  // two in one tick: the second commit adds nothing new
  const GamePoint m = middle();
  addGate({m.x + 5.0f, m.y + 2.0f}, {m.x + 5.0f, m.y - 2.0f});  // ahead of the bike
  gd->setRace_coins_count(1);
  gd->setRace_coins_queued_count(2);
  gd->setRace_pumpkins_queued_count(1);
  gd->setRace_backflip_count(1);
  gd->setRace_backflip_queued_count(2);
  gd->setRace_frontflip_queued_count(3);
  gd->removed_coins_queue_append(55);
  gd->animator()->setFrame(90);
  update();

  EXPECT_TRUE(checked(0));
  EXPECT_TRUE(checked(1));
  EXPECT_FALSE(checked(2));
  EXPECT_EQ(gd->last_checked_checkpoint(), 1);
  EXPECT_EQ(gd->race_coins_count(), 3);
  EXPECT_EQ(gd->race_pumpkins_count(), 1);
  EXPECT_EQ(gd->race_backflip_count(), 3);
  EXPECT_EQ(gd->race_frontflip_count(), 3);
  EXPECT_EQ(gd->race_backflip_queued_count(), 0);
  EXPECT_EQ(gd->race_coins_queued_count(), 0);
  EXPECT_EQ(gd->removed_coins_size(), 1);
  EXPECT_EQ(gd->removed_coins_queue_size(), 0);
  EXPECT_EQ(getCheckpointTimeFromQueue(*gd, 0), 3000);  // standing: the clock's time

  // A checked gate is not crossed again; a fast bike is credited up to a tick.
  gd->mainBody()->SetLinearVelocity(b2Vec2(0.0f, -25.0f));
  gd->setRace_coins_queued_count(4);
  update();
  EXPECT_EQ(gd->race_coins_count(), 3);
  uncheckCheckpoints(*gd);
  update();
  EXPECT_EQ(getCheckpointTimeFromQueue(*gd, 0), 2966);
}

TEST_F(CheckpointCrossingTest, AGateAlongTheWheelbaseIsCaughtByTheTurnedSegment) {
  const GamePoint f = frameOf(gd->frontWheelBody()), b = frameOf(gd->backWheelBody()), m = middle();
  // Nearly parallel to the wheelbase and a little above it: the wheelbase misses it.
  const GamePoint from{m.x - 0.2f, m.y + 0.2f}, to{m.x + 0.2f, m.y + 0.21f};
  float t = 0.0f;
  ASSERT_FALSE(segmentIntersection(from.x, from.y, to.x, to.y, f.x, f.y, b.x, b.y, &t));
  addGate(from, to);
  update();
  EXPECT_TRUE(checked(0));
}

TEST_F(CheckpointCrossingTest, NothingIsCrossedWhileCrashedOrOutsideARaceOrReplay) {
  addGateAtBike();
  gd->setIsCrashed(true);
  update();
  EXPECT_FALSE(checked(0));
  gd->setIsCrashed(false);
  gd->setGame_state(kStateEditor);
  update();
  EXPECT_FALSE(checked(0));
  gd->setGame_state(kStateReplay);  // a replay crosses its gates again
  update();
  EXPECT_TRUE(checked(0));
}

TEST_F(CheckpointCrossingTest, TheTimeAgainstTheBestRunShowsAsABubble) {
  struct Case {
    const char* name;
    std::int32_t mode;
    std::int32_t best;
    bool bubble;
    std::uint8_t r, g;
    const char* text;
    bool voice;
  };
  // The bike reaches the gate at 3000 ms.
  for (const Case c :
       {Case{"faster", 0, 3500, true, 150, 255, "-0.500", true},
        Case{"as fast", 1, 3000, true, 150, 255, "0.000", true},
        Case{"slower", 0, 2250, true, 255, 150, "+0.750", false}, Case{"never finished", 0, 0, false, 0, 0, "", false},
        Case{"no checkpoints mode", 2, 2500, false, 0, 0, "", false}}) {
    SCOPED_TRACE(c.name);
    restart();
    sound.calls.clear();
    gd->setPlayer_checkpoints(c.mode);
    editLevel([&](level_info& info) {
      for (auto& row : info.checkpoint_times) row[0] = c.best;
    });
    gd->animator()->setFrame(90);
    addGateAtBike();
    update();
    ASSERT_TRUE(checked(0));
    const bubble* b = findBubble(0);
    ASSERT_EQ(b != nullptr, c.bubble);
    if (b) {
      EXPECT_EQ(b->line1, c.text);
      EXPECT_EQ(b->line2, "");
      EXPECT_EQ(b->c_r, c.r);
      EXPECT_EQ(b->c_g, c.g);
      EXPECT_EQ(b->c_b, 150);
      EXPECT_EQ(b->time_to_live, 30);
      EXPECT_EQ(b->position.z, 10.0f);
    }
    EXPECT_EQ(voices().size(), c.voice ? 1u : 0u);
    EXPECT_EQ(gd->replay_sfx_size(), c.voice ? 1 : 0);
  }
}

TEST_F(CheckpointCrossingTest, TheSameLineNeverPlaysAtTwoGatesInARow) {
  gd->setRandomSource(scriptedDraws({1}));  // every draw the same
  editLevel([](level_info& info) {
    for (int i = 0; i < 3; ++i) info.checkpoint_times[0][i] = 99999;
  });
  for (int i = 0; i < 3; ++i) {
    addGateAtBike();
    update();
    uncheckCheckpoints(*gd);  // the gate is crossed again as the next one
    gd->checkpoints_clear();
    gd->setCheckpoint_count(0);
  }
  EXPECT_EQ(voices(), (std::vector<std::string>{"voice 0 21 1.5 0", "voice 0 22 1.5 0", "voice 0 21 1.5 0"}));

  // The deeper voices pick from five lines from 12 on; the sixth rider has none.
  sound.calls.clear();
  gd->setPlayer_character(2);
  addGateAtBike();
  update();
  EXPECT_EQ(voices(), (std::vector<std::string>{"voice 2 14 1.5 0"}));  // pick 1 was the last one
  gd->setPlayer_character(5);
  gd->checkpoints_clear();
  gd->setCheckpoint_count(0);
  addGateAtBike();
  update();
  EXPECT_EQ(voices().size(), 1u);
  EXPECT_EQ(gd->riderVoices().checkpointPick, 0);
}

TEST_F(CheckpointCrossingTest, TheScreenCornersReachWiderOnceCrashed) {
  gd->setScreen_max_x(1440);
  gd->setScreen_max_y(900);
  gd->setTouch_max_x(900);
  gd->setTouch_max_y(1440);
  Matrix4 projection{}, view{};
  projection.perspective(45.0f, 1440.0f / 900.0f, 1.0f, 1000.0f);
  view.lookAt({3, 4, 10}, {3, 4, 0}, {0, 1, 0});
  gd->setM_unrotated_plane_projection(projection.m);
  gd->setM_unrotated_view(view.m);
  gd->setM_view_unscaled(view.m);
  auto expectCorners = [&](float top, float bottom, float left, float right) {
    auto same = [&](GamePoint stored, GamePoint touch) {
      const GamePoint w = screenToWorldPoint(*gd, touch);
      EXPECT_EQ(stored.x, w.x);
      EXPECT_EQ(stored.y, w.y);
    };
    same(gd->screen_tl(), {top, left});
    same(gd->screen_bl(), {bottom, left});
    same(gd->screen_tr(), {top, right});
    same(gd->screen_br(), {bottom, right});
  };
  update();
  expectCorners(-140.0f, 980.0f, -300.0f, 1480.0f);
  EXPECT_NE(gd->screen_tl().x, gd->screen_br().x);
  gd->setIsCrashed(true);
  update();
  expectCorners(-348.0f, 1200.0f, -330.0f, 2100.0f);
  gd->setM_unrotated_plane_projection(nullptr);
  gd->setM_unrotated_view(nullptr);
  gd->setM_view_unscaled(nullptr);
}

TEST_F(CheckpointCrossingTest, ACrashedRiderNearlyAtRestLetsItsArmsGo) {
  b2BodyDef def;
  def.type = b2_dynamicBody;
  b2Body* torso = world->CreateBody(&def);
  b2Body* arm = world->CreateBody(&def);
  b2RevoluteJointDef joint;
  joint.Initialize(torso, arm, torso->GetPosition());
  joint.enableMotor = true;
  auto* shoulder = static_cast<b2RevoluteJoint*>(world->CreateJoint(&joint));
  gd->setRagdollBody(torso);
  gd->setRagdollArmR(shoulder);
  gd->setIsCrashed(true);
  gd->setDriverCreated(true);

  torso->SetLinearVelocity(b2Vec2(3.0f, 0.0f));
  update();
  EXPECT_TRUE(shoulder->IsMotorEnabled());
  torso->SetLinearVelocity(b2Vec2(2.9f, 0.0f));
  update();
  EXPECT_FALSE(shoulder->IsMotorEnabled());
  gd->setRagdollBody(nullptr);
  gd->setRagdollArmR(nullptr);
}

}  // namespace
}  // namespace ridingtest
