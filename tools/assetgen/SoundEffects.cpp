// The 74 sound effects, synthesised: the bike's engine (EngineSounds.cpp), hits, skids and
// crashes, the crowd (CrowdSounds.cpp), the menus' clicks and jingles, and the animals and
// ice of the levels.
#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "tools/assetgen/Instruments.h"
#include "tools/assetgen/SoundEffectParts.h"
#include "tools/assetgen/SoundNames.h"
#include "tools/assetgen/Sounds.h"
#include "tools/assetgen/Voice.h"

namespace assetgen {

namespace sfx {

using dsp::frames;
using dsp::kPi;
using dsp::kRate;

// ---------------------------------------------------------------------------------------
// The noises and strikes most effects are mixed from.

Buffer noise(double seconds, Rng& rng) {
  Buffer b(frames(seconds));
  for (float& s : b) s = static_cast<float>(rng.bipolar());
  return b;
}

// A sine thump whose pitch drops as it dies: the low body of any heavy hit.
Buffer thump(double fromHz, double toHz, double tau, double seconds) {
  Buffer b(frames(seconds));
  double phase = 0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double t = i / double(kRate);
    phase += (toHz + (fromHz - toHz) * std::exp(-t / (tau * 0.5))) / kRate;
    b[i] = static_cast<float>(std::sin(2 * kPi * phase) * std::exp(-t / tau));
  }
  return b;
}

// Noise through a band, shaped by attack and decay.
Buffer burst(double seconds, double hz, double q, double attack, double tau, Rng& rng) {
  Buffer b = noise(seconds, rng);
  dsp::Biquad f;
  f.bandpass(hz, q);
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double t = i / double(kRate);
    b[i] = f.process(b[i]) * static_cast<float>(std::min(1.0, t / attack) * std::exp(-t / tau));
  }
  return b;
}

// Ringing partials with random tuning: a struck piece of metal, wood or ice.
Buffer struck(double seconds, double lowHz, double highHz, int partials, double tau, Rng& rng) {
  Buffer b(frames(seconds), 0.0f);
  for (int p = 0; p < partials; ++p) {
    const double hz = lowHz * std::pow(highHz / lowHz, rng.uniform());
    const double amp = rng.range(0.3, 1.0) / (1 + p * 0.3);
    dsp::addDecayingSine(b, hz, amp, tau * rng.range(0.5, 1.5));
  }
  return b;
}

}  // namespace sfx

