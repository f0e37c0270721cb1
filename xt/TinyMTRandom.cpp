/*
 * Keeps a 128-bit state. seed fills it from one word, advance steps it, and temper turns it into
 * an output without changing it. Each draw advances once and then tempers, and the range helpers
 * build on nextU32 or nextFloat.
 */
#include "xt/TinyMTRandom.h"

#include <cmath>

#include "xt/Stream.h"

namespace xt {

namespace {

const std::uint32_t kMat1 = 0x8F7011EEu;
const std::uint32_t kMat2 = 0xFC78FF1Fu;
const std::uint32_t kTmat = 0x3793FDFFu;

}  // namespace

Random::Random() { seed(0x12345678u); }

void Random::seed(std::uint32_t s) {
  status[0] = s;
  status[1] = kMat1;
  status[2] = kMat2;
  status[3] = kTmat;
  // Each step mixes word i & 3 with the word before it, so word 0 is stirred once and words 1 to 3
  // twice.
  for (std::uint32_t i = 1; i < 8; ++i) {
    std::uint32_t previous = status[(i - 1) & 3];
    status[i & 3] ^= i + 1812433253u * (previous ^ (previous >> 30));
  }
  // An all-zero state would never leave zero.
  if ((status[0] & 0x7FFFFFFFu) == 0 && status[1] == 0 && status[2] == 0 && status[3] == 0) {
    status[0] = 'T';
    status[1] = 'I';
    status[2] = 'N';
    status[3] = 'Y';
  }
  // The first output comes only after eight steps from the seeded words.
  for (int i = 0; i < 8; ++i) {
    advance();
  }
}

void Random::advance() {
  std::uint32_t y = status[3];
  // The top bit of word 0 is left out here, which is why the all-zero check ignores it.
  std::uint32_t x = (status[0] & 0x7FFFFFFFu) ^ status[1] ^ status[2];
  x ^= x << 1;
  y ^= (y >> 1) ^ x;
  status[0] = status[1];
  status[1] = status[2];
  status[2] = x ^ (y << 10);
  status[3] = y;
  if (y & 1u) {
    status[1] ^= kMat1;
    status[2] ^= kMat2;
  }
}

std::uint32_t Random::temper() const {
  std::uint32_t t1 = status[0] + (status[2] >> 8);
  std::uint32_t t0 = status[3] ^ t1;
  if (t1 & 1u) {
    t0 ^= kTmat;
  }
  return t0;
}

std::uint32_t Random::nextU32() {
  advance();
  return temper();
}

// Tempers the current state, so it repeats what the latest nextU32 returned and never changes the
// sequence.
std::uint32_t Random::peekU32() const { return temper(); }

float Random::nextFloat() {
  advance();
  float f = static_cast<float>(temper() & 0x0FFFFFFFu) * (1.0f / 268435456.0f);
  // The top few 28-bit values round up to 1.0 in single precision; keep the range open.
  if (f >= 1.0f) {
    f = std::nextafter(1.0f, 0.0f);
  }
  return f;
}

std::int32_t Random::rangeInt(std::int32_t a, std::int32_t b) {
  float f = nextFloat();
  std::int64_t low = a < b ? a : b;
  std::int64_t span = a < b ? static_cast<std::int64_t>(b) - a : static_cast<std::int64_t>(a) - b;
  // Rounds to the nearest step: for a 10 and b 3, low is 3 and span is 7, and f 0.5 gives step 4
  // and result 7.
  std::int64_t step = static_cast<std::int64_t>(static_cast<double>(span) * f + 0.5);
  if (step > span) {
    step = span;
  }
  return static_cast<std::int32_t>(low + step);
}

std::int32_t Random::rangeIntMod(std::int32_t a, std::int32_t b) {
  // Unsigned wrap-around: a 5 and b 8 give 4, and the full int32 range gives 0.
  std::uint32_t modulus = static_cast<std::uint32_t>(b) - static_cast<std::uint32_t>(a) + 1u;
  std::uint32_t r = nextU32();
  // A modulus of 0 means the whole 32-bit range: every output is already in it.
  std::uint32_t offset = modulus == 0 ? r : r % modulus;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + offset);
}

float Random::rangeFloat(float a, float b) { return a + (b - a) * nextFloat(); }

void Random::load(InStream& stream) {
  for (std::uint32_t& word : status) {
    word = stream.readU32();
  }
}

void Random::save(OutStream& stream) const {
  for (std::uint32_t word : status) {
    stream.writeU32(word);
  }
}

}  // namespace xt
