#pragma once
// The sound bank's loader over the real sound system: the effects, voices and music tracks
// the bank loads go into the sound system's slots and tracks, and its music calls reach the
// one stream.
#include <cstdint>
#include <string>

#include "sound/SoundLoader.h"
#include "sound/SoundSystem.h"

class SoundSystemLoader final : public SoundLoader {
 public:
  explicit SoundSystemLoader(SoundSystem& system) : system_(system) {}

  int32_t loadSound(const std::string& path) override { return system_.loadSound(path); }
  void unloadSound(int32_t handle) override { system_.unloadSound(handle); }
  int32_t loadMusic(const std::string& path) override { return system_.loadMusic(path); }
  void playMusic(int32_t track, bool stopFirst, bool rewind) override { system_.playMusic(track, stopFirst, rewind); }
  void stopAllMusic(bool andQueue) override { system_.stopAllMusic(andQueue); }
  void setMusicVolume(float volume) override { system_.setMusicVolume(volume); }

 private:
  SoundSystem& system_;
};
