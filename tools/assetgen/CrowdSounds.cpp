// The crowd, synthesised: many voices, each its own person with its own pitch, plus
// clapping hands and whistles, in a wide space (sound effects 36 to 48).
#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/assetgen/SoundEffectParts.h"
#include "tools/assetgen/Voice.h"

namespace assetgen::sfx {

namespace {

using dsp::frames;
using dsp::kPi;
using dsp::kRate;
using dsp::mixInto;
using dsp::mixWrapped;

// The kinds of cry a person can make; cry() turns each into a list of phones.
enum class Cry { Cheer, Ooh, Aah, Gasp, Aww, Woo, Hey, Laugh, OhNo };

std::vector<Phone> cry(Cry c, double pitch, double len, Rng& rng) {
  // Drawn once per call, so every phone in one cry shares the same rise (1.15–1.45× the base
  // pitch) and fall (0.7–0.85×).
  const double up = rng.range(1.15, 1.45), down = rng.range(0.7, 0.85);
  switch (c) {
    case Cry::Cheer:
      return {{'y', 0.06, pitch, pitch * up, 0.6, 1},
              {'E', len * 0.4, pitch * up, pitch * up, 1, 1},
              {'a', len * 0.6, pitch * up, pitch * down, 1, 0}};
    case Cry::Ooh:
      return {{'u', len * 0.3, pitch * down, pitch * up, 0.3, 1}, {'u', len * 0.7, pitch * up, pitch * down, 1, 0}};
    case Cry::Aah:
      return {{'a', len * 0.3, pitch, pitch * up, 0.4, 1}, {'a', len * 0.7, pitch * up, pitch, 1, 0}};
    case Cry::Gasp:
      return {{'h', 0.05, pitch, pitch, 0.5, 1}, {'o', len * 0.5, pitch * up, pitch, 1, 0}};
    case Cry::Aww:
      return {{'A', len * 0.4, pitch * up, pitch * up, 0.4, 1}, {'U', len * 0.6, pitch * up, pitch * down, 1, 0}};
    case Cry::Woo:
      return {{'w', 0.07, pitch, pitch * up, 0.5, 1}, {'u', len, pitch * up * 1.2, pitch * up * 0.9, 1, 0}};
    case Cry::Hey:
      return {{'h', 0.05, pitch, pitch, 0.4, 1},
              {'e', len * 0.5, pitch * up, pitch * up, 1, 1},
              {'I', len * 0.3, pitch * up, pitch, 1, 0}};
    case Cry::Laugh: {
      std::vector<Phone> p;
      // Three to five syllables, each a breath then a vowel whose pitch drops a further 4–5% per
      // syllable. At k = 2 the vowel starts at 0.92·pitch·up and ends at 0.9·pitch. Laugh ignores
      // len.
      const int n = 3 + rng.below(3);
      for (int k = 0; k < n; ++k) {
        p.push_back({'h', 0.05, pitch, pitch, 0.7, 0.9});
        p.push_back({'a', 0.09, pitch * up * (1 - 0.04 * k), pitch * (1 - 0.05 * k), 1, 0.3});
      }
      return p;
    }
    case Cry::OhNo:
      return {{'o', len * 0.35, pitch * up, pitch, 0.5, 1},
              {'n', 0.05, pitch, pitch, 0.8, 0.8},
              {'o', len * 0.6, pitch * up * 0.95, pitch * down, 1, 0}};
  }
  // Reached only for a value outside the enumerators, in which case speak gets no phones.
  return {};
}

// Settings for one crowd sound: audience() overrides some of them and the rest keep these
// defaults. claps is truncated to a whole number of clappers. clapSeconds counts only for
// one-shots, because looped sounds clap for the whole of seconds.
struct CrowdMix {
  std::vector<Cry> cries;  // drawn at random per person
  int people = 24;
  double spread = 0.35;  // seconds over which people join in
  double length = 0.7;   // of each cry
  double claps = 0;      // clapping hands (people)
  double clapSeconds = 0;
  int whistles = 0;
  double seconds = 2.0;
  bool loop = false;
};

Buffer clap(Rng& rng) {
  Buffer b = burst(0.04, rng.range(900, 2300), rng.range(1, 2.2), 0.0005, 0.007, rng);
  return b;
}

Buffer whistle(double seconds, Rng& rng) {
  // A two-finger whistle: a pure, slightly breathy tone swooping up.
  Buffer b(frames(seconds), 0.0f);
  const double base = rng.range(1900, 2700);
  double phase = 0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double t = i / double(kRate), u = t / seconds;
    // The frequency starts at 0.75·base and climbs to about 1.09·base a quarter of the way in. It
    // then sags to 1.0·base at the end as the −0.1u² term grows.
    const double hz = base * (0.75 + 0.35 * std::min(1.0, u * 4) - 0.1 * u * u);
    // Accumulating phase in cycles keeps the waveform continuous while the frequency moves.
    phase += hz / kRate;
    // A 30 ms rise and a 60 ms release.
    const double env = std::min(1.0, t / 0.03) * std::min(1.0, (seconds - t) / 0.06);
    b[i] = static_cast<float>(env * (std::sin(2 * kPi * phase) + 0.08 * rng.bipolar()));
  }
  return b;
}

Buffer crowd(const CrowdMix& m, std::uint64_t seed) {
  Rng rng(seed);
  const std::size_t length = frames(m.seconds);
  // One-shots get 1.5 s of extra room for late cries and the room tail. Loops stay exactly seconds
  // long so that mixWrapped folds any overhang back to the start.
  Buffer out(length + (m.loop ? 0 : frames(1.5)), 0.0f);
  auto place = [&](const Buffer& b, double at, float gain) {
    if (m.loop)
      mixWrapped(out, b, static_cast<std::ptrdiff_t>(frames(at)), gain);
    else
      mixInto(out, b, static_cast<std::ptrdiff_t>(frames(at)), gain);
  };
  for (int p = 0; p < m.people; ++p) {
    const bool woman = rng.uniform() < 0.4;
    VoiceSpec v;
    v.tract = woman ? rng.range(1.12, 1.22) : rng.range(0.92, 1.04);
    v.breath = rng.range(0.08, 0.2);
    v.rough = rng.range(0.0, 0.3);
    v.vibratoHz = rng.range(4.5, 6.5);
    v.vibrato = rng.range(0.005, 0.02);
    // Gives each person within one sound a different voice seed.
    v.seed = seed * 131 + p;
    const double pitch = woman ? rng.range(200, 300) : rng.range(105, 165);
    const Cry c = m.cries[static_cast<std::size_t>(rng.below(static_cast<int>(m.cries.size())))];
    const double len = m.length * rng.range(0.7, 1.3);
    Buffer voice = speak(cry(c, pitch, len, rng), v);
    // Farther people are quieter and duller.
    const double distance = rng.range(0.3, 1.0);
    dsp::Biquad lp;
    lp.lowpass(2500 + 4000 * distance, 0.7);
    for (float& s : voice) s = lp.process(s);
    // Looped sounds scatter starts over the whole length. One-shots multiply two draws, which
    // crowds starts towards the beginning of spread.
    const double at = m.loop ? rng.range(0, m.seconds) : rng.range(0, m.spread) * rng.range(0.3, 1.0);
    place(voice, at, static_cast<float>(0.4 * distance));
  }
  const double clapEnd = m.loop ? m.seconds : m.clapSeconds;
  // Each clapper claps 3.2–5.5 times a second, with ±15% jitter per gap, until clapEnd. In
  // one-shots, fade stays 1 until half of clapEnd and then falls linearly, reaching 0.5 at three
  // quarters.
  for (int p = 0; p < static_cast<int>(m.claps); ++p) {
    const double rate = rng.range(3.2, 5.5), gain = rng.range(0.1, 0.3);
    for (double t = rng.range(0.02, 0.25); t < clapEnd; t += (1.0 / rate) * rng.range(0.85, 1.15)) {
      const double fade = m.loop ? 1.0 : std::min(1.0, (clapEnd - t) / (clapEnd * 0.5));
      place(clap(rng), t, static_cast<float>(gain * fade));
    }
  }
  // Each whistle is 0.5–0.9 s long and starts within the first half of the sound.
  for (int w = 0; w < m.whistles; ++w) place(whistle(rng.range(0.5, 0.9), rng), rng.range(0.05, m.seconds * 0.5), 0.1f);
  // A murmur under it all: breath of the whole stand.
  Buffer murmur = noise(static_cast<double>(out.size()) / kRate, rng);
  dsp::Biquad f1, f2;
  f1.bandpass(550, 1.2);
  f2.bandpass(1500, 1.5);
  for (std::size_t i = 0; i < murmur.size(); ++i)
    murmur[i] = 0.05f * (f1.process(murmur[i]) + 0.6f * f2.process(murmur[i]));
  if (m.loop) {
    mixWrapped(out, murmur, 0, 1.0f);
    dsp::Room room(1.6, 0.45, 1.4);
    // The looped path uses the circular variants, just as placement used mixWrapped, so that
    // processing treats the buffer as wrapping around.
    dsp::processCircular(out, [&room](float x) { return x + 0.3f * room.process(x); });
    dsp::Biquad hp;
    hp.highpass(120, 0.7);
    dsp::processCircular(out, [&hp](float x) { return hp.process(x); });
  } else {
    for (std::size_t i = 0; i < murmur.size(); ++i) {
      const double t = i / double(kRate);
      // The murmur ramps in over 0.1 s, then decays with time constant 0.4·seconds. For 2 s that
      // constant is 0.8 s, leaving e⁻¹ ≈ 37% at t = 0.8 s.
      out[i] += murmur[i] * static_cast<float>(std::min(1.0, t / 0.1) * std::exp(-t / (m.seconds * 0.4)));
    }
    dsp::addRoom(out, 0.3, 1.6, 0.45, 1.4);
    dsp::Biquad hp;
    hp.highpass(120, 0.7);
    for (float& s : out) s = hp.process(s);
    dsp::trimSilence(out, 1e-4f);
    dsp::fadeIn(out, 0.01);
    dsp::fadeOut(out, 0.3);
  }
  dsp::master(out, kCrowdDb, -1.5, m.loop);
  return out;
}

}  // namespace

