// The riding tick's counters, its position frames and its order.
#include <algorithm>
#include <string>
#include <vector>

#include "game/world/Replay.h"
#include "tests/game/state/TestSupport.h"
#include "tests/game/update/RidingTestSupport.h"

namespace ridingtest {
namespace {

using RidingTickTest = RidingFixture;

TEST_F(RidingTickTest, PositionFramesFollowTheReplayStep) {
  buildGroundAndBike();
  gd->setControls_enabled(true);
  gd->setReplay_step(3);
  for (int i = 0; i < 10; ++i) runRidingTick(*gd, services);
  EXPECT_EQ(gd->game_frame_count(), 10);
  std::vector<std::int32_t> times;
  for (std::int32_t i = 0; i < gd->replay_position_size(); ++i) times.push_back(gd->replay_position_at(i)->frame_time);
  EXPECT_EQ(times, (std::vector<std::int32_t>{1, 3, 6, 9}));

  // A step below 1 records every tick instead of dividing by zero.
  gd->setReplay_step(0);
  runRidingTick(*gd, services);
  EXPECT_EQ(gd->replay_position_at(gd->replay_position_size() - 1)->frame_time, 11);
}

TEST_F(RidingTickTest, CountersByRaceState) {
  buildGroundAndBike();
  runRidingTick(*gd, services);  // waiting for the start: no clock
  EXPECT_EQ(gd->game_frame_count(), 0);
  EXPECT_EQ(gd->replay_position_size(), 0);

  gd->setControls_enabled(true);
  gd->setCamera_mode(true);
  runRidingTick(*gd, services);
  EXPECT_EQ(gd->game_frame_count(), 0);

  gd->setCamera_mode(false);
  runRidingTick(*gd, services);
  runRidingTick(*gd, services);
  EXPECT_EQ(gd->game_frame_count(), 2);
  EXPECT_EQ(gd->game_fade_timer(), 2);

  gd->setIsCrashed(true);
  gd->setIsFinished(true);
  runRidingTick(*gd, services);
  EXPECT_EQ(gd->game_frame_count(), 2);
  EXPECT_EQ(gd->game_crash_timer(), 1);
  EXPECT_EQ(gd->game_finished_timer(), 1);
}

// The ride's word on how it goes, each once: the start waits for the first key, a crash is
// told apart from one past the finish, and a restarted ride says it is under way again.
TEST_F(RidingTickTest, TheRideLogsItsStartAndItsCrashOnce) {
  LogCapture log;
  buildGroundAndBike();
  const auto rideLines = [&log] {
    std::vector<std::string> lines;
    std::copy_if(log.lines.begin(), log.lines.end(), std::back_inserter(lines),
                 [](const std::string& l) { return l.rfind("[INFO] Ride: ", 0) == 0; });
    return lines;
  };
  runRidingTick(*gd, services);  // waiting for the first key
  runRidingTick(*gd, services);
  EXPECT_TRUE(rideLines().empty());

  gd->setControls_enabled(true);
  for (int i = 0; i < 3; ++i) runRidingTick(*gd, services);
  gd->setIsCrashed(true);
  for (int i = 0; i < 3; ++i) runRidingTick(*gd, services);
  EXPECT_EQ(rideLines(), (std::vector<std::string>{"[INFO] Ride: under way", "[INFO] Ride: crashed"}));

  // Restarted, then off past the finish line.
  log.lines.clear();
  gd->setIsCrashed(false);
  gd->setGame_crash_timer(0);
  gd->setGame_frame_count(0);
  runRidingTick(*gd, services);
  gd->setIsFinished(true);
  gd->setIsCrashed(true);
  runRidingTick(*gd, services);
  runRidingTick(*gd, services);
  EXPECT_EQ(rideLines(), (std::vector<std::string>{"[INFO] Ride: under way", "[INFO] Ride: crashed past the finish"}));
}

TEST_F(RidingTickTest, WithoutAFrameOnlyTheCountersRun) {
  gd->setControls_enabled(true);
  gd->setWas_impact(true);
  runRidingTick(*gd, services);
  EXPECT_EQ(gd->game_frame_count(), 1);
  EXPECT_TRUE(gd->was_impact());  // the step's flag clearing never ran
  EXPECT_TRUE(sound.calls.empty());
}

TEST_F(RidingTickTest, ARaceOnFlatGroundRollsForwardWithTheThrottle) {
  buildGroundAndBike();
  gd->setControls_enabled(true);
  for (int i = 0; i < 30; ++i) runRidingTick(*gd, services);  // settle
  const float startY = gd->mainBody()->GetPosition().y;
  gd->setAcc_down(true);
  for (int i = 0; i < 90; ++i) runRidingTick(*gd, services);
  // Forward along the level is -y in the physics frame.
  EXPECT_LT(gd->mainBody()->GetPosition().y, startY - 3.0f);
  EXPECT_FALSE(gd->isCrashed());
  EXPECT_LT(std::fabs(gd->player()->angle), 0.5f);
  EXPECT_GT(gd->total_distance_driven(), 300);
}

}  // namespace
}  // namespace ridingtest
