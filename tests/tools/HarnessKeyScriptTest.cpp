// The harness's key scripts: the lines it reads, the order it delivers them in, and the
// lines it refuses.
#include <gtest/gtest.h>

#include "tools/harness/KeyScript.h"

namespace {

TEST(HarnessKeyScriptTest, LinesBecomeEventsInTickOrder) {
  KeyScript s;
  std::string error;
  // A hold from 10 to 12 presses at 10 and releases at 13, after its last tick; a tap at 5
  // releases at 6; ";" splits a line and "#" starts a comment.
  ASSERT_TRUE(parseKeyScript("# ride\n10-12 hold accelerate ; 5 tap r\n5 down back # lean\n20 up 0xF702\n", s, error))
      << error;
  ASSERT_EQ(s.events.size(), 6u);
  const std::pair<std::int64_t, bool> expected[] = {{5, true},  {5, true},   {6, false},
                                                    {10, true}, {13, false}, {20, false}};
  for (std::size_t i = 0; i < s.events.size(); ++i) {
    EXPECT_EQ(s.events[i].tick, expected[i].first) << i;
    EXPECT_EQ(s.events[i].down, expected[i].second) << i;
  }
  // Both presses fall on tick 5, and "5 tap r" comes earlier in the script than "5 down back".
  EXPECT_EQ(s.events[0].key, "r");  // script order within a tick
  EXPECT_EQ(s.events[1].key, "back");
  // One past the last event's tick: 20 + 1.
  EXPECT_EQ(s.length(), 21);
  // A "ticks" line sets the length even when it is past every event.
  ASSERT_TRUE(parseKeyScript("0 tap a; ticks 300", s, error));
  EXPECT_EQ(s.length(), 300);
}

TEST(HarnessKeyScriptTest, KeysFollowTheBindings) {
  KeyBindings b;
  b.accelerate = 'w';
  EXPECT_EQ(keyCode("accelerate", b), 'w');
  EXPECT_EQ(keyCode("up", b), 0xF700);
  EXPECT_EQ(keyCode("restart", b), 'r');
  EXPECT_EQ(keyCode("delete", b), 127);
  EXPECT_EQ(keyCode("0xf728", b), 0xF728);
  EXPECT_EQ(keyCode("x", b), 'x');
  // A hex code must be above zero and below 0x10000, and an unknown name is refused.
  for (const char* bad : {"", "0x", "0x10000", "0xzz", "0x0", "jump"}) EXPECT_FALSE(keyCode(bad, b)) << bad;
}

TEST(HarnessKeyScriptTest, BadLinesAreRefusedWithTheirNumber) {
  KeyScript s;
  std::string error;
  for (const char* bad : {"5 press r", "x down r", "-1 down r", "5 down", "5 down r extra", "9-3 hold r", "5 down jump",
                          "ticks", "ticks -4", "99999999999999 down r"}) {
    EXPECT_FALSE(parseKeyScript(std::string("0 tap r\n") + bad, s, error)) << bad;
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
  }
}

}  // namespace
