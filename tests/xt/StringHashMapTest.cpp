/*
 * Tests xt::StringHashMap and its stringHash function. The hash folds in each byte as signed, with
 * unsigned wraparound. The map starts with 16 buckets and doubles them when an insert would exceed
 * one entry per bucket. Duplicate keys are stored side by side and the newest is found first, even
 * after a rehash. Removing an entry releases the value it held.
 */
#include <gtest/gtest.h>

#include "xt/SharedPtr.h"
#include "xt/StringHashMap.h"

using xt::StringHashMap;

TEST(StringHashMap, Hash) {
  EXPECT_EQ(xt::stringHash(""), 0xFFFFFFE5u);
  // Each byte is folded in as hash * 31 + byte, with unsigned wraparound.
  EXPECT_EQ(xt::stringHash("a"), 0xFFFFFFE5u * 31u + 97u);
  // Bytes above 127 count as negative.
  EXPECT_EQ(xt::stringHash("\xff"), 0xFFFFFFE5u * 31u - 1u);
}

TEST(StringHashMap, GrowsOnThe17thInsert) {
  StringHashMap<int32_t> map(16);
  char key[8];
  for (int i = 0; i < 16; ++i) {
    snprintf(key, sizeof key, "k%d", i);
    map.insert(key, i);
  }
  EXPECT_EQ(map.bucketCount(), 16);
  // 16 entries fit in 16 buckets, and the 17th insert doubles the buckets to 32.
  map.insert("k16", 16);
  EXPECT_EQ(map.bucketCount(), 32);
  EXPECT_EQ(map.count(), 17);
  // Growing the node pool and the buckets loses nothing.
  for (int i = 17; i < 200; ++i) {
    snprintf(key, sizeof key, "k%d", i);
    map.insert(key, i);
  }
  for (int i = 0; i < 200; ++i) {
    snprintf(key, sizeof key, "k%d", i);
    ASSERT_NE(map.find(key), nullptr) << key;
    EXPECT_EQ(*map.find(key), i);
  }
  int visited = 0;
  for (auto pos = map.begin(); !pos.atEnd(); pos = map.next(pos)) ++visited;
  EXPECT_EQ(visited, 200);
}

TEST(StringHashMap, DuplicatesNewestFirstAlsoAfterGrowth) {
  StringHashMap<int32_t> map(16);
  map.insert("fx", 1);
  map.insert("fx", 2);
  // Duplicate keys are both kept, so the count is 2, and find returns the newer value.
  EXPECT_EQ(map.count(), 2);
  EXPECT_EQ(*map.find("fx"), 2);
  // Both entries share one chain when the 17th insert grows the buckets: the rehash
  // must keep the newest in front.
  char key[8];
  for (int i = 0; i < 15; ++i) {
    snprintf(key, sizeof key, "o%d", i);
    map.insert(key, 100 + i);
  }
  EXPECT_EQ(map.bucketCount(), 32);
  EXPECT_EQ(*map.find("fx"), 2);

  // remove drops the newest duplicate first, which uncovers the older value 1.
  EXPECT_TRUE(map.remove("fx"));
  EXPECT_EQ(map.count(), 16);
  EXPECT_EQ(*map.find("fx"), 1);
  EXPECT_TRUE(map.remove("fx"));
  EXPECT_EQ(map.find("fx"), nullptr);
  EXPECT_FALSE(map.remove("fx"));
  // A null key is stored and found as the empty string.
  map.insert(nullptr, 9);
  EXPECT_EQ(*map.find(""), 9);
}

TEST(StringHashMap, RemovingAHandleReleasesIt) {
  StringHashMap<xt::SharedPtr<int>> map(16);
  xt::SharedPtr<int> value(new int(5));
  map.insert("a", value);
  // The map holds its own strong reference while the entry exists.
  EXPECT_EQ(value.strongCount(), 2);
  map.remove("a");
  EXPECT_EQ(value.strongCount(), 1);
}
