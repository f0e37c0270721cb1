#include "render/ShadowVolume.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "render/RenderQueue.h"
#include "render/ResourceContext.h"
#include "scene/PodScene.h"
#include "scene/VertexData.h"
#include "xt/base/FixedString.h"
#include "xt/gl/GeometryBuffers.h"

bool vec3NormalizeChecked(float v[3]) {
  const float lengthSquared = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  if (!(lengthSquared > 1e-5f)) return false;
  const float inverse = 1.0f / std::sqrt(lengthSquared);
  v[0] *= inverse;
  v[1] *= inverse;
  v[2] *= inverse;
  return true;
}

namespace {

// An exact zero vector stays zero.
void vec3Normalize(float v[3]) {
  const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (length == 0.0f) return;
  v[0] /= length;
  v[1] /= length;
  v[2] /= length;
}

bool samePosition(const float* a, const float* b) {
  return std::fabs(a[0] - b[0]) <= ShadowVolume::kWeldDistance &&
         std::fabs(a[1] - b[1]) <= ShadowVolume::kWeldDistance && std::fabs(a[2] - b[2]) <= ShadowVolume::kWeldDistance;
}

// The general inverse (cofactors, in double); false when the matrix has none.
bool invert(const xt::Mat4& in, double out[16]) {
  double m[16];
  for (int i = 0; i < 16; ++i) m[i] = in.m[i];
  double inv[16];
  inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
           m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
  inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
           m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
  inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
           m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
  inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
            m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
  inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
           m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
  inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
           m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
  inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
           m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
  inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
            m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
  inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] + m[13] * m[2] * m[7] -
           m[13] * m[3] * m[6];
  inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
           m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
  inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
            m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
  inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
            m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
  inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] - m[9] * m[2] * m[7] +
           m[9] * m[3] * m[6];
  inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] + m[8] * m[2] * m[7] -
           m[8] * m[3] * m[6];
  inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] - m[8] * m[1] * m[7] +
            m[8] * m[3] * m[5];
  inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] -
            m[8] * m[2] * m[5];
  const double det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
  if (det == 0.0 || !std::isfinite(det)) return false;
  for (int i = 0; i < 16; ++i) {
    out[i] = inv[i] / det;
    if (!std::isfinite(out[i])) return false;
  }
  return true;
}

// Cells of a grid much coarser than the weld distance: two positions that count as one lie
// in the same or neighbouring cells, so the neighbour search looks at 27 cells instead of
// every triangle.
constexpr double kCellSize = 1e-3;

struct CellKey {
  int64_t x, y, z;
  bool operator==(const CellKey&) const = default;
};
struct CellHash {
  size_t operator()(const CellKey& k) const {
    uint64_t h = uint64_t(k.x) * 0x9E3779B97F4A7C15ull;
    h ^= uint64_t(k.y) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
    h ^= uint64_t(k.z) + 0x94D049BB133111EBull + (h << 6) + (h >> 2);
    return size_t(h);
  }
};

int64_t cellOf(float v) {
  // Huge values all land in the end cells; they can only match values equal to them, which
  // land there too.
  const double c = std::clamp(std::floor(double(v) / kCellSize), -1e15, 1e15);
  return int64_t(c);
}

bool finite3(const float* p) { return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]); }

}  // namespace

ShadowVolume::ShadowVolume() = default;
ShadowVolume::~ShadowVolume() = default;
ShadowVolume::ShadowVolume(ShadowVolume&&) noexcept = default;
ShadowVolume& ShadowVolume::operator=(ShadowVolume&&) noexcept = default;

void ShadowVolume::clearData() {
  volumeIndices_.clear();
  volumeVertices_.clear();
  volumeTriangleCount_ = 0;
  volumeVertexCount_ = 0;
  positions_.clear();
  faceNormals_.clear();
  triangles_.clear();
  edges_.clear();
  facing_.clear();
  geometryValid_ = false;
  initialised_ = false;
  closed_ = false;
  builtWithin_ = false;
  weld_.clear();
  edgeOfSide_.clear();
  sideTurn_.clear();
  rimCount_.clear();
  geometry_.reset();
}

