// The online level lists: entries land in their list in order, and a full list or a list
// that does not exist refuses the entry without writing anywhere.
#include <gtest/gtest.h>

#include "tests/game/state/TestSupport.h"

namespace {

platform::PlistValue onlineEntry(int id) {
  platform::PlistValue e = platform::PlistValue::dictionary();
  e.setObject("id", platform::PlistValue::string(std::to_string(id)));
  return e;
}

TEST(OnlineLevels, AppendsToItsListAndRefusesBeyondIt) {
  auto gd = newStore();
  LogCapture log;
  gd->addLevelToOnlineList(2, onlineEntry(1));
  gd->addLevelToOnlineList(2, onlineEntry(2));
  gd->addLevelToOnlineList(0, onlineEntry(3));
  EXPECT_EQ(gd->online_levels_count[2], 2);
  EXPECT_EQ(gd->online_levels_count[0], 1);
  EXPECT_EQ(gd->online_levels[2][1].objectForKey("id").stringValue(), "2");

  for (int list : {-1, 5}) gd->addLevelToOnlineList(list, onlineEntry(4));
  for (int n = 0; n < 5; ++n) EXPECT_LE(gd->online_levels_count[n], 2) << n;
  EXPECT_TRUE(log.contains("[ERROR] no online level list 5, level not added"));

  constexpr int capacity = sizeof gd->online_levels[0] / sizeof gd->online_levels[0][0];
  gd->online_levels_count[4] = capacity - 1;
  gd->addLevelToOnlineList(4, onlineEntry(5));
  gd->addLevelToOnlineList(4, onlineEntry(6));
  EXPECT_EQ(gd->online_levels_count[4], capacity);
  EXPECT_EQ(gd->online_levels[4][capacity - 1].objectForKey("id").stringValue(), "5");
  EXPECT_TRUE(log.contains("[ERROR] online level list 4 full (1000 levels), level not added"));
}

}  // namespace
