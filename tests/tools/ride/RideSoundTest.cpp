// A short scripted ride through the game's own update with the real sound: the level is
// loaded after a stretch of menu music, the throttle is held, and leaning back flips the bike
// into a crash. OpenAL Soft's loopback device mixes what the game played one tick of frames
// after each tick, so the figures do not depend on the machine's speed; the recording must
// hold the engine from the level's start and the crash at the tick the script caused it, and
// the mix must never clip.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/GameAudio.h"
#include "tests/sound/SoundTestSupport.h"
#include "tools/harness/HeadlessGame.h"

namespace {

TEST(RideSound, TheEngineAndTheCrashAreHeardAtTheTicksOfTheRideThatCausedThem) {
  const std::string resources = RV_RESOURCES_DIR;
  ASSERT_TRUE(std::filesystem::exists(resources + "/myResources/sfx/bike_engine_idle.caf")) << resources;
  constexpr int kMenuTicks = 30;   // menu music only, before the level is loaded
  constexpr int kLeanFrom = 10;    // ride ticks: the throttle from 0, leaning back from here
  constexpr int kRideTicks = 100;  // the crash comes well before the end
  constexpr double kTick = 1.0 / 30.0;

  // A tick is rendered after the tick's work, so what a tick started is heard from its
  // first frame on: tick n (counted over the whole run) begins at n / 30 s.
  soundtest::LoopbackRecorder r;
  int crashTick = -1;
  {
    soundtest::LogCatcher log;
    HeadlessGame::Options options;
    options.resources = resources;
    options.sound = true;
    options.soundLoopback = true;
    HeadlessGame game(options);
    ASSERT_NE(game.audio(), nullptr);
    ASSERT_TRUE(game.audio()->hasDevice());
    ASSERT_TRUE(game.startUp());
    // Every file of the game's sound tables loaded.
    for (const std::string& line : log.lines) EXPECT_EQ(line.find("Unable to load sound"), std::string::npos) << line;

    const auto tick = [&]() { return game.tick() && r.render(game.audio()->system()); };
    for (int t = 0; t < kMenuTicks; ++t) ASSERT_TRUE(tick());

    const std::string level = game.root() + "/flat.dat";
    ASSERT_TRUE(writeHarnessLevel("flat", level));
    ASSERT_EQ(game.loadLevel(level, 0), 0);
    for (int t = 0; t < kRideTicks; ++t) {
      if (t == 0) game.keyDown(game.gd().key_accelerate());
      if (t == kLeanFrom) game.keyDown(game.gd().key_lean_backward());
      ASSERT_TRUE(tick());
      if (crashTick < 0 && game.gd().isCrashed()) crashTick = t;
    }
  }
  ASSERT_GE(crashTick, 0) << "the ride did not crash";

  const double loadedAt = kMenuTicks * kTick;
  const double crashAt = (kMenuTicks + crashTick) * kTick;
  const double endAt = r.seconds();
  const double music = r.levelDb(loadedAt - 0.7, loadedAt - 0.05);
  const double engine = r.levelDb(loadedAt + 0.3, crashAt - 0.1);
  const double crash = r.levelDb(crashAt, crashAt + 0.4);
  const double after = r.levelDb(crashAt + 1.5, endAt);
  std::printf("crash at ride tick %d; level dBFS: menu music %.1f, engine %.1f, crash %.1f, after %.1f; peak %.3f\n",
              crashTick, music, engine, crash, after, static_cast<double>(r.peak));
  // The engine is heard over the music from the level's start (it adds at least as much as
  // the music plays: 3 dB); the crash is at least as loud as the riding engine and stands well
  // over the quiet that follows it (the engine is gone after the crash); before the level
  // there is music alone.
  EXPECT_GT(engine, music + 3.0);
  EXPECT_GT(crash, engine - 1.0);
  EXPECT_GT(crash, after + 6.0);
  EXPECT_LT(after, engine - 3.0);
  // Several effects at once (engine loops, the engine-down sample, two crowd reactions, the
  // bike falling apart, knocks) stay below full scale.
  EXPECT_LT(r.peak, 0.999f);
}

}  // namespace
