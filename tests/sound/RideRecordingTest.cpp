// A short scripted ride played into OpenAL Soft's wave-file writer: the sound calls a ride
// makes (engine start, throttle, letting go, engine stop, a crash) at set ticks of 1/30 s,
// with the theme music refilled every tick underneath. The recording must hold the engine
// and the crash where the script put them, and only the quiet music elsewhere.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "render/SoundNames.h"
#include "sound/GameSound.h"
#include "sound/SoundSystemLoader.h"
#include "tests/sound/SoundTestSupport.h"

namespace {

using Clock = std::chrono::steady_clock;

// Mean power of the recording from `from` to `to` seconds, in dB below full scale.
double levelDb(const std::vector<float>& mono, int rate, double from, double to) {
  const auto a = static_cast<std::size_t>(std::max(0.0, from) * rate);
  const auto b = std::min(mono.size(), static_cast<std::size_t>(std::max(0.0, to) * rate));
  if (b <= a) return -200.0;
  double sum = 0.0;
  for (std::size_t i = a; i < b; ++i) sum += static_cast<double>(mono[i]) * mono[i];
  return 10.0 * std::log10(sum / static_cast<double>(b - a) + 1e-20);
}

TEST(RideRecording, TheEngineAndTheCrashAreHeardAtTheTicksThatCausedThem) {
  const std::string data = std::string(RV_RESOURCES_DIR) + "/myResources/";
  ASSERT_TRUE(std::filesystem::exists(data + "sfx/bike_engine_idle.caf")) << data;
  const std::string recording = soundtest::recordingPath();

  constexpr float kSfx = 0.5f;
  // Ticks of the script; a tick is 1/30 s.
  constexpr int kEngineStart = 20, kThrottle = 35, kLetGo = 55, kEngineStop = 65, kCrash = 80, kEnd = 110;
  std::map<int, double> at;  // tick -> seconds into the recording when its calls were made
  {
    SoundSystem system;
    ASSERT_TRUE(system.initOpenAL());
    // The wave writer starts recording when the device opens.
    const Clock::time_point opened = Clock::now();
    SoundHandles handles;
    GameSound calls(system, handles);
    calls.setRandomSource([]() { return 7u; });
    SoundSystemLoader loader(system);
    for (int id = 0; id < kSoundEffectCount; ++id)
      handles.effects[std::size_t(id)] = loader.loadSound(data + kSoundEffectFiles[std::size_t(id)]);
    handles.themeMusic[0] = loader.loadMusic(data + kThemeMusicFiles[0]);
    calls.playThemeMusic(0);
    calls.setMusicVolume(0.02f);

    const Clock::time_point start = Clock::now();
    for (int tick = 0; tick <= kEnd; ++tick) {
      std::this_thread::sleep_until(start + std::chrono::microseconds(tick * 1000000 / 30));
      // The game loop refills the music once per iteration.
      system.updateMusic();
      switch (tick) {
        case kEngineStart:
          calls.startEngineSound(kSfx);
          calls.playEngineDownSound(false, kSfx);
          break;
        case kThrottle:
          calls.setEngineThrottleVolume(kSfx);
          break;
        case kLetGo:
          calls.playEngineDownSound(false, kSfx);
          break;
        case kEngineStop:
          // The throttle loop is left running silenced; the idle loop stops.
          calls.stopEngineSound();
          break;
        case kCrash:
          calls.playSfx(kSoundFallApart, kSfx, false);
          calls.playSfx(kSoundImpact, kSfx, false);
          break;
        default:
          if (tick > kThrottle && tick < kLetGo) calls.setEngineThrottleVolume(kSfx);
          break;
      }
      at[tick] = std::chrono::duration<double>(Clock::now() - opened).count();
    }
    EXPECT_TRUE(system.isMusicStreamPlaying());
  }  // closing the device finishes the file

  SF_INFO info{};
  SNDFILE* f = sf_open(recording.c_str(), SFM_READ, &info);
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  std::vector<float> frames(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels));
  sf_readf_float(f, frames.data(), info.frames);
  sf_close(f);
  std::vector<float> mono(static_cast<std::size_t>(info.frames));
  for (std::size_t i = 0; i < mono.size(); ++i) {
    float s = 0.0f;
    for (int c = 0; c < info.channels; ++c)
      s += frames[i * static_cast<std::size_t>(info.channels) + static_cast<std::size_t>(c)];
    mono[i] = s / static_cast<float>(info.channels);
  }
  const double seconds = static_cast<double>(mono.size()) / info.samplerate;
  ASSERT_GT(seconds, at[kEnd] - 0.2) << "the recording is shorter than the ride";

  // Windows kept clear of each event by 150 ms for the mixer's periods and timing jitter.
  const double m = 0.15;
  struct Window {
    const char* what;
    double from, to;
    bool loud;
  };
  const Window windows[] = {
      {"music only, before the engine", at[2], at[kEngineStart] - m, false},
      {"idle engine", at[kEngineStart] + m, at[kThrottle] - m, true},
      {"throttle", at[kThrottle] + m, at[kLetGo] - m, true},
      {"idle after letting go", at[kLetGo] + m, at[kEngineStop] - m, true},
      {"engine stopped, before the crash", at[kEngineStop] + m, at[kCrash] - m, false},
      {"crash", at[kCrash] + 0.05, at[kCrash] + 0.35, true},
  };
  constexpr double kLoudDb = -32.0, kQuietDb = -42.0;
  for (const Window& w : windows) {
    const double db = levelDb(mono, info.samplerate, w.from, w.to);
    if (w.loud) {
      EXPECT_GT(db, kLoudDb) << w.what << " [" << w.from << ", " << w.to << "] s";
    } else {
      EXPECT_LT(db, kQuietDb) << w.what << " [" << w.from << ", " << w.to << "] s";
      // Not silent, though: the music plays under everything.
      EXPECT_GT(db, -90.0) << w.what << ": the music should be heard";
    }
    std::printf("%-36s %6.1f dB\n", w.what, db);
  }
}

}  // namespace