namespace {

using namespace sfx;
using dsp::mixInto;
using dsp::mixWrapped;

// ---------------------------------------------------------------------------------------
// Hits and crashes.

Buffer barrelExplosion(int variant) {
  Rng rng(100 + variant);
  const double size = 1.0 + 0.15 * variant;
  Buffer out(frames(2.8), 0.0f);
  // The crack of the blast: a hard broadband edge.
  Buffer crack = noise(0.02, rng);
  for (std::size_t i = 0; i < crack.size(); ++i)
    crack[i] *= static_cast<float>(std::exp(-static_cast<double>(i) / (0.004 * kRate)));
  mixInto(out, crack, 0, 1.2f);
  // The body: a roar whose brightness falls away fast.
  Buffer roar = noise(1.6, rng);
  dsp::Biquad lp, lp2;
  for (std::size_t i = 0; i < roar.size(); ++i) {
    const double t = i / double(kRate);
    if ((i & 15) == 0) {
      lp.lowpass(250 + 6000 * std::exp(-t / (0.09 * size)), 0.9);
      lp2.lowpass(300 + 5000 * std::exp(-t / (0.12 * size)), 0.7);
    }
    const double env = std::min(1.0, t / 0.003) * std::exp(-t / (0.28 * size));
    roar[i] = lp2.process(lp.process(roar[i])) * static_cast<float>(env * 1.6);
  }
  mixInto(out, roar, 0);
  // The rumble under it, and the shove of air.
  Buffer rumble = noise(2.6, rng);
  dsp::Biquad rl, rl2;
  rl.lowpass(110 - 12 * variant, 1.0);
  rl2.lowpass(140, 0.7);
  for (std::size_t i = 0; i < rumble.size(); ++i) {
    const double t = i / double(kRate);
    rumble[i] = rl2.process(rl.process(rumble[i])) *
                static_cast<float>(std::min(1.0, t / 0.02) * std::exp(-t / (0.55 * size)) * 4.5);
  }
  mixInto(out, rumble, 0);
  mixInto(out, thump(95, 38 - 3 * variant, 0.22 * size, 0.9), 0, 1.1f);
  // Staves and hoops of the barrel clattering down.
  const int pieces = 7 + 2 * variant;
  for (int p = 0; p < pieces; ++p) {
    const double at = rng.range(0.25, 1.6);
    Buffer piece = rng.uniform() < 0.5 ? struck(0.25, 300, 1400, 4, 0.03, rng)
                                       : burst(0.08, rng.range(900, 2500), 2, 0.001, 0.01, rng);
    mixInto(out, piece, static_cast<std::ptrdiff_t>(frames(at)),
            static_cast<float>(rng.range(0.05, 0.18) * std::exp(-at)));
  }
  dsp::addRoom(out, 0.35, 1.3, 0.4, 1.2);
  dsp::fadeOut(out, 0.4);
  dsp::master(out, kBigDb);
  return out;
}

Buffer coinPickup() {
  // Two bright bell strokes a fourth apart, the classic sound of a coin paid out.
  Buffer out(frames(0.75), 0.0f);
  mixInto(out, inst::bell(dsp::midiHz(83), 0.7, 1.0), 0, 0.7f);                // B5
  mixInto(out, inst::bell(dsp::midiHz(88), 0.65, 1.0), frames(0.075), 1.0f);   // E6
  mixInto(out, inst::bell(dsp::midiHz(100), 0.3, 0.6), frames(0.075), 0.15f);  // shimmer two octaves up
  dsp::addRoom(out, 0.18, 0.7, 0.3, 0.5);
  dsp::fadeOut(out, 0.15);
  dsp::master(out, kChimeDb);
  return out;
}

Buffer tyreHit(int variant) {
  // Rubber on hard ground: a springy low bump, a slap, and the spokes ringing faintly.
  Rng rng(200 + variant);
  Buffer out(frames(0.4), 0.0f);
  mixInto(out, thump(150 + 20 * variant, 75 + 10 * variant, 0.06, 0.3), 0);
  Buffer slap = burst(0.08, 700 + 200 * variant, 0.8, 0.001, 0.012, rng);
  mixInto(out, slap, 0, 0.8f);
  mixInto(out, struck(0.3, 1800, 4200, 5, 0.05, rng), frames(0.003), 0.04f);
  dsp::fadeOut(out, 0.05);
  dsp::master(out, kHitDb);
  return out;
}

Buffer groundImpact(int variant) {
  // The whole bike landing on earth: a heavy thud, dirt spraying, pebbles settling.
  Rng rng(300 + variant);
  Buffer out(frames(0.8), 0.0f);
  mixInto(out, thump(110, 48 + 6 * variant, 0.1, 0.5), 0, 1.2f);
  Buffer dirt = burst(0.45, 900 + 250 * variant, 0.6, 0.002, 0.08, rng);
  mixInto(out, dirt, 0, 0.9f);
  for (int p = 0; p < 14; ++p) {
    const double at = rng.range(0.02, 0.5);
    mixInto(out, burst(0.03, rng.range(1500, 4000), 3, 0.0005, 0.004, rng), static_cast<std::ptrdiff_t>(frames(at)),
            static_cast<float>(0.3 * std::exp(-at * 5)));
  }
  mixInto(out, struck(0.4, 500, 2500, 5, 0.05, rng), 0, 0.06f);  // the frame rattles
  dsp::addRoom(out, 0.1, 0.8, 0.5, 0.4);
  dsp::fadeOut(out, 0.1);
  dsp::master(out, kHitDb);
  return out;
}

Buffer rampImpact(int variant) {
  // Tyres on a wooden ramp: a hollow knock of planks with their own ring.
  Rng rng(400 + variant);
  Buffer out(frames(0.7), 0.0f);
  const double tune = 1.0 + 0.12 * variant;
  Buffer wood(frames(0.6), 0.0f);
  const double partials[][3] = {{165 * tune, 1.0, 0.09},
                                {392 * tune, 0.7, 0.05},
                                {710 * tune, 0.45, 0.03},
                                {1130 * tune, 0.25, 0.02},
                                {1900 * tune, 0.12, 0.012}};
  for (const auto& p : partials) dsp::addDecayingSine(wood, p[0], p[1], p[2]);
  mixInto(out, wood, 0);
  mixInto(out, thump(120, 60, 0.07, 0.3), 0, 0.9f);
  mixInto(out, burst(0.05, 2500, 1, 0.0005, 0.006, rng), 0, 0.6f);
  // A second, smaller knock as the other wheel lands.
  mixInto(out, wood, static_cast<std::ptrdiff_t>(frames(0.07 + 0.03 * variant)), 0.35f);
  dsp::addRoom(out, 0.12, 0.7, 0.4, 0.4);
  dsp::fadeOut(out, 0.1);
  dsp::master(out, kHitDb);
  return out;
}

Buffer brakingGround(int variant) {
  // A locked wheel ploughing dirt: gritty noise that crunches in uneven grains.
  Rng rng(500 + variant);
  const double seconds = 0.65 + 0.15 * variant;
  Buffer out = noise(seconds, rng);
  dsp::Biquad bp, lp;
  bp.bandpass(1100 + 300 * variant, 0.7);
  lp.lowpass(4500, 0.7);
  double grain = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = i / double(kRate);
    if (rng.uniform() < 0.004) grain = rng.range(0.4, 1.0);
    grain *= 0.9995;
    const double env = std::min(1.0, t / 0.04) * std::min(1.0, (seconds - t) / 0.2);
    out[i] = lp.process(bp.process(out[i])) * static_cast<float>(env * (0.5 + grain));
  }
  mixInto(out, thump(90, 60, 0.05, 0.2), 0, 0.2f);
  dsp::fadeOut(out, 0.02);
  dsp::master(out, kSoftDb);
  return out;
}

