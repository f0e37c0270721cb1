#pragma once
// The game's sound calls on the sound system: game events (engine, crowd, finish line, menu
// clicks, rider voices, music) mapped to the effects and tracks resource loading loaded, with
// the channels of the looping engine sounds remembered between calls. It is the SoundSink the
// world and the game update talk to; tests put a recording sink in its place.
//
// It loads nothing itself: the handles and the kept channels are the SoundHandles of the
// sound bank (one copy, filled by the one loader), reached through a source because the bank
// is made after the sound is installed.
#include <cstdint>
#include <functional>

#include "sound/SoundLoader.h"
#include "sound/SoundSink.h"
#include "sound/SoundSystem.h"

class GameSound : public SoundSink {
 public:
  // One draw of the game's generator: a value in 0 .. 2147483647.
  using RandomSource = std::function<std::uint32_t()>;
  // The handles to play from; null while there are none (every call then plays nothing).
  using HandleSource = std::function<SoundHandles*()>;

  GameSound(SoundSystem& system, HandleSource handles);
  GameSound(SoundSystem& system, SoundHandles& handles);

  SoundSystem& system() { return system_; }
  // Where the random picks (engine rev and down samples, crowd) draw from: the game's one
  // generator, which the shell hands it (GameData::rand_Int). Without one every pick is
  // the first of its group.
  void setRandomSource(RandomSource source) { random_ = std::move(source); }

  // ---- SoundSink ----
  int playSfx(int id, float volume, bool loop) override;
  int playVoice(int character, int voice, float volume, bool loop) override;
  bool isSoundPlaying(int channel) override;
  void stopSound(int channel) override;
  void setSoundVolume(int channel, float volume) override;
  void startEngineSound(float volume) override;
  void stopEngineSound() override;
  void setEngineThrottleVolume(float volume) override;
  void playEngineDownSound(bool play, float volume) override;
  int playEngineRevSound(float volume) override;
  int playCrowdSound(float maxVolume) override;
  int playFinishSound(float volume) override;
  int playMenuClick(float volume, bool released) override;
  void playMenuMusic() override;
  void playThemeMusic(int theme) override;
  void setMusicVolume(float volume) override;
  void logMusicVolume() override;
  void stopAllMusic() override;

 private:
  std::uint32_t draw();
  // The handles in use, or an empty set that plays nothing. Every channel stopped at once
  // means the engine loops are gone: their channels are forgotten first, so a later call
  // never takes another sound's channel for an engine loop.
  SoundHandles& handles();

  SoundSystem& system_;
  HandleSource source_;
  RandomSource random_;
  SoundHandles none_;
  std::uint32_t channels_reset_seen_ = 0;
};
