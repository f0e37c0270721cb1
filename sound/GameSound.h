#pragma once
// The game's sound calls on the sound system: game events (engine, crowd, finish line, menu
// clicks, rider voices, music) mapped to loaded effects and tracks, with the channels of the
// looping engine sounds remembered between calls. It is the SoundSink the world and the game
// update talk to; tests put a recording sink in its place.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/world/WorldServices.h"
#include "sound/SoundSystem.h"

class GameSound : public SoundSink {
 public:
  // Draws like the C library's rand(): a value in 0 .. 2147483647.
  using RandomSource = std::function<std::uint32_t()>;

  explicit GameSound(SoundSystem& system);

  SoundSystem& system() { return system_; }
  // Replaces the generator of the random picks (engine rev and down samples, crowd); an
  // empty source goes back to rand().
  void setRandomSource(RandomSource source) { random_ = std::move(source); }

  // ---- Loading; `dataPath` is the resource folder, ending in "/" ----
  // The 74 effects of the effect table; the engine loops start out stopped.
  void loadEffects(const std::string& dataPath);
  // The voice set of a character (0, 1, 3 human; 2, 4 zadodiz); the slots of the sets held
  // before are released first. Character 5 (no voices) and others leave the sets as they are.
  void loadCharacterVoices(int character, const std::string& dataPath);
  // The six theme tracks into themeMusic, and the menu track into tavernMusic.
  void loadThemeMusic(const std::string& dataPath);
  void loadMenuMusic(const std::string& dataPath);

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
  void stopAllMusic() override;

  // ---- What the calls keep ----
  std::array<int, 74> effects{};  // effect handle per sound id
  std::vector<int> humanVoices;   // effect handle per voice number
  std::vector<int> zadodizVoices;
  std::array<int, 6> themeMusic{};  // music track per level theme
  int tavernMusic = 0;
  std::int32_t engineUpChannel = 0;     // the throttle loop; 0 = none
  std::int32_t lastEffectChannel = 0;   // the last one-shot engine, crowd, rev or finish sound
  std::int32_t engineIdleChannel = -1;  // the idle loop; -1 = none

 private:
  std::uint32_t draw();
  // Every channel stopped at once means the engine loops are gone: forget their channels, so
  // a later call never takes another sound's channel for an engine loop.
  void forgetStoppedChannels();
  void releaseVoices(std::vector<int>& voices);

  SoundSystem& system_;
  RandomSource random_;
  std::uint32_t channels_reset_seen_ = 0;
};