Buffer brakingRamp(int variant) {
  // Rubber squealing on planks: a rough, wavering chirp over the scrub of the tyre.
  Rng rng(600 + variant);
  const double seconds = 0.45 + 0.12 * variant;
  const double hz = 950 + 140 * variant;
  Buffer out(frames(seconds), 0.0f);
  dsp::Biquad scrub;
  scrub.bandpass(1800, 0.8);
  double phase = 0, wobble = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = i / double(kRate);
    wobble += (rng.bipolar() * 0.02 - wobble * 0.001);
    const double f =
        hz * (1.0 + 0.04 * std::sin(2 * kPi * (17 + 3 * variant) * t) + 0.05 * wobble) * (1.0 - 0.12 * t / seconds);
    phase += f / kRate;
    const double tone = std::sin(2 * kPi * phase) + 0.4 * std::sin(4 * kPi * phase) + 0.2 * std::sin(6 * kPi * phase);
    const double env = std::min(1.0, t / 0.03) * std::min(1.0, (seconds - t) / 0.15);
    out[i] = static_cast<float>(env * (0.35 * tone * (0.7 + 0.3 * std::sin(2 * kPi * 9 * t)) +
                                       0.8 * scrub.process(static_cast<float>(rng.bipolar()))));
  }
  dsp::addRoom(out, 0.1, 0.6, 0.4, 0.3);
  dsp::fadeOut(out, 0.05);
  dsp::master(out, kSoftDb);
  return out;
}

