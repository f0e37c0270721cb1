// Air time and wheelie statistics, flips counted at landing, their bubble, message and
// lines, and the take-off line with its cool-down.
#include <cmath>

#include "game/update/GamePhases.h"
#include "game/world/Player.h"
#include "tests/game/update/RaceResultsSupport.h"

namespace ridingtest {
namespace {

constexpr float kTurn = 6.2831853f;

class AirTimeAndFlipsTest : public RaceResultsFixture {
 protected:
  void SetUp() override {
    RaceResultsFixture::SetUp();
    setAngle(0.0f);
    wheels(true, true);
    update();
  }
  void update() { trackAirTimeAndFlips(*gd, tick); }
  void wheels(bool front, bool back) {
    gd->setFront_wheel_down_life(front ? 3 : 0);
    gd->setBack_wheel_down_life(back ? 3 : 0);
  }
  // The heading as the player record keeps it, within a half turn either way.
  void setAngle(float a) {
    a = std::remainder(a, kTurn);
    gd->player()->angle = a;
  }
  // Takes off, turns `turns` (positive backward: the heading falls) in small steps, lands
  // on the back wheel.
  void jump(float turns) {
    const float base = gd->player()->angle;
    wheels(false, false);
    update();
    const int steps = static_cast<int>(std::ceil(std::fabs(turns) * 40.0f));
    for (int i = 1; i <= steps; ++i) {
      setAngle(base - turns * kTurn * static_cast<float>(i) / static_cast<float>(steps));
      update();
    }
    wheels(false, true);
    update();
  }

