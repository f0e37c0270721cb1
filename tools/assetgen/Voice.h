#pragma once
// A small formant voice: a glottal pulse with jitter, shimmer and breath through a cascade
// of five vocal-tract resonances, plus noise for h, f, s, sh and the throat. It speaks
// cries, laughs and short words written as a row of sounds, each with its length, its
// pitch and its loudness, and the sheep, moose and crowd use it too.
#include <cstdint>
#include <vector>

#include "tools/assetgen/Dsp.h"

namespace assetgen {

// One sound of an utterance. `sound` is one of
//   vowels: i (see), I (sit), e (say), E (cat), a (father), A (saw), o (go), U (put),
//           u (boot), ^ (but), r (her), m, n (hummed);
//   glides: w, y (short, voiced);
//   noise:  h (breath through the next vowel), f, s, S (sh), x (a rasp in the throat);
//   stops:  p, t, k (a short closure and a burst); _ (silence).
// Pitch is in Hz from start to end; loudness from 0 to 1 from start to end.
struct Phone {
  char sound;
  double seconds;
  double pitchFrom, pitchTo;
  double loudFrom = 1.0, loudTo = 1.0;
};

struct VoiceSpec {
  double tract = 1.0;        // formant scale: 1 an adult man, below 1 a bigger body
  double breath = 0.06;      // noise riding on the voice
  double rough = 0.0;        // period-to-period unevenness of a strained or gravelly voice
  double jitter = 0.006;     // random drift of the pitch
  double vibratoHz = 5.5, vibrato = 0.008;  // vibrato rate and depth (fraction of pitch)
  double tremoloHz = 0.0, tremolo = 0.0;    // loudness wobble (a bleat)
  double openQuotient = 0.6; // smaller is pressed and bright, larger soft and breathy
  std::uint64_t seed = 1;
};

dsp::Buffer speak(const std::vector<Phone>& phones, const VoiceSpec& voice);

}  // namespace assetgen
