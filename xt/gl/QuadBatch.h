#pragma once
// Collects textured triangles (the glyph quads of bitmap-font text) into one dynamic
// geometry and draws them with one call. The whole batch is drawn with the first record's
// texture, so callers flush before the texture changes.
#include <cstdint>

#include "xt/Mat4.h"
#include "xt/gl/GeometryBuffers.h"

namespace xt {

class ShaderProgramGLES2;
class Texture2D;
struct Sprite;

// One vertex as the batch stores it (24 bytes): position, texture coordinates, colour
// packed RGBA with red in the lowest byte.
struct QuadBatchVertex {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float u = 0.0f;
  float v = 0.0f;
  uint32_t color = 0;
};
static_assert(sizeof(QuadBatchVertex) == 24);

class QuadBatch {
 public:
  // 16-bit indices address no more vertices than this, whatever the capacity asks.
  static constexpr int32_t kMaxAddressableVertices = 65536;

  struct Record {
    int32_t triangles = 0;
    int32_t vertices = 0;
    Texture2D* texture = nullptr;  // not owned
  };

  QuadBatch(int32_t maxRecords, int32_t maxTriangles, int32_t maxVertices);
  ~QuadBatch();
  QuadBatch(const QuadBatch&) = delete;
  QuadBatch& operator=(const QuadBatch&) = delete;

  // Appends t triangles (3 x t indices into the v given vertices) drawn with the sprite's
  // texture; texture coordinates are mapped into the sprite's rectangle of its atlas.
  // Refused (false, nothing queued) when the records, triangles or addressable vertices
  // would run out, or an index points outside the given vertices: flush and add again.
  bool add(const Sprite& sprite, int32_t t, const uint16_t* indices, int32_t v, const QuadBatchVertex* vertices);
  // Draws what is queued and empties the batch; nothing reaches GL when it is empty.
  void flush(ShaderProgramGLES2* shader, const Mat4& modelView);

  DynamicGeometry* geometry = nullptr;  // owned
  int32_t maxRecords = 0;
  int32_t maxTriangles = 0;
  int32_t maxVertices = 0;
  int32_t recordCount = 0;
  int32_t triangleCount = 0;
  int32_t vertexCount = 0;
  Record* records = nullptr;  // maxRecords of them, owned
};

}  // namespace xt
