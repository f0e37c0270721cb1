#include "app/GameAudio.h"

GameAudio::GameAudio(GameSound::HandleSource handles, GameSound::RandomSource draws, Device device)
    : loader_(system_),
      sound_(
          system_, handles ? std::move(handles) : []() -> SoundHandles* { return nullptr; }) {
  sound_.setRandomSource(std::move(draws));
  // A missing device is logged by the sound system itself; the game goes on without sound.
  if (device == Device::kLoopback) {
    static_cast<void>(system_.initLoopback());
  } else {
    static_cast<void>(system_.initOpenAL());
  }
}

GameAudio::~GameAudio() = default;
