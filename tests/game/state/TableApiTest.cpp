// Every table of GameData tied to a count refuses the write after its last entry, with a
// log line, and keeps its count; removal closes the gap.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/state/TestSupport.h"

namespace {

template <typename Store, typename Append, typename Size>
void fillUntilRefused(Store& store, const char* name, std::int32_t capacity, Append append, Size size) {
  LogCapture log;
  for (std::int32_t i = 0; i < capacity; ++i) ASSERT_TRUE(append(store)) << name << " entry " << i;
  EXPECT_FALSE(append(store)) << name;
  EXPECT_EQ(size(store), capacity) << name;
  EXPECT_TRUE(log.contains(std::string("[ERROR] table ") + name + " full (" + std::to_string(capacity) +
                           " entries), entry not added"))
      << name;
}

}  // namespace

TEST(TableApi, EveryTableRefusesTheWriteAfterItsLastEntry) {
  auto store = newStore();
  int tables = 0;
#define RV_CHECK_TABLE(name, count, capacity)                                   \
  ++tables;                                                                     \
  fillUntilRefused(                                                             \
      *store, #name, capacity, [](GameData& s) { return s.name##_append({}); }, \
      [](GameData& s) { return s.name##_size(); });
  RV_GAMEDATA_TABLE_LIST(RV_CHECK_TABLE)
#undef RV_CHECK_TABLE
  EXPECT_GT(tables, 0);
}

TEST(TableApi, AtAndRemoveStayInsideTheEntriesInUse) {
  auto store = newStore();
  for (int i = 1; i <= 3; ++i) ASSERT_TRUE(store->removed_elements_append(i * 10));
  EXPECT_EQ(store->removed_elements_at(3), nullptr);
  EXPECT_EQ(store->removed_elements_at(-1), nullptr);
  EXPECT_TRUE(store->removed_elements_removeAt(0));
  ASSERT_EQ(store->removed_elements_size(), 2);
  EXPECT_EQ(*store->removed_elements_at(0), 20);
  EXPECT_EQ(*store->removed_elements_at(1), 30);
  EXPECT_FALSE(store->removed_elements_removeAt(2));
  // A count damaged elsewhere never reaches past the table.
  store->removed_elements_count = 999999;
  EXPECT_EQ(store->removed_elements_size(), store->removed_elements_capacity);
  store->removed_elements_count = -4;
  EXPECT_EQ(store->removed_elements_size(), 0);
  store->removed_elements_clear();
  EXPECT_EQ(store->removed_elements_count, 0);
}