void ShadowVolume::initFromPod(const PodScene& scene, const char* nodeName) {
  clearData();
  std::memset(name_, 0, sizeof name_);
  const size_t length = nodeName ? std::strlen(nodeName) : 0;
  nameLength_ = length <= size_t(kMaxNameLength) ? int32_t(assignBounded(nodeName, length, name_, kMaxNameLength)) : 0;
  if (nameLength_ == 0) name_[0] = '\0';

  const SPODMesh* mesh = nullptr;
  const uint32_t meshNodes = std::min(scene.meshNodeCount, scene.nodeCount);
  for (uint32_t i = 0; i < meshNodes && scene.nodes; ++i) {
    const PodNode& node = scene.nodes[i];
    if (std::strcmp(node.name ? node.name : "", name_) != 0) continue;
    if (node.objectIndex >= 0 && uint32_t(node.objectIndex) < scene.meshCount) mesh = &scene.meshes[node.objectIndex];
    break;
  }
  if (!mesh) return;
  // Strips and data without positions or 16-bit indices cast nothing: the volume only
  // understands plain triangle lists.
  const uint8_t* faces = mesh->dataOf(mesh->sFaces);
  const uint8_t* vertices = mesh->dataOf(mesh->sVertex);
  if (!faces || !vertices || mesh->sFaces.eType != PodDataType::UInt16 || mesh->pnStripLength || mesh->nNumStrips > 0 ||
      mesh->sVertex.n == 0)
    return;

  const uint32_t vertexCount = mesh->nNumVertex;
  positions_.resize(size_t(vertexCount) * 3);
  const int components = int(std::min<uint32_t>(mesh->sVertex.n, 3));
  for (uint32_t v = 0; v < vertexCount; ++v) {
    float value[4];
    readVertexValue(value, vertices + size_t(v) * mesh->sVertex.nStride, mesh->sVertex.eType, components);
    if (components < 3) value[2] = 0.0f;
    if (components < 2) value[1] = 0.0f;
    std::copy(value, value + 3, &positions_[size_t(v) * 3]);
  }

  for (int k = 0; k < 3; ++k) {
    boxMin_[k] = std::numeric_limits<float>::max();
    boxMax_[k] = std::numeric_limits<float>::lowest();
  }
  for (uint32_t v = 0; v < vertexCount; ++v) {
    const float* p = position(v);
    if (!finite3(p)) continue;
    for (int k = 0; k < 3; ++k) {
      boxMin_[k] = std::min(boxMin_[k], p[k]);
      boxMax_[k] = std::max(boxMax_[k], p[k]);
    }
  }

  const uint32_t faceStride = mesh->sFaces.nStride ? mesh->sFaces.nStride : 2;
  triangles_.reserve(size_t(mesh->nNumFaces) * 3);
  for (uint32_t f = 0; f < mesh->nNumFaces; ++f) {
    uint32_t corner[3] = {0, 0, 0};
    for (uint32_t k = 0; k < 3; ++k)
      readVertexIndex(&corner[k], faces + (size_t(f) * 3 + k) * faceStride, mesh->sFaces.eType);
    // A corner outside the vertices would read past them: such a triangle is left out.
    if (corner[0] >= vertexCount || corner[1] >= vertexCount || corner[2] >= vertexCount) continue;
    triangles_.insert(triangles_.end(), corner, corner + 3);
  }

  const uint32_t triangleCount = this->triangleCount();
  faceNormals_.resize(size_t(triangleCount) * 3);
  for (uint32_t t = 0; t < triangleCount; ++t) {
    const float* a = position(triangles_[t * 3]);
    const float* b = position(triangles_[t * 3 + 1]);
    const float* c = position(triangles_[t * 3 + 2]);
    const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const float w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    float* n = &faceNormals_[size_t(t) * 3];
    n[0] = u[1] * w[2] - u[2] * w[1];
    n[1] = u[2] * w[0] - u[0] * w[2];
    n[2] = u[0] * w[1] - u[1] * w[0];
    vec3Normalize(n);
  }
  edges_.resize(size_t(triangleCount) * 3);
  for (uint32_t t = 0; t < triangleCount; ++t) {
    for (uint32_t k = 0; k < 3; ++k) {
      ShadowEdge& e = edges_[t * 3 + k];
      e.from = triangles_[t * 3 + k];
      e.to = triangles_[t * 3 + (k + 1) % 3];
      e.face = t;
      e.neighbour = kNoNeighbour;
    }
  }
  initialised_ = true;
  buildAdjacency();
  closed_ = triangleCount > 0 && openEdgeCount() == 0 && !(boxMin_[0] > boxMax_[0]);
  // One vertex stands for all at its position (within the weld distance): the lowest.
  weld_.resize(vertexCount);
  std::unordered_map<CellKey, std::vector<uint32_t>, CellHash> cells;
  cells.reserve(vertexCount);
  for (uint32_t v = 0; v < vertexCount; ++v) {
    weld_[v] = v;
    const float* p = position(v);
    if (!finite3(p)) continue;
    const CellKey centre{cellOf(p[0]), cellOf(p[1]), cellOf(p[2])};
    for (int64_t dx = -1; dx <= 1 && weld_[v] == v; ++dx)
      for (int64_t dy = -1; dy <= 1 && weld_[v] == v; ++dy)
        for (int64_t dz = -1; dz <= 1 && weld_[v] == v; ++dz) {
          const auto found = cells.find(CellKey{centre.x + dx, centre.y + dy, centre.z + dz});
          if (found == cells.end()) continue;
          for (uint32_t u : found->second) {
            if (samePosition(position(u), p)) {
              weld_[v] = weld_[u];
              break;
            }
          }
        }
    cells[centre].push_back(v);
  }
  // Every triangle side on its welded edge, either way round.
  edgeOfSide_.resize(size_t(triangleCount) * 3);
  sideTurn_.resize(size_t(triangleCount) * 3);
  std::unordered_map<uint64_t, uint32_t> edgeIds;
  edgeIds.reserve(size_t(triangleCount) * 2);
  for (size_t side = 0; side < edgeOfSide_.size(); ++side) {
    const uint32_t a = weld_[triangles_[side]], b = weld_[triangles_[side % 3 == 2 ? side - 2 : side + 1]];
    const uint64_t key = (uint64_t(std::min(a, b)) << 32) | std::max(a, b);
    edgeOfSide_[side] = edgeIds.emplace(key, uint32_t(edgeIds.size())).first->second;
    sideTurn_[side] = int8_t(a < b ? 1 : a > b ? -1 : 0);
  }
  rimCount_.assign(edgeIds.size(), 0);

  // The worst case of one update: the apex, every triangle as a cap and every edge on the
  // silhouette (an open or finely split mesh can have far more silhouette edges than the
  // mesh has vertices), limited by the 16-bit indices.
  const size_t maxVertices = std::min<size_t>(1 + size_t(triangleCount) * 9, size_t(kMaxVolumeVertices));
  volumeVertices_.assign(maxVertices * 3, 0.0f);
  volumeIndices_.assign(size_t(triangleCount) * 12, 0);
  facing_.assign(faceNormals_.size() / 3, 0);
}

