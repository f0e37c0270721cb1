/*
 * Checks the checksum and numeric helpers against known results: the CRC-32 calls are compared
 * with zlib and with themselves across split input and letter case, and the dead-zone,
 * float-comparison and circular-wrap helpers are pinned to worked values.
 */
#include "xt/base/Random.h"

#include <gtest/gtest.h>
#include <zlib.h>
#include <cmath>
#include <cstring>

namespace {

TEST(Crc32, MatchesZlibAndContinues) {
  const char* abc = "abc";
  std::uint32_t crc = 0;
  // crc32Update both returns the new checksum and stores it in *crc, and a start value of 0 gives
  // zlib's result.
  EXPECT_EQ(crc32Update(reinterpret_cast<const std::uint8_t*>(abc), 3, &crc), 0x352441C2u);
  EXPECT_EQ(crc, 0x352441C2u);
  const char* text = "The quick brown fox jumps over the lazy dog";
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text);
  const auto n = static_cast<std::uint32_t>(std::strlen(text));
  std::uint32_t whole = 0, split = 0;
  crc32Update(bytes, n, &whole);
  // Feeding the text in two pieces through the same running value must equal one pass over it.
  crc32Update(bytes, 10, &split);
  crc32Update(bytes + 10, n - 10, &split);
  EXPECT_EQ(whole, split);
  EXPECT_EQ(whole, static_cast<std::uint32_t>(::crc32(0, bytes, n)));
  std::uint32_t unchanged = 1234;
  // Zero bytes, or empty text, leave the running value as it was.
  EXPECT_EQ(crc32Update(bytes, 0, &unchanged), 1234u);
  EXPECT_EQ(crc32TextUpdate("", &unchanged), 1234u);
  std::uint32_t t = 0;
  // The text form runs over the string up to its terminator, so it matches the byte form given
  // strlen.
  EXPECT_EQ(crc32TextUpdate(text, &t), whole);
}

TEST(Crc32, NoCaseFoldsOnlyLetters) {
  std::uint32_t lower = 0, upper = 0, plain = 0;
  crc32NoCase(reinterpret_cast<const std::uint8_t*>("abc"), 3, &lower);
  crc32NoCase(reinterpret_cast<const std::uint8_t*>("ABC"), 3, &upper);
  crc32Update(reinterpret_cast<const std::uint8_t*>("ABC"), 3, &plain);
  EXPECT_EQ(lower, upper);
  // The no-case "abc" equals the plain "ABC", so letters are folded to upper case.
  EXPECT_EQ(lower, plain);
  std::uint32_t t1 = 0, t2 = 0;
  EXPECT_EQ(crc32TextNoCase("Grass_01.PNG", &t1), crc32TextNoCase("grass_01.png", &t2));
  // "{" is 0x7B, just past "z": it must not be folded to "[".
  std::uint32_t brace = 0, bracket = 0;
  EXPECT_NE(crc32TextNoCase("{", &brace), crc32TextNoCase("[", &bracket));
}

TEST(NumericHelpers, DeadZonesAndComparisons) {
  // At or below the threshold the result is 0; above it the magnitude is rescaled so the threshold
  // maps to 0 and 1 to 1, keeping the sign: -0.6 with 0.2 gives -(0.6 - 0.2) / 0.8 = -0.5.
  EXPECT_EQ(applyDeadZone(0.1f, 0.2f), 0.0f);
  EXPECT_EQ(applyDeadZone(0.2f, 0.2f), 0.0f);
  EXPECT_EQ(applyDeadZone(1.0f, 0.2f), 1.0f);
  EXPECT_FLOAT_EQ(applyDeadZone(-0.6f, 0.2f), -0.5f);
  // With both axes small the component is zeroed; once the other axis is far enough out, the
  // component comes back unchanged, not rescaled.
  EXPECT_EQ(deadZoneX(0.1f, 0.1f, 0.2f), 0.0f);
  EXPECT_EQ(deadZoneX(0.1f, 0.5f, 0.2f), 0.1f);
  EXPECT_EQ(deadZoneY(0.1f, 0.5f, 0.2f), 0.5f);
  EXPECT_TRUE(almostEqualUlps(1.0f, std::nextafter(1.0f, 2.0f), 1));
  EXPECT_FALSE(almostEqualUlps(1.0f, 1.001f, 4));
  // Positive and negative zero count as equal even with zero ulps allowed.
  EXPECT_TRUE(almostEqualUlps(0.0f, -0.0f, 0));
  EXPECT_TRUE(almostEqualUlps(-1.0f, std::nextafter(-1.0f, 0.0f), 1));
  // 0.5 apart is within 0.001 of 1000.5; the absolute bound of 1e-6 covers two tiny values on
  // either side of zero.
  EXPECT_TRUE(almostEqualRelative(1000.0f, 1000.5f, 0.001f, 0.0f));
  EXPECT_FALSE(almostEqualRelative(1.0f, 2.0f, 0.1f, 0.5f));
  EXPECT_TRUE(almostEqualRelative(1e-9f, -1e-9f, 0.0f, 1e-6f));
}

TEST(NumericHelpers, WrappingOnACircle) {
  struct Case {
    float v, m, expected;
  } cases[] = {
      {-1, 360, 359}, {725, 360, 5}, {-360, 360, 0},        {360, 360, 0}, {-720, 360, 0},
      {10, 360, 10},  {0, 360, 0},   {359.5f, 360, 359.5f}, {5, 0, 0},
  };
  // Results fall in [0, m): -1 gives 359, 725 gives 5, any multiple of 360 gives 0, and a modulus
  // of 0 gives 0.
  for (const Case& c : cases) EXPECT_EQ(wrapValue(c.v, c.m), c.expected) << c.v << " mod " << c.m;
  // The signed shortest step from the first value to the second: from 10 to 350 is -20, not +340.
  EXPECT_EQ(wrapDifference(10, 350, 360), -20.0f);
  EXPECT_EQ(wrapDifference(350, 10, 360), 20.0f);
  // Equal values are a full turn apart going forward but none going backward.
  EXPECT_EQ(wrapDistanceForward(30, 30, 360), 360.0f);
  EXPECT_EQ(wrapDistanceBackward(30, 30, 360), 0.0f);
  EXPECT_EQ(wrapDistance(10, 350, 360), 20.0f);
  // The range from 350 to 10 crosses zero, so 0 lies inside it and 180 does not.
  EXPECT_TRUE(wrapIsBetween(0, 350, 10, 360));
  EXPECT_FALSE(wrapIsBetween(180, 350, 10, 360));
}

}  // namespace
