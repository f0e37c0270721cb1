/*
 * Tests fixed-capacity strings, bounded C-string helpers and growable buffers. A plain FixedString
 * holds 128 characters, and FixedStringN<N> holds N. Assigning refuses an oversized source whole.
 * Appending cuts at capacity but refuses a source that alone is too long. Replacing changes only
 * the first match, and only when the result still fits. Buffers keep their bytes when resized and
 * refuse requests that would overflow.
 */
#include "xt/base/FixedString.h"

#include <gtest/gtest.h>
#include <climits>
#include <string>

namespace {

// A source longer than the capacity leaves the string empty rather than keeping a prefix: 128 'a'
// characters fit, 129 'b' characters give length 0, and null also clears.
TEST(FixedString, AssignNeverTruncates) {
  const std::string s128(128, 'a'), s129(129, 'b');
  FixedString full(s128.c_str());
  EXPECT_EQ(full.length, 128);
  EXPECT_EQ(std::string(full.text), s128);
  FixedString over(s129.c_str());
  EXPECT_EQ(over.length, 0);
  EXPECT_STREQ(over.text, "");
  EXPECT_EQ(full.assign(nullptr), 0);
  EXPECT_STREQ(full.text, "");
  FixedStringN<10> shortField;
  EXPECT_EQ(shortField.assign("0123456789"), 10);
  EXPECT_EQ(shortField.assign("0123456789X"), 0);
  EXPECT_STREQ(shortField.text, "");
}

TEST(FixedString, AppendCutsAtCapacityButRefusesOversizedSources) {
  FixedString s(std::string(126, 'x').c_str());
  // 126 characters plus "abcdef" reach 128, so only "ab" is kept; append returns the new length.
  EXPECT_EQ(s.append("abcdef"), 128);
  EXPECT_EQ(std::string(s.text), std::string(126, 'x') + "ab");
  FixedString t("start");
  // A source that alone exceeds the capacity is refused whole, leaving the length at 5.
  EXPECT_EQ(t.append(std::string(129, 'z').c_str()), 5);
  EXPECT_STREQ(t.text, "start");
  EXPECT_EQ(t.append(nullptr), 5);
  FixedStringN<512> path("/data/");
  path.append("Levels/");
  path.append("level_001.plist");
  EXPECT_STREQ(path.text, "/data/Levels/level_001.plist");
  // "/data/" (6) plus "Levels/" (7) plus "level_001.plist" (15) gives 28.
  EXPECT_EQ(path.length, 28);
}

TEST(FixedString, ReplaceFirstOccurrenceWithinCapacity) {
  FixedString s("ab-ab");
  // Only the first "ab" is replaced, and the length follows the new text.
  EXPECT_TRUE(s.replace("ab", "xyz"));
  EXPECT_STREQ(s.text, "xyz-ab");
  EXPECT_EQ(s.length, 6);
  EXPECT_TRUE(s.replace("xyz", "q"));
  EXPECT_STREQ(s.text, "q-ab");
  EXPECT_EQ(s.length, 4);
  EXPECT_FALSE(s.replace("zz", "y"));
  // An empty search text or an empty replacement is refused.
  EXPECT_FALSE(s.replace("", "y"));
  EXPECT_FALSE(s.replace("q", ""));

  const std::string s127 = std::string(126, 'a') + "b";
  FixedString near(s127.c_str());
  // 127 characters, minus one and plus two, give 128, exactly the capacity.
  EXPECT_TRUE(near.replace("b", "cd"));  // exactly 128 is allowed
  EXPECT_EQ(near.length, 128);
  EXPECT_FALSE(near.replace("cd", "efg"));  // 129 is not
  EXPECT_EQ(std::string(near.text), std::string(126, 'a') + "cd");
}

TEST(CStrings, BoundedHelpers) {
  char small[16];
  // The call returns 0 with a 16-byte buffer and 1 with a 17-byte one.
  EXPECT_EQ(intToString(INT_MIN, small, sizeof small), 0);
  char buf[17] = "unchanged";
  EXPECT_EQ(intToString(INT_MIN, buf, sizeof buf), 1);
  EXPECT_STREQ(buf, "-2147483648");

  EXPECT_TRUE(stringsEqual(nullptr, nullptr));
  EXPECT_FALSE(stringsEqual(nullptr, ""));
  EXPECT_TRUE(stringsEqual("a", "a"));
  EXPECT_EQ(compareNoCase("LEVEL", "level"), 0);
  EXPECT_EQ(compareNoCase("", ""), 0);
  // A name and a longer name starting with it are different names.
  EXPECT_LT(compareNoCase("level", "level2"), 0);
  EXPECT_GT(compareNoCase("Level2", "level"), 0);
  EXPECT_FALSE(stringsEqualNoCase("level", "level2"));
  EXPECT_TRUE(stringsEqualNoCase("Sky.JPG", "sky.jpg"));
  EXPECT_FALSE(stringsEqualNoCase(nullptr, "a"));

  char dst[8] = "abc";
  // copyTruncating returns the source length (10), not the count copied, and keeps a byte for the
  // terminator: 7 characters in 8 bytes.
  EXPECT_EQ(copyTruncating(dst, "0123456789", sizeof dst), 10u);
  EXPECT_STREQ(dst, "0123456");
  char cat[8] = "abc";
  // appendTruncating returns the old length plus the source length: 3 + 7 = 10.
  EXPECT_EQ(appendTruncating(cat, "defghij", sizeof cat), 10u);
  EXPECT_STREQ(cat, "abcdefg");
  char zeroes[4] = {'a', 'b', 'c', 'd'};  // no NUL within size
  // With no terminator within size, the old length counts as the size (4 + 2 = 6), and nothing is
  // written.
  EXPECT_EQ(appendTruncating(zeroes, "xy", sizeof zeroes), 6u);
  EXPECT_EQ(zeroes[3], 'd');
  char keep[5] = "abc";
  // A 7-character source does not fit a 4-byte field, so the old text stays.
  EXPECT_EQ(assignBounded("toolong", 7, keep, 4), 0u);
  EXPECT_STREQ(keep, "abc");
  EXPECT_EQ(appendBounded("x", 1, nullptr, 4), 0u);
  EXPECT_EQ(appendBounded("toolong", 7, keep, 4), 3u);
  EXPECT_EQ(safeStrlen(nullptr), 0u);
  // findSubstring returns a pointer into the searched text, here 5 characters in.
  EXPECT_EQ(findSubstring("level_12", "_1") - "level_12", 5);
  EXPECT_EQ(findSubstring("abc", "d"), nullptr);
}

TEST(Buffers, ResizeKeepsBytesAndOverflowIsRefused) {
  ByteArray b;
  ASSERT_TRUE(b.reallocate(4));
  for (int i = 0; i < 4; ++i) b.data[i] = static_cast<std::uint8_t>(i + 1);
  ASSERT_TRUE(b.resize(2));
  EXPECT_EQ(b.size, 2u);
  EXPECT_EQ(b.data[1], 2);
  ASSERT_TRUE(b.resize(100));
  EXPECT_EQ(b.data[0], 1);
  EXPECT_EQ(b.data[1], 2);
  // Reallocating to 0 frees the bytes and leaves a null pointer.
  ASSERT_TRUE(b.reallocate(0));
  EXPECT_EQ(b.data, nullptr);

  Vec2Array v;
  ASSERT_TRUE(v.reallocate(3));
  v.data[2] = {1.5f, -2.0f};
  // 0x20000000 points are 4 GiB: the request is refused and the points kept.
  EXPECT_FALSE(v.reallocate(0x20000000u));
  EXPECT_EQ(v.count, 3u);
  EXPECT_EQ(v.data[2].y, -2.0f);
  EXPECT_TRUE(v.reallocate(0));
  EXPECT_EQ(v.count, 0u);
}

}  // namespace
