// The immediate vertex batches behind every sprite and screen quad, the flat and lit quad
// modes, and the null texture.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "render/RenderQueue.h"
#include "xt/gl/GraphicsDevice.h"
#include "xt/gl/RenderStates.h"
#include "xt/gl/Texture.h"

namespace {

// Rounds to the nearest byte by adding 0.5 before truncating: 0.5 gives 128.0 and so 128, and
// 0.998 gives 254.99 and so 254. The `!(scaled > 0)` test is false-safe, so negatives and NaN both
// become 0.
uint8_t toByte(float v) {
  // Out-of-range and NaN colours clamp: the float-to-byte conversion must stay defined.
  float scaled = v * 255.0f + 0.5f;
  if (!(scaled > 0.0f)) return 0;
  if (scaled >= 255.0f) return 255;
  return uint8_t(scaled);
}

// Red goes in the low byte and alpha in the high byte, so opaque red {1, 0, 0, 1} packs to
// 0xFF0000FF.
uint32_t packColor(const float* c) {
  return uint32_t(toByte(c[0])) | uint32_t(toByte(c[1])) << 8 | uint32_t(toByte(c[2])) << 16 |
         uint32_t(toByte(c[3])) << 24;
}

// Describes one interleaved QuadVertex. It has a 3-float position, a 3-float normal, 4
// unsigned-byte colour channels and 4 texture-coordinate floats. Offsets come from offsetof, so
// the layout follows the struct if its fields move.
xt::GeometryDesc quadVertexLayout(int32_t primitive, int32_t indexCount, int32_t vertexCount) {
  xt::GeometryDesc d;
  d.primitive = primitive;
  d.indexCount = indexCount;
  d.vertexCount = vertexCount;
  d.stride = int32_t(sizeof(QuadVertex));
  d.attributes[xt::VertexAttrib::POSITION] = {1, 3, xt::VertexType::FLOAT, 1, uint32_t(offsetof(QuadVertex, position))};
  d.attributes[xt::VertexAttrib::NORMAL] = {1, 3, xt::VertexType::FLOAT, 1, uint32_t(offsetof(QuadVertex, normal))};
  d.attributes[xt::VertexAttrib::COLOR] = {1, 4, xt::VertexType::UNSIGNED_BYTE, 1,
                                           uint32_t(offsetof(QuadVertex, color))};
  d.attributes[xt::VertexAttrib::TEX_COORD0] = {1, 4, xt::VertexType::FLOAT, 1,
                                                uint32_t(offsetof(QuadVertex, texCoord))};
  return d;
}

// (p1 - p0) x (p3 - p0), normalised; a degenerate quad keeps the zero vector.
void faceNormal(const float* p, float out[3]) {
  // Uses corners 0, 1 and 3. With p0 = (0,0,0), p1 = (1,0,0) and p3 = (0,1,0), the edges are
  // (1,0,0) and (0,1,0), and the normal is (0,0,1).
  const float a[3] = {p[3] - p[0], p[4] - p[1], p[5] - p[2]};
  const float b[3] = {p[9] - p[0], p[10] - p[1], p[11] - p[2]};
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
  const float length = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
  if (length > 0.0f) {
    out[0] /= length;
    out[1] /= length;
    out[2] /= length;
  }
}

// Entry i of an array of `count` entries of n floats; past the end, the last entry;
// null when the array is empty.
const float* entry(const float* values, int32_t count, int32_t i, int32_t n) {
  if (!values || count <= 0) return nullptr;
  // Clamping lets one entry serve every vertex. With count 1, i = 5 reads entry 0. With count 4, i
  // = 6 reads entry 3.
  return values + size_t(std::min(i, count - 1)) * size_t(n);
}

}  // namespace

