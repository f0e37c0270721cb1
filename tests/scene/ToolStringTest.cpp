/*
 * Checks that CToolString keeps its buffer at exactly its length plus one terminator byte. It also
 * checks that assign and append accept the string itself as source, and that positions past the
 * end give empty or unchanged results. Comparisons and searches are held to exact return values,
 * and the free path helpers split on either slash.
 */
#include <gtest/gtest.h>

#include <string>

#include "scene/ToolString.h"

namespace {

TEST(ToolString, BuffersAreExactlyAsLargeAsNeeded) {
  CToolString empty;
  EXPECT_EQ(empty.length(), 0u);
  // An empty string still reserves one byte, room for the terminator alone.
  EXPECT_EQ(empty.capacity(), 1u);
  EXPECT_STREQ(empty.c_str(), "");
  CToolString s("abc");
  EXPECT_EQ(s.capacity(), 4u);
  // A request for 3 characters fits in the 4 bytes held (3 plus terminator), so nothing grows.
  s.reserve(s.capacity() - 1);  // already room for 3 characters
  EXPECT_EQ(s.capacity(), 4u);
  // Asking for 4 characters needs 5 bytes: capacity counts the terminator, and reserve grows to
  // exactly that.
  s.reserve(s.capacity());
  EXPECT_EQ(s.capacity(), 5u);
  EXPECT_STREQ(s.c_str(), "abc");
  s.clear();
  // clear gives the memory back down to the single terminator byte.
  EXPECT_EQ(s.capacity(), 1u);
  EXPECT_TRUE(s.empty());
}

TEST(ToolString, AssignAndAppendMayTakeTheirOwnText) {
  CToolString s("abc");
  // The source is the destination, so its text must still be readable while the buffer grows from
  // 4 to 7 bytes.
  s.append(s);
  EXPECT_STREQ(s.c_str(), "abcabc");
  EXPECT_EQ(s.length(), 6u);
  s.reserve(20);
  // From position 3 of "abcabc" to the end is "abc", appended without reallocating since capacity
  // is already 21.
  s.append(s, 3, CToolString::npos);  // in place, with room to spare
  EXPECT_STREQ(s.c_str(), "abcabcabc");
  // Positions 2 to 4 of "abcabcabc" are "cab", taken from the string being overwritten.
  s.assign(s, 2, 3);
  EXPECT_STREQ(s.c_str(), "cab");
  CToolString& alias = s;
  // Self-assignment through a reference must leave the text as it was.
  s = alias;
  EXPECT_STREQ(s.c_str(), "cab");
  s.append(2, 'x').append('y');
  s += "z";
  EXPECT_STREQ(s.c_str(), "cabxxyz");
  EXPECT_STREQ(("<" + s + '>').c_str(), "<cabxxyz>");
  EXPECT_STREQ(CToolString(3, 'q').c_str(), "qqq");
  // "cabxxyz" from index 5 is "yz".
  EXPECT_STREQ(CToolString(s, 5).c_str(), "yz");
  EXPECT_STREQ(CToolString(s, 50).c_str(), "");  // past the end: nothing, not a crash
}

TEST(ToolString, EraseResizeAndSubstr) {
  CToolString s("abc");
  s.erase(0, 1);
  EXPECT_STREQ(s.c_str(), "bc");
  EXPECT_EQ(s.length(), 2u);
  CToolString t("abc");
  t.erase(1, CToolString::npos);
  EXPECT_STREQ(t.c_str(), "a");
  t.erase(5, 1);  // past the end: unchanged
  EXPECT_STREQ(t.c_str(), "a");
  t.resize(3, '-');
  EXPECT_STREQ(t.c_str(), "a--");
  t.resize(1);
  EXPECT_STREQ(t.c_str(), "a");
  EXPECT_STREQ(CToolString("hello").substr(1, 3).c_str(), "ell");
  char out[8] = "*******";
  // No terminator is written, so the stars after the two copied bytes remain.
  EXPECT_EQ(CToolString("hello").copy(out, 10, 3), 10u);  // copies 2, answers the count asked
  EXPECT_STREQ(out, "lo*****");
  CToolString a("one"), b("two");
  a.swap(b);
  EXPECT_STREQ(a.c_str(), "two");
  EXPECT_STREQ(CToolString("MiXeD 9").toLower().c_str(), "mixed 9");
}

TEST(ToolString, Comparisons) {
  const CToolString abc("abc");
  EXPECT_EQ(abc.compare(0, 2, "abz"), 0);  // both sides cut to two characters
  EXPECT_EQ(abc.compare(0, 3, "abz"), -1);
  EXPECT_EQ(abc.compare(0, 3, "ab"), 1);  // longer side sorts later
  EXPECT_EQ(abc.compare(1, 5, "bc"), 0);
  EXPECT_EQ(abc.compare(0, 3, "abcd", 3), 0);
  // As a signed char 0x80 is -128, below 'a', so "a" compares greater.
  EXPECT_EQ(abc.compare(0, 1, CToolString("\x80")), 1);  // bytes compare as signed
  EXPECT_EQ(abc.compare(1, 2, CToolString("xbc"), 1, 2), 0);
  EXPECT_TRUE(abc == "abc");
  EXPECT_TRUE(abc != CToolString("abd"));
  EXPECT_TRUE(abc < CToolString("abd"));
}

TEST(ToolString, Searches) {
  const CToolString path("a/b/c");
  EXPECT_EQ(path.find_first_of('/'), 1u);
  EXPECT_EQ(path.find_first_of('/', 2), 3u);
  EXPECT_EQ(path.find_first_of('/', 9), CToolString::npos);
  EXPECT_EQ(path.find_last_of('/'), 3u);  // position 0 starts at the last character
  EXPECT_EQ(path.find_last_of('/', 2), 1u);
  EXPECT_EQ(path.find_last_of("xyz"), CToolString::npos);
  EXPECT_EQ(path.find_first_not_of("a/"), 2u);
  // With an empty set, position 2 itself already counts as not in the set.
  EXPECT_EQ(path.find_first_not_of("", 2), 2u);  // an empty set matches at once
  EXPECT_EQ(path.find_last_not_of("c/"), 2u);
  // With an empty set the last character, index 4, is the answer.
  EXPECT_EQ(path.find_last_not_of(CToolString("")), 4u);
  // Only the first character of "/c" forms the set, and index 4 holds 'c', so nothing matches.
  EXPECT_EQ(path.find_first_of("/c", 4, 1), CToolString::npos);
  EXPECT_EQ(CToolString("").find_last_of('a'), CToolString::npos);
}

TEST(ToolString, FileNameHelpers) {
  struct Case {
    const char* path;
    const char* extension;
    const char* directory;
    const char* name;
  } cases[] = {
      {"dir\\sub/file.pod", ".pod", "dir\\sub", "file.pod"},
      {"archive.tar.gz", ".gz", "", "archive.tar.gz"},
      {"models\\bike", "", "models", "bike"},
      {"/abs/x", "", "/abs", "x"},
  };
  // The extension starts at the last dot, and either slash kind ends the directory; without a
  // separator the directory is empty.
  for (const Case& c : cases) {
    const CToolString p(c.path);
    EXPECT_STREQ(fileExtensionOf(p).c_str(), c.extension) << c.path;
    EXPECT_STREQ(directoryOf(p).c_str(), c.directory) << c.path;
    EXPECT_STREQ(fileNameOf(p).c_str(), c.name) << c.path;
  }
  EXPECT_STREQ(trimLeadingBlanks(CToolString(" \t name ")).c_str(), "name ");
  // A string of blanks alone comes back unchanged rather than empty.
  EXPECT_STREQ(trimLeadingBlanks(CToolString(" \t ")).c_str(), " \t ");
}

}  // namespace