bool ShadowVolume::trianglesShareEdge(const ShadowEdge& edge, uint32_t triangle) const {
  if (triangle >= triangleCount()) return false;
  if (edge.from >= positions_.size() / 3 || edge.to >= positions_.size() / 3) return false;
  const float* p = position(edge.from);
  const float* q = position(edge.to);
  const float* corner[3] = {position(triangles_[triangle * 3]), position(triangles_[triangle * 3 + 1]),
                            position(triangles_[triangle * 3 + 2])};
  for (int k = 0; k < 3; ++k) {
    const float* a = corner[k];
    const float* b = corner[(k + 1) % 3];
    if ((samePosition(a, p) && samePosition(b, q)) || (samePosition(a, q) && samePosition(b, p))) return true;
  }
  return false;
}

void ShadowVolume::buildAdjacency() {
  const uint32_t triangleCount = this->triangleCount();
  faceNormals_.resize(size_t(triangleCount) * 3);
  for (ShadowEdge& e : edges_) e.neighbour = kNoNeighbour;

  // Every triangle listed under the cells of its corners; the first triangle (lowest index)
  // that shares the edge wins, as a search over every triangle would find.
  std::unordered_map<CellKey, std::vector<uint32_t>, CellHash> cells;
  cells.reserve(size_t(triangleCount) * 2);
  for (uint32_t t = 0; t < triangleCount; ++t) {
    for (uint32_t k = 0; k < 3; ++k) {
      const float* p = position(triangles_[t * 3 + k]);
      if (!finite3(p)) continue;
      std::vector<uint32_t>& list = cells[CellKey{cellOf(p[0]), cellOf(p[1]), cellOf(p[2])}];
      if (list.empty() || list.back() != t) list.push_back(t);
    }
  }
  for (ShadowEdge& e : edges_) {
    const float* p = position(e.from);
    if (!finite3(p)) continue;
    const CellKey centre{cellOf(p[0]), cellOf(p[1]), cellOf(p[2])};
    uint32_t best = kNoNeighbour;
    for (int64_t dx = -1; dx <= 1; ++dx)
      for (int64_t dy = -1; dy <= 1; ++dy)
        for (int64_t dz = -1; dz <= 1; ++dz) {
          const auto found = cells.find(CellKey{centre.x + dx, centre.y + dy, centre.z + dz});
          if (found == cells.end()) continue;
          for (uint32_t u : found->second) {
            if (u >= best) break;  // each list is in ascending order
            if (u != e.face && trianglesShareEdge(e, u)) best = u;
          }
        }
    e.neighbour = best;
  }

  // An open edge faces a mirror of its own triangle, so it lies on the silhouette for every
  // light except one exactly in the triangle's plane.
  for (ShadowEdge& e : edges_) {
    if (e.neighbour != kNoNeighbour) continue;
    const float* n = &faceNormals_[size_t(e.face) * 3];
    const float flipped[3] = {-n[0], -n[1], -n[2]};
    e.neighbour = uint32_t(faceNormals_.size() / 3);
    faceNormals_.insert(faceNormals_.end(), flipped, flipped + 3);
  }
  facing_.assign(faceNormals_.size() / 3, 0);
}

