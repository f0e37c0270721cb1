// A short scripted ride mixed by OpenAL Soft's loopback device one tick at a time: the sound
// calls a ride makes (engine start, throttle, letting go, engine stop, a crash) at set ticks
// of 1/30 s, with the theme music refilled every tick underneath. The recording must hold the
// engine and the crash where the script put them, and only the quiet music elsewhere.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "sound/GameSound.h"
#include "sound/SoundNames.h"
#include "sound/SoundSystemLoader.h"
#include "tests/sound/SoundTestSupport.h"

namespace {

TEST(RideRecording, TheEngineAndTheCrashAreHeardAtTheTicksThatCausedThem) {
  const std::string data = std::string(RV_RESOURCES_DIR) + "/myResources/";
  ASSERT_TRUE(std::filesystem::exists(data + "sfx/bike_engine_idle.caf")) << data;

  constexpr float kSfx = 0.5f;
  // Ticks of the script; a tick is 1/30 s.
  constexpr int kEngineStart = 20, kThrottle = 35, kLetGo = 55, kEngineStop = 65, kCrash = 80, kEnd = 110;
  soundtest::LoopbackRecorder recording;
  {
    SoundSystem system;
    ASSERT_TRUE(system.initLoopback());
    SoundHandles handles;
    GameSound calls(system, handles);
    calls.setRandomSource([]() { return 7u; });
    SoundSystemLoader loader(system);
    for (int id = 0; id < kSoundEffectCount; ++id)
      handles.effects[std::size_t(id)] = loader.loadSound(data + kSoundEffectFiles[std::size_t(id)]);
    handles.themeMusic[0] = loader.loadMusic(data + kThemeMusicFiles[0]);
    calls.playThemeMusic(0);
    calls.setMusicVolume(0.02f);

    for (int tick = 0; tick <= kEnd; ++tick) {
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
      // What the tick's calls started is heard from the tick's first frame on.
      ASSERT_TRUE(recording.render(system));
    }
    EXPECT_TRUE(system.isMusicStreamPlaying());
  }
  const auto at = [](int tick) { return tick / 30.0; };

  // Windows kept clear of each event by 100 ms for the samples' attack and decay.
  const double m = 0.1;
  struct Window {
    const char* what;
    double from, to;
    bool loud;
  };
  const Window windows[] = {
      {"music only, before the engine", at(2), at(kEngineStart) - m, false},
      {"idle engine", at(kEngineStart) + m, at(kThrottle) - m, true},
      {"throttle", at(kThrottle) + m, at(kLetGo) - m, true},
      {"idle after letting go", at(kLetGo) + m, at(kEngineStop) - m, true},
      {"engine stopped, before the crash", at(kEngineStop) + m, at(kCrash) - m, false},
      {"crash", at(kCrash) + 0.05, at(kCrash) + 0.35, true},
  };
  constexpr double kLoudDb = -32.0, kQuietDb = -42.0;
  for (const Window& w : windows) {
    const double db = recording.levelDb(w.from, w.to);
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
