/*
 * Exercises the vertex encoding helpers. writeVertexValue and readVertexValue convert floats to
 * and from each numbered PodDataType, and readVertexIndex and writeVertexIndex handle single
 * indices. generateTangentSpace rebuilds a vertex array with tangent and binormal fields. Writes
 * are checked byte by byte in a buffer prefilled with 0xAA, so bytes written past the encoding
 * show up, and reads are checked for all four output components. The tangent tests use a
 * five-field float Vertex and check vertex splitting, dropping of unused vertices and what a
 * failure leaves behind.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "scene/VertexData.h"

namespace {

// Per-step factor for the normalised byte types: the table expects a byte of 255 to read back as
// 255 * kByte.
constexpr float kByte = 0.003921569f;
// Per-step factor for the ten-bit fields, used as 511 * kTen at the top of their range.
constexpr float kTen = 0.0019569471f;

TEST(VertexData, EveryTypeWritesAndReadsItsEncoding) {
  struct Case {
    int type;
    int count;
    float in[4];
    std::vector<std::uint8_t> bytes;  // what the write leaves; later bytes stay untouched
    float read[4];                    // what reading those bytes back gives
  } cases[] = {
      {1, 2, {1.5f, -2.0f}, {0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x00, 0xC0}, {1.5f, -2.0f, 0, 1}},
      {2, 1, {-3.7f}, {0xFD, 0xFF, 0xFF, 0xFF}, {-3, 0, 0, 1}},
      {3, 2, {65537.0f, 7.9f}, {0x01, 0x00, 0x07, 0x00}, {1, 7, 0, 1}},
      {4, 4, {1.5f, 0.5f, -1.0f, 2.0f}, {0xFF, 0x00, 0x7F, 0xFF}, {255 * kByte, 127 * kByte, 0, 255 * kByte}},
      {5, 3, {1.0f, 0.5f, 0.0f}, {0x00, 0x7F, 0xFF, 0x00}, {255 * kByte, 127 * kByte, 0, 0}},
      {6, 3, {1.0f, 0.5f, 0.0f}, {0x00, 0x7F, 0xFF, 0x00}, {255 * kByte, 127 * kByte, 0, 0}},
      {7, 4, {300.0f, 2.9f, -1.0f, 7.0f}, {0xFF, 0x02, 0x00, 0x07}, {255, 2, 0, 7}},
      {8, 3, {-2.0f, 2.0f, 0.5f}, {0x01, 0xFE, 0xF7, 0x0F}, {-511 * kTen, 511 * kTen, 255 * kTen, 1}},
      {9, 1, {-1.5f}, {0x00, 0x80, 0xFE, 0xFF}, {-1.5f, 0, 0, 1}},
      {10, 3, {1.0f, 255.0f, 256.0f}, {0x01, 0xFF, 0x00}, {1, 255, 0, 1}},
      {11, 1, {-2.0f}, {0xFE, 0xFF}, {-2, 0, 0, 1}},
      {12, 1, {-1.0f}, {0x01, 0x80}, {-1, 0, 0, 1}},
      {13, 2, {-1.0f, 127.0f}, {0xFF, 0x7F}, {-1, 127, 0, 1}},
      {14, 1, {0.5f}, {0x3F}, {63.0f / 127.0f, 0, 0, 1}},
      {15, 1, {1.5f}, {0x7E}, {126.0f / 255.0f, 0, 0, 1}},  // low 8 bits, no clamp
      {16, 1, {1.0f}, {0xFF, 0xFF}, {1, 0, 0, 1}},
      {0, 4, {1, 2, 3, 4}, {}, {0, 0, 0, 1}},
      {17, 4, {1, 2, 3, 4}, {}, {0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    const auto type = static_cast<PodDataType>(c.type);
    std::uint8_t buffer[12];
    // Every byte the write should leave alone must still hold 0xAA afterwards.
    std::memset(buffer, 0xAA, sizeof buffer);
    writeVertexValue(buffer, type, c.count, c.in);
    for (std::size_t i = 0; i < sizeof buffer; ++i) {
      // Bytes past the case's expected encoding must be untouched; for types 0 and 17 that is the
      // whole buffer.
      const std::uint8_t expected = i < c.bytes.size() ? c.bytes[i] : 0xAA;
      EXPECT_EQ(buffer[i], expected) << "type " << c.type << " byte " << i;
    }
    // Prefilled with 9 so any component the read does not set is caught.
    float out[4] = {9, 9, 9, 9};
    // Reads run on the expected bytes, not on what the write produced, so a faulty write does not
    // also fail the read check.
    if (!c.bytes.empty()) std::memcpy(buffer, c.bytes.data(), c.bytes.size());
    readVertexValue(out, buffer, type, c.count);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(out[i], c.read[i], 1e-6f) << "type " << c.type << " value " << i;
  }
}

TEST(VertexData, SignedTenBitFieldsAndIndices) {
  float out[4];
  const std::uint8_t max[4] = {0xFF, 0x01, 0, 0}, min[4] = {0x00, 0x02, 0, 0};
  // With one component requested, the read still fills the fourth component with 1.
  readVertexValue(out, max, PodDataType::Signed10x3, 1);
  EXPECT_FLOAT_EQ(out[0], 1.0f);
  EXPECT_EQ(out[3], 1.0f);
  // The min pattern sets only the tenth bit of the first field and reads as -512 steps.
  readVertexValue(out, min, PodDataType::Signed10x3, 3);
  EXPECT_EQ(out[0], -512 * kTen);

  const std::uint8_t index[2] = {0x34, 0x12};
  std::uint32_t value = 7;
  // Int32 is not handled as an index type here: the value keeps its 7.
  readVertexIndex(&value, index, PodDataType::Int32);
  EXPECT_EQ(value, 7u);
  // The two bytes read little-endian: 0x34, 0x12 gives 0x1234.
  readVertexIndex(&value, index, PodDataType::UInt16);
  EXPECT_EQ(value, 0x1234u);
  std::uint8_t target[2] = {0, 0};
  // Writing a Float32 index leaves the target untouched.
  writeVertexIndex(target, PodDataType::Float32, 5);
  EXPECT_EQ(target[0], 0);
  writeVertexIndex(target, PodDataType::UInt16, 0xBEEF);
  EXPECT_EQ(target[0], 0xEF);
  EXPECT_EQ(target[1], 0xBE);
}

// Five float fields: t and b are filled in by generateTangentSpace, the rest are inputs.
struct Vertex {
  float p[3], n[3], uv[2], t[3], b[3];
};

// Passes each field's offset as Float32 with a stride of sizeof(Vertex). On return, out points at
// a new array of count vertices that the caller frees with free, and indices may be renumbered in
// place.
std::uint32_t generate(std::vector<Vertex>& vertices, std::vector<std::uint16_t>& indices, float threshold,
                       std::uint32_t& count, Vertex*& out) {
  std::uint8_t* data = nullptr;
  const std::uint32_t r = generateTangentSpace(
      count, data, indices.data(), static_cast<int>(vertices.size()),
      reinterpret_cast<const std::uint8_t*>(vertices.data()), sizeof(Vertex), offsetof(Vertex, p), PodDataType::Float32,
      offsetof(Vertex, n), PodDataType::Float32, offsetof(Vertex, uv), PodDataType::Float32, offsetof(Vertex, t),
      PodDataType::Float32, offsetof(Vertex, b), PodDataType::Float32, static_cast<int>(indices.size() / 3), threshold);
  out = reinterpret_cast<Vertex*>(data);
  return r;
}

// A square in the xy plane facing +z with its texture upright, and beside it a triangle
// whose texture is mirrored in u; vertex 4 is used by nothing.
std::vector<Vertex> squareAndMirror() {
  // Vertex 5 sits at x = -1 with u = 1, so in triangle 0, 2, 5 u grows towards -x, the opposite of
  // the square.
  return {{{0, 0, 0}, {0, 0, 1}, {0, 0}, {}, {}}, {{1, 0, 0}, {0, 0, 1}, {1, 0}, {}, {}},
          {{0, 1, 0}, {0, 0, 1}, {0, 1}, {}, {}}, {{1, 1, 0}, {0, 0, 1}, {1, 1}, {}, {}},
          {{5, 5, 5}, {0, 0, 1}, {0, 0}, {}, {}}, {{-1, 0, 0}, {0, 0, 1}, {1, 0}, {}, {}}};
}

TEST(TangentSpace, UprightTextureGivesTangentAlongUAndDropsUnusedVertices) {
  std::vector<Vertex> vertices = squareAndMirror();
  std::vector<std::uint16_t> indices = {0, 1, 2, 2, 1, 3};
  std::uint32_t count = 0;
  Vertex* out = nullptr;
  // A return of 0 is success.
  ASSERT_EQ(generate(vertices, indices, 0.5f, count, out), 0u);
  // Vertices 4 and 5 are not referenced, so only four remain.
  ASSERT_EQ(count, 4u);
  EXPECT_EQ(indices, (std::vector<std::uint16_t>{0, 1, 2, 2, 1, 3}));
  for (std::uint32_t v = 0; v < count; ++v) {
    EXPECT_NEAR(out[v].t[0], 1.0f, 1e-6f) << v;
    EXPECT_NEAR(out[v].b[1], 1.0f, 1e-6f) << v;
    // Here the output keeps the input order, so out[v] lines up with vertices[v].
    EXPECT_EQ(out[v].p[0], vertices[v].p[0]);  // the rest of the vertex is copied
  }
  std::free(out);
}

TEST(TangentSpace, OpposedBasesSplitAVertexUnlessTheThresholdAllows) {
  std::uint32_t count = 0;
  Vertex* out = nullptr;
  std::vector<Vertex> vertices = squareAndMirror();
  std::vector<std::uint16_t> indices = {0, 1, 2, 0, 2, 5};
  // Tangents +x and -x meet vertices 0 and 2; their opposed bases fall below the 0.5 threshold, so
  // those vertices split.
  ASSERT_EQ(generate(vertices, indices, 0.5f, count, out), 0u);
  EXPECT_EQ(count, 6u);  // vertices 0 and 2 are split, 3 and 4 dropped
  ASSERT_NE(indices[0], indices[3]);
  EXPECT_NEAR(out[indices[0]].t[0], 1.0f, 1e-6f);
  EXPECT_NEAR(out[indices[3]].t[0], -1.0f, 1e-6f);
  std::free(out);

  indices = {0, 1, 2, 0, 2, 5};
  // A threshold of -2 lies below any dot product of unit vectors, so no vertex splits.
  ASSERT_EQ(generate(vertices, indices, -2.0f, count, out), 0u);
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(indices[0], indices[3]);
  std::free(out);

  // A triangle whose corners share one u has no tangent direction.
  float t[3] = {9, 9, 9}, b[3] = {9, 9, 9};
  const float n[3] = {0, 0, 1}, p0[3] = {0, 0, 0}, p1[3] = {1, 0, 0}, p2[3] = {0, 1, 0};
  const float c0[2] = {0.5f, 0}, c1[2] = {0.5f, 1}, c2[2] = {0.5f, 2};
  // All three corners share u = 0.5, so u does not vary and both tangent and binormal come out
  // zero.
  computeTriangleTangentBasis(t, b, n, p0, p1, p2, c0, c1, c2);
  EXPECT_EQ(t[0], 0.0f);
  EXPECT_EQ(b[1], 0.0f);
}

TEST(TangentSpace, FailuresHandNothingOutAndKeepTheIndices) {
  std::vector<Vertex> vertices = squareAndMirror();
  const std::vector<std::vector<std::uint16_t>> bad = {
      {0, 1, 1},  // degenerate triangle
      {0, 1, 6},  // corner beyond the vertices
  };
  for (const auto& original : bad) {
    std::vector<std::uint16_t> indices = original;
    std::uint32_t count = 99;
    // out starts non-null so the test proves a failure resets it.
    Vertex* out = reinterpret_cast<Vertex*>(&count);
    // A return of 1 marks failure.
    EXPECT_EQ(generate(vertices, indices, 0.5f, count, out), 1u);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(indices, original);
  }
}

}  // namespace
