#include <gtest/gtest.h>

#include <memory>

#include "FakeDevice.h"
#include "xt/gl/GLStateCache.h"

namespace {

using xt::GraphicsDeviceGLES2;

// Position (3 floats at 0) and colour (4 normalised bytes at 12) in 16-byte vertices.
xt::GeometryDesc quadLayout() {
  xt::GeometryDesc d;
  d.indexCount = 6;
  d.vertexCount = 4;
  d.stride = 16;
  d.attributes[xt::VertexAttrib::POSITION] = {1, 3, xt::VertexType::FLOAT, 0, 0};
  d.attributes[xt::VertexAttrib::COLOR] = {1, 4, xt::VertexType::UNSIGNED_BYTE, 1, 12};
  return d;
}

using GeometryBuffers = FakeDevice;

TEST_F(GeometryBuffers, StaticGeometryUploadsTheCallersArraysAndKeepsNone) {
  uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
  uint8_t vertices[64] = {};
  xt::GeometryDesc d = quadLayout();
  d.indices = indices;
  d.vertices = vertices;
  std::unique_ptr<xt::StaticGeometryGLES2> g(GraphicsDeviceGLES2::createStaticGeometry(d));

  const xt::GeometryDesc* kept = g->desc();
  EXPECT_EQ(kept->indexCount, 6);
  EXPECT_EQ(kept->vertexCount, 4);
  EXPECT_EQ(kept->stride, 16);
  EXPECT_EQ(kept->attributes[xt::VertexAttrib::COLOR].offset, 12u);
  EXPECT_EQ(kept->indices, nullptr);
  EXPECT_EQ(kept->vertices, nullptr);

  auto data = fake.callsTo("glBufferData");
  ASSERT_EQ(data.size(), 2u);
  EXPECT_EQ(data[0].i(0), GL_ELEMENT_ARRAY_BUFFER);
  EXPECT_EQ(data[0].i(1), 12);
  EXPECT_EQ(data[0].p(2), indices);
  EXPECT_EQ(data[1].i(0), GL_ARRAY_BUFFER);
  EXPECT_EQ(data[1].i(1), 64);
  EXPECT_EQ(data[1].p(2), vertices);
  EXPECT_EQ(data[1].i(3), GL_STATIC_DRAW);

  // Refilling reuses the same two buffers.
  fake.clearCalls();
  d.indexCount = 3;
  GraphicsDeviceGLES2::updateStaticGeometry(g.get(), d);
  EXPECT_EQ(fake.count("glGenBuffers"), 0);
  EXPECT_EQ(fake.callsTo("glBufferData").at(0).i(1), 6);
  EXPECT_EQ(g->desc()->indices, nullptr);

  // Destruction deletes both buffers.
  fake.clearCalls();
  g.reset();
  EXPECT_EQ(fake.count("glDeleteBuffers"), 2);
}

TEST_F(GeometryBuffers, DynamicGeometryOwnsZeroedArraysOfTheDescribedSizes) {
  xt::GeometryDesc d;
  d.indexCount = 30;
  d.vertexCount = 20;
  d.stride = 24;
  std::unique_ptr<xt::DynamicGeometryGLES2> g(GraphicsDeviceGLES2::createDynamicGeometry(d));
  xt::GeometryDesc* own = g->desc();
  ASSERT_NE(own->indices, nullptr);
  ASSERT_NE(own->vertices, nullptr);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(own->indices[i], 0);
  for (int i = 0; i < 480; ++i) EXPECT_EQ(own->vertices[i], 0);
  own->indices[29] = 19;  // the last slots belong to us (the sanitiser checks the rest)
  own->vertices[479] = 1;
  // No GL buffers: the data reaches GL through client memory only.
  EXPECT_EQ(fake.count("glGenBuffers"), 0);
  g->updateVertices(0, 20);
  g->updateIndices(0, 30);
  EXPECT_EQ(fake.sequence(), "");
}

TEST_F(GeometryBuffers, DrawBindsEnabledAttributesAndCountsIndices) {
  xt::GeometryDesc d = quadLayout();
  std::unique_ptr<xt::DynamicGeometryGLES2> g(GraphicsDeviceGLES2::createDynamicGeometry(d));
  xt::setVertexAttribArray(xt::VertexAttrib::NORMAL, true);  // left on by an earlier draw
  fake.clearCalls();

  xt::GeometryGLES2* gles = g.get();
  gles->draw(2, 4);
  EXPECT_EQ(fake.sequence(),
            "glEnableVertexAttribArray glVertexAttribPointer glDisableVertexAttribArray glEnableVertexAttribArray "
            "glVertexAttribPointer glDrawElements");
  auto pointers = fake.callsTo("glVertexAttribPointer");
  EXPECT_EQ(pointers[0].i(0), 0);
  EXPECT_EQ(pointers[0].p(5), g->desc()->vertices);
  EXPECT_EQ(pointers[1].i(0), 3);
  EXPECT_EQ(pointers[1].i(2), GL_UNSIGNED_BYTE);
  EXPECT_EQ(pointers[1].i(3), GL_TRUE);
  EXPECT_EQ(pointers[1].p(5), g->desc()->vertices + 12);
  EXPECT_EQ(fake.callsTo("glDisableVertexAttribArray")[0].i(0), 1);
  auto drawCall = fake.callsTo("glDrawElements").at(0);
  EXPECT_EQ(drawCall.i(0), GL_TRIANGLES);
  EXPECT_EQ(drawCall.i(1), 4);
  EXPECT_EQ(drawCall.p(3), g->desc()->indices + 2);
  EXPECT_EQ(GraphicsDeviceGLES2::stats().drawCalls, 1u);
  EXPECT_EQ(GraphicsDeviceGLES2::stats().indexCounts[2], 4u);

  // Nothing to draw: no GL call and nothing counted.
  fake.clearCalls();
  gles->draw(0, 0);
  EXPECT_EQ(fake.sequence(), "");
  EXPECT_EQ(GraphicsDeviceGLES2::stats().drawCalls, 1u);

  // A range past the owned indices is cut to what exists, even when the caller has
  // raised the count in the description since.
  g->desc()->indexCount = 600;
  gles->draw(4, 10);
  EXPECT_EQ(fake.callsTo("glDrawElements").at(0).i(1), 2);
  GraphicsDeviceGLES2::resetStats();
  EXPECT_EQ(GraphicsDeviceGLES2::stats().indexCounts[2], 0u);
}

TEST_F(GeometryBuffers, StaticDrawUsesItsBuffersAndByteOffsets) {
  xt::GeometryDesc d = quadLayout();
  d.primitive = xt::Primitive::LINES;
  std::unique_ptr<xt::StaticGeometryGLES2> g(GraphicsDeviceGLES2::createStaticGeometry(d));
  fake.clearCalls();
  static_cast<xt::GeometryGLES2*>(g.get())->draw(2, 4);
  auto pointers = fake.callsTo("glVertexAttribPointer");
  EXPECT_EQ(reinterpret_cast<uintptr_t>(pointers.at(1).p(5)), 12u);
  auto drawCall = fake.callsTo("glDrawElements").at(0);
  EXPECT_EQ(drawCall.i(0), GL_LINES);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(drawCall.p(3)), 4u);
  EXPECT_EQ(GraphicsDeviceGLES2::stats().indexCounts[1], 4u);
  // Both buffers were bound by the upload already, so the draw binds none.
  EXPECT_EQ(fake.count("glBindBuffer"), 0);
}

}  // namespace
