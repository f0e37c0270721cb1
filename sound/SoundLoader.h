#pragma once
// What the sound bank and start-up ask of the sound system: effect slots loaded and
// released by file name, music tracks opened, started and stopped. The sound system
// implements it; where there is none (and in tests) the null version stands in, which
// opens no file but keeps the slot accounting of the real one, so a test can see slots
// leak or come back.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "sound/SoundNames.h"

class SoundLoader {
 public:
  static constexpr int32_t kEffectSlots = 512;

  virtual ~SoundLoader() = default;
  // A sound file into a free effect slot: its handle 1..512, or 0 when the file cannot be
  // read or every slot is taken (a zero handle plays nothing).
  virtual int32_t loadSound(const std::string& path) = 0;
  // Gives the slot back; 0 and unknown handles do nothing.
  virtual void unloadSound(int32_t handle) = 0;
  // A music track: its number (1 and up), or 0 when it cannot be opened.
  virtual int32_t loadMusic(const std::string& path) = 0;
  virtual void playMusic(int32_t track, bool stopFirst, bool rewind) = 0;
  // Stops every track; `andQueue` stops the streaming queue too.
  virtual void stopAllMusic(bool andQueue) = 0;
  virtual void setMusicVolume(float volume) = 0;
};

// Opens nothing and plays nothing; hands out slot handles and track numbers as the real
// system does.
class NullSoundLoader : public SoundLoader {
 public:
  int32_t loadSound(const std::string& path) override;
  void unloadSound(int32_t handle) override;
  int32_t loadMusic(const std::string& path) override;
  void playMusic(int32_t, bool, bool) override {}
  void stopAllMusic(bool) override {}
  void setMusicVolume(float) override {}

  int32_t slotsInUse() const;
  int32_t tracks() const { return tracks_; }

 private:
  std::vector<bool> used_ = std::vector<bool>(kEffectSlots, false);
  int32_t tracks_ = 0;
};

// What loading gave out and the sound calls play: the handle of every effect and voice of
// sound/SoundNames.h, the theme and menu tracks, and the channels of the engine loops and
// the last one-shot engine or crowd sound kept between calls. The sound bank holds the
// game's one copy (it loads them); the game's sound calls read and keep them there.
struct SoundHandles {
  std::array<int32_t, kHumanVoiceCount> humanVoices{};
  std::array<int32_t, kZadodizVoiceCount> zadodizVoices{};
  std::array<int32_t, kSoundEffectCount> effects{};
  int32_t engineUpChannel = 0;     // the throttle loop; 0 = none
  int32_t lastEffectChannel = 0;   // the last one-shot engine, crowd or finish sound
  int32_t engineIdleChannel = -1;  // the idle loop; -1 = none
  std::array<int32_t, kThemeMusicCount> themeMusic{};
  int32_t tavernMusic = 0;
};
