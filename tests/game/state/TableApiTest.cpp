// Every table of GameData tied to a count refuses the write after its last entry, with a
// log line, and keeps its count; removal closes the gap.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>

#include "game/state/TableStorage.h"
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

// The large plain tables live in blocks of their own that only track how far they were
// written; what they read back must still be exactly what an inline array would hold.
TEST(TableApi, ClearRestoresEveryEntryWrittenEvenPastALoweredCount) {
  auto store = newStore();
  const auto frame = [](std::int32_t i) { return replay_pickup_frame{i + 1, i + 2}; };
  for (std::int32_t i = 0; i < 300; ++i) ASSERT_TRUE(store->replay_pickup_append(frame(i)));
  // The count is set down by hand, as a race restart does, leaving old entries behind it.
  store->setReplay_pickup_frames_count(2);
  store->replay_pickup_clear();
  store->setReplay_pickup_frames_count(300);
  for (std::int32_t i = 0; i < 300; ++i) ASSERT_EQ(*store->replay_pickup_at(i), replay_pickup_frame{}) << i;

  // Entries reached by a raised count and changed in place are cleared too.
  store->setReplay_pickup_frames_count(0);
  store->replay_pickup_clear();
  store->setReplay_pickup_frames_count(4500);
  *store->replay_pickup_at(4499) = frame(7);
  for (replay_pickup_frame& e : store->replay_pickup_entries().subspan(1000, 10)) e = frame(9);
  store->replay_pickup_clear();
  store->setReplay_pickup_frames_count(4500);
  EXPECT_EQ(*store->replay_pickup_at(4499), replay_pickup_frame{});
  EXPECT_EQ(*store->replay_pickup_at(1005), replay_pickup_frame{});
  // Removal moves entries down inside the count, wherever the writes reached before.
  store->setReplay_pickup_frames_count(3);
  *store->replay_pickup_at(2) = frame(2);
  EXPECT_TRUE(store->replay_pickup_removeAt(0));
  EXPECT_EQ(*store->replay_pickup_at(1), frame(2));
}

namespace {

// A plain type whose default is not all zero bytes.
struct Marked {
  float weight = 1.5f;
  std::int32_t tag = -1;
};
// A plain type whose default is.
struct Plain {
  std::int32_t a = 0;
  float b = 0.0f;
};

template <typename Storage>
void expectDefaultsThrough(const Storage& s, std::int32_t n) {
  using T = std::remove_cvref_t<decltype(s[0])>;
  for (std::int32_t i = 0; i < n; ++i) {
    ASSERT_EQ(std::memcmp(&s[i], &s[0], sizeof(T)), 0) << i;
  }
}

}  // namespace

TEST(TableStorage, SeparateBlocksReadAsValueInitialisedArrays) {
  constexpr std::int32_t kN = 20000;
  RvTableStorage<Marked, kN> marked;
  static_assert(sizeof(marked) < sizeof(Marked) * kN, "a large plain table has a block of its own");
  EXPECT_EQ(marked[0].weight, 1.5f);
  EXPECT_EQ(marked[kN - 1].tag, -1);
  marked.touched(3);
  marked[2] = Marked{4.0f, 8};
  marked.reset();
  EXPECT_EQ(marked[2].weight, 1.5f);
  EXPECT_EQ(marked[2].tag, -1);

  RvTableStorage<Plain, kN> plain;
  EXPECT_EQ(plain[kN - 1].a, 0);
  plain.touched(10);
  plain[9].a = 5;
  // A copy carries what was written and stays apart from its source.
  RvTableStorage<Plain, kN> copy(plain);
  EXPECT_EQ(copy[9].a, 5);
  plain.reset();
  EXPECT_EQ(plain[9].a, 0);
  EXPECT_EQ(copy[9].a, 5);
  copy = plain;
  EXPECT_EQ(copy[9].a, 0);
  expectDefaultsThrough(copy, 64);

  // Small or non-plain tables stay inline.
  static_assert(sizeof(RvTableStorage<Plain, 4>) == sizeof(Plain) * 4);
  static_assert(sizeof(RvTableStorage<std::string, 2000>) == sizeof(std::string) * 2000);
}
