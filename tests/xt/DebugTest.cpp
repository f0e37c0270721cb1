/*
 * Tests the xt debug helpers: debugPrintf's output cap, assert reporting through a handler that
 * can be replaced, the intrusive Hashtable and the error-message buffer. Node is the smallest
 * entry the Hashtable accepts: the table chains entries through next and matches them by name. The
 * global seen is filled by recordingHandler, so the assert test installs that handler, reads seen,
 * and then puts the previous handler back so later tests get the default printing. The death test
 * checks that table misuse exits with code 1 and a message naming the table.
 */
#include <gtest/gtest.h>

#include <string>

#include "xt/Debug.h"
#include "xt/Hashtable.h"

namespace {

// insert files a node in the bucket chosen by its hash, and find compares names within that
// bucket's chain linked through next.
struct Node {
  Node* next = nullptr;
  FixedString name;
  uint32_t hash = 0;
};

struct Seen {
  std::string expression, message, file;
  int line = 0;
  bool messageNull = false;
};
// Holds only the most recent call recorded by recordingHandler; every call overwrites every field.
Seen seen;

bool recordingHandler(const char* expression, const char* message, const char* file, int line) {
  seen.expression = expression ? expression : "";
  seen.messageNull = message == nullptr;
  seen.message = message ? message : "";
  seen.file = file ? file : "";
  seen.line = line;
  return false;
}

}  // namespace

// Of the 600 characters written, only the first 511 reach stdout.
TEST(DebugPrintf, CutsAt511Characters) {
  std::string text(600, 'q');
  testing::internal::CaptureStdout();
  xt::debugPrintf("%s", text.c_str());
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, text.substr(0, 511));
}

// The default handler prints "file(line): Assert Failure: 'expr' message" and returns true.
TEST(Assert, DefaultLineAndInstalledHook) {
  testing::internal::CaptureStdout();
  EXPECT_TRUE(xt::assertFormatted("x > 0", "file.cpp", 12, "got %d", -1));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "file.cpp(12): Assert Failure: 'x > 0' got -1\n");

  xt::AssertFunction previous = xt::AssertHandler::get();
  xt::AssertHandler::set(&recordingHandler);
  EXPECT_FALSE(xt::assertFormatted("glGetError()", "Device.cpp", 77, "%s", "GL_INVALID_ENUM"));
  EXPECT_EQ(seen.expression, "glGetError()");
  EXPECT_EQ(seen.message, "GL_INVALID_ENUM");
  EXPECT_EQ(seen.file, "Device.cpp");
  EXPECT_EQ(seen.line, 77);
  // A null format reaches the handler as a null message, not as an empty string.
  xt::assertFormatted("e", "f", 1, nullptr);
  EXPECT_TRUE(seen.messageNull);
  xt::AssertHandler::set(previous);
}

// The cases fit the smallest power of two that is at least twice n, never below 4: 3 gives 6 and
// then 8, 5 gives 10 and then 16, and 0 gives the minimum of 4.
TEST(Hashtable, BucketCounts) {
  const struct {
    int32_t n;
    uint32_t buckets;
  } cases[] = {{2, 4}, {0, 4}, {3, 8}, {4, 8}, {5, 16}, {100, 256}};
  for (const auto& c : cases) {
    xt::Hashtable<Node> table;
    table.allocate(c.n, "t");
    EXPECT_EQ(table.bucketCount, c.buckets) << c.n;
    table.deallocate();
    EXPECT_EQ(table.bucketCount, 0u);
  }
}

// With 8 buckets, hashes 3 and 11 both land in bucket 3 (11 mod 8), and 7 lands in bucket 7.
// Insert puts a node at the head of its chain, so c comes before a there, and next walks the
// buckets in order and then each chain.
TEST(Hashtable, FindNextAndRemove) {
  xt::Hashtable<Node> table;
  table.allocate(4, "textures");  // 8 buckets
  Node a, b, c;
  a.name.assign("a");
  a.hash = 3;
  b.name.assign("b");
  b.hash = 7;
  c.name.assign("c");
  c.hash = 11;  // also bucket 3, in front of a
  table.insert(&a);
  table.insert(&b);
  table.insert(&c);

  EXPECT_EQ(table.find(3, "a"), &a);
  EXPECT_EQ(table.find(11, "a"), &a);  // only the bucket matters, not the node's hash
  EXPECT_EQ(table.find(7, "a"), nullptr);

  EXPECT_EQ(table.next(nullptr), &c);
  EXPECT_EQ(table.next(&c), &a);
  EXPECT_EQ(table.next(&a), &b);
  EXPECT_EQ(table.next(&b), nullptr);

  table.remove(&c);
  table.remove(&a);
  table.remove(&b);
  EXPECT_EQ(table.next(nullptr), nullptr);
  table.deallocate();
}

// Allocating a table twice, or deallocating one that still holds nodes, ends the process with code
// 1 and names the table in the message.
TEST(HashtableDeathTest, MisuseEndsTheProcess) {
  EXPECT_EXIT(
      {
        xt::Hashtable<Node> table;
        table.allocate(4, "names");
        table.allocate(4, "names");
      },
      testing::ExitedWithCode(1), "xHashtable\\(41\\): Hashtable: 'names': allocated twice");
  EXPECT_EXIT(
      {
        xt::Hashtable<Node> table;
        table.allocate(4, "names");
        Node n;
        table.insert(&n);
        table.deallocate();
      },
      testing::ExitedWithCode(1), "deallocation non-empty");
}

// At a level the test's name calls below fatal, raiseError only formats its message into the
// buffer that lastErrorMessage returns.
TEST(RaiseError, BelowFatalOnlyFillsTheBuffer) {
  xt::raiseError(10, "f", 1, "fn", "warning %d", 5);
  EXPECT_STREQ(xt::lastErrorMessage(), "warning 5");
}
