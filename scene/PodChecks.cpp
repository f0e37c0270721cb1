#include "scene/PodChecks.h"

#include <cstring>

#include "scene/PodBlocks.h"
#include "scene/ToolResource.h"

namespace pod {

namespace {

// Does the attribute hold `vertices` vertices inside its buffer, one after the other?
bool attributeFits(const SPODMesh& mesh, const CPODData& data, std::uint32_t vertices) {
  if (vertices == 0 || (!data.bInterleaved && !data.pData)) return true;
  const std::uint64_t element = podAttributeBytes(data.eType, data.n);
  if (element == 0) return true;  // nothing will be read
  // Vertices do not overlap; this also keeps the vertex count within the bytes held.
  if (vertices > 1 && data.nStride < element) return false;
  const std::uint64_t needed = static_cast<std::uint64_t>(vertices - 1) * data.nStride + element;
  std::uint64_t available = data.nDataSize;
  if (data.bInterleaved) {
    if (!mesh.pInterleaved || data.nOffset > mesh.nInterleavedSize) return false;
    available = mesh.nInterleavedSize - data.nOffset;
  }
  return needed <= available;
}

}  // namespace

bool meshIsConsistent(const SPODMesh& mesh, const MeshArrayCounts& counts) {
  if (mesh.nNumStrips > counts.strips) return false;
  const CPODData* attributes[] = {&mesh.sVertex,     &mesh.sNormals, &mesh.sTangents,  &mesh.sBinormals,
                                  &mesh.sVtxColours, &mesh.sBoneIdx, &mesh.sBoneWeight};
  for (const CPODData* a : attributes)
    if (!attributeFits(mesh, *a, mesh.nNumVertex)) return false;
  for (std::uint32_t i = 0; i < mesh.nNumUVW; ++i)
    if (!attributeFits(mesh, mesh.psUVW[i], mesh.nNumVertex)) return false;
  // A mesh with vertices has positions, and one with triangles has their indices.
  if (mesh.nNumVertex > 0 && (mesh.sVertex.n == 0 || !mesh.dataOf(mesh.sVertex))) return false;
  const std::uint64_t indices = mesh.indexCount();
  if (indices > 0) {
    const std::uint8_t* faces = mesh.dataOf(mesh.sFaces);
    const std::uint32_t size = podDataTypeSize(mesh.sFaces.eType);
    if (!faces || size == 0 || indices * size > mesh.sFaces.nDataSize) return false;
    if (mesh.sFaces.eType == PodDataType::UInt16) {
      for (std::uint64_t i = 0; i < indices; ++i) {
        std::uint32_t index = 0;
        readVertexIndex(&index, faces + 2 * i, PodDataType::UInt16);
        if (index >= mesh.nNumVertex) return false;
      }
    }
  }
  const CToolBoneBatches& b = mesh.sBoneBatches;
  if (b.nBatchCnt < 0 || b.nBatchBoneMax < 0) return false;
  if (b.nBatchCnt > 0) {
    const std::uint64_t bones = static_cast<std::uint64_t>(b.nBatchCnt) * static_cast<std::uint64_t>(b.nBatchBoneMax);
    if (counts.batches < bones || counts.batchBoneCounts < static_cast<std::uint32_t>(b.nBatchCnt) ||
        counts.batchOffsets < static_cast<std::uint32_t>(b.nBatchCnt))
      return false;
  }
  return true;
}

namespace {

// Are the `frames` keys of one kind inside its arrays?
bool keysInside(bool animated, std::uint32_t frames, std::uint32_t k, const std::uint32_t* indices,
                std::uint32_t indexCount, const float* keys, std::uint32_t keyCount) {
  // An index array holds one entry per frame, whatever the flags say: copies and the
  // writer take that many.
  if (indices && indexCount < frames) return false;
  if (!keys) return true;  // no keys: the kind stands at its identity
  if (!animated) return keyCount >= k;
  if (indices) {
    for (std::uint32_t f = 0; f < frames; ++f)
      if (static_cast<std::uint64_t>(indices[f]) + k > keyCount) return false;
    return true;
  }
  return static_cast<std::uint64_t>(frames) * k <= keyCount;
}

}  // namespace

bool sceneIsConsistent(const PodScene& scene, const SceneCounts& counts) {
  if (scene.meshNodeCount > scene.nodeCount) return false;
  // Even a scene without animation reads its first key.
  const std::uint32_t frames = scene.frameCount ? scene.frameCount : 1;
  for (std::uint32_t i = 0; i < scene.nodeCount; ++i) {
    const PodNode& n = scene.nodes[i];
    if (i < scene.meshNodeCount && (n.objectIndex < 0 || static_cast<std::uint32_t>(n.objectIndex) >= scene.meshCount))
      return false;
    if (n.materialIndex >= 0 && static_cast<std::uint32_t>(n.materialIndex) >= scene.materialCount) return false;
    if (n.parentIndex >= 0 && static_cast<std::uint32_t>(n.parentIndex) >= scene.nodeCount) return false;
    const NodeArrayCounts& c = counts.nodeArrays[i];
    const std::uint32_t f = n.animationFlags;
    if (!keysInside(f & kPodAnimPosition, frames, 3, n.positionIndices, c.positionIndices, n.positions, c.positions) ||
        !keysInside(f & kPodAnimRotation, frames, 4, n.rotationIndices, c.rotationIndices, n.rotations, c.rotations) ||
        !keysInside(f & kPodAnimScale, frames, 7, n.scaleIndices, c.scaleIndices, n.scales, c.scales) ||
        !keysInside(f & kPodAnimMatrix, frames, 16, n.matrixIndices, c.matrixIndices, n.matrices, c.matrices))
      return false;
  }
  // Parent chains must end at a root: walk each chain once, marking nodes on the current
  // walk; meeting one of them again is a cycle.
  std::vector<std::uint8_t> state(scene.nodeCount, 0);  // 0 unseen, 1 on this walk, 2 ends at a root
  std::vector<std::uint32_t> walk;
  for (std::uint32_t start = 0; start < scene.nodeCount; ++start) {
    walk.clear();
    std::int32_t at = static_cast<std::int32_t>(start);
    while (at >= 0 && state[at] != 2) {
      if (state[at] == 1) return false;
      state[at] = 1;
      walk.push_back(static_cast<std::uint32_t>(at));
      at = scene.nodes[at].parentIndex;
    }
    for (std::uint32_t w : walk) state[w] = 2;
  }
  for (std::uint32_t i = 0; i < scene.cameraCount; ++i) {
    const PodCamera& c = scene.cameras[i];
    if (c.targetIndex >= 0 && static_cast<std::uint32_t>(c.targetIndex) >= scene.nodeCount) return false;
    if (c.fieldOfViewKeys && counts.cameraKeys[i] < frames) return false;
  }
  for (std::uint32_t i = 0; i < scene.materialCount; ++i) {
    const std::int32_t t = scene.materials[i].textureIndex;
    if (t >= 0 && static_cast<std::uint32_t>(t) >= scene.textureCount) return false;
  }
  return true;
}

// The built-in static values (no movement, no turn, unit scale) are floats, while
// everything read from a fixed-point file is 16.16 until the whole scene is converted.
// Storing the built-in values in fixed point too makes that conversion give them back
// unchanged instead of reading float bits as fixed point.
void defaultsToFixed(PodScene& scene, const SceneCounts& counts) {
  for (std::uint32_t i = 0; i < scene.nodeCount; ++i) {
    PodNode& n = scene.nodes[i];
    const std::uint32_t defaulted = counts.nodeArrays[i].defaulted;
    struct {
      std::uint32_t flag;
      float* keys;
      std::uint32_t floats;
    } kinds[3] = {{kPodAnimPosition, n.positions, 3}, {kPodAnimRotation, n.rotations, 4}, {kPodAnimScale, n.scales, 7}};
    for (const auto& kind : kinds) {
      if (!(defaulted & kind.flag) || !kind.keys) continue;
      for (std::uint32_t f = 0; f < kind.floats; ++f) {
        const auto fixed = static_cast<std::int32_t>(kind.keys[f] * 65536.0f);  // 0 or 1 only
        std::memcpy(&kind.keys[f], &fixed, sizeof fixed);
      }
    }
  }
}

}  // namespace pod
