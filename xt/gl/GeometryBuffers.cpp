/*
 * Drives GL for indexed geometry. Static geometries copy the caller's arrays into two buffer
 * objects at construction or reinit, then draw with byte offsets into those buffers. Dynamic
 * geometries allocate zeroed arrays of their own, point the description at them and draw straight
 * from that memory. Both kinds share bindAttributes, which routes every bind through the state
 * cache; clipRange, which keeps draws and updates inside the data; and countDraw, which feeds the
 * device's draw statistics.
 */
#include "xt/gl/GeometryBuffers.h"

#include <algorithm>
#include <new>

#include "xt/gl/GLFunctions.h"
#include "xt/gl/GLStateCache.h"
#include "xt/gl/GraphicsDevice.h"
#include "xt/gl/RenderStates.h"

namespace xt {

// Any other type, including NONE, yields 0, and that value is passed to glVertexAttribPointer
// unchanged.
uint32_t vertexTypeToGL(int32_t type) {
  switch (type) {
    case VertexType::FLOAT:
    case VertexType::FLOAT2:
      return GL_FLOAT;
    case VertexType::UNSIGNED_BYTE:
      return GL_UNSIGNED_BYTE;
    default:
      return 0;
  }
}

void GeometryGLES2::bindAttributes(const GeometryBufferNames& buffers, const uint8_t* vertices) const {
  bindIndexBuffer(buffers.indexBuffer);
  bindVertexBuffer(buffers.vertexBuffer);
  for (int32_t i = 0; i < VertexAttrib::COUNT; ++i) {
    const VertexAttribute& a = description.attributes[i];
    // Disabled slots still go through setVertexAttribArray, so an array left enabled by an earlier
    // geometry is switched off.
    setVertexAttribArray(i, a.enabled != 0);
    if (!a.enabled) continue;
    // With a vertex buffer bound GL takes the offset itself as the pointer.
    const void* pointer = buffers.vertexBuffer != 0 ? reinterpret_cast<const void*>(uintptr_t(a.offset))
                                                    : static_cast<const void*>(vertices + a.offset);
    gl.glVertexAttribPointer(GLuint(i), a.components, vertexTypeToGL(a.type), a.normalised ? GL_TRUE : GL_FALSE,
                             description.stride, pointer);
  }
}

bool GeometryGLES2::clipRange(int32_t& first, int32_t& count, int32_t available) {
  if (count <= 0 || first < 0 || first >= available) return false;
  // The 64-bit subtraction keeps first + count from overflowing. For example, first 10, count 50
  // and available 40 leave count 30.
  count = int32_t(std::min<int64_t>(count, int64_t(available) - first));
  return count > 0;
}

void GeometryGLES2::countDraw(int32_t count) const {
  DrawStats& stats = GraphicsDeviceGLES2::drawStats;
  stats.drawCalls += 1;
  int32_t p = description.primitive;
  // A primitive outside 0..2 still counts as a draw call but adds no indices.
  if (p >= 0 && p < 3) stats.indexCounts[p] += uint32_t(count);
}

// --- static geometry ---

StaticGeometryGLES2::StaticGeometryGLES2(const GeometryDesc& desc) {
  description = desc;
  // The names are generated first; upload then binds them through the cache and fills them.
  gl.glGenBuffers(1, &buffers_.indexBuffer);
  gl.glGenBuffers(1, &buffers_.vertexBuffer);
  upload();
}

StaticGeometryGLES2::~StaticGeometryGLES2() {
  // A deleted buffer may come back under the same name: the cache must not think it bound.
  if (buffers_.indexBuffer) {
    if (glStateCache.elementArrayBuffer == buffers_.indexBuffer) bindIndexBuffer(0);
    gl.glDeleteBuffers(1, &buffers_.indexBuffer);
  }
  if (buffers_.vertexBuffer) {
    if (glStateCache.arrayBuffer == buffers_.vertexBuffer) bindVertexBuffer(0);
    gl.glDeleteBuffers(1, &buffers_.vertexBuffer);
  }
}

void StaticGeometryGLES2::upload() {
  // Each 16-bit index takes two bytes, so 6 indices give 12 bytes. A negative count or stride
  // gives a zero-sized buffer.
  int64_t indexBytes = std::max<int64_t>(description.indexCount, 0) * 2;
  int64_t vertexBytes = std::max<int64_t>(description.stride, 0) * std::max<int64_t>(description.vertexCount, 0);
  bindIndexBuffer(buffers_.indexBuffer);
  gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indexBytes), description.indices, GL_STATIC_DRAW);
  bindVertexBuffer(buffers_.vertexBuffer);
  gl.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexBytes), description.vertices, GL_STATIC_DRAW);
  // The data lives only in GL now; the caller's arrays are not ours to keep.
  description.indices = nullptr;
  description.vertices = nullptr;
}

