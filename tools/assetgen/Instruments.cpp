/*
 * Renders one note or drum hit into its own sample buffer from a few shared pieces: a
 * polyBLEP-corrected sawtooth, a linear attack/hold/release envelope, and a bank of decaying sine
 * partials. These are combined with the filters, noise generator and fades from the dsp namespace.
 * Each instrument makes one pass over its buffer, computing the time t from the sample index,
 * shaping an oscillator or noise, filtering it and multiplying by its envelope. Buffers run past
 * the note length by the release time, so a tail is never cut off. No state is shared between
 * calls; the random generator is made fresh inside each call from its seed.
 */
#include "tools/assetgen/Instruments.h"

#include <algorithm>
#include <array>

namespace assetgen::inst {

using dsp::Buffer;
using dsp::frames;
using dsp::kPi;
using dsp::kRate;

namespace {

// Band-limited sawtooth step (polyBLEP), so high notes do not fizz with aliases.
double polyBlep(double t, double dt) {
  // Just after the wrap (t below one step dt) the correction rises from -1 at t = 0 to 0 at t =
  // dt. Just before it, the second branch rises from 0 at t = 1 - dt to 1 at t = 1. Subtracting it
  // spreads the saw's drop from +1 to -1 over two samples instead of one jump.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

struct Saw {
  double phase = 0;
  double next(double hz) {
    // dt is the phase advance per sample, so the phase wraps hz times a second.
    const double dt = hz / kRate;
    const double v = 2.0 * phase - 1.0 - polyBlep(phase, dt);
    phase += dt;
    if (phase >= 1.0) phase -= 1.0;
    return v;
  }
};

// Attack, then hold, then release, in seconds; t in seconds.
double are(double t, double attack, double length, double release) {
  // The hold lasts until `length` counted from t = 0, not from the end of the attack. For example,
  // with attack 0.03, length 1 and release 0.1, t = 1.05 gives 0.5, and anything past 1.1 is
  // clamped to 0.
  if (t < attack) return t / attack;
  if (t < length) return 1.0;
  return std::max(0.0, 1.0 - (t - length) / release);
}

// Sum of decaying sine partials: bars, bells, wood and metal.
Buffer modes(double seconds, std::initializer_list<std::array<double, 3>> partials) {
  // The partials are added onto silence. Each triple is handed to addDecayingSine in the order the
  // callers write it, with the frequency first.
  Buffer b(frames(seconds), 0.0f);
  for (const auto& p : partials) {
    dsp::addDecayingSine(b, p[0], p[1], p[2]);
  }
  return b;
}

}  // namespace

Buffer pluck(double hz, double seconds, double brightness, double decay, std::uint64_t seed) {
  dsp::Rng rng(seed);
  // The period is fractional, so the loop below reads between two samples to keep the pitch exact.
  const double period = kRate / hz;
  // One sample more than the whole period, plus a neighbour for the interpolation.
  const std::size_t n = static_cast<std::size_t>(period) + 2;
  std::vector<double> line(n);
  dsp::OnePole excite;
  // The excitation burst is darker for low brightness: its cutoff is 1.5 times the note at
  // brightness 0 and 13.5 times at brightness 1.
  excite.lowpass(hz * (1.5 + 12.0 * brightness));
  for (double& s : line) s = excite.process(static_cast<float>(rng.bipolar()));
  // Removing the burst's mean keeps the loop from carrying a constant offset under the note.
  double mean = 0;
  for (double s : line) mean += s;
  mean /= static_cast<double>(n);
  for (double& s : line) s -= mean;
  // Loss per period for a 60 dB fall over `decay` seconds.
  const double loss = std::pow(0.001, 1.0 / (decay * hz));
  // Brightness 0 averages each sample evenly with the previous one, the darkest loop filter;
  // brightness 1 weights the previous sample at only 0.15.
  const double damping = 0.5 - 0.35 * brightness;
  Buffer b(frames(seconds + 0.05), 0.0f);
  double readPos = 0, last = 0;
  // The ring is more than twice the read distance, so the read position never overtakes the write
  // head. The burst fills the first n slots and writing starts at n, so the first reads, between
  // one and two samples after the burst's start, land inside it.
  std::vector<double> ring(n * 2 + 4, 0.0);
  for (std::size_t i = 0; i < n; ++i) ring[i] = line[i];
  const std::size_t size = ring.size();
  std::size_t write = n;
  for (std::size_t i = 0; i < b.size(); ++i) {
    // Fractional delay by linear interpolation, `period` samples behind the write head.
    readPos = static_cast<double>(write) - period;
    while (readPos < 0) readPos += static_cast<double>(size);
    const std::size_t r0 = static_cast<std::size_t>(readPos) % size, r1 = (r0 + 1) % size;
    const double frac = readPos - std::floor(readPos);
    const double x = ring[r0] * (1 - frac) + ring[r1] * frac;
    const double y = loss * ((1 - damping) * x + damping * last);
    last = x;
    ring[write % size] = y;
    write = (write + 1) % size;
    // A 1 ms attack avoids a click. The 0.05 s release matches the extra 0.05 s in the buffer, so
    // the note is silent at its end.
    b[i] = static_cast<float>(y * are(i / double(kRate), 0.001, seconds, 0.05));
  }
  return b;
}

Buffer brass(double hz, double seconds, double brightness, std::uint64_t seed) {
  dsp::Rng rng(seed);
  Buffer b(frames(seconds + 0.12), 0.0f);
  Saw a, c;
  dsp::Biquad lp;
  // The second, quieter saw is detuned by up to ±0.2% according to the seed, which gives a slow
  // beat.
  const double detune = 1.0 + 0.002 * rng.bipolar();
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double t = i / double(kRate);
    const double blow = std::min(1.0, t / 0.05);
    // A 0.4% vibrato at 5.2 Hz, silent for the first 0.25 s, then fading in over a third of a
    // second.
    const double vib = 1.0 + 0.004 * std::min(1.0, std::max(0.0, t - 0.25) * 3) * std::sin(2 * kPi * 5.2 * t);
    // The lip buzz starts a touch flat and settles.
    const double bend = 1.0 - 0.015 * std::exp(-t / 0.03);
    // After the attack the level sinks from 1 to 0.85 with a 0.15 s time constant.
    const double env = are(t, 0.03, seconds, 0.1) * (0.85 + 0.15 * std::exp(-t / 0.15));
    // Filter coefficients are recomputed every 16 samples. At brightness 1, full blow and full
    // envelope, the cutoff reaches 8.2 times the note; otherwise it falls back towards 1.2 times.
    if ((i & 15) == 0) lp.lowpass(hz * (1.2 + brightness * 7.0 * blow * env), 0.9);
    const double v = a.next(hz * vib * bend) + 0.6 * c.next(hz * vib * bend * detune);
    b[i] = static_cast<float>(env * lp.process(static_cast<float>(v)) * 0.6);
  }
  return b;
}

Buffer reed(double hz, double seconds, double detune, std::uint64_t seed) {
  dsp::Rng rng(seed);
  Buffer b(frames(seconds + 0.08), 0.0f);
  Saw s1, s2;
  // A random starting phase for the second reed keeps the two saws from starting in step.
  s2.phase = rng.uniform();
  dsp::Biquad body, lp;
  body.peak(1300, 1.2, 6);
  lp.lowpass(4200, 0.7);
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double t = i / double(kRate);
    const double env = are(t, 0.025, seconds, 0.07);
    // The reeds sit at hz × (1 ± detune), so they beat 2 × detune × hz times a second. For
    // example, detune 0.003 at 200 Hz beats 1.2 times a second.
    double v = s1.next(hz * (1 + detune)) + s2.next(hz * (1 - detune));
    // tanh rounds off the peaks of the summed saws, which can reach ±2.
    v = std::tanh(v * 1.3);
    b[i] = static_cast<float>(env * lp.process(body.process(static_cast<float>(v))) * 0.45);
  }
  return b;
}

