#include "xt/base/LcgRandom.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

std::uint32_t clockSeed() { return static_cast<std::uint32_t>(std::time(nullptr)) & 0x7fffu; }

// Set before main runs. Draws may come from any thread (a save on a worker, say): the step
// is a compare-and-swap, so two draws never read the same state or lose a step.
std::atomic<std::uint32_t> g_state{clockSeed()};

std::uint32_t globalStep() {
  std::uint32_t before = g_state.load(std::memory_order_relaxed);
  std::uint32_t after;
  do {
    after = before;
    randomStep(&after);
  } while (!g_state.compare_exchange_weak(before, after, std::memory_order_relaxed));
  return (after >> 16) & 0x7fffu;
}

float unitFrom(std::uint32_t out) { return static_cast<float>(out) * kRandomUnitScale; }

struct CrcTable {
  std::uint32_t t[256];
  constexpr CrcTable() : t{} {
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
  }
};
constexpr CrcTable kCrc;

template <bool kFold>
std::uint32_t crcBytes(const std::uint8_t* bytes, std::uint32_t n, std::uint32_t* crc) {
  if (n == 0 || !bytes) return *crc;
  std::uint32_t c = ~*crc;
  for (std::uint32_t i = 0; i < n; ++i) {
    std::uint8_t b = bytes[i];
    if (kFold && b >= 0x61 && b <= 0x7A) b &= 0xDF;
    c = kCrc.t[(c ^ b) & 0xFFu] ^ (c >> 8);
  }
  *crc = ~c;
  return *crc;
}

}  // namespace

std::uint32_t randomGlobalState() { return g_state.load(std::memory_order_relaxed); }

void setRandomGlobalState(std::uint32_t state) { g_state.store(state, std::memory_order_relaxed); }

float randomUnit() { return unitFrom(globalStep()); }

float randomSigned() { return 2.0f * randomUnit() - 1.0f; }

std::int32_t randomInt(std::int32_t a, std::int32_t b) {
  // The one step taken on a private copy and published whole, as every global draw is.
  std::uint32_t before = g_state.load(std::memory_order_relaxed);
  std::uint32_t after;
  std::int32_t r;
  do {
    after = before;
    r = randomIntRange(&after, a, b);
  } while (!g_state.compare_exchange_weak(before, after, std::memory_order_relaxed));
  return r;
}

std::int32_t randomIntRange(std::uint32_t* state, std::int32_t a, std::int32_t b) {
  const float u = unitFrom(randomStep(state));
  const std::int64_t lo = a < b ? a : b;
  const std::int64_t hi = a < b ? b : a;
  // The span is scaled in single precision, as the generator always has been. It is held in
  // 64 bits, so a span wider than an int32 (INT32_MIN to INT32_MAX) does not wrap, and the
  // result is held to the upper bound, which single-precision rounding can carry it past
  // (the widest seed range, 0 to 0x7fffffff, scales to 2^31 when u is 1).
  const float scaled = static_cast<float>(hi - lo) * u + 0.5f;
  const std::int64_t r = lo + static_cast<std::int64_t>(scaled);
  return static_cast<std::int32_t>(r > hi ? hi : r);
}

bool randomChance(float p) {
  if (p == 0.0f) return false;
  if (p >= 1.0f) return true;
  return p >= randomUnit();
}

float randomFromSeed(std::uint32_t seed) {
  std::uint32_t state = seed & 0x7fffu;
  const float value = unitFrom(randomStep(&state));
  g_state.store(state, std::memory_order_relaxed);
  seedRandomFromClock();
  return value;
}

RandomVec2 randomDirection2() {
  const float angle = static_cast<float>(randomUnit() * 3.14159265358979323846 * 2.0);
  return {std::cos(angle), std::sin(angle)};
}

RandomVec3 randomUnitVector3() {
  float x1, x2, s;
  do {
    x1 = randomSigned();
    x2 = randomSigned();
    s = x1 * x1 + x2 * x2;
  } while (s >= 1.0f);
  const float r = std::sqrt(1.0f - s);
  return {2.0f * x1 * r, 2.0f * x2 * r, 1.0f - 2.0f * s};
}

std::uint32_t seedRandomFromClock() {
  const std::uint32_t state = clockSeed();
  g_state.store(state, std::memory_order_relaxed);
  return state;
}

float squareRoot(float x) { return std::sqrt(x); }

