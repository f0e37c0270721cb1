/*
 * Checks QuadBatch, which gathers sprite geometry into shared vertex and index arrays and draws it
 * with a single glDrawElements on flush. add() copies vertices, maps their UVs into the sprite's
 * region and offsets indices by the vertices already held. It refuses input that would exceed any
 * of its three capacities or the reach of 16-bit indices, and flush() resets the counters.
 * FakeDevice records GL calls, so the tests can see that adding and an empty flush make none.
 */
#include <gtest/gtest.h>

#include <memory>

#include "FakeDevice.h"
#include "xt/gl/QuadBatch.h"
#include "xt/gl/ShaderProgram.h"
#include "xt/gl/Texture.h"
#include "xt/gl/TextureAtlas.h"

namespace {

using xt::QuadBatch;
using xt::QuadBatchVertex;

// Two triangles over four corners, used as one quad.
const uint16_t kQuad[6] = {0, 1, 2, 1, 3, 2};

class QuadBatchTest : public FakeDevice {
 protected:
  void SetUp() override {
    FakeDevice::SetUp();
    sprite.texture = texture.get();
    sprite.uvScaleX = 0.5f;
    sprite.uvScaleY = 0.25f;
    sprite.uvOffsetX = 0.125f;
    sprite.uvOffsetY = 0.5f;
    for (int i = 0; i < 4; ++i) {
      // Corner i gets position (i, 10 + i), UV (i & 1, i >> 1) and its own colour, so every copied
      // vertex can be traced back to its source.
      quad[i] = {float(i), float(10 + i), 0.0f, float(i & 1), float(i >> 1), 0xFF0000FFu + uint32_t(i)};
    }
  }