Buffer flute(double hz, double seconds, std::uint64_t seed) {
  dsp::Rng rng(seed);
  Buffer b(frames(seconds + 0.1), 0.0f);
  dsp::Biquad breath;
  breath.bandpass(hz * 2, 3);
  double phase = 0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double t = i / double(kRate);
    // A 0.6% vibrato, held back for 0.2 s, then fading in over half a second.
    const double vib = 1.0 + 0.006 * std::min(1.0, std::max(0.0, t - 0.2) * 2) * std::sin(2 * kPi * 5.0 * t);
    // The phase is accumulated so the vibrato bends the pitch without jumps in the waveform.
    phase += hz * vib / kRate;
    const double env = are(t, 0.06, seconds, 0.09);
    // The breath noise starts at 1.45 times its level and settles to 0.25, giving the attack its
    // chiff.
    const double chiff = std::exp(-t / 0.025);
    const double tone = std::sin(2 * kPi * phase) + 0.18 * std::sin(4 * kPi * phase) + 0.05 * std::sin(6 * kPi * phase);
    b[i] = static_cast<float>(env * (0.5 * tone + breath.process(static_cast<float>(rng.bipolar())) * (0.25 + 1.2 * chiff)));
  }
  return b;
}

Buffer marimba(double hz, double seconds) {
  // Low bars ring longer: 300 Hz gives a time constant of 0.45 s, and 1200 Hz gives 0.225 s.
  const double tau = 0.45 * std::sqrt(300.0 / hz);
  Buffer b = modes(seconds, {{hz, 1.0, tau}, {hz * 3.93, 0.35, tau * 0.25}, {hz * 9.2, 0.12, tau * 0.08}});
  // A mallet knock over the first 90 samples: a sine at 0.9 radians per sample, dying away with an
  // 18-sample time constant.
  for (std::size_t i = 0; i < std::min<std::size_t>(b.size(), 90); ++i)
    b[i] += static_cast<float>(0.3 * std::sin(i * 0.9) * std::exp(-static_cast<double>(i) / 18.0));  // mallet knock
  dsp::fadeOut(b, 0.02);
  return b;
}

