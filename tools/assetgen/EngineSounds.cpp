// The bike's engine, synthesised: the idle and full-throttle loops, the revs and the
// roll-offs (sound effects 0 to 8).
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "tools/assetgen/SoundEffectParts.h"

namespace assetgen::sfx {

namespace {

using dsp::frames;
using dsp::kRate;
using dsp::mixInto;
using dsp::mixWrapped;

// A single-cylinder two-stroke: every firing is a pressure pulse that rings the
// exhaust and the frame, with a crack of burnt gas; between firings the valve train and
// chain tick. The firings never land exactly on the beat, and a few come weaker, which is
// what makes an idle sound alive rather than a buzz.

Buffer firing(double load, double rate, double strength, Rng& rng, bool pop) {
  Buffer b(frames(0.09), 0.0f);
  const double wobble = 1.0 + 0.04 * rng.bipolar();
  struct Mode {
    double hz, amp, tau;
  };
  const Mode modes[] = {{88 * wobble, 1.0, 0.028},   {205 * wobble, 0.7, 0.018}, {455, 0.4, 0.011},
                        {930 * wobble, 0.22, 0.006}, {1750, 0.12, 0.004},        {3100, 0.05, 0.002}};
  // Faster firing leaves less time to ring.
  const double squeeze = std::clamp(30.0 / rate, 0.35, 1.0);
  for (const Mode& m : modes) dsp::addDecayingSine(b, m.hz, m.amp, m.tau * squeeze);
  dsp::Biquad crack;
  crack.bandpass(pop ? 1600 : 2600, 0.9);
  const double crackAmp = pop ? 2.2 : 0.25 + 0.45 * load;
  for (std::size_t i = 0; i < b.size(); ++i)
    b[i] += static_cast<float>(crackAmp * crack.process(static_cast<float>(rng.bipolar())) *
                               std::exp(-static_cast<double>(i) / ((pop ? 0.012 : 0.0025) * kRate)));
  const double amp = strength * (0.35 + 0.65 * load) * (1.0 + 0.12 * rng.normal());
  for (float& s : b) s *= static_cast<float>(amp);
  return b;
}

// The tone colour of the running engine: overdriven, darker at low load, with the
// mechanical ticking and intake hiss riding on the firing rhythm.
std::function<float(float)> engineChain(const std::vector<float>& load, const std::vector<float>& cycle,
                                        std::uint64_t seed) {
  struct State {
    dsp::Biquad lp1, lp2, hp, tick;
    dsp::OnePole hiss;
    Rng rng{0};
    std::size_t i = 0;
  };
  auto st = std::make_shared<State>();
  st->rng = Rng(seed);
  st->hp.highpass(45, 0.7);
  st->tick.bandpass(4200, 2.5);
  st->hiss.lowpass(1800);
  return [st, &load, &cycle](float x) {
    const std::size_t i = st->i++ % load.size();
    const double l = load[i];
    if ((i & 31) == 0) {
      st->lp1.lowpass(1500 + 3200 * l, 0.8);
      st->lp2.lowpass(2200 + 4000 * l, 0.6);
    }
    const double drive = 1.6 + 2.5 * l;
    double y = std::tanh(drive * x) / std::tanh(drive);
    y = st->lp2.process(st->lp1.process(static_cast<float>(y)));
    const double n = st->rng.bipolar();
    // Valve and chain ticks twice per turn, strongest just after the firing.
    const double c = cycle[i];
    const double tickEnv = std::exp(-std::fmod(c * 2.0, 1.0) * 6.0);
    y += 0.05 * st->tick.process(static_cast<float>(n)) * tickEnv;
    y += (0.02 + 0.06 * l) * st->hiss.process(static_cast<float>(st->rng.bipolar()));
    return st->hp.process(static_cast<float>(y));
  };
}

// A steady engine loop: a whole number of firings in `seconds`, placed on a circle, each
// with its own small timing and strength error, so the loop is seamless.
Buffer engineLoop(double seconds, double rate, double load, std::uint64_t seed) {
  Rng rng(seed);
  const std::size_t length = frames(seconds);
  const int count = static_cast<int>(std::lround(seconds * rate));
  const double period = static_cast<double>(length) / count;
  Buffer raw(length, 0.0f);
  std::vector<float> loads(length, static_cast<float>(load)), cycle(length, 0.0f);
  for (std::size_t i = 0; i < length; ++i) cycle[i] = static_cast<float>(std::fmod(i / period, 1.0));
  for (int k = 0; k < count; ++k) {
    // A lazy idle skips a beat of strength now and then; the pattern repeats with the loop.
    const double strength = (k % 7 == 3 || k % 11 == 5) ? 0.7 : 1.0;
    const double at = k * period + period * 0.035 * rng.normal();
    mixWrapped(raw, firing(load, rate, strength, rng, false), static_cast<std::ptrdiff_t>(std::lround(at)));
  }
  dsp::processCircular(raw, engineChain(loads, cycle, seed + 7));
  // Start the loop just before a firing, where the sound is at its quietest.
  std::rotate(raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(length - frames(0.002)), raw.end());
  return raw;
}

// A one-shot engine sweep: firing rate and load follow curves over time.
Buffer engineSweep(double seconds, const std::function<double(double)>& rate, const std::function<double(double)>& load,
                   double popChance, std::uint64_t seed) {
  Rng rng(seed);
  const std::size_t length = frames(seconds);
  Buffer raw(length + frames(0.1), 0.0f);
  std::vector<float> loads(raw.size()), cycle(raw.size());
  double phase = 0;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const double t = static_cast<double>(std::min(i, length)) / kRate;
    const double r = rate(t);
    loads[i] = static_cast<float>(load(t));
    cycle[i] = static_cast<float>(phase);
    phase += r / kRate;
    if (phase >= 1.0 && i < length) {
      phase -= 1.0;
      const bool pop = rng.uniform() < popChance;
      const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(i) + std::lround(0.03 * rng.normal() * kRate / r);
      mixInto(raw, firing(loads[i], r, pop ? 0.8 : 1.0, rng, pop), std::max<std::ptrdiff_t>(0, at));
    }
  }
  raw.resize(loads.size());
  auto chain = engineChain(loads, cycle, seed + 7);
  for (float& s : raw) s = chain(s);
  dsp::fadeIn(raw, 0.004);
  dsp::fadeOut(raw, 0.25);
  return raw;
}

constexpr double kIdleRate = 24.0;

Buffer engineRev(double top, double rise, std::uint64_t seed) {
  // The throttle is blipped: revs climb hard, then the engine coasts back to idle.
  auto rate = [=](double t) {
    if (t < rise) return kIdleRate + (top - kIdleRate) * std::pow(t / rise, 0.7);
    return kIdleRate + (top - kIdleRate) * std::exp(-(t - rise) / 0.32);
  };
  auto load = [=](double t) { return t < rise ? 1.0 : std::max(0.15, 1.0 - (t - rise) * 6); };
  return engineSweep(rise + 1.05, rate, load, 0.05, seed);
}

Buffer engineDown(double from, double seconds, double pops, std::uint64_t seed) {
  // Throttle closed: the revs fall away with the odd crackle of unburnt fuel.
  auto rate = [=](double t) { return kIdleRate + (from - kIdleRate) * std::exp(-t / (seconds * 0.3)); };
  auto load = [](double t) { return std::max(0.12, 0.35 - t); };
  return engineSweep(seconds, rate, load, pops, seed);
}

}  // namespace

Buffer engine(int id) {
  Buffer b;
  switch (id) {
    case 0:
      b = engineLoop(2.0, kIdleRate, 0.15, 1);
      break;
    case 1:
      b = engineLoop(1.0, 78.0, 0.9, 2);
      break;
    case 2:
    case 3:
    case 4: {
      const double tops[] = {88, 100, 112}, rises[] = {0.22, 0.28, 0.34};
      b = engineRev(tops[id - 2], rises[id - 2], 10 + id);
      break;
    }
    default: {
      const double from[] = {80, 92, 70, 100}, secs[] = {1.0, 1.3, 0.9, 1.5}, pops[] = {0.06, 0.12, 0.03, 0.18};
      b = engineDown(from[id - 5], secs[id - 5], pops[id - 5], 20 + id);
      break;
    }
  }
  dsp::master(b, kEngineDb, -1.5, id <= 1);
  return b;
}

}  // namespace assetgen::sfx
