// The whole-game tests' channel without its pipes: the tick clock's frames, input stamped for
// a tick and handed to the SDL event translation at that tick, waits on the game's state,
// and what it refuses.
#include "app/TestChannel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/FrameLoop.h"
#include "game/state/GameData.h"
#include "game/state/GameStates.h"

namespace {

using Kind = platform::InputEvent::Kind;

// Counts ticks and frames; the first tick answers false, as the renderer's start-up does.
class CountingTarget : public FrameLoop::Target {
 public:
  int ticks = 0;
  int draws = 0;
  bool update() override { return ++ticks > 1; }
  void draw() override { ++draws; }
};

TEST(TickClock, EveryFrameAfterTheFirstRunsExactlyItsPaceOfTicks) {
  for (int pace : {1, 3, 5, 15}) {
    TickClock clock;
    clock.setPace(pace);
    CountingTarget target;
    FrameLoop loop(clock, target);
    loop.frame();
    EXPECT_EQ(loop.ticks(), 0) << pace;
    // The second frame comes half a tick short of a whole frame (pace 1: no tick yet).
    loop.frame();
    const std::int64_t after2 = loop.ticks();
    EXPECT_EQ(after2, pace - 1) << pace;
    for (int frame = 1; frame <= 2000; ++frame) {
      loop.frame();
      ASSERT_EQ(loop.ticks(), after2 + frame * pace) << "pace " << pace << ", frame " << frame;
    }
  }
}

TEST(TickClock, APaceChangedOnTheWayTakesEffectFromTheNextFrame) {
  TickClock clock;
  CountingTarget target;
  FrameLoop loop(clock, target);
  loop.frame();
  loop.frame();
  loop.frame();
  const std::int64_t before = loop.ticks();
  clock.setPace(1);
  loop.frame();
  EXPECT_EQ(loop.ticks(), before + 1);
  clock.setPace(7);
  loop.frame();
  EXPECT_EQ(loop.ticks(), before + 8);
}

struct ChannelTest : ::testing::Test {
  std::unique_ptr<GameData> gd = std::make_unique<GameData>();
  TickClock clock;
  std::int64_t ticks = 10;
  bool quit = false;
  bool networkBusy = false;
  std::vector<platform::InputEvent> delivered;
  platform::Input input;
  std::unique_ptr<TestChannel> channel;