Buffer bell(double hz, double seconds, double brightness) {
  // Brightness scales only the upper partials; the fundamental keeps its level and decay.
  Buffer b = modes(seconds, {{hz, 1.0, 0.9},
                             {hz * 2.0, 0.25 * brightness, 0.5},
                             {hz * 2.76, 0.5 * brightness, 0.35},
                             {hz * 5.40, 0.3 * brightness, 0.15},
                             {hz * 8.93, 0.15 * brightness, 0.07}});
  dsp::fadeIn(b, 0.001);
  dsp::fadeOut(b, 0.03);
  return b;
}

Buffer pad(double hz, double seconds, double cutoffHz, std::uint64_t seed) {
  dsp::Rng rng(seed);
  Buffer b(frames(seconds + 0.8), 0.0f);
  Saw s[3];
  for (Saw& x : s) x.phase = rng.uniform();
  // Three saws detuned by about ±0.4%, with random phases, for a slow chorus.
  const double det[3] = {1.0, 1.0041, 0.9963};
  dsp::Biquad lp;
  lp.lowpass(cutoffHz, 0.6);
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double t = i / double(kRate);
    const double env = are(t, 0.5, seconds, 0.8);
    double v = 0;
    for (int k = 0; k < 3; ++k) v += s[k].next(hz * det[k]);
    // sin(π·hz·t) is half the note's frequency, an octave down.
    v += 0.8 * std::sin(kPi * hz * t);  // sub octave
    b[i] = static_cast<float>(env * lp.process(static_cast<float>(v)) * 0.3);
  }
  return b;
}

Buffer bass(double hz, double seconds, double bite) {
  Buffer b(frames(seconds + 0.07), 0.0f);
  Saw s;
  dsp::Biquad lp;
  // The cutoff runs from 2 times the note at bite 0 to 8 times at bite 1, and bite also raises the
  // saw's share.
  lp.lowpass(hz * (2 + 6 * bite), 0.8);
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double t = i / double(kRate);
    const double env = are(t, 0.006, seconds, 0.06) * (0.65 + 0.35 * std::exp(-t / 0.25));
    const double v = std::sin(2 * kPi * hz * t) + 0.5 * lp.process(static_cast<float>(s.next(hz))) * (0.5 + bite);
    b[i] = static_cast<float>(env * v * 0.7);
  }
  return b;
}

Buffer kick(double punch, std::uint64_t seed) {
  dsp::Rng rng(seed);
  Buffer b(frames(0.45), 0.0f);
  double phase = 0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double t = i / double(kRate);
    // The pitch falls from 158 + 60·punch Hz to 48 Hz with a 35 ms time constant; at punch 1 it
    // starts at 218 Hz.
    const double hz = 48 + (110 + 60 * punch) * std::exp(-t / 0.035);
    phase += hz / kRate;
    // A 3 ms burst of noise, scaled by punch, gives the beater's click.
    b[i] = static_cast<float>(std::sin(2 * kPi * phase) * std::exp(-t / 0.22) +
                              0.3 * punch * rng.bipolar() * std::exp(-t / 0.003));
  }
  dsp::fadeOut(b, 0.03);
  return b;
}

Buffer snare(double tone, std::uint64_t seed) {
  dsp::Rng rng(seed);
  Buffer b(frames(0.3), 0.0f);
  dsp::Biquad hp;
  hp.highpass(1400, 0.7);
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double t = i / double(kRate);
    // Two skin tones, scaled by tone, decay in 60 ms; the high-passed noise of the wires lasts
    // longer, 110 ms.
    const double skin = tone * (std::sin(2 * kPi * 185 * t) + 0.5 * std::sin(2 * kPi * 330 * t)) * std::exp(-t / 0.06);
    const double wires = hp.process(static_cast<float>(rng.bipolar())) * std::exp(-t / 0.11);
    b[i] = static_cast<float>(0.6 * skin + 0.8 * wires);
  }
  dsp::fadeOut(b, 0.03);
  return b;
}