// Builds three dynamic geometries: two triangle batches and one line batch. It returns -1 and
// leaves no batches if any of them cannot be created. Rebuilding first drops whatever batches
// existed.
int32_t RenderQueue::createBatches() {
  RenderQueueState& s = *state_;
  destroyBatches();
  struct Plan {
    int32_t primitive;
    int32_t indices;
    int32_t vertices;
  };
  const Plan plans[3] = {{xt::Primitive::TRIANGLES, kImmediateIndices, kImmediateVertices},
                         {xt::Primitive::TRIANGLES, kImmediateIndices, kImmediateVertices},
                         {xt::Primitive::LINES, kLineVertices, kLineVertices}};
  s.batches.resize(3);
  for (int32_t b = 0; b < 3; ++b) {
    VertexBatch& batch = s.batches[size_t(b)];
    batch.geometry.reset(xt::GraphicsDeviceGLES2::createDynamicGeometry(
        quadVertexLayout(plans[b].primitive, plans[b].indices, plans[b].vertices)));
    // A geometry without index or vertex storage counts as a failure too, because the writers
    // below dereference both pointers.
    if (!batch.geometry || !batch.geometry->desc()->indices || !batch.geometry->desc()->vertices) {
      destroyBatches();
      return -1;
    }
    // The copied desc holds the index and vertex pointers that addQuads later writes through.
    batch.desc = *batch.geometry->desc();
    uint16_t* indices = batch.desc.indices;
    if (plans[b].primitive == xt::Primitive::TRIANGLES) {
      // Quad k owns vertices 4k..4k+3 and indices 6k..6k+5, drawn as triangles (0,1,2) and
      // (0,2,3). For k = 2 this gives 8, 9, 10, 8, 10, 11. These indices never change, which is
      // why addQuads only has to fill vertices.
      for (int32_t k = 0; k < plans[b].vertices / 4; ++k) {
        uint16_t* q = indices + 6 * k;
        const uint16_t first = uint16_t(4 * k);
        q[0] = first;
        q[1] = uint16_t(first + 1);
        q[2] = uint16_t(first + 2);
        q[3] = first;
        q[4] = uint16_t(first + 2);
        q[5] = uint16_t(first + 3);
      }
    } else {
      // Lines use indices 0, 1, 2, … so consecutive vertex pairs form segments.
      for (int32_t i = 0; i < plans[b].indices; ++i) indices[i] = uint16_t(i);
    }
    batch.geometry->updateIndices(0, plans[b].indices);
  }
  // Fresh batches start with nothing used.
  reset();
  return 0;
}

void RenderQueue::destroyBatches() { state_->batches.clear(); }

// A 1×1 opaque white RGBA texture. It stands in when a sprite or quad comes without a texture, so
// the sampled texel leaves the vertex colour unchanged.
int32_t RenderQueue::createNullTexture() {
  RenderQueueState& s = *state_;
  std::unique_ptr<xt::Texture2D_GLES2> texture(xt::GraphicsDeviceGLES2::createTexture2D());
  if (!texture) return -1;
  const uint8_t white[4] = {255, 255, 255, 255};
  const void* levels[1] = {white};
  texture->upload("null texture", 1, 1, 1, xt::PF_R8G8B8A8, 0, levels);
  // The state owns the texture. nullSprite only points at it, so that pointer stays valid only
  // while nullTexture is kept.
  s.nullTexture = std::move(texture);
  s.nullSprite = xt::Sprite();
  s.nullSprite.texture = s.nullTexture.get();
  s.nullSprite.name = "null texture";
  s.nullSprite.width = s.nullTexture->width;
  s.nullSprite.height = s.nullTexture->height;
  setColor(1.0f, 1.0f, 1.0f, 1.0f);
  return 0;
}

void RenderQueue::reset() {
  // Only the fill counters go back to zero. The index data written by createBatches stays in
  // place.
  for (VertexBatch& batch : state_->batches) batch.used = 0;
}

