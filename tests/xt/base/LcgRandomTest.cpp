#include "xt/base/LcgRandom.h"

#include <gtest/gtest.h>
#include <zlib.h>
#include <climits>
#include <cmath>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace {

// ---- The process-wide generator ----------------------------------------------------------

constexpr std::uint32_t kMultiplier = 22695477u;

// The state whose next step lands on `after`: a row of the table below names the output it
// wants first (and, for the low 16 bits, which of the states giving it).
std::uint32_t stateBefore(std::uint32_t after) {
  std::uint32_t inverse = kMultiplier;  // Newton's iteration for the inverse modulo 2^32
  for (int i = 0; i < 5; ++i) inverse *= 2u - kMultiplier * inverse;
  return (after - 1u) * inverse;
}
std::uint32_t stateGiving(std::uint32_t firstOutput, std::uint32_t low16 = 0) {
  return stateBefore((firstOutput << 16) | low16);
}

std::vector<std::uint32_t> outputsFrom(std::uint32_t state, int n) {
  std::vector<std::uint32_t> out;
  for (int i = 0; i < n; ++i) out.push_back(randomStep(&state));
  return out;
}

float unit(std::uint32_t output) { return static_cast<float>(output) * kRandomUnitScale; }

// Marsaglia's point from the two outputs of an accepted try.
std::vector<double> sphere(std::uint32_t o1, std::uint32_t o2) {
  const float x1 = 2.0f * unit(o1) - 1.0f, x2 = 2.0f * unit(o2) - 1.0f;
  const float s = x1 * x1 + x2 * x2;
  const float r = std::sqrt(1.0f - s);
  return {2.0f * x1 * r, 2.0f * x2 * r, 1.0f - 2.0f * s};
}

// The low 16 bits of a state giving `first` whose sphere draw is decided at try `tries`.
std::uint32_t lowBitsForTries(std::uint32_t first, int tries) {
  for (std::uint32_t low = 0; low < 0x10000u; ++low) {
    const std::vector<std::uint32_t> o = outputsFrom(stateGiving(first, low), 2 * tries);
    int decided = 0;
    for (int t = 0; t < tries && decided == 0; ++t) {
      const float x1 = 2.0f * unit(o[2 * t]) - 1.0f, x2 = 2.0f * unit(o[2 * t + 1]) - 1.0f;
      if (x1 * x1 + x2 * x2 < 1.0f) decided = t + 1;
    }
    if (decided == tries) return low;
  }
  ADD_FAILURE() << "no state decides its sphere draw at try " << tries;
  return 0;
}

constexpr int kReseededFromClock = -1;

