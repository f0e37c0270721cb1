/*
 * Implements the numeric helpers: square root, dead zones, two float comparisons, circular
 * wrapping and table-driven CRC-32. The wrap functions build on wrapValue: both distances
 * normalise their ends first, wrapDifference and wrapDistance choose between those two distances,
 * and wrapIsBetween compares two differences. Every CRC entry point shares one template that folds
 * lower-case ASCII only when asked.
 */
#include "xt/base/Random.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The byte table is computed at compile time: each entry is its index shifted right eight times,
// xoring in the polynomial whenever the bit shifted out was set.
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
  // An empty or null input returns the running value unchanged. Otherwise the value is inverted on
  // entry and again on exit, so the two inversions cancel when a result is passed back in for the
  // next chunk.
  if (n == 0 || !bytes) return *crc;
  std::uint32_t c = ~*crc;
  for (std::uint32_t i = 0; i < n; ++i) {
    std::uint8_t b = bytes[i];
    // Clearing bit 5 turns a-z into A-Z; every other byte, non-ASCII included, passes unchanged.
    if (kFold && b >= 0x61 && b <= 0x7A) b &= 0xDF;
    c = kCrc.t[(c ^ b) & 0xFFu] ^ (c >> 8);
  }
  *crc = ~c;
  return *crc;
}

}  // namespace

float squareRoot(float x) { return std::sqrt(x); }

float applyDeadZone(float v, float d) {
  if (-d < v && v < d) return 0.0f;
  // Outside the zone the remaining range is rescaled so the output is 0 at the zone's edge and 1
  // at v = 1: with d = 0.2, v = 0.6 gives 0.4 / 0.8 = 0.5.
  return v >= 0.0f ? (v - d) / (1.0f - d) : (v + d) / (1.0f - d);
}

float deadZoneX(float x, float y, float d) { return (-d < x && x < d && -d < y && y < d) ? 0.0f : x; }

float deadZoneY(float x, float y, float d) { return (-d < x && x < d && -d < y && y < d) ? 0.0f : y; }

bool almostEqualUlps(float a, float b, std::uint32_t maxUlps) {
  std::int32_t ia, ib;
  std::memcpy(&ia, &a, 4);
  std::memcpy(&ib, &b, 4);
  // Negative floats are remapped so the integer order of the bit patterns follows the float order,
  // making the difference a count of representable steps; +0 and -0 both map to 0.
  if (ia < 0) ia = static_cast<std::int32_t>(0x80000000u - static_cast<std::uint32_t>(ia));
  if (ib < 0) ib = static_cast<std::int32_t>(0x80000000u - static_cast<std::uint32_t>(ib));
  std::uint32_t diff = static_cast<std::uint32_t>(ia) - static_cast<std::uint32_t>(ib);
  if (static_cast<std::int32_t>(diff) < 0) diff = 0u - diff;
  return diff <= maxUlps;
}

bool almostEqualRelative(float a, float b, float maxRelative, float maxAbsolute) {
  if (std::fabs(a - b) < maxAbsolute) return true;
  // The error is taken relative to the larger magnitude, so swapping a and b gives the same
  // answer.
  const float c = std::fabs(b) > std::fabs(a) ? b : a;
  return std::fabs((a - b) / c) <= maxRelative;
}

float wrapValue(float v, float m) {
  const float quotient = v / m;
  // No circle, or a value too far out to count the turns of: there is no sound answer.
  if (!(m > 0.0f) || !std::isfinite(quotient) || std::fabs(quotient) > 1e18f) return 0.0f;
  const std::int64_t q = static_cast<std::int64_t>(quotient);
  float r = v;
  if (v < 0.0f)
    r = v + static_cast<float>(std::llabs(q) + 1) * m;
  else if (v >= m)
    r = v - static_cast<float>(q) * m;
  // An exact multiple of m wraps to 0, not to m: the result stays inside [0, m).
  if (r >= m || r < 0.0f) r = 0.0f;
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