bool ShadowVolume::appendVertex(const float* p) {
  if (size_t(volumeVertexCount_ + 1) * 3 > volumeVertices_.size()) return false;
  std::copy(p, p + 3, &volumeVertices_[size_t(volumeVertexCount_) * 3]);
  ++volumeVertexCount_;
  return true;
}

void ShadowVolume::update(int32_t caps, const float lightDir[3], const xt::Mat4& matrix) {
  if (!initialised_ || volumeVertices_.empty()) return;
  double inverse[16];
  if (!invert(matrix, inverse)) return;
  // A direction: the inverse's translation plays no part.
  float l[3];
  for (int r = 0; r < 3; ++r)
    l[r] = float(inverse[r] * lightDir[0] + inverse[4 + r] * lightDir[1] + inverse[8 + r] * lightDir[2]);
  vec3NormalizeChecked(l);

  const float apex[3] = {farDistance_ * l[0], farDistance_ * l[1], farDistance_ * l[2]};
  volumeVertexCount_ = 0;
  volumeTriangleCount_ = 0;
  appendVertex(apex);

  auto appendTriangle = [&](uint32_t a, uint32_t b, uint32_t c) {
    const size_t at = size_t(volumeTriangleCount_) * 3;
    if (at + 3 > volumeIndices_.size()) return;
    volumeIndices_[at] = uint16_t(a);
    volumeIndices_[at + 1] = uint16_t(b);
    volumeIndices_[at + 2] = uint16_t(c);
    ++volumeTriangleCount_;
  };

  const uint32_t triangleCount = this->triangleCount();
  const uint32_t entries = uint32_t(faceNormals_.size() / 3);
  for (uint32_t f = 0; f < entries; ++f) {
    const float* n = &faceNormals_[size_t(f) * 3];
    facing_[f] = n[0] * l[0] + n[1] * l[1] + n[2] * l[2] > 0.0f;
    if (caps == 1 && f < triangleCount && !facing_[f]) {
      if (size_t(volumeVertexCount_ + 3) * 3 > volumeVertices_.size()) continue;
      const uint32_t v = uint32_t(volumeVertexCount_);
      for (uint32_t k = 0; k < 3; ++k) appendVertex(position(triangles_[f * 3 + k]));
      appendTriangle(v, v + 1, v + 2);
    }
  }
  for (const ShadowEdge& e : edges_) {
    if (facing_[e.face] == facing_[e.neighbour]) continue;
    if (size_t(volumeVertexCount_ + 2) * 3 > volumeVertices_.size()) break;
    const uint32_t v = uint32_t(volumeVertexCount_);
    if (facing_[e.face]) {
      appendVertex(position(e.to));
      appendVertex(position(e.from));
    } else {
      appendVertex(position(e.from));
      appendVertex(position(e.to));
    }
    appendTriangle(v, 0, v + 1);
  }

  builtWithin_ = false;
  describeGeometry();
}

