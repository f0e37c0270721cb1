/*
 * Checks the pooled hash maps used for bitmap fonts: GlyphMap, keyed by one code, and KerningMap,
 * keyed by an ordered pair. The tests pin both hash functions to fixed outputs and follow bucket
 * and pool sizes through growth. They also check that a repeated key answers with its newest value
 * across a regrow, and that release() leaves a map empty yet usable. Sizes are read through
 * bucketCount(), nodeCapacity and count, so any change to the growth rule shows up here as changed
 * numbers.
 */
#include <gtest/gtest.h>

#include "xt/gl/BitmapFont.h"

namespace {

using xt::Glyph;
using xt::GlyphMap;
using xt::KerningMap;

// Only xadvance is set, so the advance a lookup returns tells which insert it found.
Glyph glyphWithAdvance(int16_t advance) {
  Glyph g;
  g.xadvance = advance;
  return g;
}

// Exact outputs are pinned, so any change to either hash fails here, even one that leaves the maps
// working.
TEST(PooledHashMap, HashesAreThomasWangs) {
  // Pinned from an independent computation of the two hashes.
  EXPECT_EQ(xt::glyphHash(65), 0x3777c58au);
  EXPECT_EQ(xt::glyphHash(0x25A1), 0x211651d3u);
  EXPECT_EQ(xt::kerningHash(65, 86), 0xd936eaddu);
  EXPECT_EQ(xt::kerningHash(1, -1), 0xfa9decc1u);  // second sign-extended into the first's half
}

TEST(PooledHashMap, GrowsBucketsWhenFullAndDoublesThePool) {
  // A map made for 2 starts with 2 buckets and a pool of 2 nodes, and find on it must return null.
  GlyphMap map(2);
  EXPECT_EQ(map.bucketCount(), 2);
  EXPECT_EQ(map.nodeCapacity, 2);
  EXPECT_EQ(map.find(1), nullptr);  // empty map

  map.insert(1, glyphWithAdvance(1));
  map.insert(2, glyphWithAdvance(2));
  EXPECT_EQ(map.bucketCount(), 2);
  EXPECT_EQ(map.nodeCapacity, 2);

  map.insert(3, glyphWithAdvance(3));  // full: max(2 x 2, 32)
  EXPECT_EQ(map.bucketCount(), 32);
  // The pool only doubles, 2 to 4, while the buckets jump to 32.
  EXPECT_EQ(map.nodeCapacity, 4);

  for (uint32_t k = 4; k <= 33; ++k) map.insert(k, glyphWithAdvance(int16_t(k)));
  EXPECT_EQ(map.count, 33);
  EXPECT_EQ(map.bucketCount(), 64);  // the 33rd insert found 32 entries in 32 buckets
  // The pool doubles each time it runs out: 4, 8, 16, 32, 64, so 33 entries need a capacity of 64.
  EXPECT_EQ(map.nodeCapacity, 64);
  for (uint32_t k = 1; k <= 33; ++k) {
    const Glyph* g = map.find(k);
    ASSERT_NE(g, nullptr) << k;
    EXPECT_EQ(g->xadvance, int16_t(k));
  }
  EXPECT_EQ(map.find(34), nullptr);
}

// A repeated key must answer with its latest value, and still do so after 200 more inserts make
// both maps regrow.
TEST(PooledHashMap, NewestDuplicateWinsBeforeAndAfterGrowth) {
  GlyphMap glyphs(16);
  KerningMap kernings(16);
  glyphs.insert(7, glyphWithAdvance(1));
  glyphs.insert(7, glyphWithAdvance(2));
  kernings.insert(65, 86, -1);
  kernings.insert(65, 86, -2);
  EXPECT_EQ(glyphs.find(7)->xadvance, 2);
  EXPECT_EQ(*kernings.find(65, 86), -2);

  for (int32_t k = 100; k < 300; ++k) {
    glyphs.insert(uint32_t(k), glyphWithAdvance(0));
    kernings.insert(k, k + 1, 0);
  }
  ASSERT_GT(glyphs.bucketCount(), 16);
  ASSERT_GT(kernings.bucketCount(), 16);
  EXPECT_EQ(glyphs.find(7)->xadvance, 2);
  EXPECT_EQ(*kernings.find(65, 86), -2);
}

TEST(PooledHashMap, KerningPairsAreOrderedAndReleaseEmptiesTheMap) {
  KerningMap map(16);
  map.insert(1, 2, 5);
  map.insert(3, -4, 6);
  EXPECT_EQ(*map.find(1, 2), 5);
  EXPECT_EQ(map.find(2, 1), nullptr);
  EXPECT_EQ(*map.find(3, -4), 6);

  // release() drops every entry, and the map must still take inserts afterwards.
  map.release();
  EXPECT_EQ(map.find(1, 2), nullptr);
  map.insert(1, 2, 9);  // a released map starts again
  EXPECT_EQ(*map.find(1, 2), 9);
}

}  // namespace
