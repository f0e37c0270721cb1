#pragma once
// The game's sound for one run: the sound system on the default device, the sound bank's
// loader over it (the shell hands it to the bank) and the game's sound calls, which the shell
// hands the level world in its WorldServices. Made before the renderer
// (so the start-up load reaches the real system), dropped after it; the game loop refills the
// music once per iteration.
//
// With no sound device the game runs silent: the sound system says so in one line, loading
// still hands out handles, and every play answers channel 0.
#include "sound/GameSound.h"
#include "sound/SoundLoader.h"
#include "sound/SoundSystem.h"
#include "sound/SoundSystemLoader.h"

class GameAudio {
 public:
  // kLoopback: OpenAL Soft's loopback device, mixed only when the caller renders it (tests
  // and tools that record the game's sound whatever the machine's speed).
  enum class Device { kDefault, kLoopback };

  // Opens the device; the sound calls (sound()) play from the handles `handles` gives (the
  // shell's sound bank; none, and nothing plays, when not given) and pick their samples with
  // `draws` (the game's generator). The loader is the caller's to hand to the bank.
  GameAudio(GameSound::HandleSource handles, GameSound::RandomSource draws, Device device = Device::kDefault);
  // Closes the device.
  ~GameAudio();
  GameAudio(const GameAudio&) = delete;
  GameAudio& operator=(const GameAudio&) = delete;

  // The music stream's refill: once per game-loop iteration, on the game thread.
  void update() { system_.updateMusic(); }

  bool hasDevice() const { return system_.hasDevice(); }
  SoundSystem& system() { return system_; }
  GameSound& sound() { return sound_; }
  SoundLoader& loader() { return loader_; }

 private:
  SoundSystem system_;
  SoundSystemLoader loader_;
  GameSound sound_;
};