void StaticGeometryGLES2::reinit(const GeometryDesc& desc) {
  description = desc;
  upload();
}

void StaticGeometryGLES2::draw(int32_t first, int32_t count) {
  // first is counted in indices. The pointer argument below is first × 2 bytes into the bound
  // index buffer, so first 3 starts at byte 6.
  if (!clipRange(first, count, description.indexCount)) return;
  // A null client pointer is passed because the vertex buffer is bound, and attribute offsets are
  // then used as buffer offsets.
  bindAttributes(buffers_, nullptr);
  gl.glDrawElements(primitiveToGL(description.primitive), count, GL_UNSIGNED_SHORT,
                    reinterpret_cast<const void*>(uintptr_t(first) * 2));
  countDraw(count);
}

// --- dynamic geometry ---

DynamicGeometryGLES2::DynamicGeometryGLES2(const GeometryDesc& desc) {
  description = desc;
  // The capacities are captured here and never changed, so later edits to the description cannot
  // make updates or draws reach past these arrays.
  indexCapacity_ = std::max(description.indexCount, 0);
  vertexBytes_ = std::max<int64_t>(description.vertexCount, 0) * std::max<int64_t>(description.stride, 0);
  // The trailing () zero-fills the array; a size of zero still yields a pointer that delete[]
  // accepts.
  ownedIndices_ = new uint16_t[size_t(indexCapacity_)]();
  ownedVertices_ = new uint8_t[size_t(vertexBytes_)]();
  description.indices = ownedIndices_;
  description.vertices = ownedVertices_;
}

DynamicGeometryGLES2::~DynamicGeometryGLES2() {
  if (buffers_.indexBuffer) gl.glDeleteBuffers(1, &buffers_.indexBuffer);
  if (buffers_.vertexBuffer) gl.glDeleteBuffers(1, &buffers_.vertexBuffer);
  delete[] ownedIndices_;
  delete[] ownedVertices_;
}

void DynamicGeometryGLES2::updateVertices(int32_t first, int32_t count) {
  // first and count are in vertices and are turned into bytes by stride. The size is cut to what
  // remains of the owned array. For example, stride 16, first 2 and count 5 with 96 bytes give
  // offset 32 and size min(80, 64) = 64.
  if (!buffers_.vertexBuffer || first < 0 || count <= 0) return;
  int64_t offset = int64_t(first) * description.stride;
  int64_t size = std::min<int64_t>(int64_t(count) * description.stride, vertexBytes_ - offset);
  // An offset at or past the end leaves a size of zero or less, and nothing is sent.
  if (size <= 0) return;
  bindVertexBuffer(buffers_.vertexBuffer);
  gl.glBufferSubData(GL_ARRAY_BUFFER, GLintptr(offset), GLsizeiptr(size), ownedVertices_ + offset);
}

void DynamicGeometryGLES2::updateIndices(int32_t first, int32_t count) {
  if (!buffers_.indexBuffer || !clipRange(first, count, indexCapacity_)) return;
  bindIndexBuffer(buffers_.indexBuffer);
  // Offset and size are converted from indices to bytes, at two bytes per index.
  gl.glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, GLintptr(first) * 2, GLsizeiptr(count) * 2, ownedIndices_ + first);
}

void DynamicGeometryGLES2::draw(int32_t first, int32_t count) {
  // Callers may rewrite the description, never past what we allocated.
  int32_t available = std::min(description.indexCount, indexCapacity_);
  if (!clipRange(first, count, available)) return;
  bindAttributes(buffers_, ownedVertices_);
  // With index buffer 0 bound, GL reads the last argument as client memory, so ownedIndices_ +
  // first already points at the first index to draw.
  gl.glDrawElements(primitiveToGL(description.primitive), count, GL_UNSIGNED_SHORT, ownedIndices_ + first);
  countDraw(count);
}

}  // namespace xt
