#pragma once
// Stencil shadow geometry of one mesh node of a POD model. At load it keeps the node's
// triangles, face normals and edge adjacency; for a light direction and a model matrix it
// builds the node's silhouette edges extruded to one far point along the light (and, when
// asked, the lit faces as a near cap). The world pass counts these volumes into the stencil
// buffer (z-pass: only the silhouette, no caps). Render thread only.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "xt/Mat4.h"

class PodScene;
class RenderQueue;

namespace xt {
class StaticGeometryGLES2;
struct Sprite;
}  // namespace xt

// Scales v to unit length and answers true; false (v unchanged) when its squared length is
// at most 1e-5.
bool vec3NormalizeChecked(float v[3]);

// One edge of a mesh triangle: its two vertices, its triangle and the face across it. After
// the adjacency is built the neighbour is a real triangle or the open-edge entry of its own.
struct ShadowEdge {
  uint32_t from = 0;
  uint32_t to = 0;
  uint32_t face = 0;
  uint32_t neighbour = 0;
};

class ShadowVolume {
 public:
  static constexpr uint32_t kNoNeighbour = 0xFFFFFFFFu;
  static constexpr int32_t kMaxNameLength = 64;
  // Two positions closer than this in every coordinate are one point: meshes split their
  // vertices for normals and texture coordinates, and the halves must still connect.
  static constexpr float kWeldDistance = 1e-5f;
  static constexpr float kFarDistance = 1e6f;
  // The volume's indices are 16-bit.
  static constexpr int32_t kMaxVolumeVertices = 65536;

  ShadowVolume();
  ~ShadowVolume();
  ShadowVolume(ShadowVolume&&) noexcept;
  ShadowVolume& operator=(ShadowVolume&&) noexcept;
  ShadowVolume(const ShadowVolume&) = delete;
  ShadowVolume& operator=(const ShadowVolume&) = delete;

  // Reads the first mesh node named exactly `nodeName` (at most 64 characters; a longer name
  // leaves the volume nameless, and a nameless volume matches only a node with an empty
  // name). Without such a node, or with a mesh it cannot read, the volume stays without data
  // and draws nothing. Any earlier data and geometry are dropped first.
  void initFromPod(const PodScene& scene, const char* nodeName);

  // Builds the volume for a light travelling along `lightDir` (world space) with the node at
  // `matrix`; caps 1 adds the lit faces as a near cap. A matrix without an inverse leaves the
  // previous volume as it was.
  void update(int32_t caps, const float lightDir[3], const xt::Mat4& matrix);
  // The same volume cut short where nothing is left for its shadow to fall on: each
  // silhouette edge is drawn out along the light only to the plane across the light at
  // `floor` (the distance along the unit light direction, from the world origin, past which
  // no receiver lies), and the lit faces moved onto that plane close it there. Counted z-pass
  // it darkens every receiver before the plane as the far-reaching volume does, yet its faces
  // cover a few metres of screen instead of running to the edge. Only a closed mesh has a lit
  // side that closes the volume: an open one is built as `update` builds it. A call with the
  // matrix and floor of the volume already built does nothing.
  void updateWithin(const float lightDir[3], const xt::Mat4& matrix, float floor);
  // Whether the mesh has no open edge (and `updateWithin` can close the volume with its lit
  // side).
  bool closed() const { return closed_; }
  // Whether the volume now held is the bounded one `updateWithin` built at `matrix`.
  bool builtWithinAt(const xt::Mat4& matrix) const {
    return builtWithin_ && geometryValid_ && std::equal(matrix.m, matrix.m + 16, builtMatrix_.m);
  }
  // The node's bounding sphere in world space at `matrix`: centre and radius.
  void worldSphere(const xt::Mat4& matrix, float centre[3], float* radius) const;

  // Queues the volume (mode DepthlessOpaque; the world pass gives the "red01.png" sprite of
  // its resource context) when it holds triangles. The stencil state belongs to the caller.
  void draw(RenderQueue& queue, const xt::Sprite* sprite, const xt::Mat4& matrix) const;

  void releaseGeometry();

  // Neighbours of every edge: the first other triangle with the same edge (by position, either
  // direction), then an own negated-normal entry for every edge left open.
  void buildAdjacency();
  bool trianglesShareEdge(const ShadowEdge& edge, uint32_t triangle) const;

  const char* name() const { return name_; }
  int32_t nameLength() const { return nameLength_; }
  bool initialised() const { return initialised_; }
  bool geometryValid() const { return geometryValid_; }
  xt::StaticGeometryGLES2* geometry() const { return geometry_.get(); }
  int32_t volumeVertexCount() const { return volumeVertexCount_; }
  int32_t volumeTriangleCount() const { return volumeTriangleCount_; }
  const std::vector<float>& volumeVertices() const { return volumeVertices_; }
  const std::vector<uint16_t>& volumeIndices() const { return volumeIndices_; }
  uint32_t triangleCount() const { return uint32_t(triangles_.size() / 3); }
  uint32_t openEdgeCount() const { return uint32_t(faceNormals_.size() / 3) - triangleCount(); }
  const std::vector<ShadowEdge>& edges() const { return edges_; }

 private:
  void clearData();
  const float* position(uint32_t vertex) const { return &positions_[size_t(vertex) * 3]; }
  bool appendVertex(const float* p);
  void describeGeometry();

  char name_[kMaxNameLength + 1] = {};
  int32_t nameLength_ = 0;
  float farDistance_ = kFarDistance;
  std::vector<uint16_t> volumeIndices_;
  int32_t volumeTriangleCount_ = 0;
  std::vector<float> volumeVertices_;  // 3 floats each
  int32_t volumeVertexCount_ = 0;
  std::vector<float> positions_;    // the node's vertices, model space, 3 floats each
  std::vector<float> faceNormals_;  // one per triangle, then one per open edge
  std::vector<uint32_t> triangles_;
  std::vector<ShadowEdge> edges_;
  std::vector<uint8_t> facing_;
  bool geometryValid_ = false;
  bool initialised_ = false;
  bool closed_ = false;
  float boxMin_[3] = {0.0f, 0.0f, 0.0f};
  float boxMax_[3] = {0.0f, 0.0f, 0.0f};
  // What the bounded volume was last built for (builtWithin_ false: the far-reaching one).
  float builtFloor_ = 0.0f;
  bool builtWithin_ = false;
  xt::Mat4 builtMatrix_;
  std::vector<int32_t> nearIndex_, farIndex_;  // per mesh vertex, -1 until used
  std::vector<uint32_t> weld_;                 // per mesh vertex: the one standing for its position
  // The welded edge each triangle side lies on, found once at load: edgeOfSide_[t * 3 + k]
  // for the side from corner k to k + 1, and sideTurn_ the way round it runs (+1 from the
  // lower welded vertex, -1 from the higher, 0 when both ends weld into one point). What a
  // light changes, the sides' net count on each edge, is then summed in rimCount_ without a
  // lookup or an allocation.
  std::vector<uint32_t> edgeOfSide_;
  std::vector<int8_t> sideTurn_;
  std::vector<int32_t> rimCount_;
  std::unique_ptr<xt::StaticGeometryGLES2> geometry_;
};