Buffer fallApart(int variant) {
  // The bike coming to pieces: metal parts striking and bouncing, thinning out.
  Rng rng(700 + variant);
  Buffer out(frames(1.6), 0.0f);
  mixInto(out, thump(120, 50, 0.09, 0.4), 0, 1.0f);
  mixInto(out, burst(0.3, 800, 0.7, 0.001, 0.05, rng), 0, 0.7f);
  double at = 0;
  const int pieces = 9 + 2 * variant;
  for (int p = 0; p < pieces; ++p) {
    at += rng.range(0.02, 0.14) * (1 + p * 0.12);
    if (at > 1.3) break;
    const bool heavy = rng.uniform() < 0.3;
    Buffer piece = struck(0.35, heavy ? 250 : 700, heavy ? 1500 : 5200, 6, heavy ? 0.06 : 0.08, rng);
    mixInto(piece, burst(0.02, 3000, 1, 0.0003, 0.002, rng), 0, 0.8f);
    dsp::fadeOut(piece, 0.03);
    mixInto(out, piece, static_cast<std::ptrdiff_t>(frames(at)),
            static_cast<float>(rng.range(0.25, 0.6) * std::exp(-at * 1.5)));
  }
  dsp::addRoom(out, 0.15, 0.9, 0.4, 0.5);
  dsp::fadeOut(out, 0.2);
  dsp::master(out, kHitDb);
  return out;
}

Buffer bodyImpact(int variant) {
  // The rider's body against a prop: a dull, padded whump.
  Rng rng(800 + variant);
  Buffer out(frames(0.4), 0.0f);
  mixInto(out, thump(130 - 15 * variant, 60, 0.06, 0.3), 0, 1.0f);
  Buffer cloth = burst(0.2, 500 + 150 * variant, 0.7, 0.002, 0.03, rng);
  mixInto(out, cloth, 0, 0.9f);
  dsp::addRoom(out, 0.08, 0.6, 0.5, 0.25);
  dsp::fadeOut(out, 0.05);
  dsp::master(out, kHitDb);
  return out;
}

// ---------------------------------------------------------------------------------------
// Menus.

Buffer cardTurn() {
  // A stiff card flicked over: a papery swish ending in a snap.
  Rng rng(1001);
  Buffer out(frames(0.3), 0.0f);
  Buffer swish = noise(0.2, rng);
  dsp::Biquad bp;
  for (std::size_t i = 0; i < swish.size(); ++i) {
    const double t = i / double(kRate);
    if ((i & 15) == 0) bp.bandpass(2000 + 6000 * t / 0.2, 1.2);
    swish[i] = bp.process(swish[i]) * static_cast<float>(std::sin(kPi * t / 0.2) * 0.6);
  }
  mixInto(out, swish, 0);
  mixInto(out, burst(0.05, 3500, 1.2, 0.0003, 0.005, rng), frames(0.17), 1.2f);
  mixInto(out, thump(300, 200, 0.01, 0.05), frames(0.17), 0.3f);
  dsp::fadeOut(out, 0.03);
  dsp::master(out, kUiDb);
  return out;
}

Buffer button(bool down) {
  // A plastic key: a firm tick with a little body, lighter and higher on release.
  Rng rng(down ? 1002 : 1003);
  Buffer out(frames(0.08), 0.0f);
  mixInto(out, burst(0.03, down ? 2200 : 3400, 2.0, 0.0002, 0.003, rng), 0, 1.0f);
  Buffer body(frames(0.06));
  const double hz = down ? 620 : 950;
  for (std::size_t i = 0; i < body.size(); ++i)
    body[i] =
        static_cast<float>(std::sin(2 * kPi * hz * i / kRate) * std::exp(-static_cast<double>(i) / (0.008 * kRate)));
  mixInto(out, body, 0, 0.5f);
  dsp::fadeOut(out, 0.01);
  dsp::master(out, kUiDb);
  return out;
}

