#pragma once
// The generated sounds: the 74 effects, the rider voices and the music tracks, as samples
// at 44.1 kHz ready to be written.
#include <string>
#include <vector>

#include "tools/assetgen/Dsp.h"

namespace assetgen {

struct Clip {
  std::string path;      // relative to the data folder
  dsp::Buffer samples;   // mono, or interleaved stereo for music
  int channels = 1;
  bool loop = false;     // its end runs on into its start without a seam
};

// The effect table, in sound-id order.
std::vector<Clip> soundEffects();
// Every file of both voice sets once (the human set names two files twice).
std::vector<Clip> voiceClips();
// The menu track and the three theme tracks.
std::vector<Clip> musicTracks();

}  // namespace assetgen