void RenderQueue::beginFlatQuads() {
  RenderQueueState& s = *state_;
  s.batchMode = BatchMode::FlatQuads;
  // The light direction is copied once, when the mode begins. Without a light, the direction from
  // the previous begin is kept.
  if (s.light) std::copy(s.light->direction, s.light->direction + 3, s.lightDirection);
}

void RenderQueue::beginLitQuads() {
  RenderQueueState& s = *state_;
  s.batchMode = BatchMode::LitQuads;
  if (s.light) std::copy(s.light->direction, s.light->direction + 3, s.lightDirection);
}

void RenderQueue::endFlatQuads() {
  flush(false);
  state_->batchMode = BatchMode::None;
}

void RenderQueue::endLitQuads() {
  flush(false);
  state_->batchMode = BatchMode::None;
}

int32_t RenderQueue::addVertices(const float* positions, int32_t vertexCount, const float* normals, int32_t normalCount,
                                 const float* colors, int32_t colorCount, const float* texCoords, int32_t texCoordCount,
                                 xt::Texture2D* texture, const xt::Mat4& matrix) {
  RenderQueueState& s = *state_;
  // Returns 0 when there are no positions, fewer than four vertices, or no batches, which happens
  // before createBatches or after it fails. A trailing partial quad is dropped: 10 vertices give 2
  // quads.
  if (!positions || vertexCount < 4 || s.batches.empty()) return 0;
  const int32_t perPass = kImmediateVertices / 4;
  int32_t quads = vertexCount / 4;
  int32_t added = 0;
  while (added < quads) {
    VertexBatch& batch = s.batches[0];
    // Room is counted in whole quads from the low 16 bits of `used`. If 8 vertices are left, room
    // is 2.
    int32_t room = (kImmediateVertices - (batch.used & 0xFFFF)) / 4;
    // A full batch is drawn now and refilled from the start: the queued commands hold
    // index ranges of it, so nothing may be written over them before they are drawn.
    if (room <= 0) {
      flush(false);
      room = perPass;
    }
    const int32_t n = std::min(room, quads - added);
    // Per-vertex arrays move on with the quads; the flat layout repeats its four entries.
    const bool perVertex = s.batchMode == BatchMode::LitQuads && !(colorCount == 1 && !normals && texCoordCount == 4);
    // On a second pass with 5 quads already added, skip is 20. Normals then move on by 60 floats,
    // colours and coordinates by 80, and each count drops by 20.
    const int32_t skip = perVertex ? 4 * added : 0;
    addQuads(positions + size_t(12) * size_t(added), n, normals ? normals + size_t(3) * size_t(skip) : nullptr,
             normals ? normalCount - skip : 0, perVertex && colors ? colors + size_t(4) * size_t(skip) : colors,
             perVertex && colors ? colorCount - skip : colorCount,
             perVertex && texCoords ? texCoords + size_t(4) * size_t(skip) : texCoords,
             perVertex && texCoords ? texCoordCount - skip : texCoordCount, texture, matrix);
    added += n;
  }
  return added;
}

