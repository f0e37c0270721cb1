/*
 * Mono float buffers at a fixed rate pass through the routines here: a seeded random source feeds
 * noise and jitter, biquads, resonators and a comb/all-pass room shape tone, and helpers mix, fade
 * and trim. `master` then calls `activeRms`, `peak`, `trimSilence` and the fades to set level.
 * `parallelFor` runs independent jobs on a few threads. The only state kept between calls is the
 * filter, room and random-source state held by each object.
 */
#include "tools/assetgen/Dsp.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace assetgen::dsp {

std::uint64_t Rng::next() {
  // The state advances by a fixed step on each call, so the output depends only on the seed and
  // how many values were drawn.
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

double Rng::normal() {
  // Sum of four uniforms: close enough to a bell for jitter, and free of log/sqrt edge cases.
  return (uniform() + uniform() + uniform() + uniform() - 2.0) * 1.7320508;
}

namespace {
struct Cookbook {
  double cw, alpha;
  Cookbook(double hz, double q) {
    // Clamping keeps w between 5 Hz and 0.49 of the rate, so sin(w) stays positive and the filter
    // stays stable near Nyquist.
    const double w = 2.0 * kPi * std::clamp(hz, 5.0, kRate * 0.49) / kRate;
    cw = std::cos(w);
    alpha = std::sin(w) / (2.0 * q);
  }
};
}  // namespace

void Biquad::lowpass(double hz, double q) {
  const Cookbook c(hz, q);
  // Every coefficient is divided by a0, so `process` can treat a0 as 1.
  const double a0 = 1 + c.alpha;
  b0 = (1 - c.cw) / 2 / a0, b1 = (1 - c.cw) / a0, b2 = b0;
  a1 = -2 * c.cw / a0, a2 = (1 - c.alpha) / a0;
}

void Biquad::highpass(double hz, double q) {
  const Cookbook c(hz, q);
  const double a0 = 1 + c.alpha;
  b0 = (1 + c.cw) / 2 / a0, b1 = -(1 + c.cw) / a0, b2 = b0;
  a1 = -2 * c.cw / a0, a2 = (1 - c.alpha) / a0;
}

void Biquad::bandpass(double hz, double q) {
  const Cookbook c(hz, q);
  const double a0 = 1 + c.alpha;
  b0 = c.alpha / a0, b1 = 0, b2 = -c.alpha / a0;
  a1 = -2 * c.cw / a0, a2 = (1 - c.alpha) / a0;
}

void Biquad::peak(double hz, double q, double gainDb) {
  const Cookbook c(hz, q);
  // A is the square root of the linear gain; it boosts alpha in the numerator and cuts it in the
  // denominator, so the centre gain is A squared.
  const double A = std::pow(10.0, gainDb / 40.0);
  const double a0 = 1 + c.alpha / A;
  b0 = (1 + c.alpha * A) / a0, b1 = -2 * c.cw / a0, b2 = (1 - c.alpha * A) / a0;
  a1 = -2 * c.cw / a0, a2 = (1 - c.alpha / A) / a0;
}

float PinkNoise::next() {
  const double w = rng_.bipolar();
  b0_ = 0.99765 * b0_ + w * 0.0990460;
  b1_ = 0.96300 * b1_ + w * 0.2965164;
  b2_ = 0.57000 * b2_ + w * 1.0526913;
  return static_cast<float>((b0_ + b1_ + b2_ + w * 0.1848) * 0.25);
}

Room::Room(double size, double damp, double seconds, int spread) : damp_(static_cast<float>(damp)) {
  static const int kCombs[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
  static const int kAllPasses[] = {556, 441, 341, 225};
  for (int len : kCombs) {
    Comb c;
    // Only comb lengths scale with `size`, with a floor of 8 samples; the all-pass lengths stay
    // fixed.
    const std::size_t n = static_cast<std::size_t>(std::max(8.0, (len + spread) * size));
    c.line.assign(n, 0.0f);
    // Feedback for a 60 dB decay over `seconds`.
    c.feedback = static_cast<float>(std::pow(10.0, -3.0 * static_cast<double>(n) / kRate / seconds));
    // Example with seconds = 1: for n = 1116 the exponent is about -0.076, giving a feedback near
    // 0.84, and each pass multiplies the tail by that.
    combs_.push_back(std::move(c));
  }
  for (int len : kAllPasses) {
    AllPass a;
    a.line.assign(static_cast<std::size_t>(len + spread), 0.0f);
    allpasses_.push_back(std::move(a));
  }
}

float Room::process(float x) {
  float out = 0;
  for (Comb& c : combs_) {
    const float y = c.line[c.pos];
    // One-pole lowpass inside the feedback path: a higher `damp_` keeps more of the old value and
    // darkens the repeats.
    c.store = y * (1 - damp_) + c.store * damp_;
    c.line[c.pos] = x * 0.015f + c.store * c.feedback;
    if (++c.pos == c.line.size()) c.pos = 0;
    out += y;
  }
  for (AllPass& a : allpasses_) {
    const float y = a.line[a.pos];
    a.line[a.pos] = out + y * 0.5f;
    if (++a.pos == a.line.size()) a.pos = 0;
    // The all-pass passes the delayed sample on minus its input, which smears echoes without
    // colouring the sum much.
    out = y - out;
  }
  return out;
}

void mixInto(Buffer& dst, const Buffer& src, std::ptrdiff_t at, float gain) {
  // Grows `dst` to fit; source samples that land before index 0 are skipped.
  if (at + static_cast<std::ptrdiff_t>(src.size()) > static_cast<std::ptrdiff_t>(dst.size()))
    dst.resize(static_cast<std::size_t>(at) + src.size(), 0.0f);
  for (std::size_t i = 0; i < src.size(); ++i) {
    const std::ptrdiff_t j = at + static_cast<std::ptrdiff_t>(i);
    if (j >= 0) dst[static_cast<std::size_t>(j)] += src[i] * gain;
  }
}

void mixWrapped(Buffer& dst, const Buffer& src, std::ptrdiff_t at, float gain) {
  const auto n = static_cast<std::ptrdiff_t>(dst.size());
  if (n == 0) return;
  // Double modulo maps a negative offset onto the circle, e.g. at = -5 with n = 100 gives j = 95.
  std::ptrdiff_t j = ((at % n) + n) % n;
  for (float s : src) {
    dst[static_cast<std::size_t>(j)] += s * gain;
    if (++j == n) j = 0;
  }
}

void processCircular(Buffer& loop, const std::function<float(float)>& fn, double primeSeconds) {
  const std::size_t prime = primeSeconds > 0 ? std::min(loop.size(), frames(primeSeconds)) : loop.size();
  // Warm-up pass: outputs are thrown away and only fn's internal state advances. For example,
  // primeSeconds 0.5 on a 2 s loop runs the last 22050 samples first.
  for (std::size_t i = loop.size() - prime; i < loop.size(); ++i) fn(loop[i]);
  for (float& s : loop) s = fn(s);
}

void addDecayingSine(Buffer& b, double hz, double amp, double tau) {
  if (hz <= 0 || hz >= kRate * 0.45) return;
  const double w = 2 * kPi * hz / kRate, k = std::exp(-1.0 / (tau * kRate));
  const double c = 2 * std::cos(w);
  // y(n) = sin(w n) by y(n+1) = 2 cos(w) y(n) - y(n-1), with the decay folded in.
  double y0 = 0, y1 = amp * k * std::sin(w);
  const double kk = k * k;
  // Starts at 1 because the sine is zero at sample 0; the loop stops early once two successive
  // values fall under 1e-7.
  for (std::size_t i = 1; i < b.size(); ++i) {
    b[i] += static_cast<float>(y1);
    const double y2 = c * k * y1 - kk * y0;
    y0 = y1, y1 = y2;
    if (std::fabs(y1) < 1e-7 && std::fabs(y0) < 1e-7) break;
  }
}

void fadeIn(Buffer& b, double seconds) {
  const std::size_t n = std::min(b.size(), frames(seconds));
  // Raised cosine rising from 0 at the first sample to just under 1 at sample n - 1.
  for (std::size_t i = 0; i < n; ++i) b[i] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * i / n));
}