void ShadowVolume::describeGeometry() {
  SPODMesh mesh{};
  mesh.nNumVertex = uint32_t(volumeVertexCount_);
  mesh.nNumFaces = uint32_t(volumeTriangleCount_);
  mesh.nNumUVW = 0;
  CPODData::reset(mesh.sNormals);
  CPODData::reset(mesh.sTangents);
  CPODData::reset(mesh.sBinormals);
  CPODData::reset(mesh.sVtxColours);
  CPODData::reset(mesh.sBoneIdx);
  CPODData::reset(mesh.sBoneWeight);
  mesh.sFaces.eType = PodDataType::UInt16;
  mesh.sFaces.n = 1;
  mesh.sFaces.nStride = 2;
  mesh.sFaces.pData = reinterpret_cast<uint8_t*>(volumeIndices_.data());
  mesh.sFaces.nDataSize = uint32_t(volumeTriangleCount_) * 6;
  mesh.sVertex.eType = PodDataType::Float32;
  mesh.sVertex.n = 3;
  mesh.sVertex.nStride = 12;
  mesh.sVertex.pData = reinterpret_cast<uint8_t*>(volumeVertices_.data());
  mesh.sVertex.nDataSize = uint32_t(volumeVertexCount_) * 12;
  if (geometry_) {
    refillPodGeometry(geometry_.get(), mesh);
  } else {
    geometry_.reset(createPodGeometry(mesh));
  }
  geometryValid_ = true;
}

void ShadowVolume::worldSphere(const xt::Mat4& matrix, float centre[3], float* radius) const {
  const float* m = matrix.m;
  float half[3], mid[3];
  for (int k = 0; k < 3; ++k) {
    mid[k] = 0.5f * (boxMin_[k] + boxMax_[k]);
    half[k] = 0.5f * (boxMax_[k] - boxMin_[k]);
  }
  if (!initialised_ || !(half[0] >= 0.0f)) {
    std::fill(mid, mid + 3, 0.0f);
    std::fill(half, half + 3, 0.0f);
  }
  for (int r = 0; r < 3; ++r) centre[r] = m[r] * mid[0] + m[4 + r] * mid[1] + m[8 + r] * mid[2] + m[12 + r];
  // The longest axis the matrix stretches by, so a scaled node stays inside its sphere.
  float stretch = 0.0f;
  for (int c = 0; c < 3; ++c)
    stretch =
        std::max(stretch, std::sqrt(m[c * 4] * m[c * 4] + m[c * 4 + 1] * m[c * 4 + 1] + m[c * 4 + 2] * m[c * 4 + 2]));
  *radius = stretch * std::sqrt(half[0] * half[0] + half[1] * half[1] + half[2] * half[2]);
}

