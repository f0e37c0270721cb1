/*
 * Handles are the lowest free slot plus one, so 0 stays free to mean "none".
 */
#include "sound/SoundLoader.h"

#include <algorithm>

int32_t NullSoundLoader::loadSound(const std::string&) {
  for (int32_t i = 0; i < kEffectSlots; ++i) {
    if (!used_[size_t(i)]) {
      used_[size_t(i)] = true;
      // With slots 0 and 1 taken and handle 1 given back, the next load returns 1 again.
      return i + 1;
    }
  }
  return 0;
}

void NullSoundLoader::unloadSound(int32_t handle) {
  if (handle >= 1 && handle <= kEffectSlots) used_[size_t(handle - 1)] = false;
}

// Track numbers only count up and are never reused.
int32_t NullSoundLoader::loadMusic(const std::string&) { return ++tracks_; }

int32_t NullSoundLoader::slotsInUse() const { return int32_t(std::count(used_.begin(), used_.end(), true)); }