// Places notes of an instrument: {start beat, MIDI note, beats}.
struct Note {
  double beat, note, beats;
};
Buffer play(const std::vector<Note>& notes, double bpm, double seconds,
            const std::function<Buffer(double hz, double seconds, int index)>& voice, float gain = 1.0f) {
  Buffer out(frames(seconds), 0.0f);
  int index = 0;
  for (const Note& n : notes)
    mixInto(out, voice(dsp::midiHz(n.note), n.beats * 60.0 / bpm, index++),
            static_cast<std::ptrdiff_t>(frames(n.beat * 60.0 / bpm)), gain);
  return out;
}

Buffer finishFanfare() {
  // Brass fanfare for a beaten best time: a rising call, a held major chord, timpani and a
  // crash.
  const double bpm = 150;
  Buffer out(frames(3.2), 0.0f);
  auto horn = [](double hz, double s, int i) { return inst::brass(hz, s, 0.9, 1100 + i); };
  const std::vector<Note> call = {{0, 67, 0.5},    {0.5, 72, 0.5}, {1.0, 76, 0.5},
                                  {1.5, 79, 0.75}, {2.5, 76, 0.5}, {3.0, 84, 3.0}};
  mixInto(out, play(call, bpm, 3.2, horn), 0, 0.7f);
  const std::vector<Note> chord = {{3.0, 60, 3.0}, {3.0, 64, 3.0}, {3.0, 67, 3.0}, {3.0, 72, 3.0}, {3.0, 48, 3.0}};
  mixInto(out, play(chord, bpm, 3.2, [](double hz, double s, int i) { return inst::brass(hz, s, 0.6, 1200 + i); }), 0,
          0.4f);
  mixInto(out, inst::tom(49, 1.2, 1301), frames(3.0 * 60 / bpm), 0.9f);
  mixInto(out, inst::tom(65.4, 0.6, 1302), frames(2.5 * 60 / bpm), 0.6f);
  mixInto(out, inst::cymbal(1.8, 1303), frames(3.0 * 60 / bpm), 0.25f);
  dsp::addRoom(out, 0.25, 1.2, 0.35, 1.0);
  dsp::trimSilence(out, 1e-4f);
  dsp::fadeOut(out, 0.3);
  dsp::master(out, kJingleDb);
  return out;
}

Buffer squash(int variant) {
  // A pumpkin bursting: a wet smack, the pulp squelching, bits spattering. Each variant
  // bursts differently: how big the smack, how the pulp slides, when the second squelch.
  Rng rng(1400 + variant);
  Buffer out(frames(0.7), 0.0f);
  mixInto(out, thump(120 + 35 * variant, 50 + 10 * variant, 0.045 + 0.015 * (variant % 2), 0.3), 0, 0.8f);
  auto squelch = [&](double seconds, double fromHz, double toHz, double wobbleHz, double tau) {
    Buffer pulp = noise(seconds, rng);
    dsp::Biquad f;
    for (std::size_t i = 0; i < pulp.size(); ++i) {
      const double t = i / double(kRate);
      // A resonance sliding and wobbling: the squelch.
      if ((i & 15) == 0)
        f.bandpass(
            (fromHz + (toHz - fromHz) * std::min(1.0, t / seconds)) * (1 + 0.3 * std::sin(2 * kPi * wobbleHz * t)), 4);
      pulp[i] = f.process(pulp[i]) * static_cast<float>(std::min(1.0, t / 0.004) * std::exp(-t / tau) * 2.5);
    }
    return pulp;
  };
  const double from[] = {1400, 900, 1800, 1100}, to[] = {500, 350, 700, 1600}, wob[] = {22, 31, 15, 26};
  mixInto(out, squelch(0.45, from[variant], to[variant], wob[variant], 0.1 + 0.02 * variant), 0);
  mixInto(out, squelch(0.25, to[variant] * 1.5, from[variant] * 0.7, wob[(variant + 2) % 4], 0.06),
          static_cast<std::ptrdiff_t>(frames(0.05 + 0.045 * variant)), 0.7f);
  for (int d = 0; d < 6 + 2 * variant; ++d) {
    const double at = rng.range(0.04, 0.4);
    mixInto(out, burst(0.05, rng.range(600, 1600), 3, 0.001, 0.01, rng), static_cast<std::ptrdiff_t>(frames(at)),
            static_cast<float>(0.4 * std::exp(-at * 4)));
  }
  dsp::addRoom(out, 0.08, 0.6, 0.5, 0.3);
  dsp::fadeOut(out, 0.08);
  dsp::master(out, kHitDb);
  return out;
}