// The generator's edge cases: each row starts the process-wide state where it says, makes
// one call and names its result and how many steps the state took (or that the call left it
// reseeded from the clock).
TEST(RandomGenerator, EdgeCases) {
  const std::uint32_t seeded = (0x2345u * kMultiplier + 1u) >> 16 & 0x7fffu;
  const std::uint32_t rejectedFirst = stateGiving(32767, lowBitsForTries(32767, 2));
  const std::vector<std::uint32_t> rejectedOut = outputsFrom(rejectedFirst, 4);
  const std::uint32_t acceptedFirst = stateGiving(16383, lowBitsForTries(16383, 1));
  const std::vector<std::uint32_t> acceptedOut = outputsFrom(acceptedFirst, 2);
  using V = std::vector<double>;
  struct Case {
    const char* what;
    std::uint32_t state;
    std::function<V()> call;
    V expected;
    int steps;
  } cases[] = {
      {"randomInt(1, 5) at the lowest output", stateGiving(0), [] { return V{double(randomInt(1, 5))}; }, {1}, 1},
      {"randomInt(5, 1) at the lowest output", stateGiving(0), [] { return V{double(randomInt(5, 1))}; }, {1}, 1},
      {"randomInt(1, 5) at the top output", stateGiving(32767), [] { return V{double(randomInt(1, 5))}; }, {5}, 1},
      {"randomInt(5, 1) at the top output", stateGiving(32767), [] { return V{double(randomInt(5, 1))}; }, {5}, 1},
      {"randomInt(3, 3)", stateGiving(12345), [] { return V{double(randomInt(3, 3))}; }, {3}, 1},
      // u = 16383/32767 just below a half: 4u + 0.5 = 2.49994 truncates to 2.
      {"randomInt(1, 5) just below the middle", stateGiving(16383), [] { return V{double(randomInt(1, 5))}; }, {3}, 1},
      // u = 24576/32767: 10u + 0.5 = 8.00023, rounded up from 7.5 by the added half.
      {"randomInt(0, 10) at three quarters", stateGiving(24576), [] { return V{double(randomInt(0, 10))}; }, {8}, 1},
      {"randomInt(10, 0) at three quarters", stateGiving(24576), [] { return V{double(randomInt(10, 0))}; }, {8}, 1},
      {"the save-file seed range at the top output",
       stateGiving(32767),
       [] { return V{double(randomInt(0, 0x7fffffff))}; },
       {2147483647.0},
       1},
      {"the whole int32 range at the lowest output",
       stateGiving(0),
       [] { return V{double(randomInt(INT32_MIN, INT32_MAX))}; },
       {double(INT32_MIN)},
       1},
      {"the whole int32 range at the top output",
       stateGiving(32767),
       [] { return V{double(randomInt(INT32_MAX, INT32_MIN))}; },
       {double(INT32_MAX)},
       1},
      {"randomIntRange steps the caller's state, not the process-wide one",
       stateGiving(0),
       [] {
         std::uint32_t own = stateGiving(32767);
         const std::int32_t r = randomIntRange(&own, -7, -2);
         return V{double(r), double(own == (32767u << 16))};
       },
       {-2, 1},
       0},
      // At output 0 a step would make every p >= u true: the 0 must be answered unstepped.
      {"randomChance(0)", stateGiving(0), [] { return V{double(randomChance(0.0f))}; }, {0}, 0},
      {"randomChance(1)", stateGiving(0), [] { return V{double(randomChance(1.0f))}; }, {1}, 0},
      {"randomChance(2)", stateGiving(32767), [] { return V{double(randomChance(2.0f))}; }, {1}, 0},
      {"randomChance(0.5) below the middle", stateGiving(16383), [] { return V{double(randomChance(0.5f))}; }, {1}, 1},
      {"randomChance(0.5) above the middle", stateGiving(16384), [] { return V{double(randomChance(0.5f))}; }, {0}, 1},
      {"randomChance(-1)", stateGiving(0), [] { return V{double(randomChance(-1.0f))}; }, {0}, 1},
      // A chance equal to its draw is taken: the comparison is p >= u.
      {"randomChance(p) when the draw is exactly p",
       stateGiving(16384),
       [] { return V{double(randomChance(16384.0f * kRandomUnitScale))}; },
       {1},
       1},
      {"randomUnit at the top output is exactly 1", stateGiving(32767), [] { return V{randomUnit()}; }, {1.0}, 1},
      {"randomUnit at the lowest output", stateGiving(0), [] { return V{randomUnit()}; }, {0.0}, 1},
      {"randomSigned at the top output", stateGiving(32767), [] { return V{randomSigned()}; }, {1.0}, 1},
      {"randomSigned at the lowest output", stateGiving(0), [] { return V{randomSigned()}; }, {-1.0}, 1},
      {"randomFromSeed", stateGiving(5), [] { return V{randomFromSeed(0x2345u)}; }, {unit(seeded)}, kReseededFromClock},
      {"randomFromSeed reads the low 15 bits only",
       stateGiving(5),
       [] { return V{randomFromSeed(0x7fff8000u | 0x2345u)}; },
       {unit(seeded)},
       kReseededFromClock},
      {"randomDirection2 at the lowest output",
       stateGiving(0),
       [] {
         const RandomVec2 d = randomDirection2();
         return V{d.x, d.y};
       },
       {1.0, 0.0},
       1},
      {"randomUnitVector3 accepted at the first try", acceptedFirst,
       [] {
         const RandomVec3 v = randomUnitVector3();
         return V{v.x, v.y, v.z};
       },
       sphere(acceptedOut[0], acceptedOut[1]), 2},
      {"randomUnitVector3 refusing x1 = 1", rejectedFirst,
       [] {
         const RandomVec3 v = randomUnitVector3();
         return V{v.x, v.y, v.z};
       },
       sphere(rejectedOut[2], rejectedOut[3]), 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setRandomGlobalState(c.state);
    const std::time_t before = std::time(nullptr);
    EXPECT_EQ(c.call(), c.expected);
    const std::time_t after = std::time(nullptr);
    if (c.steps == kReseededFromClock) {
      bool fromClock = false;
      for (std::time_t t = before; t <= after; ++t)
        fromClock |= randomGlobalState() == (static_cast<std::uint32_t>(t) & 0x7fffu);
      EXPECT_TRUE(fromClock) << randomGlobalState();
    } else {
      std::uint32_t expected = c.state;
      for (int i = 0; i < c.steps; ++i) randomStep(&expected);
      EXPECT_EQ(randomGlobalState(), expected);
    }
  }
}

TEST(RandomGenerator, StepsAsTheSaveFilesScrambleAndReachBothBounds) {
  std::uint32_t st = 1;
  EXPECT_EQ(randomStep(&st), ((1u * kMultiplier + 1u) >> 16) & 0x7fffu);
  EXPECT_EQ(st, kMultiplier + 1u);
  EXPECT_EQ(32767.0f * kRandomUnitScale, 1.0f);
  EXPECT_FLOAT_EQ(kRandomUnitScale, 3.051851e-5f);

  // Over every output (one state per 15-bit output) the save files' range and the whole
  // int32 range climb from their lower bound to their upper one and never step back: a
  // span that wrapped, or a result past a bound held back, would break the climb.
  std::int64_t lastSeed = -1, lastWide = std::int64_t{INT32_MIN} - 1;
  for (std::uint32_t out = 0; out <= 0x7fffu; ++out) {
    std::uint32_t state = stateGiving(out, 0x1234u);
    const std::int32_t v = randomIntRange(&state, 0, 0x7fffffff);
    ASSERT_GE(v, lastSeed) << out;
    lastSeed = v;
    std::uint32_t wide = stateGiving(out);
    const std::int32_t w = randomIntRange(&wide, INT32_MAX, INT32_MIN);
    ASSERT_GE(w, lastWide) << out;
    lastWide = w;
  }
  EXPECT_EQ(lastSeed, 0x7fffffff);
  EXPECT_EQ(lastWide, INT32_MAX);

  // A run of draws over 1..5 in both orders meets both bounds and nothing outside, and the
  // directions point into all four quarters of the circle.
  setRandomGlobalState(4242);
  bool sawLow = false, sawHigh = false;
  bool quarters[4] = {};
  for (int i = 0; i < 2000; ++i) {
    const int a = randomInt(5, 1), b = randomInt(1, 5);
    ASSERT_TRUE(a >= 1 && a <= 5 && b >= 1 && b <= 5);
    sawLow |= a == 1 || b == 1;
    sawHigh |= a == 5 || b == 5;
    const RandomVec2 d = randomDirection2();
    ASSERT_NEAR(d.x * d.x + d.y * d.y, 1.0f, 1e-5f);
    quarters[(d.y < 0.0f ? 2 : 0) + (d.x < 0.0f ? 1 : 0)] = true;
    const RandomVec3 v = randomUnitVector3();
    ASSERT_NEAR(v.x * v.x + v.y * v.y + v.z * v.z, 1.0f, 1e-5f);
  }
  EXPECT_TRUE(sawLow && sawHigh);
  EXPECT_TRUE(quarters[0] && quarters[1] && quarters[2] && quarters[3]);

  // seedRandomFromClock answers the state it set.
  const std::uint32_t reseeded = seedRandomFromClock();
  EXPECT_EQ(reseeded, randomGlobalState());
  EXPECT_LE(reseeded, 0x7fffu);
}

TEST(Crc32, MatchesZlibAndContinues) {
  const char* abc = "abc";
  std::uint32_t crc = 0;
  EXPECT_EQ(crc32Update(reinterpret_cast<const std::uint8_t*>(abc), 3, &crc), 0x352441C2u);
  EXPECT_EQ(crc, 0x352441C2u);
  const char* text = "The quick brown fox jumps over the lazy dog";
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text);
  const auto n = static_cast<std::uint32_t>(std::strlen(text));
  std::uint32_t whole = 0, split = 0;
  crc32Update(bytes, n, &whole);
  crc32Update(bytes, 10, &split);
  crc32Update(bytes + 10, n - 10, &split);
  EXPECT_EQ(whole, split);
  EXPECT_EQ(whole, static_cast<std::uint32_t>(::crc32(0, bytes, n)));
  std::uint32_t unchanged = 1234;
  EXPECT_EQ(crc32Update(bytes, 0, &unchanged), 1234u);
  EXPECT_EQ(crc32TextUpdate("", &unchanged), 1234u);
  std::uint32_t t = 0;
  EXPECT_EQ(crc32TextUpdate(text, &t), whole);
}