// Index 12, and any other unlisted value, falls to the default. Seeding with 900 + index gives
// each index its own fixed random stream.
Buffer audience(int index) {
  CrowdMix m;
  switch (index) {
    case 0:
      m.cries = {Cry::Cheer, Cry::Hey, Cry::Woo};
      m.people = 28;
      m.seconds = 1.8;
      break;
    case 1:
      m.cries = {Cry::Ooh};
      m.people = 26;
      m.length = 0.9;
      m.seconds = 1.6;
      break;
    case 2:
      m.cries = {Cry::Aah, Cry::Cheer};
      m.claps = 18;
      m.clapSeconds = 1.9;
      m.seconds = 2.2;
      break;
    case 3:
      m.cries = {Cry::Gasp};
      m.people = 22;
      m.spread = 0.15;
      m.length = 0.5;
      m.seconds = 1.1;
      break;
    case 4:  // the settings screen plays this one looped: steady cheering and clapping
      m.cries = {Cry::Cheer, Cry::Woo, Cry::Hey, Cry::Aah};
      m.people = 40;
      m.claps = 20;
      m.whistles = 2;
      m.seconds = 3.0;
      m.loop = true;
      break;
    case 5:
      m.cries = {Cry::Woo, Cry::Cheer};
      m.whistles = 3;
      m.claps = 8;
      m.clapSeconds = 1.4;
      m.seconds = 2.0;
      break;
    case 6:
      m.cries = {Cry::Aww};
      m.people = 26;
      m.length = 0.9;
      m.seconds = 1.6;
      break;
    case 7:
      m.cries = {Cry::Cheer, Cry::Hey};
      m.claps = 24;
      m.clapSeconds = 2.0;
      m.seconds = 2.1;
      break;
    case 8:
      m.cries = {Cry::Ooh, Cry::Aah};
      m.people = 28;
      m.length = 1.1;
      m.spread = 0.5;
      m.seconds = 2.0;
      break;
    case 9:
      m.cries = {Cry::Laugh};
      m.people = 18;
      m.spread = 0.3;
      m.seconds = 1.7;
      break;
    case 10:
      m.cries = {Cry::Hey};
      m.people = 22;
      m.length = 0.45;
      m.claps = 10;
      m.clapSeconds = 1.2;
      m.seconds = 1.5;
      break;
    case 11:
      m.cries = {Cry::Cheer, Cry::Woo, Cry::Aah};
      m.people = 40;
      m.whistles = 4;
      m.claps = 20;
      m.clapSeconds = 2.4;
      m.length = 0.9;
      m.seconds = 2.6;
      break;
    default:
      m.cries = {Cry::OhNo, Cry::Gasp};
      m.people = 24;
      m.length = 0.7;
      m.seconds = 1.4;
      break;
  }
  return crowd(m, 900 + index);
}

}  // namespace assetgen::sfx