Buffer sparkle(double seconds, double lowHz, double highHz, int count, std::uint64_t seed) {
  Rng rng(seed);
  Buffer out(frames(seconds + 0.3), 0.0f);
  for (int k = 0; k < count; ++k) {
    const double at = seconds * k / count + rng.range(0, 0.02);
    const double hz = lowHz * std::pow(highHz / lowHz, static_cast<double>(k) / count) * rng.range(0.97, 1.03);
    mixInto(out, inst::bell(hz, 0.25, 0.5), static_cast<std::ptrdiff_t>(frames(at)),
            static_cast<float>(rng.range(0.15, 0.3)));
  }
  return out;
}

Buffer cardHitStar() {
  // A star landing on a card: a bright ding with a glitter of tiny bells running up.
  Buffer out(frames(1.0), 0.0f);
  mixInto(out, inst::bell(dsp::midiHz(86), 0.9, 1.0), 0, 0.8f);
  mixInto(out, inst::bell(dsp::midiHz(93), 0.7, 0.8), 0, 0.35f);
  mixInto(out, sparkle(0.35, 2500, 6000, 10, 1500), frames(0.02), 0.6f);
  dsp::addRoom(out, 0.2, 0.8, 0.3, 0.6);
  dsp::trimSilence(out, 1e-4f);
  dsp::fadeOut(out, 0.2);
  dsp::master(out, kChimeDb);
  return out;
}

Buffer cardMove() {
  // A card sliding past: an airy whoosh that rises and falls.
  Rng rng(1600);
  const double seconds = 0.38;
  Buffer out = noise(seconds, rng);
  dsp::Biquad bp;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double u = i / double(out.size());
    if ((i & 15) == 0) bp.bandpass(600 + 2200 * std::sin(kPi * u), 1.4);
    out[i] = bp.process(out[i]) * static_cast<float>(std::pow(std::sin(kPi * u), 1.5));
  }
  dsp::master(out, kUiDb);
  return out;
}

Buffer scoreStar(int star) {
  // Stars of the final score: each a chime a step higher, the third a full chord.
  const double roots[] = {76, 80, 83};
  Buffer out(frames(1.3), 0.0f);
  mixInto(out, inst::bell(dsp::midiHz(roots[star]), 1.1, 0.9), 0, 0.8f);
  mixInto(out, inst::marimba(dsp::midiHz(roots[star] - 12), 0.8), 0, 0.5f);
  if (star == 2) {
    mixInto(out, inst::bell(dsp::midiHz(roots[star] + 4), 1.0, 0.7), frames(0.06), 0.45f);
    mixInto(out, inst::bell(dsp::midiHz(roots[star] + 7), 1.0, 0.7), frames(0.12), 0.45f);
  }
  mixInto(out, sparkle(0.25 + 0.1 * star, 3000, 7000, 6 + 3 * star, 1700 + star), frames(0.03), 0.5f);
  dsp::addRoom(out, 0.2, 0.9, 0.3, 0.7);
  dsp::trimSilence(out, 1e-4f);
  dsp::fadeOut(out, 0.25);
  dsp::master(out, kChimeDb);
  return out;
}