void ShadowVolume::updateWithin(const float lightDir[3], const xt::Mat4& matrix, float floor) {
  if (!initialised_ || volumeVertices_.empty()) return;
  float unit[3] = {lightDir[0], lightDir[1], lightDir[2]};
  if (!closed_ || !vec3NormalizeChecked(unit) || !std::isfinite(floor)) {
    update(0, lightDir, matrix);
    return;
  }
  if (builtWithin_ && geometryValid_ && builtFloor_ == floor && std::equal(matrix.m, matrix.m + 16, builtMatrix_.m))
    return;
  double inverse[16];
  if (!invert(matrix, inverse)) return;
  // The light in model space, unnormalised: a step of s along it moves a point s drawing
  // units along the light in the world, however the matrix scales.
  double e[3];
  for (int r = 0; r < 3; ++r) e[r] = inverse[r] * unit[0] + inverse[4 + r] * unit[1] + inverse[8 + r] * unit[2];
  // A model point's distance along the light in the world: dot(matrix x p, unit).
  const float* m = matrix.m;
  double g[3];
  for (int c = 0; c < 3; ++c) g[c] = m[c * 4] * unit[0] + m[c * 4 + 1] * unit[1] + m[c * 4 + 2] * unit[2];
  const double g0 = m[12] * unit[0] + m[13] * unit[1] + m[14] * unit[2];

  const uint32_t vertexCount = uint32_t(positions_.size() / 3);
  const uint32_t triangleCount = this->triangleCount();
  // Every silhouette edge a quad, every lit face a far cap.
  const size_t indicesNeeded = size_t(triangleCount) * 21;
  if (volumeIndices_.size() < indicesNeeded) volumeIndices_.resize(indicesNeeded);
  if (size_t(vertexCount) * 2 * 3 > volumeVertices_.size()) {
    if (size_t(vertexCount) * 2 > size_t(kMaxVolumeVertices)) {
      update(0, lightDir, matrix);
      return;
    }
    volumeVertices_.resize(size_t(vertexCount) * 2 * 3);
  }
  nearIndex_.assign(vertexCount, -1);
  farIndex_.assign(vertexCount, -1);
  volumeVertexCount_ = 0;
  volumeTriangleCount_ = 0;

  // A vertex already past the plane is still drawn out a little, so no face turns inside
  // out; nothing lies there to be shadowed.
  constexpr double kLeastReach = 1.0;
  auto nearOf = [&](uint32_t v) {
    if (nearIndex_[v] < 0) {
      nearIndex_[v] = volumeVertexCount_;
      appendVertex(position(v));
    }
    return uint32_t(nearIndex_[v]);
  };
  auto farOf = [&](uint32_t v) {
    if (farIndex_[v] < 0) {
      const float* p = position(v);
      const double depth = g[0] * p[0] + g[1] * p[1] + g[2] * p[2] + g0;
      const double s = std::max(double(floor) - depth, kLeastReach);
      const float moved[3] = {float(p[0] + s * e[0]), float(p[1] + s * e[1]), float(p[2] + s * e[2])};
      farIndex_[v] = volumeVertexCount_;
      appendVertex(moved);
    }
    return uint32_t(farIndex_[v]);
  };
  auto appendTriangle = [&](uint32_t a, uint32_t b, uint32_t c) {
    const size_t at = size_t(volumeTriangleCount_) * 3;
    volumeIndices_[at] = uint16_t(a);
    volumeIndices_[at + 1] = uint16_t(b);
    volumeIndices_[at + 2] = uint16_t(c);
    ++volumeTriangleCount_;
  };

  for (uint32_t f = 0; f < triangleCount; ++f) {
    const float* n = &faceNormals_[size_t(f) * 3];
    facing_[f] = n[0] * e[0] + n[1] * e[1] + n[2] * e[2] > 0.0;
  }
  // The sides: the rim of the lit faces, each of its edges once, turned as the far-reaching
  // volume turns it (from, out along the light, to). The rim is found by position, not by
  // the neighbour search, so a seam where three faces meet still leaves it closed: an edge
  // met in both directions lies inside the lit side. Each edge keeps the net count of lit
  // sides along it, one way round against the other, so such an edge comes back to zero; a
  // side whose ends weld into one point only toggles its edge.
  std::fill(rimCount_.begin(), rimCount_.end(), 0);
  for (uint32_t f = 0; f < triangleCount; ++f) {
    if (facing_[f]) continue;
    for (uint32_t side = f * 3; side < f * 3 + 3; ++side) {
      int32_t& count = rimCount_[edgeOfSide_[side]];
      count = sideTurn_[side] ? count + sideTurn_[side] : count ^ 1;
    }
  }
  for (uint32_t f = 0; f < triangleCount; ++f) {
    if (facing_[f]) continue;
    for (uint32_t k = 0; k < 3; ++k) {
      const uint32_t side = f * 3 + k;
      int32_t& count = rimCount_[edgeOfSide_[side]];
      const int32_t turn = sideTurn_[side];
      if (turn ? count * turn <= 0 : count == 0) continue;
      count = turn ? count - turn : 0;
      const uint32_t from = weld_[triangles_[side]], to = weld_[triangles_[f * 3 + (k + 1) % 3]];
      const uint32_t a = nearOf(from), b = nearOf(to);
      const uint32_t a2 = farOf(from), b2 = farOf(to);
      appendTriangle(a, a2, b2);
      appendTriangle(a, b2, b);
    }
  }
  // The far cap: the lit faces on the plane, turned to face along the light.
  for (uint32_t f = 0; f < triangleCount; ++f) {
    if (facing_[f]) continue;
    appendTriangle(farOf(weld_[triangles_[f * 3]]), farOf(weld_[triangles_[f * 3 + 2]]),
                   farOf(weld_[triangles_[f * 3 + 1]]));
  }
  builtWithin_ = true;
  builtFloor_ = floor;
  builtMatrix_ = matrix;
  describeGeometry();
}

void ShadowVolume::draw(RenderQueue& queue, const xt::Sprite* sprite, const xt::Mat4& matrix) const {
  if (!initialised_ || !geometryValid_ || volumeTriangleCount_ < 1 || !geometry_) return;
  queue.setMode(RenderMode::DepthlessOpaque);
  queue.drawMesh(geometry_.get(), sprite, matrix);
}

void ShadowVolume::releaseGeometry() { geometry_.reset(); }