  void SetUp() override {
    TestChannel::Shell shell;
    shell.ticks = [this] { return ticks; };
    shell.loaded = [] { return true; };
    shell.windowHeight = [] { return 800; };
    shell.deliver = [this](const std::vector<platform::InputEvent>& e) {
      delivered.insert(delivered.end(), e.begin(), e.end());
    };
    shell.screen = [] { return std::string("game state 3, tab 0."); };
    shell.shown = [] { return std::string("game_state 3, alert Quit Game."); };
    shell.requestQuit = [this] { quit = true; };
    shell.networkBusy = [this] { return networkBusy; };
    channel = std::make_unique<TestChannel>(*gd, clock, std::move(shell));
  }
  // Ticks up to and including `last`, each with its stamped input first.
  void tickTo(std::int64_t last) {
    while (ticks < last) {
      ++ticks;
      channel->beforeTick(ticks, input);
    }
  }
};

TEST_F(ChannelTest, InputStampedForATickReachesTheGameRightBeforeThatTick) {
  EXPECT_EQ(channel->command("at +2 down 100 300"), "ok 12");
  EXPECT_EQ(channel->command("at 13 move 120 310"), "ok 13");
  EXPECT_EQ(channel->command("at +5 up 120 310"), "ok 15");
  tickTo(11);
  EXPECT_TRUE(delivered.empty());
  tickTo(12);
  ASSERT_EQ(delivered.size(), 1u);
  // Window points from the top left become the game's, from the bottom left.
  EXPECT_EQ(delivered[0], (platform::InputEvent{Kind::MouseDown, 0, 100.0f, 500.0f, 1}));
  tickTo(15);
  ASSERT_EQ(delivered.size(), 3u);
  EXPECT_EQ(delivered[1], (platform::InputEvent{Kind::MouseDragged, 0, 120.0f, 490.0f, 1}));
  EXPECT_EQ(delivered[2].kind, Kind::MouseUp);
}

// A key that types brings SDL's text input with it, as a real key does; the text fields
// take only that.
TEST_F(ChannelTest, KeysAndTextGoThroughTheGamesKeyTranslation) {
  EXPECT_EQ(channel->command("at +1 key Left"), "ok 12");
  // From tick 13, each key down one tick and up the next: the last up on tick 20.
  EXPECT_EQ(channel->command("text +3 Ab 1"), "ok 20");
  EXPECT_EQ(channel->command("at 21 key BackSpace"), "ok 22");
  EXPECT_EQ(channel->command("at 23 key shift+2"), "ok 24");
  EXPECT_EQ(channel->command("at 25 key ctrl+a"), "ok 26");
  tickTo(26);
  const std::vector<platform::InputEvent> want = {
      {Kind::KeyDown, platform::kKeyLeftArrow},
      {Kind::KeyUp, platform::kKeyLeftArrow},
      {Kind::KeyDown, 'A'},
      {Kind::Typed, 'A'},
      {Kind::KeyUp, 'A'},
      {Kind::KeyDown, 'b'},
      {Kind::Typed, 'b'},
      {Kind::KeyUp, 'b'},
      {Kind::KeyDown, ' '},
      {Kind::Typed, ' '},
      {Kind::KeyUp, ' '},
      {Kind::KeyDown, '1'},
      {Kind::Typed, '1'},
      {Kind::KeyUp, '1'},
      {Kind::KeyDown, platform::kKeyDelete},
      {Kind::Typed, platform::kKeyDelete},
      {Kind::KeyUp, platform::kKeyDelete},
      {Kind::Typed, '@'},  // a shifted digit is no key of the game's, but it types its sign
      {Kind::KeyUp, '2'},  // releases of keys whose press the game never had, as Input gives them
      {Kind::KeyUp, 'a'},  // (Control+A types nothing)
  };
  EXPECT_EQ(delivered, want);
}

TEST_F(ChannelTest, WaitsAnswerWhenTheStateHoldsAtAFramesEnd) {
  gd->setGame_state(kStateMainMenu);
  // Already true: answered at once, and the game does not run on.
  EXPECT_EQ(channel->command("wait game_state=3"), "ok tick 10");
  EXPECT_FALSE(channel->running());
  EXPECT_EQ(channel->command("wait game_state=4 menu_levels_tab>=1"), "");
  EXPECT_TRUE(channel->running());
  tickTo(15);
  gd->setGame_state(kStateLevelSelect);
  EXPECT_EQ(channel->frameEnded(), std::nullopt);
  gd->setMenu_levels_tab(2);
  tickTo(20);
  EXPECT_EQ(channel->frameEnded(), "ok tick 20");
  EXPECT_FALSE(channel->running());
  // Texts, whole matches of a pattern, the shell's own names.
  EXPECT_EQ(channel->command("wait shown~game_state%203,%20alert%20.*"), "ok tick 20");
  EXPECT_EQ(channel->command("wait screen=game%20state%203,%20tab%200."), "ok tick 20");
  EXPECT_EQ(channel->command("get game_state tick shown"), "ok 4 20 game_state%203,%20alert%20Quit%20Game.");
}

// A reply from a server comes in the wall clock's time: while a request is under way, the
// frames of a wait take at least the time of their ticks, so a wait's bound in game time is
// as long for the server. (Only a lower bound: a loaded machine makes it longer, never
// shorter.)
TEST_F(ChannelTest, AWaitKeepsTheWallClocksPaceWhileTheNetworkIsBusy) {
  networkBusy = true;
  gd->setGame_state(kStateMainMenu);
  EXPECT_EQ(channel->command("wait game_state=9 within 30"), "");
  const auto start = std::chrono::steady_clock::now();
  int frames = 0;
  std::optional<std::string> reply;
  while (!reply) {
    tickTo(ticks + clock.pace());
    reply = channel->frameEnded();
    ++frames;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(reply, "error tick 40: still game_state=3");
  // Every frame before the last held for its 5 ticks (a thirtieth of a second each).
  EXPECT_EQ(frames, 6);
  EXPECT_GE(seconds, (frames - 1) * 5 / 30.0);
}

TEST_F(ChannelTest, AWaitThatNeverComesTrueEndsAfterItsTicksWithWhatItSaw) {
  gd->setGame_state(kStateMainMenu);
  EXPECT_EQ(channel->command("wait game_state=9 within 30"), "");
  tickTo(39);
  EXPECT_EQ(channel->frameEnded(), std::nullopt);
  tickTo(40);
  EXPECT_EQ(channel->frameEnded(), "error tick 40: still game_state=3");
  EXPECT_EQ(channel->command("run 5"), "");
  tickTo(45);
  EXPECT_EQ(channel->frameEnded(), "ok tick 45");
}

// Only the frame a command's answer follows is looked at (and drawn): a run's last, a wait's
// first that holds, or the one it gives up on; the frames on the way are not.
TEST_F(ChannelTest, OnlyTheFrameAnAnswerFollowsIsLookedAt) {
  gd->setGame_state(kStateMainMenu);
  EXPECT_TRUE(channel->looksAtThisFrame());
  EXPECT_EQ(channel->command("run 10"), "");
  for (std::int64_t frameEnd : {15, 19}) {
    tickTo(frameEnd);
    EXPECT_FALSE(channel->looksAtThisFrame()) << frameEnd;
    EXPECT_EQ(channel->frameEnded(), std::nullopt);
  }
  tickTo(20);
  EXPECT_TRUE(channel->looksAtThisFrame());
  EXPECT_EQ(channel->frameEnded(), "ok tick 20");

  EXPECT_EQ(channel->command("wait game_state=4 shown~.*alert%20Quit.*"), "");
  tickTo(25);
  EXPECT_FALSE(channel->looksAtThisFrame());
  EXPECT_EQ(channel->frameEnded(), std::nullopt);
  gd->setGame_state(kStateLevelSelect);
  tickTo(30);
  EXPECT_TRUE(channel->looksAtThisFrame());
  EXPECT_EQ(channel->frameEnded(), "ok tick 30");

  // A pattern that is no expression never holds: looked at only where the wait gives up.
  EXPECT_EQ(channel->command("wait shown~(unclosed within 10"), "");
  tickTo(35);
  EXPECT_FALSE(channel->looksAtThisFrame());
  tickTo(40);
  EXPECT_TRUE(channel->looksAtThisFrame());
  EXPECT_EQ(channel->frameEnded().value_or("").rfind("error tick 40: still shown=", 0), 0u);
}

TEST_F(ChannelTest, RefusesWhatItCannotDo) {
  const std::string refused[] = {
      "at 10 down 1 1",           // that tick has run
      "at +0 down 1 1",           // so has this one
      "at +1 down 1",             // no y
      "at +1 down -4 5",          // not a window point
      "at +1 key NoSuchKeyName",  // no such key
      "at +1 key hyper+a",        // no such modifier
      "at +1 jump",               // no such event
      "at +999999999 down 1 1",   // too far ahead
      "text +1 a-b",              // no key for '-'
      "wait nothing_like_it=1",   // no such field
      "wait game_state",          // no condition
      "run 0",
      "pace 16",
      "get no_such_field",
      "launch",
  };
  for (const std::string& line : refused) {
    EXPECT_EQ(channel->command(line).rfind("error", 0), 0u) << line;
  }
  EXPECT_FALSE(channel->running());
  tickTo(20);
  EXPECT_TRUE(delivered.empty());
}

TEST_F(ChannelTest, QuitAsksTheShellAndRunsOn) {
  EXPECT_EQ(channel->command("quit"), "ok");
  EXPECT_TRUE(quit);
  EXPECT_TRUE(channel->running());
  tickTo(100);
  EXPECT_EQ(channel->frameEnded(), std::nullopt);
}

TEST(TestChannelOption, IsTakenOnlyWithItsFolder) {
  const char* with[] = {"rallyvane", "--test-channel", "/tmp/x"};
  const char* without[] = {"rallyvane", "--test-channel"};
  const char* other[] = {"rallyvane", "--fullscreen"};
  EXPECT_EQ(testChannelFolder(3, with), "/tmp/x");
  EXPECT_EQ(testChannelFolder(2, without), "");
  EXPECT_EQ(testChannelFolder(2, other), "");
}

}  // namespace