Buffer levelJingle(int level) {
  // Picking a difficulty: easy is a sunny marimba run, medium adds a bell, hard turns to
  // minor with a drum, extreme is low brass and timpani.
  Buffer out(frames(2.0), 0.0f);
  const double bpm = 220;
  auto mar = [](double hz, double s, int) { return inst::marimba(hz, s + 0.6); };
  switch (level) {
    case 0:
      mixInto(out, play({{0, 72, 1}, {1, 76, 1}, {2, 79, 1}, {3, 84, 3}}, bpm, 2.0, mar), 0);
      break;
    case 1:
      mixInto(out, play({{0, 74, 1}, {1, 78, 1}, {2, 81, 1}, {3, 86, 3}}, bpm, 2.0, mar), 0);
      mixInto(out, inst::bell(dsp::midiHz(86), 1.0, 0.7), frames(3 * 60 / bpm), 0.4f);
      break;
    case 2:
      mixInto(out, play({{0, 69, 1}, {1, 72, 1}, {2, 76, 1}, {3, 81, 3}, {3, 57, 3}}, bpm, 2.0, mar), 0);
      mixInto(out, inst::tom(110, 0.6, 1801), frames(3 * 60 / bpm), 0.6f);
      mixInto(out, inst::tom(82, 0.6, 1802), 0, 0.4f);
      break;
    default: {
      auto horn = [](double hz, double s, int i) { return inst::brass(hz, s, 0.8, 1900 + i); };
      mixInto(out, play({{0, 52, 1}, {1, 55, 1}, {2, 58, 1}, {3, 64, 3.5}, {3, 40, 3.5}}, bpm, 2.0, horn), 0, 0.8f);
      mixInto(out, inst::tom(55, 1.0, 1901), frames(3 * 60 / bpm), 1.0f);
      for (int k = 0; k < 3; ++k) mixInto(out, inst::tom(73, 0.3, 1910 + k), frames(k * 60 / bpm), 0.5f);
      mixInto(out, inst::cymbal(1.2, 1920), frames(3 * 60 / bpm), 0.15f);
      break;
    }
  }
  dsp::addRoom(out, 0.2, 1.0, 0.35, 0.8);
  dsp::trimSilence(out, 1e-4f);
  dsp::fadeOut(out, 0.25);
  dsp::master(out, kJingleDb);
  return out;
}

Buffer sheep(int variant) {
  // "Baa-a-a": a small, nasal voice trembling on its vowel.
  VoiceSpec v;
  v.tract = 1.45;
  v.rough = 0.25;
  v.breath = 0.12;
  v.tremoloHz = variant ? 8.5 : 7.0;
  v.tremolo = 0.65;
  v.vibratoHz = v.tremoloHz;
  v.vibrato = 0.03;
  v.openQuotient = 0.5;
  v.seed = 2000 + variant;
  const double p = variant ? 410 : 350;
  Buffer out = speak({{'m', 0.05, p * 0.9, p, 0.5, 0.8},
                      {'E', 0.25, p, p * 1.02, 1, 1},
                      {'E', variant ? 0.45 : 0.6, p * 1.02, p * 0.9, 1, 0.9},
                      {'a', 0.15, p * 0.9, p * 0.82, 0.9, 0}},
                     v);
  dsp::addRoom(out, 0.08, 0.7, 0.5, 0.3);
  dsp::fadeOut(out, 0.05);
  dsp::master(out, kAnimalDb);
  return out;
}

Buffer moose(int variant) {
  // A moose's bellow: a long, low, hoarse moan that rises and sinks.
  VoiceSpec v;
  v.tract = 0.72;
  v.rough = 0.55;
  v.breath = 0.15;
  v.jitter = 0.015;
  v.vibrato = 0.02;
  v.vibratoHz = 3.5;
  v.seed = 2100 + variant;
  const double p = variant ? 118 : 96;
  Buffer out = speak({{'m', 0.12, p * 0.8, p, 0.4, 0.8},
                      {'w', 0.08, p, p * 1.1, 0.8, 1},
                      {'A', variant ? 0.5 : 0.7, p * 1.1, p * 1.25, 1, 1},
                      {'^', 0.45, p * 1.25, p * 0.8, 1, 0.8},
                      {'u', 0.2, p * 0.8, p * 0.7, 0.8, 0}},
                     v);
  dsp::addRoom(out, 0.2, 1.4, 0.4, 1.0);
  dsp::trimSilence(out, 1e-4f);
  dsp::fadeOut(out, 0.2);
  dsp::master(out, kAnimalDb);
  return out;
}

