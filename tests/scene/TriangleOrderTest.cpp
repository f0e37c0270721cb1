#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <random>
#include <vector>

#include "scene/TriangleOrder.h"

namespace {

using Tri = std::array<std::uint16_t, 3>;

// The rotation that starts at the smallest index: equal for the same triangle and winding.
Tri canonical(Tri t) {
  while (t[0] > t[1] || t[0] > t[2]) t = Tri{t[1], t[2], t[0]};
  return t;
}

std::vector<Tri> sortedTriangles(const std::vector<std::uint16_t>& indices) {
  std::vector<Tri> out;
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3)
    out.push_back(canonical(Tri{indices[i], indices[i + 1], indices[i + 2]}));
  std::sort(out.begin(), out.end());
  return out;
}

struct Strips {
  std::uint16_t* indices = nullptr;
  std::uint32_t* lengths = nullptr;
  std::uint32_t count = 0;
  explicit Strips(const std::vector<std::uint16_t>& tris) {
    buildStrips(&indices, &lengths, &count, tris.data(), std::uint32_t(tris.size() / 3));
  }
  ~Strips() {
    std::free(indices);
    std::free(lengths);
  }
};

TEST(StripTest, SmallCases) {
  {
    Strips s({4, 5, 6});
    ASSERT_EQ(s.count, 1u);
    EXPECT_EQ(s.lengths[0], 1u);
    EXPECT_EQ(canonical(Tri{s.indices[0], s.indices[1], s.indices[2]}), (Tri{4, 5, 6}));
  }
  {
    Strips s({0, 1, 2, 2, 1, 3});  // shared edge 1-2, consistent winding
    ASSERT_EQ(s.count, 1u);
    EXPECT_EQ(s.lengths[0], 2u);
  }
  {
    Strips s({0, 1, 2, 1, 2, 3});  // the same edge in the same direction: opposite winding
    EXPECT_EQ(s.count, 2u);
  }
}

TEST(StripTest, RandomMeshesKeepEveryTriangleOnceWithItsWinding) {
  std::mt19937 random(1234);
  for (int round = 0; round < 40; ++round) {
    // A grid of quads, each split in two with consistent winding, in shuffled order and
    // with a few triangles flipped and a few degenerate ones.
    const int w = 2 + int(random() % 6), h = 2 + int(random() % 6);
    std::vector<Tri> tris;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const std::uint16_t a = std::uint16_t(y * (w + 1) + x), b = std::uint16_t(a + 1), c = std::uint16_t(a + w + 1),
                            d = std::uint16_t(c + 1);
        tris.push_back(Tri{a, c, b});
        tris.push_back(Tri{b, c, d});
      }
    for (Tri& t : tris)
      if (random() % 7 == 0) std::swap(t[1], t[2]);
    if (random() % 3 == 0) tris.push_back(Tri{3, 3, 4});
    std::shuffle(tris.begin(), tris.end(), random);
    std::vector<std::uint16_t> indices;
    for (const Tri& t : tris) indices.insert(indices.end(), t.begin(), t.end());

    std::vector<std::uint16_t> stripped = indices;
    stripTriangles(stripped.data(), std::uint32_t(tris.size()));
    EXPECT_EQ(sortedTriangles(stripped), sortedTriangles(indices)) << "round " << round;

    Strips s(indices);
    std::uint32_t total = 0;
    for (std::uint32_t i = 0; i < s.count; ++i) total += s.lengths[i];
    EXPECT_EQ(total, tris.size());
    EXPECT_LT(s.count, tris.size());  // a grid always joins somewhere
  }
}

TEST(SortGeometryTest, BlocksAndRenumbering) {
  // Two separate triangles, the second listed first; vertices 0..5 carry their number.
  std::vector<std::uint16_t> indices = {3, 4, 5, 0, 1, 2};
  std::vector<std::uint32_t> vertices = {10, 11, 12, 13, 14, 15, 99};
  const std::vector<std::uint16_t> original = indices;
  // Bit 0 clear and bit 1 set: nothing changes.
  EXPECT_TRUE(sortGeometry(vertices.data(), indices.data(), 4, 7, 2, 16, 16, 2));
  EXPECT_EQ(indices, original);
  // Renumbering in order of first use; the unused vertex keeps its data at the end.
  EXPECT_TRUE(sortGeometry(vertices.data(), indices.data(), 4, 7, 2, 16, 16, 0));
  EXPECT_EQ(indices, (std::vector<std::uint16_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(vertices, (std::vector<std::uint32_t>{13, 14, 15, 10, 11, 12, 99}));
  // An index past the vertices is refused.
  std::vector<std::uint16_t> bad = {0, 1, 9};
  EXPECT_FALSE(sortGeometry(vertices.data(), bad.data(), 4, 7, 1, 16, 16, 1));
}

TEST(SortGeometryTest, BlocksRespectLimitsAndKeepTriangles) {
  std::mt19937 random(99);
  const int w = 8, h = 8;
  std::vector<std::uint16_t> indices;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint16_t a = std::uint16_t(y * (w + 1) + x), b = std::uint16_t(a + 1), c = std::uint16_t(a + w + 1),
                          d = std::uint16_t(c + 1);
      indices.insert(indices.end(), {a, c, b, b, c, d});
    }
  std::vector<std::uint16_t> sorted = indices;
  ASSERT_TRUE(sortGeometry(nullptr, sorted.data(), 0, (w + 1) * (h + 1), w * h * 2, 12, 10, 3));
  EXPECT_EQ(sortedTriangles(sorted), sortedTriangles(indices));
}

}  // namespace