void fadeOut(Buffer& b, double seconds) {
  const std::size_t n = std::min(b.size(), frames(seconds));
  for (std::size_t i = 0; i < n; ++i)
    b[b.size() - 1 - i] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * i / n));
}

void trimSilence(Buffer& b, float threshold) {
  std::size_t end = b.size();
  while (end > 0 && std::fabs(b[end - 1]) < threshold) --end;
  b.resize(end);
}

void addRoom(Buffer& b, double wet, double size, double damp, double seconds) {
  Room room(size, damp, seconds);
  const std::size_t dry = b.size();
  // Zeros of length `seconds` are added so the tail can ring out after the dry sound.
  b.resize(dry + frames(seconds), 0.0f);
  for (float& s : b) s += static_cast<float>(wet) * room.process(s);
}

float peak(const Buffer& b) {
  float p = 0;
  for (float s : b) p = std::max(p, std::fabs(s));
  return p;
}

double activeRms(const Buffer& b) {
  const std::size_t w = frames(0.02);
  std::vector<double> windows;
  for (std::size_t i = 0; i < b.size(); i += w) {
    double sum = 0;
    const std::size_t end = std::min(b.size(), i + w);
    for (std::size_t j = i; j < end; ++j) sum += static_cast<double>(b[j]) * b[j];
    // The last window may be short and is averaged over its own length.
    windows.push_back(sum / static_cast<double>(end - i));
  }
  const double loudest = windows.empty() ? 0 : *std::max_element(windows.begin(), windows.end());
  double sum = 0;
  int n = 0;
  for (double m : windows)
    if (m >= loudest * 1e-3) sum += m, ++n;
  return n ? std::sqrt(sum / n) : 0.0;
}

