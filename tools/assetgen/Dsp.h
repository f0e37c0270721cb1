#pragma once
// The small signal kit every generated sound is built from: a seeded random source,
// filters, envelopes, a room and the last stage that brings a sound to its level. Every
// routine is plain arithmetic on floats with fixed seeds, so the same build gives the same
// samples every time.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace assetgen::dsp {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
using Buffer = std::vector<float>;

inline std::size_t frames(double seconds) { return static_cast<std::size_t>(std::lround(seconds * kRate)); }
inline double dbToGain(double db) { return std::pow(10.0, db / 20.0); }
// Frequency of a MIDI note number (69 = A 440 Hz).
inline double midiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// splitmix64: cheap, seedable and the same everywhere.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
  std::uint64_t next();
  double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
  double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
  double bipolar() { return 2.0 * uniform() - 1.0; }
  int below(int n) { return static_cast<int>(uniform() * n); }
  double normal();

 private:
  std::uint64_t state_;
};

// Two-pole filter in the usual audio cookbook forms; coefficients may be changed between
// samples for sweeps.
struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  void lowpass(double hz, double q);
  void highpass(double hz, double q);
  void bandpass(double hz, double q);  // 0 dB at the centre
  void peak(double hz, double q, double gainDb);
  float process(float x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1, x1 = x, y2 = y1, y1 = y;
    return static_cast<float>(y);
  }
};

// Resonator with unity gain at DC, the building block of the voice's vocal tract.
struct Resonator {
  double a = 1, b = 0, c = 0, y1 = 0, y2 = 0;
  void set(double hz, double bandwidth) {
    c = -std::exp(-2.0 * kPi * bandwidth / kRate);
    b = 2.0 * std::exp(-kPi * bandwidth / kRate) * std::cos(2.0 * kPi * hz / kRate);
    a = 1.0 - b - c;
  }
  double process(double x) {
    const double y = a * x + b * y1 + c * y2;
    y2 = y1, y1 = y;
    return y;
  }
};

struct OnePole {
  double k = 1, y = 0;
  void lowpass(double hz) { k = 1.0 - std::exp(-2.0 * kPi * hz / kRate); }
  float process(float x) { return static_cast<float>(y += k * (x - y)); }
};

// Pink-ish noise (Paul Kellet's economy filter over white noise).
class PinkNoise {
 public:
  explicit PinkNoise(std::uint64_t seed) : rng_(seed) {}
  float next();

 private:
  Rng rng_;
  double b0_ = 0, b1_ = 0, b2_ = 0;
};

// Schroeder-Moorer room: parallel damped combs into series all-passes. `size` scales the
// delay lengths (1 = a medium room), `damp` darkens the tail, `seconds` is the decay time.
class Room {
 public:
  Room(double size, double damp, double seconds, int spread = 0);
  float process(float x);

 private:
  struct Comb {
    std::vector<float> line;
    std::size_t pos = 0;
    float feedback = 0, store = 0;
  };
  struct AllPass {
    std::vector<float> line;
    std::size_t pos = 0;
  };
  std::vector<Comb> combs_;
  std::vector<AllPass> allpasses_;
  float damp_;
};

// Sample-exact helpers on mono buffers.
void mixInto(Buffer& dst, const Buffer& src, std::ptrdiff_t at, float gain = 1.0f);
// Adds with wrap-around, for loops rendered on a circle: a tail that runs past the end
// sounds at the start.
void mixWrapped(Buffer& dst, const Buffer& src, std::ptrdiff_t at, float gain = 1.0f);
// Runs a stateful per-sample process over a loop twice and keeps the second lap, so the
// filter's state at the seam is the state it would have one lap later: no seam.
// With `primeSeconds` above 0 only that much of the loop's end is run first: enough for a
// filter or a room whose memory is shorter than that.
void processCircular(Buffer& loop, const std::function<float(float)>& fn, double primeSeconds = 0);
// Adds amp * e^(-t/tau) * sin(2 pi hz t) from the buffer's start, by a rotating recurrence
// rather than a sine call per sample.
void addDecayingSine(Buffer& b, double hz, double amp, double tau);
void fadeIn(Buffer& b, double seconds);
void fadeOut(Buffer& b, double seconds);
void trimSilence(Buffer& b, float threshold);  // drops the silent tail
// Adds a short room to a one-shot sound, growing it by the tail.
void addRoom(Buffer& b, double wet, double size, double damp, double seconds);

float peak(const Buffer& b);
// RMS over the loud part only (20 ms windows within 30 dB of the loudest), so a short hit
// and a long sustain of the same loudness measure alike.
double activeRms(const Buffer& b);

// Brings a sound to its level: scaled so its active RMS is `rmsDb`, then held under
// `ceilingDb` by a look-ahead limiter. A loop is only scaled down as a whole when its peak
// would pass the ceiling, because a limiter's gain at the end would not meet its start.
void master(Buffer& b, double rmsDb, double ceilingDb = -1.5, bool loop = false);

// Runs fn(0) .. fn(count - 1) on up to four threads. Each sound owns its seeds, so the
// order of work does not change a sample.
void parallelFor(int count, const std::function<void(int)>& fn);

// 16-bit samples, rounded.
std::vector<std::int16_t> toPcm16(const Buffer& b);

}  // namespace assetgen::dsp
