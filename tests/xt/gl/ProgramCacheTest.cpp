/*
 * Checks ProgramCache, which maps 64-bit keys to shader program pointers. Buckets double once the
 * count reaches the bucket count, growBuckets enlarges them on demand, every key survives
 * rehashing, and clear() empties the cache so its nodes can be used again.
 */
#include <gtest/gtest.h>

#include "xt/gl/ProgramCache.h"

namespace {

// Distinct pointer values used only for comparison; nothing is ever built at these addresses.
xt::ShaderProgramGLES2* fakeProgram(uintptr_t n) { return reinterpret_cast<xt::ShaderProgramGLES2*>(n * 16); }

TEST(ProgramCache, GrowsWhenFullAndFindsEveryKeyAfterwards) {
  xt::ProgramCache cache(16);
  // Keys are spread by multiplying by a large odd constant; 16 inserts fill 16 buckets without
  // growth.
  for (uint64_t k = 1; k <= 16; ++k) cache.insert(k * 0x9E3779B97F4A7C15ull, fakeProgram(k));
  EXPECT_EQ(cache.bucketCount(), 16);
  cache.insert(17 * 0x9E3779B97F4A7C15ull, fakeProgram(17));  // count had reached the bucket count
  EXPECT_EQ(cache.bucketCount(), 32);
  for (uint64_t k = 1; k <= 40; ++k) {
    if (k > 17) cache.insert(k * 0x9E3779B97F4A7C15ull, fakeProgram(k));
  }
  EXPECT_EQ(cache.count(), 40);
  for (uint64_t k = 1; k <= 40; ++k) EXPECT_EQ(cache.find(k * 0x9E3779B97F4A7C15ull), fakeProgram(k)) << k;
  EXPECT_EQ(cache.find(12345), nullptr);

  cache.growBuckets(64);
  EXPECT_EQ(cache.bucketCount(), 64);
  EXPECT_EQ(cache.find(3 * 0x9E3779B97F4A7C15ull), fakeProgram(3));
  cache.clear();
  EXPECT_EQ(cache.count(), 0);
  EXPECT_EQ(cache.find(3 * 0x9E3779B97F4A7C15ull), nullptr);
  // Cleared nodes are used again.
  cache.insert(7, fakeProgram(1));
  EXPECT_EQ(cache.find(7), fakeProgram(1));
}

}  // namespace
