/*
 * Tests the four-character level code: decoding ignores case and gives a level id or nothing, and
 * encoding maps each id in range to a code that decodes back to it.
 */
#include "game/state/LevelCode.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct CodeCase {
  const char* code;
  std::optional<std::int32_t> id;
};

TEST(LevelCode, DecodesTheTypedCode) {
  // Codes read as four base-33 digits, most significant first: "aaab" is 1 and "baaa" is 33³ =
  // 35937. The characters 0, 1 and l are not digits, and capital L folds to l.
  const CodeCase cases[] = {
      {"abcd", 1158},
      {"ABCD", 1158},
      {"aBcD", 1158},
      {"aaab", 1},
      {"aaaa", 0},
      {"9999", 1185920},
      {"baaa", 35937},
      {"zzzz", 24 * (1 + 33 + 1089 + 35937)},
      // Every capital folds, the last of them too: "Z" is the alphabet's "z".
      {"ZZZZ", 24 * (1 + 33 + 1089 + 35937)},
      {"WXYZ", 779418},
      {"abcZ", 1179},
      {"AbcL", std::nullopt},
      {"abc", std::nullopt},
      {"abcde", std::nullopt},
      {"", std::nullopt},
      {"abc0", std::nullopt},
      {"abc1", std::nullopt},
      {"abcl", std::nullopt},
      {"ab d", std::nullopt},
      {"ab\xc3\xa9", std::nullopt},
  };
  for (const CodeCase& c : cases) EXPECT_EQ(decodeLevelCode(c.code), c.id) << c.code;
}

TEST(LevelCode, EncodesEveryIdBackToItself) {
  EXPECT_EQ(encodeLevelCode(1158), "abcd");
  EXPECT_EQ(encodeLevelCode(kLevelCodeIdCount - 1), "9999");
  EXPECT_EQ(encodeLevelCode(-1), std::nullopt);
  EXPECT_EQ(encodeLevelCode(kLevelCodeIdCount), std::nullopt);
  // Stepping by 997 samples the whole id range for the round trip.
  for (std::int32_t id = 0; id < kLevelCodeIdCount; id += 997) {
    const std::optional<std::string> code = encodeLevelCode(id);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(decodeLevelCode(*code), id) << *code;
  }
}

}  // namespace