void master(Buffer& b, double rmsDb, double ceilingDb, bool loop) {
  const double rms = activeRms(b);
  if (rms <= 0) return;
  // Example: rmsDb -18 gives about 0.126, so a measured RMS of 0.05 becomes a gain near 2.5.
  const float gain = static_cast<float>(dbToGain(rmsDb) / rms);
  for (float& s : b) s *= gain;
  const float ceiling = static_cast<float>(dbToGain(ceilingDb));
  if (loop) {
    const float p = peak(b);
    if (p > ceiling)
      for (float& s : b) s *= ceiling / p;
    return;
  }
  // Look-ahead limiter: the gain a sample needs, held as a minimum over the next 3 ms,
  // eased down towards each peak and released over 80 ms.
  const std::size_t ahead = frames(0.003);
  std::vector<float> need(b.size());
  // The gain that would put this sample exactly on the ceiling, capped at 1; the floor of 1e-9
  // avoids dividing by zero.
  for (std::size_t i = 0; i < b.size(); ++i) need[i] = std::min(1.0f, ceiling / std::max(1e-9f, std::fabs(b[i])));
  std::vector<float> held(b.size());
  std::deque<std::size_t> window;  // indices of increasing need values
  for (std::size_t i = b.size(); i-- > 0;) {
    while (!window.empty() && need[window.back()] >= need[i]) window.pop_back();
    window.push_back(i);
    while (window.front() > i + ahead) window.pop_front();
    // The back-to-front scan keeps the front at the smallest need within i .. i + ahead, where
    // ahead is 132 samples at this rate.
    held[i] = need[window.front()];
  }
  const float attack = 1.0f / static_cast<float>(ahead);
  // A backward pass caps how fast the held gain may rise going back from a dip, so it ramps down
  // over up to 132 samples ahead of a peak.
  for (std::size_t i = b.size(); i-- > 1;) held[i - 1] = std::min(held[i - 1], held[i] + attack);
  const float release = 1.0f / static_cast<float>(frames(0.08));
  float g = 1.0f;
  for (std::size_t i = 0; i < b.size(); ++i) {
    // The gain can rise by at most 1/3528 per sample, which is the 80 ms release; the clamp below
    // catches any remaining overshoot.
    g = std::min(held[i], g + release);
    b[i] = std::clamp(b[i] * g, -ceiling, ceiling);
  }
  // A one-shot ends where it falls under -66 dBFS; short fades at both ends so it starts
  // and stops on zero rather than with a click.
  trimSilence(b, static_cast<float>(dbToGain(-66)));
  fadeIn(b, 0.0015);
  fadeOut(b, 0.01);
}

std::vector<std::int16_t> toPcm16(const Buffer& b) {
  std::vector<std::int16_t> out(b.size());
  for (std::size_t i = 0; i < b.size(); ++i)
    out[i] = static_cast<std::int16_t>(std::lround(std::clamp(b[i], -1.0f, 1.0f) * 32767.0f));
  return out;
}

void parallelFor(int count, const std::function<void(int)>& fn) {
  std::atomic<int> next{0};
  std::exception_ptr failure;
  std::mutex lock;
  auto work = [&] {
    // The atomic fetch-add hands out each index once. After a throw the thread keeps taking
    // further indices, and only the first exception is stored.
    for (int i; (i = next++) < count;) try {
        fn(i);
      } catch (...) {
        std::lock_guard<std::mutex> hold(lock);
        if (!failure) failure = std::current_exception();
      }
  };
  // hardware_concurrency may report 0, which the clamp turns into 1. The calling thread also
  // works, so only threads - 1 are started.
  const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 4);
  std::vector<std::thread> pool;
  for (int t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
  // Rethrown only after every thread has joined, so no worker is still referencing the local
  // state.
  if (failure) std::rethrow_exception(failure);
}

}  // namespace assetgen::dsp