  std::unique_ptr<xt::Texture2D> texture{xt::GraphicsDeviceGLES2::createTexture2D()};
  xt::Sprite sprite;
  QuadBatchVertex quad[4];
};

TEST_F(QuadBatchTest, QuadsAreOffsetMappedIntoTheSpriteAndDrawnInOneCall) {
  fake.uniforms = {
      {"u_textureMain", 1, GL_SAMPLER_2D}, {"u_tex0ScaleOffset", 1, GL_FLOAT_VEC4}, {"u_color", 1, GL_FLOAT_VEC4}};
  xt::ShaderProgramGLES2* shader = xt::GraphicsDeviceGLES2::createShader("text", 1, "void main() {}\n");
  // Capacities are records, triangles and vertices, in the order the capacity cases below use
  // them.
  QuadBatch batch(8, 16, 32);
  fake.clearCalls();

  ASSERT_TRUE(batch.add(sprite, 2, kQuad, 4, quad));
  ASSERT_TRUE(batch.add(sprite, 2, kQuad, 4, quad));
  EXPECT_TRUE(fake.calls.empty());  // adding only copies
  EXPECT_EQ(batch.recordCount, 2);
  EXPECT_EQ(batch.triangleCount, 4);
  EXPECT_EQ(batch.vertexCount, 8);

  const xt::GeometryDesc* desc = batch.geometry->desc();
  // The second quad's indices are shifted by the 4 vertices of the first.
  const uint16_t expected[12] = {0, 1, 2, 1, 3, 2, 4, 5, 6, 5, 7, 6};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(desc->indices[i], expected[i]) << i;
  const auto* v = reinterpret_cast<const QuadBatchVertex*>(desc->vertices);
  EXPECT_FLOAT_EQ(v[7].x, 3.0f);
  EXPECT_FLOAT_EQ(v[7].y, 13.0f);
  // Vertex 7 is corner 3 of the second quad: its UV (1, 1) is scaled and then offset into the
  // sprite, giving 1 x 0.5 + 0.125 and 1 x 0.25 + 0.5.
  EXPECT_FLOAT_EQ(v[7].u, 1.0f * 0.5f + 0.125f);
  EXPECT_FLOAT_EQ(v[7].v, 1.0f * 0.25f + 0.5f);
  EXPECT_FLOAT_EQ(v[4].u, 0.125f);
  EXPECT_EQ(v[6].color, 0xFF0000FFu + 2);

  batch.flush(shader, xt::Mat4::identity);
  auto draws = fake.callsTo("glDrawElements");
  ASSERT_EQ(draws.size(), 1u);
  // 12 indices for four triangles, drawn as 16-bit.
  EXPECT_EQ(draws[0].i(1), 12);
  EXPECT_EQ(draws[0].i(2), GL_UNSIGNED_SHORT);
  EXPECT_EQ(batch.recordCount, 0);
  EXPECT_EQ(batch.triangleCount, 0);
  EXPECT_EQ(batch.vertexCount, 0);

  const xt::UniformList& u = shader->uniforms;
  EXPECT_EQ(u.entries[0].texture, texture.get());
  const float* scaleOffset = reinterpret_cast<const float*>(&u.values[u.entries[1].valueOffset]);
  const float* color = reinterpret_cast<const float*>(&u.values[u.entries[2].valueOffset]);
  // The UVs are already in atlas space, so the scale-offset uniform is identity (scale 1, offset
  // 0) and the colour is white.
  EXPECT_EQ(scaleOffset[0], 1.0f);
  EXPECT_EQ(scaleOffset[1], 1.0f);
  EXPECT_EQ(scaleOffset[2], 0.0f);
  EXPECT_EQ(scaleOffset[3], 0.0f);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(color[i], 1.0f);
}

TEST_F(QuadBatchTest, AnEmptyFlushMakesNoGLCall) {
  QuadBatch batch(4, 8, 16);
  fake.clearCalls();
  batch.flush(nullptr, xt::Mat4::identity);
  EXPECT_TRUE(fake.calls.empty()) << fake.sequence();
}

TEST_F(QuadBatchTest, AddsBeyondTheCapacitiesAreRefusedUntilFlushed) {
  struct Case {
    const char* what;
    int32_t records, triangles, vertices;
    int accepted;  // quads that fit
  };
  // Each limit alone admits exactly two quads: 2 records; 5 triangles hold two quads of 2; 10
  // vertices hold two quads of 4.
  const Case cases[] = {
      {"records", 2, 100, 100, 2},
      {"triangles", 100, 5, 100, 2},
      {"vertices", 100, 100, 10, 2},
  };
  for (const Case& c : cases) {
    QuadBatch batch(c.records, c.triangles, c.vertices);
    int added = 0;
    while (added < 10 && batch.add(sprite, 2, kQuad, 4, quad)) ++added;
    EXPECT_EQ(added, c.accepted) << c.what;
    EXPECT_EQ(batch.vertexCount, 4 * c.accepted) << c.what;
    batch.flush(nullptr, xt::Mat4::identity);
    // After a flush the same batch accepts again, so the limits count only what has not yet been
    // drawn.
    EXPECT_TRUE(batch.add(sprite, 2, kQuad, 4, quad)) << c.what;
  }
}

TEST_F(QuadBatchTest, SixteenBitIndicesBoundTheVerticesWhateverTheCapacity) {
  // The text batches ask for 98304 vertices; only 65536 can be addressed.
  QuadBatch batch(1 << 16, 32768, 98304);
  int added = 0;
  while (added < 20000 && batch.add(sprite, 2, kQuad, 4, quad)) ++added;
  // 16384 quads x 4 vertices = 65536, the most that 16-bit indices can address, so the larger
  // vertex capacity goes unused.
  EXPECT_EQ(added, 16384);
  // The final quad starts at vertex 65532, and the last entry of the 0, 1, 2, 1, 3, 2 pattern adds
  // 2, giving 65534.
  EXPECT_EQ(batch.geometry->desc()->indices[3 * batch.triangleCount - 1], 65534);
}

TEST_F(QuadBatchTest, IndicesOutsideTheGivenVerticesAreRefused) {
  QuadBatch batch(4, 8, 16);
  const uint16_t bad[3] = {0, 1, 4};
  // Index 4 is out of range when only 4 vertices are given.
  EXPECT_FALSE(batch.add(sprite, 1, bad, 4, quad));
  // A negative triangle count is refused too, and neither refused call leaves a record.
  EXPECT_FALSE(batch.add(sprite, -1, kQuad, 4, quad));
  EXPECT_EQ(batch.recordCount, 0);
}

}  // namespace
