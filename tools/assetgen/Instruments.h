#pragma once
// The instruments of the music and of the jingles: each renders one note (or one drum hit)
// into its own buffer, tail included, at a loudness of about 1. The seed varies the small
// imperfections (pluck noise, drum skin), so repeated notes never sound stamped.
#include <cstdint>

#include "tools/assetgen/Dsp.h"

namespace assetgen::inst {

// Plucked string (Karplus-Strong): guitar, banjo, oud, upright bass by brightness and decay.
dsp::Buffer pluck(double hz, double seconds, double brightness, double decay, std::uint64_t seed);
// Brass: sawtooth with a filter that opens as the player blows, and a little vibrato.
dsp::Buffer brass(double hz, double seconds, double brightness, std::uint64_t seed);
// Reed: accordion (two detuned reeds with tremolo) or a double-reed when `detune` is 0.
dsp::Buffer reed(double hz, double seconds, double detune, std::uint64_t seed);
// Flute or whistle: sine with breath noise and delayed vibrato.
dsp::Buffer flute(double hz, double seconds, std::uint64_t seed);
// Mallets: marimba (wooden bar) and a glassy celesta-like bell.
dsp::Buffer marimba(double hz, double seconds);
dsp::Buffer bell(double hz, double seconds, double brightness);
// Soft pad of detuned saws, slow attack and release.
dsp::Buffer pad(double hz, double seconds, double cutoffHz, std::uint64_t seed);
// Round synth bass: sine plus a filtered saw.
dsp::Buffer bass(double hz, double seconds, double bite);

// Drums.
dsp::Buffer kick(double punch, std::uint64_t seed);
dsp::Buffer snare(double tone, std::uint64_t seed);
dsp::Buffer hat(bool open, std::uint64_t seed);
dsp::Buffer shaker(std::uint64_t seed);
dsp::Buffer tom(double hz, double seconds, std::uint64_t seed);          // toms, frame drum, timpani
dsp::Buffer handDrum(bool low, std::uint64_t seed);                       // darbuka doum / tek
dsp::Buffer tambourine(std::uint64_t seed);
dsp::Buffer cymbal(double seconds, std::uint64_t seed);

}  // namespace assetgen::inst