  GameTick tick = tickWith(services);
};

TEST_F(AirTimeAndFlipsTest, LandingsCountFlips) {
  struct Case {
    const char* name;
    float turns;
    std::int32_t character;
    std::int32_t backQueued, frontQueued;
    const char* hud;  // "" for none
    const char* line1;
    const char* line2;
    const char* voice;  // "" for none
  };
  for (const Case c : {
           Case{"0.6 turn back", 0.6f, 0, 1, 0, "BACKFLIP!", "1x", "BACKFLIP", "voice 0 18 1.5 0"},
           Case{"1.4 turns back", 1.4f, 0, 2, 0, "", "2x", "BACKFLIPS", "voice 0 19 1.5 0"},
           // Up to 2.75 pi (1.375 turns) a landing is one flip with its message, though it
           // turned past a whole turn; past it, the turns rounded up.
           Case{"1.1 turns back", 1.1f, 0, 1, 0, "BACKFLIP!", "1x", "BACKFLIP", "voice 0 18 1.5 0"},
           Case{"1.35 turns forward", -1.35f, 1, 0, 1, "FRONTFLIP!", "1x", "FRONTFLIP", "voice 1 18 1.5 0"},
           Case{"1.39 turns forward", -1.39f, 1, 0, 2, "", "2x", "FRONTFLIPS", "voice 1 19 1.5 0"},
           Case{"2.1 turns back", 2.1f, 0, 3, 0, "", "3x", "BACKFLIPS", "voice 0 19 1.5 0"},
           Case{"0.6 turn forward", -0.6f, 3, 0, 1, "FRONTFLIP!", "1x", "FRONTFLIP", "voice 3 18 1.5 0"},
           Case{"2.2 turns forward", -2.2f, 2, 0, 3, "", "3x", "FRONTFLIPS", "voice 2 11 1.5 0"},
           Case{"deep voice, one", 0.6f, 4, 1, 0, "BACKFLIP!", "1x", "BACKFLIP", "voice 4 10 1.5 0"},
           Case{"no voice", 0.6f, 5, 1, 0, "BACKFLIP!", "1x", "BACKFLIP", ""},
           Case{"not half a turn", 0.45f, 0, 0, 0, "", nullptr, nullptr, ""},
       }) {
    SCOPED_TRACE(c.name);
    restart();
    SetUp();
    sound.calls.clear();
    gd->setControls_enabled(false);  // no take-off line
    gd->setPlayer_character(c.character);
    jump(c.turns);
    EXPECT_EQ(gd->race_backflip_queued_count(), c.backQueued);
    EXPECT_EQ(gd->race_frontflip_queued_count(), c.frontQueued);
    EXPECT_EQ(gd->total_backflips(), c.backQueued);
    EXPECT_EQ(gd->total_frontflips(), c.frontQueued);
    EXPECT_EQ(gd->race_backflip_count(), 0);  // mode 0: final at the next checkpoint
    EXPECT_EQ(getHudMessage(*gd), c.hud);
    EXPECT_EQ(logged(std::string("[INFO] ") + c.hud), *c.hud != '\0');
    const bubble* b = findBubble(c.backQueued > 0 ? 2 : 3);
    ASSERT_EQ(b != nullptr, c.line1 != nullptr);
    if (b) {
      EXPECT_EQ(b->line1, c.line1);
      EXPECT_EQ(b->line2, c.line2);
      EXPECT_EQ(b->c_r + b->c_g + b->c_b, 3 * 255);
      EXPECT_EQ(b->time_to_live, 30);
    }
    EXPECT_EQ(voices(), *c.voice ? std::vector<std::string>{c.voice} : std::vector<std::string>{});
    // Every landing starts the next jump afresh.
    EXPECT_EQ(gd->jump_angle_total(), 0.0f);
    EXPECT_FALSE(gd->inAir());
  }
}

TEST_F(AirTimeAndFlipsTest, AFlipGoalShowsTheProgress) {
  editLevel([](level_info& info) {
    info.goal_type[0][0] = 6;
    info.goal_type[0][1] = 3;
    info.goal_value[0][1] = 3.0f;
  });
  jump(0.6f);
  ASSERT_NE(findBubble(2), nullptr);
  EXPECT_EQ(found.line1, "1/3");
  EXPECT_EQ(found.line2, "BACKFLIPS");
  gd->setRace_backflip_count(1);  // committed at a checkpoint
  jump(1.4f);
  ASSERT_NE(findBubble(2), nullptr);
  EXPECT_EQ(found.line1, "4/3");
}

TEST_F(AirTimeAndFlipsTest, CheckpointModeOneCommitsAtOnce) {
  gd->setPlayer_checkpoints(1);
  jump(0.6f);
  jump(-0.6f);
  EXPECT_EQ(gd->race_backflip_count(), 1);
  EXPECT_EQ(gd->race_backflip_queued_count(), 0);
  EXPECT_EQ(gd->race_frontflip_count(), 1);
  EXPECT_EQ(gd->race_frontflip_queued_count(), 0);
}

TEST_F(AirTimeAndFlipsTest, TestRidesAndUnofficialLevelsCountOnlyInTheRace) {
  gd->setLe_can_edit(true);
  jump(0.6f);
  gd->setLe_can_edit(false);
  gd->setOnline_unofficial_level(12);
  jump(0.6f);
  EXPECT_EQ(gd->race_backflip_queued_count(), 2);
  EXPECT_EQ(gd->total_backflips(), 0);
}

TEST_F(AirTimeAndFlipsTest, ACrashOrTheFinishInTheAirCountsNothing) {
  gd->setIsCrashed(true);
  jump(0.6f);
  gd->setIsCrashed(false);
  gd->setIsFinished(true);
  jump(-0.6f);
  EXPECT_EQ(gd->race_backflip_queued_count() + gd->race_frontflip_queued_count(), 0);
  EXPECT_EQ(gd->jump_angle_total(), 0.0f);
  EXPECT_FALSE(gd->inAir());
}

TEST_F(AirTimeAndFlipsTest, ATurnAcrossTheHalfTurnCountsTheShortWayRound) {
  wheels(false, false);
  setAngle(-2.9f);
  update();
  const float before = gd->jump_angle_total();
  gd->player()->angle = -3.3f + kTurn;  // 0.4 rad further back, written on the other side
  update();
  EXPECT_NEAR(gd->jump_angle_total() - before, 0.4f, 1e-4f);
}

TEST_F(AirTimeAndFlipsTest, TheTakeOffLineWaitsForItsCoolDown) {
  gd->setRandomSource(scriptedDraws({2, 1, 0}));  // cool-down 2 x 30 + 150 ticks, then line 1
  wheels(false, false);
  update();
  EXPECT_TRUE(gd->inAir());
  EXPECT_EQ(voices(), (std::vector<std::string>{"voice 0 24 1.5 0"}));
  EXPECT_EQ(gd->riderVoices().takeOffCooldown, 210);
  EXPECT_EQ(gd->riderVoices().takeOffPick, 1);

  // The cool-down runs only while a wheel is down.
  for (int i = 0; i < 50; ++i) update();
  EXPECT_EQ(gd->riderVoices().takeOffCooldown, 210);
  wheels(true, true);
  for (int i = 0; i < 209; ++i) update();
  EXPECT_EQ(gd->riderVoices().takeOffCooldown, 1);
  wheels(false, false);
  update();
  EXPECT_EQ(voices().size(), 1u);  // still cooling down
  wheels(true, true);
  update();
  EXPECT_EQ(gd->riderVoices().takeOffCooldown, 0);
  wheels(false, false);
  update();  // draws 0: cool-down 150, and line 0 (not the last one, 1)
  EXPECT_EQ(voices().size(), 2u);
  EXPECT_EQ(voices().back(), "voice 0 23 1.5 0");
  EXPECT_EQ(gd->replay_sfx_size(), 2);

  // Without controls the cool-down reloads but nothing is said.
  gd->riderVoices().takeOffCooldown = 0;
  gd->setControls_enabled(false);
  wheels(true, true);
  update();
  wheels(false, false);
  update();
  EXPECT_EQ(voices().size(), 2u);
  EXPECT_EQ(gd->riderVoices().takeOffCooldown, 150);
}

TEST_F(AirTimeAndFlipsTest, StatisticsCountWhileTheControlsAreOn) {
  wheels(true, false);
  update();
  wheels(false, true);
  update();
  update();
  wheels(false, false);
  update();  // take-off: in the air from the next tick
  update();
  EXPECT_EQ(gd->total_front_wheelie_time(), 1);
  EXPECT_EQ(gd->total_back_wheelie_time(), 2);
  EXPECT_EQ(gd->total_time_in_air(), 1);
  gd->setControls_enabled(false);
  update();
  EXPECT_EQ(gd->total_time_in_air(), 1);
}

TEST_F(AirTimeAndFlipsTest, TheLevelUnlockAnimationEndsAfterThirtyOneTicks) {
  gd->setAnimate_level_unlock(true);
  gd->setLevel_unlock_slot_id(4);
  for (int i = 0; i < 30; ++i) update();
  EXPECT_EQ(gd->level_unlock_timer(), 30);
  update();
  EXPECT_FALSE(gd->animate_level_unlock());
  EXPECT_EQ(gd->level_unlock_timer(), 0);
  EXPECT_EQ(gd->level_unlock_slot_id(), -1);
}

}  // namespace
}  // namespace ridingtest