// Each row: the case-folding CRC of a text, and whether it is the plain CRC of another.
// Only "a" to "z" fold; the bytes just outside them ("`" 0x60 and "{" 0x7B) would fold onto
// "@" and "[" if they did.
TEST(Crc32, NoCaseFoldsOnlyLetters) {
  struct Case {
    const char* text;
    const char* plain;
    bool same;
  } cases[] = {
      {"abc", "ABC", true}, {"ABC", "ABC", true}, {"Grass_01.png", "GRASS_01.PNG", true},
      {"a", "A", true},     {"z", "Z", true},     {"`", "@", false},
      {"`", "`", true},     {"{", "[", false},    {"{", "{", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::uint32_t bytes = 0, text = 0, plain = 0;
    const auto n = static_cast<std::uint32_t>(std::strlen(c.text));
    crc32NoCase(reinterpret_cast<const std::uint8_t*>(c.text), n, &bytes);
    crc32TextNoCase(c.text, &text);
    crc32TextUpdate(c.plain, &plain);
    EXPECT_EQ(bytes, text);
    EXPECT_EQ(bytes == plain, c.same) << c.plain;
  }
}

TEST(NumericHelpers, DeadZonesAndComparisons) {
  EXPECT_EQ(applyDeadZone(0.1f, 0.2f), 0.0f);
  EXPECT_EQ(applyDeadZone(0.2f, 0.2f), 0.0f);
  EXPECT_EQ(applyDeadZone(1.0f, 0.2f), 1.0f);
  EXPECT_FLOAT_EQ(applyDeadZone(-0.6f, 0.2f), -0.5f);
  EXPECT_EQ(deadZoneX(0.1f, 0.1f, 0.2f), 0.0f);
  EXPECT_EQ(deadZoneX(0.1f, 0.5f, 0.2f), 0.1f);
  EXPECT_EQ(deadZoneY(0.1f, 0.5f, 0.2f), 0.5f);
  EXPECT_TRUE(almostEqualUlps(1.0f, std::nextafter(1.0f, 2.0f), 1));
  EXPECT_FALSE(almostEqualUlps(1.0f, 1.001f, 4));
  EXPECT_TRUE(almostEqualUlps(0.0f, -0.0f, 0));
  EXPECT_TRUE(almostEqualUlps(-1.0f, std::nextafter(-1.0f, 0.0f), 1));
  EXPECT_TRUE(almostEqualRelative(1000.0f, 1000.5f, 0.001f, 0.0f));
  EXPECT_FALSE(almostEqualRelative(1.0f, 2.0f, 0.1f, 0.5f));
  EXPECT_TRUE(almostEqualRelative(1e-9f, -1e-9f, 0.0f, 1e-6f));
  // The difference is measured against the larger of the two: 0.5 is a third of 1.5 but
  // half of 1, so within 0.34 in either order, and not within 0.3.
  EXPECT_TRUE(almostEqualRelative(1.0f, 1.5f, 0.34f, 0.0f));
  EXPECT_TRUE(almostEqualRelative(1.5f, 1.0f, 0.34f, 0.0f));
  EXPECT_TRUE(almostEqualRelative(-1.0f, -1.5f, 0.34f, 0.0f));
  EXPECT_FALSE(almostEqualRelative(1.0f, 1.5f, 0.3f, 0.0f));
}

// A negative value wraps one turn further than its count of turns: a negative exact
// multiple of m comes out as m, a positive one as 0.
TEST(NumericHelpers, WrappingOnACircle) {
  struct Case {
    float v, m, expected;
    float tolerance = 0.0f;
  } cases[] = {
      {-1, 360, 359},
      {725, 360, 5},
      {-360, 360, 360},
      {360, 360, 0},
      {-720, 360, 360},
      {-370, 360, 350},
      {10, 360, 10},
      {0, 360, 0},
      {359.5f, 360, 359.5f},
      {5, 0, 0},
      // 0.9 is nine steps of 0.1 in decimals but a hair under them in floats; the quotient
      // rounds up to 9 and would leave the remainder just below 0.
      {0.9f, 0.1f, 0.1f, 1e-6f},
      // -300 / 0.1 rounds to -3000, one turn short: the sum lands just past m.
      {-300, 0.1f, 0.0f, 1e-5f},
  };
  for (const Case& c : cases) {
    const float w = wrapValue(c.v, c.m);
    EXPECT_NEAR(w, c.expected, c.tolerance) << c.v << " mod " << c.m;
    if (c.m > 0) {
      EXPECT_TRUE(c.v < 0 ? w > 0 && w <= c.m : w >= 0 && w < c.m) << c.v << " mod " << c.m;
    }
  }
  EXPECT_EQ(wrapDifference(10, 350, 360), -20.0f);
  EXPECT_EQ(wrapDifference(350, 10, 360), 20.0f);
  // Half a turn apart both ways are as long: the forward way, negative.
  EXPECT_EQ(wrapDifference(190, 10, 360), -180.0f);
  EXPECT_EQ(wrapDifference(-170, 10, 360), -180.0f);
  // The distances from b to a, each end wrapped first. Equal ends are a whole turn forward
  // and none backward; a negative exact multiple of m wraps to m, not 0, so from there to a
  // point at 0 it is the other way round.
  struct Distance {
    float a, b, forward, backward;
  } distances[] = {
      {30, 30, 360, 0},    {-360, 0, 360, 0}, {-360, -720, 360, 0}, {0, -360, 0, 360},
      {720, -360, 0, 360}, {0, -720, 0, 360}, {10, -360, 10, 350},  {-360, 10, 350, 10},
  };
  for (const Distance& d : distances) {
    EXPECT_EQ(wrapDistanceForward(d.a, d.b, 360), d.forward) << d.a << " from " << d.b;
    EXPECT_EQ(wrapDistanceBackward(d.a, d.b, 360), d.backward) << d.a << " from " << d.b;
  }
  // The shorter way takes no side: a negative multiple and 0 are no distance apart.
  EXPECT_EQ(wrapDistance(0, -360, 360), 0.0f);
  EXPECT_EQ(wrapDifference(0, -360, 360), 0.0f);
  EXPECT_EQ(wrapDifference(-360, 20, 360), 20.0f);
  EXPECT_EQ(wrapDistance(10, 350, 360), 20.0f);
  EXPECT_TRUE(wrapIsBetween(0, 350, 10, 360));
  EXPECT_FALSE(wrapIsBetween(180, 350, 10, 360));
}

}  // namespace