int32_t RenderQueue::addQuads(const float* positions, int32_t quadCount, const float* normals, int32_t normalCount,
                              const float* colors, int32_t colorCount, const float* texCoords, int32_t texCoordCount,
                              xt::Texture2D* texture, const xt::Mat4& matrix) {
  RenderQueueState& s = *state_;
  VertexBatch& batch = s.batches[0];
  const int32_t start = batch.used & 0xFFFF;
  const int32_t count = quadCount * 4;
  QuadVertex* out = reinterpret_cast<QuadVertex*>(batch.desc.vertices) + start;
  const float* firstColor = entry(colors, colorCount, 0, 4);
  if (!firstColor) firstColor = s.defaultVertexColor;
  static const float kNoCoordinates[4] = {0.0f, 0.0f, 0.0f, 0.0f};

  const bool lit = s.batchMode == BatchMode::LitQuads;
  // Same condition as the flat-layout case in addVertices. Here the normal comes from the quad's
  // own corners instead of an array.
  const bool faceNormals = lit && colorCount == 1 && !normals && texCoordCount == 4;
  const uint32_t packedFirst = packColor(firstColor);
  for (int32_t q = 0; q < quadCount; ++q) {
    const float* p = positions + size_t(12) * size_t(q);
    float normal[3] = {0.0f, 0.0f, 1.0f};
    if (faceNormals) faceNormal(p, normal);
    for (int32_t j = 0; j < 4; ++j) {
      QuadVertex& v = out[4 * q + j];
      // i runs across the whole pass for per-vertex arrays, while j repeats 0..3. In the flat
      // layout, every quad therefore reuses the same four texture coordinates.
      const int32_t i = 4 * q + j;
      std::copy(p + 3 * j, p + 3 * j + 3, v.position);
      if (lit && !faceNormals) {
        const float* n = entry(normals, normalCount, i, 3);
        const float flat[3] = {0.0f, 0.0f, 1.0f};
        std::copy(n ? n : flat, (n ? n : flat) + 3, v.normal);
        const float* c = entry(colors, colorCount, i, 4);
        v.color = packColor(c ? c : s.defaultVertexColor);
        const float* t = entry(texCoords, texCoordCount, i, 4);
        std::copy(t ? t : kNoCoordinates, (t ? t : kNoCoordinates) + 4, v.texCoord);
      } else {
        std::copy(normal, normal + 3, v.normal);
        // In flat mode every vertex takes the first colour only.
        v.color = packedFirst;
        const float* t = entry(texCoords, texCoordCount, j, 4);
        std::copy(t ? t : kNoCoordinates, (t ? t : kNoCoordinates) + 4, v.texCoord);
      }
    }
  }
  // Only the range just written is sent to the geometry, and `used` then marks where the next
  // quads begin.
  batch.geometry->updateVertices(start, count);
  batch.used = start + count;

  DrawCommand& c = queueCommand();
  c.batch = batch.geometry.get();
  // Six indices for every four vertices, matching the pattern from createBatches. Vertex 40 starts
  // at index 60, and 2 quads (8 vertices) cover 12 indices.
  c.firstIndex = start * 6 / 4;
  c.indexCount = count * 6 / 4;
  c.texture = texture ? texture : s.nullSprite.texture;
  c.modelMatrix = matrix;
  // Only the first colour's alpha is used, rounded through a byte: 0.5 becomes 128/255, about
  // 0.502.
  c.alpha = float(toByte(firstColor[3])) / 255.0f;
  return quadCount;
}

int32_t RenderQueue::addSprite(const float* positions, int32_t vertexCount, const xt::Sprite* sprite,
                               const xt::Mat4& matrix, const float* color, const xt::Mat4* uvTransform) {
  RenderQueueState& s = *state_;
  const xt::Sprite& area = sprite ? *sprite : s.nullSprite;
  // Corner order matches the quad's vertex order. The optional uvTransform moves each unit corner
  // before the sprite's scale and offset map it into its area. With uvScaleX 0.5 and uvOffsetX
  // 0.25, u runs from 0.25 to 0.75.
  static const float kCorners[4][2] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}};
  float texCoords[16] = {};
  for (int32_t j = 0; j < 4; ++j) {
    float point[2] = {kCorners[j][0], kCorners[j][1]};
    if (uvTransform) xt::Mat4::transformPoint2(*uvTransform, point);
    texCoords[4 * j] = point[0] * area.uvScaleX + area.uvOffsetX;
    texCoords[4 * j + 1] = point[1] * area.uvScaleY + area.uvOffsetY;
  }
  // One colour with four coordinates makes lit mode use face normals. A missing sprite passes a
  // null texture, so addQuads falls back to the null texture.
  return addVertices(positions, vertexCount, nullptr, 0, color ? color : s.defaultVertexColor, 1, texCoords, 4,
                     sprite ? sprite->texture : nullptr, matrix);
}
