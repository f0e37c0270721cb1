/*
 * Queues sprite triangles into one dynamic geometry and draws them in one call. The constructor
 * clamps the capacities, allocates the records and describes the vertex layout. add checks one
 * sprite's triangles and copies them in, with rebased indices and atlas-mapped texture
 * coordinates. flush uploads the used ranges, sets the shader's texture, scale-offset and colour,
 * draws, and resets the counts.
 */
#include "xt/gl/QuadBatch.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "xt/gl/GraphicsDevice.h"
#include "xt/gl/RenderStates.h"
#include "xt/gl/ShaderProgram.h"
#include "xt/gl/Texture.h"
#include "xt/gl/TextureAtlas.h"
#include "xt/gl/Uniforms.h"

namespace xt {

QuadBatch::QuadBatch(int32_t recordCapacity, int32_t triangleCapacity, int32_t vertexCapacity)
    : maxRecords(std::max(recordCapacity, 0)),
      maxTriangles(std::clamp(triangleCapacity, 0, INT32_MAX / 3)),
      maxVertices(std::max(vertexCapacity, 0)) {
  records = new Record[size_t(maxRecords)];
  GeometryDesc desc;
  desc.primitive = Primitive::TRIANGLES;
  desc.indexCount = maxTriangles * 3;
  desc.vertexCount = maxVertices;
  desc.stride = int32_t(sizeof(QuadBatchVertex));
  VertexAttribute& position = desc.attributes[VertexAttrib::POSITION];
  // Position is three floats at byte 0, texture coordinates two floats at byte 12, and colour four
  // bytes at byte 20, all within the 24-byte stride.
  position = {1, 3, VertexType::FLOAT, 1, uint32_t(offsetof(QuadBatchVertex, x))};
  VertexAttribute& texCoord = desc.attributes[VertexAttrib::TEX_COORD0];
  texCoord = {1, 2, VertexType::FLOAT, 1, uint32_t(offsetof(QuadBatchVertex, u))};
  VertexAttribute& color = desc.attributes[VertexAttrib::COLOR];
  color = {1, 4, VertexType::UNSIGNED_BYTE, 1, uint32_t(offsetof(QuadBatchVertex, color))};
  geometry = GraphicsDeviceGLES2::createDynamicGeometry(desc);
}

QuadBatch::~QuadBatch() {
  delete geometry;
  delete[] records;
}

bool QuadBatch::add(const Sprite& sprite, int32_t t, const uint16_t* indices, int32_t v,
                    const QuadBatchVertex* vertices) {
  if (t < 0 || v < 0 || (t > 0 && !indices) || (v > 0 && !vertices)) return false;
  if (recordCount >= maxRecords) return false;
  // Comparing against the room left avoids overflowing triangleCount + t.
  if (t > maxTriangles - triangleCount) return false;
  // With vertexCount at 65000, 600 more vertices are refused even when maxVertices is larger,
  // since 16-bit indices stop at 65535.
  if (v > std::min(maxVertices, kMaxAddressableVertices) - vertexCount) return false;
  // An index past the caller's vertices would make GL read beyond the vertex array.
  for (int32_t i = 0; i < 3 * t; ++i) {
    if (indices[i] >= v) return false;
  }

  GeometryDesc* desc = geometry->desc();
  records[recordCount] = {t, v, sprite.texture};
  uint16_t* outIndices = desc->indices + 3 * triangleCount;
  // Indices are rebased onto the batch: with 40 vertices already queued, the caller's index 2
  // becomes 42.
  for (int32_t i = 0; i < 3 * t; ++i) outIndices[i] = uint16_t(indices[i] + vertexCount);

  auto* outVertices = reinterpret_cast<QuadBatchVertex*>(desc->vertices) + vertexCount;
  for (int32_t i = 0; i < v; ++i) {
    QuadBatchVertex out = vertices[i];
    // Coordinates land in the sprite's atlas rectangle: u 0.5 with scale 0.25 and offset 0.5 gives
    // 0.625.
    out.u = vertices[i].u * sprite.uvScaleX + sprite.uvOffsetX;
    out.v = vertices[i].v * sprite.uvScaleY + sprite.uvOffsetY;
    std::memcpy(&outVertices[i], &out, sizeof out);
  }

  recordCount += 1;
  triangleCount += t;
  vertexCount += v;
  return true;
}

void QuadBatch::flush(ShaderProgramGLES2* shader, const Mat4& modelView) {
  if (recordCount > 0) {
    // Only the used range is uploaded.
    geometry->updateVertices(0, vertexCount);
    if (shader) {
      UniformList& uniforms = shader->uniforms;
      // Scale 1 and offset 0, because add has already mapped the coordinates into the atlas.
      static const float kNoScaleOffset[4] = {1.0f, 1.0f, 0.0f, 0.0f};
      static const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
      // The first record's texture is used for every triangle queued.
      uniforms.setTextureBySemantic(UniformSemantic::TEXTURE_MAIN, UniformType::TEXTURE2D, 1, records[0].texture);
      uniforms.setBySemantic(UniformSemantic::TEX0_SCALE_OFFSET, UniformType::VEC4, 4, 1, kNoScaleOffset);
      uniforms.setBySemantic(UniformSemantic::COLOR, UniformType::VEC4, 4, 1, kWhite);
    }
    geometry->updateIndices(0, 3 * triangleCount);
    GraphicsDeviceGLES2::draw(geometry, 0, 3 * triangleCount, shader, modelView);
  }
  // The counts reset even for an empty batch.
  recordCount = 0;
  triangleCount = 0;
  vertexCount = 0;
}

}  // namespace xt
