// The frame loop: fixed 1/30 s ticks from a virtual clock, the carried remainder, the
// one-second cap, and the extra draw after a tick that did not run; the pacer that holds
// the loop to 60 frames a second where the display does not.
#include "app/FrameLoop.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Records "u" for each update and "d" for each draw; the first `noUpdates` updates answer
// false.
class RecordingTarget : public FrameLoop::Target {
 public:
  std::string log;
  int noUpdates = 0;
  bool update() override {
    log += "u";
    if (noUpdates > 0) {
      --noUpdates;
      return false;
    }
    return true;
  }
  void draw() override { log += "d"; }
};

struct FrameLoopTest : ::testing::Test {
  platform::ManualClock clock;
  RecordingTarget target;
  FrameLoop loop{clock, target};
};

TEST_F(FrameLoopTest, FirstFrameSeesNoTimeEvenOnAClockStartingAtZero) {
  clock.t = 0.0;
  loop.frame();
  EXPECT_EQ(target.log, "d");
  EXPECT_TRUE(loop.started());
  EXPECT_EQ(loop.timeLeftOverForUpdate(), 0.0);

  // A clock that is not at zero on the first frame does not count its reading as elapsed.
  platform::ManualClock late;
  late.t = 1234.5;
  RecordingTarget t2;
  FrameLoop loop2(late, t2);
  loop2.frame();
  EXPECT_EQ(t2.log, "d");
}

TEST_F(FrameLoopTest, TicksFollowTheAccumulatedTime) {
  struct Case {
    double elapsed;
    const char* log;  // of the second frame
    double left;
  };
  const Case cases[] = {
      {1.0 / 30.0, "d", 1.0 / 30.0},     // exactly one tick's time: not above it, no tick
      {0.05, "ud", 0.05 - 1.0 / 30.0},   // one tick, remainder carried
      {0.09, "uud", 0.09 - 2.0 / 30.0},  // two ticks
      {0.0, "d", 0.0},
  };
  for (const Case& c : cases) {
    platform::ManualClock clk;
    RecordingTarget t;
    FrameLoop l(clk, t);
    l.frame();
    t.log.clear();
    clk.t += c.elapsed;
    l.frame();
    EXPECT_EQ(t.log, c.log) << c.elapsed;
    EXPECT_NEAR(l.timeLeftOverForUpdate(), c.left, 1e-12) << c.elapsed;
  }
}

TEST_F(FrameLoopTest, RemainderCarriesIntoTheNextFrame) {
  loop.frame();
  target.log.clear();
  clock.t += 0.02;  // 0.02: no tick
  loop.frame();
  clock.t += 0.02;  // 0.04: one tick, 0.00666 left
  loop.frame();
  EXPECT_EQ(target.log, "dud");
  EXPECT_NEAR(loop.timeLeftOverForUpdate(), 0.04 - 1.0 / 30.0, 1e-12);
}

TEST_F(FrameLoopTest, AStallRunsExactlyThirtyTicksThenOneDraw) {
  loop.frame();
  target.log.clear();
  clock.t += 5.0;
  loop.frame();
  EXPECT_EQ(target.log, std::string(30, 'u') + "d");
  EXPECT_GE(loop.timeLeftOverForUpdate(), 0.0);
  EXPECT_LT(loop.timeLeftOverForUpdate(), 1e-9);
  EXPECT_EQ(loop.ticks(), 30);
}

TEST_F(FrameLoopTest, ATickThatDidNotRunIsDrawnAtOnce) {
  target.noUpdates = 1;
  loop.frame();
  clock.t += 0.05;
  loop.frame();
  EXPECT_EQ(target.log,
            "d"
            "udd");  // the start-up tick's own draw, then the frame's
  clock.t += 0.04;
  loop.frame();
  EXPECT_EQ(target.log,
            "dudd"
            "ud");
  EXPECT_EQ(loop.draws(), 4);
}

// The pacer on a virtual clock: each loop iteration's work moves the clock, and the sleeper
// moves it by what was asked plus how late the thread wakes.
TEST(FramePacerTest, SleepsOnlyWhatIsLeftOfEachFrame) {
  constexpr double f = FramePacer::kFrameSeconds;
  struct Case {
    const char* what;
    std::vector<double> work;  // seconds each iteration's frame takes
    double wakesLate;
    std::vector<double> sleeps;  // asked for after each iteration's frame
  };
  const Case cases[] = {
      {"quick frames", {0.005, 0.005, 0.005, 0.005}, 0.0, {0.0, f - 0.005, f - 0.005, f - 0.005}},
      {"frames slower than the rate", {0.03, 0.03, 0.03}, 0.0, {0.0, 0.0, 0.0}},
      // No burst of unpaced frames after a stall: the schedule restarts from the late frame.
      {"one late frame", {0.005, 0.1, 0.005, 0.005}, 0.0, {0.0, 0.0, f - 0.005, f - 0.005}},
      // A thread that wakes 2 ms late sleeps that much less next time: the rate holds.
      {"late wake-ups", {0.005, 0.005, 0.005, 0.005}, 0.002, {0.0, f - 0.005, f - 0.007, f - 0.007}},
  };
  for (const Case& c : cases) {
    platform::ManualClock clock;
    std::vector<double> asked;
    FramePacer pacer(clock, [&](double s) {
      asked.push_back(s);
      clock.t += s + c.wakesLate;
    });
    std::vector<double> sleeps;
    for (double w : c.work) {
      clock.t += w;
      const std::size_t before = asked.size();
      pacer.wait();
      sleeps.push_back(asked.size() > before ? asked.back() : 0.0);
    }
    ASSERT_EQ(sleeps.size(), c.sleeps.size()) << c.what;
    double total = 0.0;
    for (std::size_t i = 0; i < sleeps.size(); ++i) {
      EXPECT_NEAR(sleeps[i], c.sleeps[i], 1e-12) << c.what << ", iteration " << i;
      total += sleeps[i];
    }
    EXPECT_NEAR(pacer.sleptSeconds(), total, 1e-12) << c.what;
  }
}

TEST(FramePacerTest, QuickFramesRunAtTheRateNotFaster) {
  platform::ManualClock clock;
  FramePacer pacer(clock, [&](double s) { clock.t += s; });
  for (int i = 0; i < 61; ++i) {
    clock.t += 0.001;
    pacer.wait();
  }
  // 60 frames' time after the first: one second, not 61 ms.
  EXPECT_NEAR(clock.t, 0.001 + 1.0, 1e-9);
}
}  // namespace

TEST(FramePacerTest, TheFrameRateLimitReadsOnlyAWholeNumberInRange) {
  const std::pair<const char*, int> cases[] = {
      {nullptr, 0},
      {"", 0},
      {"10", 10},
      {"1", 1},
      {"1000", 1000},
      {"0", 0},
      {"-5", 0},
      {"1001", 0},
      {"10fps", 0},
      {" 10", 10},
      {"abc", 0},
      {"1e3", 0},
      {"99999999999999999999", 0},
  };
  for (const auto& [text, fps] : cases) {
    EXPECT_EQ(maxFramesPerSecondFromEnvironment(text), fps) << (text ? text : "(unset)");
  }
}
