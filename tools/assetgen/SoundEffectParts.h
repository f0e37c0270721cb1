#pragma once
// What the sound effects' sources share: the loudness of each kind of sound, the noises and
// strikes most effects are mixed from (SoundEffects.cpp), and the two families that fill
// files of their own, the bike's engine (EngineSounds.cpp) and the crowd (CrowdSounds.cpp).
#include <cstdint>

#include "tools/assetgen/Dsp.h"

namespace assetgen::sfx {

using dsp::Buffer;
using dsp::Rng;

// Loudness (active RMS, dBFS) by kind, so one kind of sound sits at one level and the
// game's own volume factors do the rest.
inline constexpr double kEngineDb = -17, kHitDb = -16, kSoftDb = -19, kUiDb = -22, kBigDb = -13, kChimeDb = -18,
                        kCrowdDb = -18, kJingleDb = -17, kAnimalDb = -18;

// White noise.
Buffer noise(double seconds, Rng& rng);
// A sine thump whose pitch drops as it dies: the low body of any heavy hit.
Buffer thump(double fromHz, double toHz, double tau, double seconds);
// Noise through a band, shaped by attack and decay.
Buffer burst(double seconds, double hz, double q, double attack, double tau, Rng& rng);
// Ringing partials with random tuning: a struck piece of metal, wood or ice.
Buffer struck(double seconds, double lowHz, double highHz, int partials, double tau, Rng& rng);

// The engine's effects 0 to 8: idle and full-throttle loops, three revs, four roll-offs.
Buffer engine(int id);
// The crowd's effects 36 to 48, by index from 0.
Buffer audience(int index);

}  // namespace assetgen::sfx