Buffer hat(bool open, std::uint64_t seed) {
  dsp::Rng rng(seed);
  const double tau = open ? 0.22 : 0.035;
  // Five time constants long, so the decay has fallen to about 0.7% before the fade.
  Buffer b(frames(tau * 5), 0.0f);
  dsp::Biquad hp;
  hp.highpass(7000, 0.8);
  static const double kMetal[] = {205.3, 304.4, 369.6, 522.7, 540, 800};
  double ph[6] = {};
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double t = i / double(kRate);
    double metal = 0;
    for (int k = 0; k < 6; ++k) {
      ph[k] += kMetal[k] * 11.2 / kRate;
      // Each of the six partials is a square wave: +1 for the first half of its cycle, -1 for the
      // second.
      metal += (ph[k] - std::floor(ph[k]) < 0.5) ? 1 : -1;
    }
    b[i] = static_cast<float>(hp.process(static_cast<float>(0.5 * rng.bipolar() + 0.08 * metal)) * std::exp(-t / tau));
  }
  dsp::fadeOut(b, 0.01);
  return b;
}

Buffer shaker(std::uint64_t seed) {
  dsp::Rng rng(seed);
  Buffer b(frames(0.12), 0.0f);
  dsp::Biquad bp;
  bp.bandpass(6500, 1.5);
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double t = i / double(kRate);
    // The level ramps up over 15 ms while it decays with a 35 ms time constant, giving a soft
    // onset.
    const double env = std::min(1.0, t / 0.015) * std::exp(-t / 0.035);
    b[i] = static_cast<float>(bp.process(static_cast<float>(rng.bipolar())) * env * 1.5);
  }
  return b;
}

Buffer tom(double hz, double seconds, std::uint64_t seed) {
  dsp::Rng rng(seed);
  Buffer b(frames(seconds), 0.0f);
  dsp::Biquad lp;
  lp.lowpass(900, 0.7);
  double p1 = 0, p2 = 0;
  const double tau = seconds * 0.3;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double t = i / double(kRate);
    // The pitch starts 35% high and settles in about 40 ms. The partial at 1.52 times the note
    // decays twice as fast as the fundamental.
    const double f = hz * (1.0 + 0.35 * std::exp(-t / 0.04));
    p1 += f / kRate, p2 += f * 1.52 / kRate;
    const double v = std::sin(2 * kPi * p1) * std::exp(-t / tau) + 0.3 * std::sin(2 * kPi * p2) * std::exp(-t / (tau * 0.5));
    b[i] = static_cast<float>(v + 0.5 * lp.process(static_cast<float>(rng.bipolar())) * std::exp(-t / 0.02));
  }
  dsp::fadeOut(b, 0.03);
  return b;
}

Buffer handDrum(bool low, std::uint64_t seed) {
  // The low stroke is a tom at 95 Hz; the high one is three short modes plus a 12 ms click of
  // high-passed noise.
  if (low) return tom(95, 0.5, seed);
  dsp::Rng rng(seed);
  Buffer b = modes(0.18, {{720, 0.8, 0.04}, {1180, 0.5, 0.03}, {1750, 0.3, 0.02}});
  dsp::Biquad hp;
  hp.highpass(2000, 0.7);
  for (std::size_t i = 0; i < b.size(); ++i)
    b[i] += static_cast<float>(0.6 * hp.process(static_cast<float>(rng.bipolar())) * std::exp(-static_cast<double>(i) / (0.012 * kRate)));
  dsp::fadeOut(b, 0.02);
  return b;
}

Buffer tambourine(std::uint64_t seed) {
  dsp::Rng rng(seed);
  Buffer b = modes(0.3, {{5120, 0.2, 0.08}, {7340, 0.2, 0.06}, {9100, 0.15, 0.05}, {6230, 0.15, 0.07}});
  dsp::Biquad bp;
  bp.bandpass(8000, 1.2);
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double t = i / double(kRate);
    // A second shake 30 ms in adds half again, decaying in 50 ms. The jingles from modes are
    // scaled by the same envelope.
    const double shake = std::exp(-t / 0.06) + 0.5 * (t > 0.03 ? std::exp(-(t - 0.03) / 0.05) : 0);
    b[i] = static_cast<float>((b[i] + 0.8 * bp.process(static_cast<float>(rng.bipolar()))) * shake);
  }
  dsp::fadeOut(b, 0.02);
  return b;
}

Buffer cymbal(double seconds, std::uint64_t seed) {
  dsp::Rng rng(seed);
  Buffer b(frames(seconds), 0.0f);
  dsp::Biquad hp, peak;
  hp.highpass(4000, 0.7);
  peak.peak(7000, 1, 6);
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double t = i / double(kRate);
    // The decay time constant is 0.3 of the length, leaving about 4% at the end for fadeOut. A 2
    // ms ramp softens the onset.
    b[i] = static_cast<float>(peak.process(hp.process(static_cast<float>(rng.bipolar()))) *
                              std::exp(-t / (seconds * 0.3)) * std::min(1.0, t / 0.002));
  }
  dsp::fadeOut(b, 0.05);
  return b;
}

}  // namespace assetgen::inst
