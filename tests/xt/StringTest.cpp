/*
 * Tests xt::String, its C-string helpers, xt::Array and the exception classes. String keeps up to
 * 15 characters inline and moves to the heap from 16. Copies, moves, assignment and resize cross
 * that boundary in both directions. Splitting, searching, replacing and formatting have fixed
 * rules at the edges. Array grows by a fixed rule and copies its String elements one by one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xt/Exception.h"
#include "xt/String.h"

using xt::Array;
using xt::String;

TEST(String, InlineUpTo15CharactersHeapFrom16) {
  String fifteen("123456789012345");
  String sixteen("1234567890123456");
  // 15 characters stay inline and 16 move to the heap, so the limit sits between the two.
  EXPECT_FALSE(fifteen.onHeap());
  EXPECT_TRUE(sixteen.onHeap());
  EXPECT_STREQ(sixteen.c_str(), "1234567890123456");

  // Copies and moves across the boundary keep the text and own their storage.
  String copy = sixteen;
  // The copy owns its own buffer, so writing to it leaves sixteen unchanged.
  copy[0] = 'X';
  EXPECT_STREQ(sixteen.c_str(), "1234567890123456");
  String moved = std::move(copy);
  EXPECT_STREQ(moved.c_str(), "X234567890123456");
  moved = fifteen;
  // Assigning a 15-character string to a heap string brings it back inline.
  EXPECT_FALSE(moved.onHeap());
  EXPECT_EQ(moved, "123456789012345");

  EXPECT_EQ(String(nullptr).length(), 0);
  // Two pointers are concatenated, while a pointer with a count keeps only that many characters.
  EXPECT_EQ(String("ab", "cdefghijklmnopqr"), "abcdefghijklmnopqr");
  EXPECT_EQ(String("abcdef", 3), "abc");
}

TEST(String, ResizeAcrossStorageKeepsTheKeptPartTerminated) {
  String s("short");
  s.resize(20);
  EXPECT_TRUE(s.onHeap());
  EXPECT_EQ(s.length(), 20);
  EXPECT_STREQ(s.c_str(), "short");
  // The grown part is zero-filled, so c_str() still ends after "short".
  EXPECT_EQ(s[19], '\0');
  s.resize(3);
  EXPECT_FALSE(s.onHeap());
  EXPECT_EQ(s, "sho");
}

TEST(String, Split) {
  struct Case {
    const char* text;
    std::vector<std::string> parts;
  };
  const Case cases[] = {
      {"a,,b", {"a", "", "b"}}, {"a,", {"a"}}, {"", {}}, {",a", {"", "a"}}, {"one two,three", {"one", "two", "three"}},
  };
  for (const Case& c : cases) {
    // Only the text starting with 'o' splits on both space and comma.
    Array<String> parts = String(c.text).split(c.text[0] == 'o' ? " ," : ",");
    ASSERT_EQ(parts.count(), int32_t(c.parts.size())) << c.text;
    for (int32_t i = 0; i < parts.count(); ++i) EXPECT_EQ(parts[i].c_str(), c.parts[size_t(i)]) << c.text;
  }
}

TEST(String, FindAndRfind) {
  String s("aaa");
  // rfind allows overlapping matches, so "aa" is last found at 1 in "aaa".
  EXPECT_EQ(s.rfind("aa"), 1);
  EXPECT_EQ(s.find("aa"), 0);
  EXPECT_EQ(s.find("b"), -1);
  EXPECT_EQ(s.rfind("b"), -1);
  EXPECT_TRUE(String("effect.xtfx").endsWith(".xtfx"));
  EXPECT_FALSE(String("x").endsWith("longer"));
  EXPECT_TRUE(String("abc").startsWith(""));
  EXPECT_TRUE(String("abc").contains("bc"));
}

TEST(String, ReplaceAndReplaceAll) {
  String s("a.pvr.pvr");
  // replace changes only the first match, and text without a match is left as it is.
  s.replace(".pvr", "");
  EXPECT_EQ(s, "a.pvr");
  s.replace("zzz", "y");
  EXPECT_EQ(s, "a.pvr");

  // A replacement that contains the searched text must still finish.
  String t("a-b-c");
  // The search goes on after the inserted text, so each "--" is not scanned again.
  t.replaceAll("-", "--");
  EXPECT_EQ(t, "a--b--c");
  String u("\\dir\\sub\\file that is long");
  u.replaceAll("\\", "/");
  EXPECT_EQ(u, "/dir/sub/file that is long");
}

TEST(String, FormatKeeps1023Characters) {
  std::string big(1500, 'x');
  String s;
  s.format("%s!", big.c_str());
  // The formatted text is 1501 characters long, and only the first 1023 are kept.
  EXPECT_EQ(s.length(), 1023);
  EXPECT_EQ(String::formatted("%d-%s", 7, "x"), "7-x");
}

TEST(CString, Predicates) {
  EXPECT_TRUE(xt::stringEquals("a", "a"));
  EXPECT_FALSE(xt::stringEquals("a", "b"));
  EXPECT_TRUE(xt::startsWith("Technique", "Tech"));
  EXPECT_FALSE(xt::endsWith("ab", "abc"));
  EXPECT_TRUE(xt::endsWith("abc", "bc"));
  EXPECT_TRUE(xt::containsText("hello", "ll"));
  EXPECT_TRUE(xt::charInSet(" ,", ','));
  // The terminating zero of the set is not counted as one of its characters.
  EXPECT_FALSE(xt::charInSet(" ,", '\0'));
  EXPECT_EQ(xt::crc32String("abc"), 0x352441C2u);
  EXPECT_EQ(xt::crc32String(""), 0u);
}

TEST(Array, GrowthRuleAndStringCopies) {
  Array<int32_t> a;
  EXPECT_TRUE(a.reserve(1));
  // The first reserve gives 4 and reserve(5) doubles that to 8. reserve(20) is more than double 8,
  // so the request is taken as it is.
  EXPECT_EQ(a.capacity(), 4);
  EXPECT_TRUE(a.reserve(5));
  EXPECT_EQ(a.capacity(), 8);
  EXPECT_TRUE(a.reserve(20));
  EXPECT_EQ(a.capacity(), 20);

  Array<String> strings;
  for (int i = 0; i < 10; ++i) strings.append(String::formatted("a fairly long string %d", i));
  EXPECT_EQ(strings.count(), 10);
  EXPECT_EQ(strings[9], "a fairly long string 9");
  Array<String> copy = strings;
  copy[0] = "changed";
  EXPECT_EQ(strings[0], "a fairly long string 0");

  Array<char> text;
  text.appendText("abc");
  text.appendText("def");
  EXPECT_EQ(String(text.data(), text.count()), "abcdef");
}

TEST(Exception, WhatGivesTheMessage) {
  try {
    throw xt::CompileError(String("Unable to compile shader 'x'"), "x", "void main(){}", "log");
  } catch (const xt::Exception& e) {
    // what() returns the same text as message.
    EXPECT_STREQ(e.what(), "Unable to compile shader 'x'");
    EXPECT_EQ(e.message, "Unable to compile shader 'x'");
  }
}
