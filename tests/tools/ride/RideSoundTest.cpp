// A short scripted ride through the game's own update with the real sound: the level is
// loaded after a stretch of menu music, the throttle is held, and leaning back flips the bike
// into a crash. OpenAL Soft's wave-file writer records what the game played, in real time;
// the recording must hold the engine from the level's start and the crash at the tick the
// script caused it, and the mix must never clip.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/GameAudio.h"
#include "tests/sound/SoundTestSupport.h"
#include "tools/harness/HeadlessGame.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Recording {
  std::vector<float> mono;  // the two channels averaged
  float peak = 0.0f;        // the largest sample of either channel, full scale = 1
  int rate = 0;
};

Recording readRecording(const std::string& path) {
  Recording r;
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return r;
  std::vector<float> frames(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels));
  sf_readf_float(f, frames.data(), info.frames);
  sf_close(f);
  r.rate = info.samplerate;
  r.mono.resize(static_cast<std::size_t>(info.frames));
  for (std::size_t i = 0; i < r.mono.size(); ++i) {
    float sum = 0.0f;
    for (int c = 0; c < info.channels; ++c) {
      const float v = frames[i * static_cast<std::size_t>(info.channels) + static_cast<std::size_t>(c)];
      sum += v;
      r.peak = std::max(r.peak, std::fabs(v));
    }
    r.mono[i] = sum / static_cast<float>(info.channels);
  }
  return r;
}

// Mean power from `from` to `to` seconds, in dB below full scale.
double levelDb(const Recording& r, double from, double to) {
  const auto a = static_cast<std::size_t>(std::max(0.0, from) * r.rate);
  const auto b = std::min(r.mono.size(), static_cast<std::size_t>(std::max(0.0, to) * r.rate));
  if (b <= a) return -200.0;
  double sum = 0.0;
  for (std::size_t i = a; i < b; ++i) sum += static_cast<double>(r.mono[i]) * r.mono[i];
  return 10.0 * std::log10(sum / static_cast<double>(b - a) + 1e-20);
}

TEST(RideSound, TheEngineAndTheCrashAreHeardAtTheTicksOfTheRideThatCausedThem) {
  const std::string resources = RV_RESOURCES_DIR;
  ASSERT_TRUE(std::filesystem::exists(resources + "/myResources/sfx/bike_engine_idle.caf")) << resources;
  constexpr int kMenuTicks = 30;   // menu music only, before the level is loaded
  constexpr int kLeanFrom = 10;    // ride ticks: the throttle from 0, leaning back from here
  constexpr int kRideTicks = 100;  // the crash comes well before the end
  constexpr double kTick = 1.0 / 30.0;

  double loadedAt = -1.0, crashAt = -1.0, endAt = -1.0;
  int crashTick = -1;
  {
    soundtest::LogCatcher log;
    const Clock::time_point opened = Clock::now();  // the writer records from the device's opening
    HeadlessGame::Options options;
    options.resources = resources;
    options.sound = true;
    HeadlessGame game(options);
    ASSERT_NE(game.audio(), nullptr);
    ASSERT_TRUE(game.audio()->hasDevice());
    ASSERT_TRUE(game.startUp());
    // Every file of the game's sound tables loaded.
    for (const std::string& line : log.lines) EXPECT_EQ(line.find("Unable to load sound"), std::string::npos) << line;

    const auto seconds = [&opened]() { return std::chrono::duration<double>(Clock::now() - opened).count(); };
    const Clock::time_point paced = Clock::now();
    int frame = 0;
    // Real-time pacing: the writer plays what is mixed as it would on a device.
    const auto tick = [&]() {
      std::this_thread::sleep_until(paced + std::chrono::microseconds(static_cast<long long>(frame * kTick * 1e6)));
      ++frame;
      return game.tick();
    };
    for (int t = 0; t < kMenuTicks; ++t) ASSERT_TRUE(tick());

    const std::string level = game.root() + "/flat.dat";
    ASSERT_TRUE(writeHarnessLevel("flat", level));
    loadedAt = seconds();
    ASSERT_EQ(game.loadLevel(level, 0), 0);
    for (int t = 0; t < kRideTicks; ++t) {
      if (t == 0) game.keyDown(game.gd().key_accelerate());
      if (t == kLeanFrom) game.keyDown(game.gd().key_lean_backward());
      ASSERT_TRUE(tick());
      if (crashTick < 0 && game.gd().isCrashed()) {
        crashTick = t;
        crashAt = seconds();
      }
    }
    endAt = seconds();
  }  // the writer finishes the file when the device closes
  ASSERT_GE(crashTick, 0) << "the ride did not crash";

  const Recording r = readRecording(soundtest::recordingPath());
  ASSERT_GT(r.rate, 0);
  const double music = levelDb(r, loadedAt - 0.7, loadedAt - 0.05);
  const double engine = levelDb(r, loadedAt + 0.3, crashAt - 0.1);
  const double crash = levelDb(r, crashAt, crashAt + 0.4);
  const double after = levelDb(r, crashAt + 1.5, endAt);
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
