#pragma once
// Indexed vertex sets with their attribute layout. Static geometries live in GL buffer
// objects; dynamic ones keep their arrays in our memory, where callers rewrite them every
// frame, and draw from there.
#include <cstdint>

namespace xt {

// Attribute slot i feeds attribute location i.
namespace VertexAttrib {
enum : int32_t { POSITION = 0, NORMAL, TANGENT, COLOR, BONE_INDICES, BONE_WEIGHTS, TEX_COORD0, TEX_COORD1, COUNT };
}

// Attribute data types: 0 none, 1 and 2 float, 3 unsigned byte.
namespace VertexType {
enum : int32_t { NONE = 0, FLOAT = 1, FLOAT2 = 2, UNSIGNED_BYTE = 3 };
}
uint32_t vertexTypeToGL(int32_t type);

struct VertexAttribute {
  uint8_t enabled = 0;
  int32_t components = 0;
  int32_t type = VertexType::NONE;
  uint8_t normalised = 0;
  uint32_t offset = 0;
};

struct GeometryDesc {
  int32_t primitive = 2;  // Primitive::TRIANGLES
  int32_t indexCount = 0;
  int32_t vertexCount = 0;
  int32_t stride = 0;
  VertexAttribute attributes[VertexAttrib::COUNT] = {};
  uint16_t* indices = nullptr;
  uint8_t* vertices = nullptr;
};

// GL buffer names; 0 for none.
struct GeometryBufferNames {
  uint32_t indexBuffer = 0;
  uint32_t vertexBuffer = 0;
};

// What the device receives.
class GeometryBase {
 public:
  virtual ~GeometryBase() = default;
};

class StaticGeometry : public GeometryBase {
 public:
  virtual GeometryDesc* desc() = 0;
};

class DynamicGeometry : public GeometryBase {
 public:
  virtual GeometryDesc* desc() = 0;
  virtual void updateVertices(int32_t first, int32_t count) = 0;
  virtual void updateIndices(int32_t first, int32_t count) = 0;
};

// The GL side shared by both kinds.
class GeometryGLES2 {
 public:
  virtual ~GeometryGLES2() = default;
  // Binds and issues glDrawElements for [first, first + count); called by the device only.
  // Nothing happens for count <= 0.
  virtual void draw(int32_t first, int32_t count) = 0;

 protected:
  // Binds the buffers and sets up the eight attributes; vertices is where client-side
  // attribute data starts when there is no vertex buffer.
  void bindAttributes(const GeometryBufferNames& buffers, const uint8_t* vertices) const;
  // Clips [first, first + count) to the first `available` indices; false when nothing
  // is left.
  static bool clipRange(int32_t& first, int32_t& count, int32_t available);
  // Counts one draw call of count indices.
  void countDraw(int32_t count) const;

  GeometryDesc description;
};

class StaticGeometryGLES2 : public StaticGeometry, public GeometryGLES2 {
 public:
  // Uploads the caller's arrays into two new GL buffers; the caller keeps its arrays.
  explicit StaticGeometryGLES2(const GeometryDesc& desc);
  ~StaticGeometryGLES2() override;

  GeometryDesc* desc() override { return &description; }
  // Takes the new description and refills the existing buffers from its arrays.
  virtual void reinit(const GeometryDesc& desc);
  void draw(int32_t first, int32_t count) override;

  const GeometryBufferNames& buffers() const { return buffers_; }

 private:
  void upload();

  GeometryBufferNames buffers_;
};

class DynamicGeometryGLES2 : public DynamicGeometry, public GeometryGLES2 {
 public:
  // Owns zeroed arrays of indexCount indices and vertexCount x stride bytes.
  explicit DynamicGeometryGLES2(const GeometryDesc& desc);
  ~DynamicGeometryGLES2() override;
  DynamicGeometryGLES2(const DynamicGeometryGLES2&) = delete;
  DynamicGeometryGLES2& operator=(const DynamicGeometryGLES2&) = delete;

  GeometryDesc* desc() override { return &description; }
  void updateVertices(int32_t first, int32_t count) override;
  void updateIndices(int32_t first, int32_t count) override;
  void draw(int32_t first, int32_t count) override;

  const GeometryBufferNames& buffers() const { return buffers_; }

 private:
  // Never filled: dynamic data reaches GL through the client-memory draw.
  GeometryBufferNames buffers_;
  // What was allocated, whatever callers later write into the description.
  uint16_t* ownedIndices_ = nullptr;
  uint8_t* ownedVertices_ = nullptr;
  int32_t indexCapacity_ = 0;
  int64_t vertexBytes_ = 0;
};

}  // namespace xt