Buffer ice(int variant) {
  // A block of ice giving way: sharp cracks, a groan in the block, and glassy shards.
  Rng rng(2200 + variant);
  Buffer out(frames(1.0), 0.0f);
  double at = 0;
  for (int c = 0; c < 3 + variant % 2; ++c) {
    Buffer crack = noise(0.03, rng);
    dsp::Biquad hp;
    hp.highpass(rng.range(1500, 3000), 0.8);
    for (std::size_t i = 0; i < crack.size(); ++i)
      crack[i] = hp.process(crack[i]) * static_cast<float>(std::exp(-static_cast<double>(i) / (0.003 * kRate)));
    mixInto(out, crack, static_cast<std::ptrdiff_t>(frames(at)), static_cast<float>(1.0 - 0.2 * c));
    mixInto(out, struck(0.15, 700, 2000, 3, 0.03, rng), static_cast<std::ptrdiff_t>(frames(at)), 0.15f);
    at += rng.range(0.02, 0.07);
  }
  for (int s = 0; s < 10 + 2 * variant; ++s) {
    const double when = rng.range(0.03, 0.6);
    Buffer shard = struck(0.3, 2800, 9000, 3, 0.06, rng);
    dsp::fadeIn(shard, 0.0005);
    mixInto(out, shard, static_cast<std::ptrdiff_t>(frames(when)),
            static_cast<float>(rng.range(0.05, 0.15) * std::exp(-when * 2)));
  }
  mixInto(out, thump(90, 60, 0.05, 0.2), 0, 0.3f);
  dsp::addRoom(out, 0.18, 0.8, 0.2, 0.6);
  dsp::trimSilence(out, 1e-4f);
  dsp::fadeOut(out, 0.1);
  dsp::master(out, kHitDb);
  return out;
}

Buffer effect(int id) {
  if (id <= 8) return engine(id);
  if (id <= 12) return barrelExplosion(id - 9);
  if (id == 13) return coinPickup();
  if (id <= 16) return tyreHit(id - 14);
  if (id <= 19) return groundImpact(id - 17);
  if (id <= 22) return rampImpact(id - 20);
  if (id <= 24) return brakingGround(id - 23);
  if (id <= 28) return brakingRamp(id - 25);
  if (id <= 32) return fallApart(id - 29);
  if (id <= 35) return bodyImpact(id - 33);
  if (id <= 48) return audience(id - 36);
  if (id == 49) return cardTurn();
  if (id <= 51) return button(id == 50);
  if (id == 52) return finishFanfare();
  if (id <= 56) return squash(id - 53);
  if (id == 57) return cardHitStar();
  if (id == 58) return cardMove();
  if (id <= 61) return scoreStar(id - 59);
  if (id <= 65) return levelJingle(id - 62);
  if (id <= 67) return sheep(id - 66);
  if (id <= 69) return moose(id - 68);
  if (id <= 73) return ice(id - 70);
  throw std::runtime_error("no sound effect " + std::to_string(id));
}

}  // namespace

std::vector<Clip> soundEffects() {
  std::vector<Clip> out(kEffectFiles.size());
  dsp::parallelFor(static_cast<int>(out.size()), [&out](int id) {
    Clip& c = out[static_cast<std::size_t>(id)];
    c.path = std::string(kEffectFiles[static_cast<std::size_t>(id)]);
    c.samples = effect(id);
    c.loop = std::find(kLoopingEffects.begin(), kLoopingEffects.end(), id) != kLoopingEffects.end();
  });
  return out;
}

}  // namespace assetgen