float applyDeadZone(float v, float d) {
  if (-d < v && v < d) return 0.0f;
  return v >= 0.0f ? (v - d) / (1.0f - d) : (v + d) / (1.0f - d);
}

float deadZoneX(float x, float y, float d) { return (-d < x && x < d && -d < y && y < d) ? 0.0f : x; }

float deadZoneY(float x, float y, float d) { return (-d < x && x < d && -d < y && y < d) ? 0.0f : y; }

bool almostEqualUlps(float a, float b, std::uint32_t maxUlps) {
  std::int32_t ia, ib;
  std::memcpy(&ia, &a, 4);
  std::memcpy(&ib, &b, 4);
  if (ia < 0) ia = static_cast<std::int32_t>(0x80000000u - static_cast<std::uint32_t>(ia));
  if (ib < 0) ib = static_cast<std::int32_t>(0x80000000u - static_cast<std::uint32_t>(ib));
  std::uint32_t diff = static_cast<std::uint32_t>(ia) - static_cast<std::uint32_t>(ib);
  if (static_cast<std::int32_t>(diff) < 0) diff = 0u - diff;
  return diff <= maxUlps;
}

bool almostEqualRelative(float a, float b, float maxRelative, float maxAbsolute) {
  if (std::fabs(a - b) < maxAbsolute) return true;
  const float c = std::fabs(b) > std::fabs(a) ? b : a;
  return std::fabs((a - b) / c) <= maxRelative;
}

float wrapValue(float v, float m) {
  const float quotient = v / m;
  // No circle, or a value too far out to count the turns of: there is no sound answer.
  if (!(m > 0.0f) || !std::isfinite(quotient) || std::fabs(quotient) > 1e18f) return 0.0f;
  if (v >= 0.0f && v < m) return v;
  const std::int64_t q = static_cast<std::int64_t>(quotient);
  // A negative value goes one whole turn further than its count of turns, so a negative
  // exact multiple of m comes out as m (-360 on a circle of 360 is 360), not 0.
  const bool negative = v < 0.0f;
  const float r = negative ? v + static_cast<float>(std::llabs(q) + 1) * m : v - static_cast<float>(q) * m;
  // Next to a multiple of m the rounded quotient can count a turn too many or too few: the
  // result then lies a hair off its side of the circle ((0, m] for negative values, [0, m)
  // for the others), and goes back onto it by one turn.
  if (negative ? r <= 0.0f : r < 0.0f) return r + m;
  if (negative ? r > m : r >= m) return r - m;
  return r;
}

float wrapDistanceForward(float a, float b, float m) {
  const float aw = wrapValue(a, m), bw = wrapValue(b, m);
  return aw > bw ? aw - bw : aw + (m - bw);
}

float wrapDistanceBackward(float a, float b, float m) {
  const float aw = wrapValue(a, m), bw = wrapValue(b, m);
  return aw > bw ? bw + (m - aw) : bw - aw;
}

float wrapDifference(float a, float b, float m) {
  const float f = wrapDistanceForward(a, b, m);
  const float g = wrapDistanceBackward(a, b, m);
  return f > g ? g : -f;
}

float wrapDistance(float a, float b, float m) {
  const float f = wrapDistanceForward(a, b, m);
  const float g = wrapDistanceBackward(a, b, m);
  return g <= f ? g : f;
}

bool wrapIsBetween(float a, float b, float c, float m) {
  return wrapDifference(a, b, m) <= 0.0f && wrapDifference(a, c, m) >= 0.0f;
}

std::uint32_t crc32Update(const std::uint8_t* bytes, std::uint32_t n, std::uint32_t* crc) {
  return crcBytes<false>(bytes, n, crc);
}

std::uint32_t crc32NoCase(const std::uint8_t* bytes, std::uint32_t n, std::uint32_t* crc) {
  return crcBytes<true>(bytes, n, crc);
}

std::uint32_t crc32TextUpdate(const char* text, std::uint32_t* crc) {
  return crcBytes<false>(reinterpret_cast<const std::uint8_t*>(text),
                         static_cast<std::uint32_t>(text ? std::strlen(text) : 0), crc);
}

std::uint32_t crc32TextNoCase(const char* text, std::uint32_t* crc) {
  return crcBytes<true>(reinterpret_cast<const std::uint8_t*>(text),
                        static_cast<std::uint32_t>(text ? std::strlen(text) : 0), crc);
}
