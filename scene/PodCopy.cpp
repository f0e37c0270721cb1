// Scenes that come from elsewhere than a file: read from a memory image, sharing another
// scene's arrays, deep copies of another scene, or static copies of it at one frame.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "scene/PodMeshTools.h"
#include "scene/PodScene.h"
#include "scene/ToolResource.h"

namespace {

// A malloc'd copy of `bytes` bytes; null for no source or nothing to copy (and when the
// allocation fails, which leaves that array empty in the copy).
void* duplicate(const void* source, std::uint64_t bytes) {
  if (!source || bytes == 0 || bytes > SIZE_MAX) return nullptr;
  void* copy = std::malloc(static_cast<std::size_t>(bytes));
  if (copy) std::memcpy(copy, source, static_cast<std::size_t>(bytes));
  return copy;
}

template <typename T>
T* duplicateArray(const T* source, std::uint64_t count) {
  if (count > UINT64_MAX / sizeof(T)) return nullptr;
  return static_cast<T*>(duplicate(source, count * sizeof(T)));
}

char* duplicateText(const char* text) {
  return text ? static_cast<char*>(duplicate(text, std::strlen(text) + 1)) : nullptr;
}

// An attribute with its own buffer gets a copy of it; one that sits in the interleaved
// block keeps its offset into the copied block.
void copyData(CPODData& to, const CPODData& from) {
  to = from;
  to.pData = nullptr;
  to.nDataSize = 0;
  if (from.bInterleaved || !from.pData) return;
  to.pData = static_cast<std::uint8_t*>(duplicate(from.pData, from.nDataSize));
  if (to.pData) to.nDataSize = from.nDataSize;
}

void copyMesh(SPODMesh& to, const SPODMesh& from) {
  std::memset(&to, 0, sizeof to);
  to.nNumVertex = from.nNumVertex;
  to.nNumFaces = from.nNumFaces;
  to.ePrimitiveType = from.ePrimitiveType;
  to.mUnpackMatrix = from.mUnpackMatrix;
  if (from.pInterleaved) {
    to.pInterleaved = static_cast<std::uint8_t*>(duplicate(from.pInterleaved, from.nInterleavedSize));
    if (to.pInterleaved) to.nInterleavedSize = from.nInterleavedSize;
  }
  copyData(to.sFaces, from.sFaces);
  copyData(to.sVertex, from.sVertex);
  copyData(to.sNormals, from.sNormals);
  copyData(to.sTangents, from.sTangents);
  copyData(to.sBinormals, from.sBinormals);
  copyData(to.sVtxColours, from.sVtxColours);
  copyData(to.sBoneIdx, from.sBoneIdx);
  copyData(to.sBoneWeight, from.sBoneWeight);
  if (from.psUVW && from.nNumUVW) {
    to.psUVW = static_cast<CPODData*>(std::calloc(from.nNumUVW, sizeof(CPODData)));
    if (to.psUVW) {
      to.nNumUVW = from.nNumUVW;
      for (std::uint32_t i = 0; i < from.nNumUVW; ++i) copyData(to.psUVW[i], from.psUVW[i]);
    }
  }
  if (from.pnStripLength && from.nNumStrips) {
    to.pnStripLength = duplicateArray(from.pnStripLength, from.nNumStrips);
    if (to.pnStripLength) to.nNumStrips = from.nNumStrips;
  }
  const CToolBoneBatches& b = from.sBoneBatches;
  CToolBoneBatches& c = to.sBoneBatches;
  c.nBatchBoneMax = b.nBatchBoneMax;
  if (b.nBatchCnt > 0 && b.nBatchBoneMax >= 0) {
    const auto batches = static_cast<std::uint64_t>(b.nBatchCnt);
    c.pnBatches = duplicateArray(b.pnBatches, batches * static_cast<std::uint64_t>(b.nBatchBoneMax));
    c.pnBatchBoneCnt = duplicateArray(b.pnBatchBoneCnt, batches);
    c.pnBatchOffset = duplicateArray(b.pnBatchOffset, batches);
    c.nBatchCnt = b.nBatchCnt;
  }
}

void copyNode(PodNode& to, const PodNode& from, std::uint32_t frames) {
  to = from;
  to.name = duplicateText(from.name);
  const std::uint32_t f = from.animationFlags;
  to.positionIndices = duplicateArray(from.positionIndices, from.positionIndices ? frames : 0);
  to.positions =
      duplicateArray(from.positions, podKeyFloatCount(from.positionIndices, f & kPodAnimPosition, frames, 3));
  to.rotationIndices = duplicateArray(from.rotationIndices, from.rotationIndices ? frames : 0);
  to.rotations =
      duplicateArray(from.rotations, podKeyFloatCount(from.rotationIndices, f & kPodAnimRotation, frames, 4));
  to.scaleIndices = duplicateArray(from.scaleIndices, from.scaleIndices ? frames : 0);
  to.scales = duplicateArray(from.scales, podKeyFloatCount(from.scaleIndices, f & kPodAnimScale, frames, 7));
  to.matrixIndices = duplicateArray(from.matrixIndices, from.matrixIndices ? frames : 0);
  to.matrices = duplicateArray(from.matrices, podKeyFloatCount(from.matrixIndices, f & kPodAnimMatrix, frames, 16));
}

void copyMaterial(PodMaterial& to, const PodMaterial& from) {
  to = from;
  to.name = duplicateText(from.name);
  to.effectFile = duplicateText(from.effectFile);
  to.effectName = duplicateText(from.effectName);
}

// A zero-filled array of `count` records, or null (and a count of 0) when there is
// nothing to copy or no memory for it.
template <typename T>
T* newRecords(const T* source, std::uint32_t count, std::uint32_t& countOut) {
  countOut = 0;
  if (!source || count == 0) return nullptr;
  auto* records = static_cast<T*>(std::calloc(count, sizeof(T)));
  if (records) countOut = count;
  return records;
}

}  // namespace

std::uint32_t PodScene::readFromMemory(const void* data, std::uint32_t size, char* optionsBuffer,
                                       std::uint32_t optionsSize, char* historyBuffer, std::uint32_t historySize) {
  if (!data && size) return 1;
  CSourceStream stream;
  if (!stream.openMemory(data, size)) return 1;
  return ReadPOD(*this, stream, optionsBuffer, optionsSize, historyBuffer, historySize);
}

std::uint32_t PodScene::shareFrom(const PodScene& source) {
  if (&source == this) return frameCache ? 0 : initFrameCache();
  destroy();
  for (int i = 0; i < 3; ++i) {
    backgroundColour[i] = source.backgroundColour[i];
    ambientColour[i] = source.ambientColour[i];
  }
  cameraCount = source.cameraCount;
  cameras = source.cameras;
  lightCount = source.lightCount;
  lights = source.lights;
  meshCount = source.meshCount;
  meshes = source.meshes;
  nodeCount = source.nodeCount;
  meshNodeCount = source.meshNodeCount;
  nodes = source.nodes;
  textureCount = source.textureCount;
  textures = source.textures;
  materialCount = source.materialCount;
  materials = source.materials;
  frameCount = source.frameCount;
  flags = source.flags;
  if (initFrameCache() != 0) {
    // Without a cache destroy() would take the arrays for this scene's own.
    zero();
    return 1;
  }
  frameCache->notOwned = 1;
  return 0;
}

void PodScene::copyFrom(const PodScene& source) {
  if (&source == this) return;
  destroy();
  for (int i = 0; i < 3; ++i) {
    backgroundColour[i] = source.backgroundColour[i];
    ambientColour[i] = source.ambientColour[i];
  }
  frameCount = source.frameCount;
  flags = source.flags;
  // Frame 0 is read even when the scene is not animated, so its keys always come along.
  const std::uint32_t frames = source.frameCount ? source.frameCount : 1;

  cameras = newRecords(source.cameras, source.cameraCount, cameraCount);
  for (std::uint32_t i = 0; i < cameraCount; ++i) {
    cameras[i] = source.cameras[i];
    cameras[i].fieldOfViewKeys =
        duplicateArray(source.cameras[i].fieldOfViewKeys, source.cameras[i].fieldOfViewKeys ? frames : 0);
  }
  lights = newRecords(source.lights, source.lightCount, lightCount);
  for (std::uint32_t i = 0; i < lightCount; ++i) lights[i] = source.lights[i];
  meshes = newRecords(source.meshes, source.meshCount, meshCount);
  for (std::uint32_t i = 0; i < meshCount; ++i) copyMesh(meshes[i], source.meshes[i]);
  nodes = newRecords(source.nodes, source.nodeCount, nodeCount);
  meshNodeCount = nodes ? source.meshNodeCount : 0;
  for (std::uint32_t i = 0; i < nodeCount; ++i) copyNode(nodes[i], source.nodes[i], frames);
  textures = newRecords(source.textures, source.textureCount, textureCount);
  for (std::uint32_t i = 0; i < textureCount; ++i) textures[i].name = duplicateText(source.textures[i].name);
  materials = newRecords(source.materials, source.materialCount, materialCount);
  for (std::uint32_t i = 0; i < materialCount; ++i) copyMaterial(materials[i], source.materials[i]);
  initFrameCache();
}

// ---- Flattening into a static scene ---------------------------------------------------------

namespace {

// The attributes that carry directions or places and so move with the node.
constexpr int kMovingAttributes = 4;

CPODData SPODMesh::*const kMoving[kMovingAttributes] = {&SPODMesh::sVertex, &SPODMesh::sNormals, &SPODMesh::sTangents,
                                                        &SPODMesh::sBinormals};

bool isInterleaved(const SPODMesh& mesh) {
  if (mesh.pInterleaved) return true;
  for (const CPODData* d : {&mesh.sFaces, &mesh.sVertex, &mesh.sNormals, &mesh.sTangents, &mesh.sBinormals,
                            &mesh.sVtxColours, &mesh.sBoneIdx, &mesh.sBoneWeight})
    if (d->bInterleaved) return true;
  for (std::uint32_t i = 0; mesh.psUVW && i < mesh.nNumUVW; ++i)
    if (mesh.psUVW[i].bInterleaved) return true;
  return false;
}

// Components one vertex of the attribute holds (a packed unit spreads into its parts).
std::uint32_t componentsOf(const CPODData& data) {
  const std::uint32_t c = podDataTypeComponents(data.eType) * data.n;
  return c < 4 ? c : 4;
}

// Does the attribute's own buffer hold `vertices` vertices one stride apart?
bool holdsVertices(const CPODData& data, std::uint32_t vertices) {
  if (vertices == 0 || !data.pData) return true;
  const std::uint64_t element = podAttributeBytes(data.eType, data.n);
  if (vertices > 1 && data.nStride < element) return false;
  return static_cast<std::uint64_t>(vertices - 1) * data.nStride + element <= data.nDataSize;
}

// The matrix that carries directions along with `m`: the transpose of the inverse of its
// turning part (translation and fourth column cleared).
ToolMATRIXf directionMatrix(const ToolMATRIXf& m) {
  ToolMATRIXf turn = m;
  turn.f[3] = turn.f[7] = turn.f[11] = 0.0f;
  turn.f[12] = turn.f[13] = turn.f[14] = 0.0f;
  turn.f[15] = 1.0f;
  ToolMATRIXf inverse;
  matrixIdentity(inverse);  // a flat matrix leaves directions as they are
  matrixInverse(inverse, turn);
  ToolMATRIXf out;
  matrixTranspose(out, inverse);
  return out;
}

// Which bone batch moves each vertex: the first batch with a triangle that names it. A
// vertex no triangle names goes with the first batch. Only 16-bit indices can be read.
std::vector<std::int32_t> batchOfVertices(const SPODMesh& mesh) {
  std::vector<std::int32_t> batchOf(mesh.nNumVertex, -1);
  const CToolBoneBatches& b = mesh.sBoneBatches;
  const std::uint64_t indices = mesh.indexCount();
  const std::uint8_t* faces = mesh.dataOf(mesh.sFaces);
  if (faces && mesh.sFaces.eType == PodDataType::UInt16 && indices * 2 <= mesh.sFaces.nDataSize) {
    // The three indices of each triangle in list order: a strip of L triangles puts
    // indices j, j + 1 and j + 2 into its triangle j.
    std::vector<std::uint64_t> firstIndex;
    if (mesh.nNumStrips && mesh.pnStripLength) {
      std::uint64_t at = 0;
      for (std::uint32_t s = 0; s < mesh.nNumStrips; ++s) {
        for (std::uint32_t j = 0; j < mesh.pnStripLength[s]; ++j) firstIndex.push_back(at + j);
        at += std::uint64_t(mesh.pnStripLength[s]) + 2;
      }
    } else {
      for (std::uint64_t t = 0; t < indices / 3; ++t) firstIndex.push_back(3 * t);
    }
    const auto triangles = static_cast<std::int64_t>(firstIndex.size());
    for (std::int32_t batch = 0; batch < b.nBatchCnt; ++batch) {
      const std::int64_t from = std::clamp<std::int64_t>(b.pnBatchOffset[batch], 0, triangles);
      const std::int64_t to =
          batch + 1 < b.nBatchCnt ? std::clamp<std::int64_t>(b.pnBatchOffset[batch + 1], from, triangles) : triangles;
      for (std::int64_t t = from; t < to; ++t) {
        for (std::uint64_t corner = 0; corner < 3; ++corner) {
          std::uint32_t v = 0;
          readVertexIndex(&v, faces + 2 * (firstIndex[std::size_t(t)] + corner), PodDataType::UInt16);
          if (v < mesh.nNumVertex && batchOf[v] < 0) batchOf[v] = batch;
        }
      }
    }
  }
  for (std::int32_t& batch : batchOf)
    if (batch < 0) batch = 0;
  return batchOf;
}

// Positions, normals, tangents and binormals of `mesh` (a copy of `source`) become float
// arrays moved into world space for the scene's current frame. False when a buffer does
// not hold the mesh's vertices or memory runs out.
bool moveIntoWorld(PodScene& scene, const PodNode& meshNode, const SPODMesh& source, SPODMesh& mesh) {
  const std::uint32_t vertices = source.nNumVertex;
  for (CPODData SPODMesh::*attribute : kMoving)
    if (!holdsVertices(source.*attribute, vertices)) return false;

  ToolMATRIXf world;
  scene.worldMatrix(world, meshNode);
  const ToolMATRIXf worldDirection = directionMatrix(world);

  // Every bone's matrices, batch by batch; a bone that names no node moves nothing.
  const CToolBoneBatches& batches = source.sBoneBatches;
  const bool skinned = batches.nBatchCnt > 0 && batches.pnBatches && batches.pnBatchBoneCnt && batches.pnBatchOffset &&
                       batches.nBatchBoneMax > 0 && source.sBoneIdx.pData && source.sBoneWeight.pData;
  if (skinned && (!holdsVertices(source.sBoneIdx, vertices) || !holdsVertices(source.sBoneWeight, vertices)))
    return false;
  std::vector<std::vector<ToolMATRIXf>> bonePlace, boneDirection;
  std::vector<std::vector<bool>> boneKnown;
  std::vector<std::int32_t> batchOf;
  if (skinned) {
    for (std::int32_t b = 0; b < batches.nBatchCnt; ++b) {
      const std::int32_t count = std::clamp(batches.pnBatchBoneCnt[b], 0, batches.nBatchBoneMax);
      bonePlace.emplace_back();
      boneDirection.emplace_back();
      boneKnown.emplace_back();
      for (std::int32_t k = 0; k < count; ++k) {
        const std::int32_t node =
            batches.pnBatches[std::size_t(b) * std::size_t(batches.nBatchBoneMax) + std::size_t(k)];
        const bool known = node >= 0 && std::uint32_t(node) < scene.nodeCount;
        ToolMATRIXf m;
        matrixIdentity(m);
        if (known) scene.boneMatrix(m, meshNode, scene.nodes[node]);
        bonePlace.back().push_back(m);
        boneDirection.back().push_back(directionMatrix(m));
        boneKnown.back().push_back(known);
      }
    }
    batchOf = batchOfVertices(source);
  }

  for (int a = 0; a < kMovingAttributes; ++a) {
    const CPODData& from = source.*kMoving[a];
    CPODData& to = mesh.*kMoving[a];
    if (!from.pData || from.n == 0) continue;
    const std::uint32_t components = componentsOf(from);
    CPODData moved = from;
    moved.eType = PodDataType::Float32;
    moved.n = components;
    moved.nStride = 4 * components;
    const std::uint64_t bytes = std::uint64_t(vertices) * moved.nStride;
    if (bytes > UINT32_MAX) return false;
    moved.nDataSize = std::uint32_t(bytes);
    moved.pData = nullptr;
    if (moved.nDataSize) {
      moved.pData = static_cast<std::uint8_t*>(std::calloc(moved.nDataSize, 1));
      if (!moved.pData) return false;
    }
    // Read every component: a packed unit reads its word whatever the count.
    CPODData reading = from;
    reading.n = components;
    const bool isPlace = a == 0;
    for (std::uint32_t v = 0; v < vertices; ++v) {
      float index[4], weight[4], kept[4], keptWeight[4];
      int bones = 0;
      std::int32_t batch = 0;
      if (skinned) {
        batch = batchOf[v];
        readVertexValue(index, source.sBoneIdx.pData + std::size_t(v) * source.sBoneIdx.nStride, source.sBoneIdx.eType,
                        int(source.sBoneIdx.n));
        readVertexValue(weight, source.sBoneWeight.pData + std::size_t(v) * source.sBoneWeight.nStride,
                        source.sBoneWeight.eType, int(source.sBoneWeight.n));
        const int named = int(std::min(componentsOf(source.sBoneIdx), componentsOf(source.sBoneWeight)));
        const auto& known = boneKnown[std::size_t(batch)];
        for (int k = 0; k < named; ++k) {
          // A bone outside the batch would read past its matrices, and one without weight
          // adds nothing: both are left out.
          if (!(index[k] >= 0.0f) || index[k] >= float(known.size()) || !known[std::size_t(index[k])]) continue;
          if (weight[k] == 0.0f) continue;
          kept[bones] = index[k];
          keptWeight[bones] = weight[k];
          ++bones;
        }
      }
      if (bones > 0) {
        const auto& matrices = isPlace ? bonePlace[std::size_t(batch)] : boneDirection[std::size_t(batch)];
        transformVertexData(reading, moved, v, matrices.data(), kept, keptWeight, bones, !isPlace);
      } else {
        transformVertexData(reading, moved, v, isPlace ? &world : &worldDirection, nullptr, nullptr, 0, !isPlace);
      }
    }
    to.freeBuffer();
    to = moved;
  }
  return true;
}

}  // namespace

std::uint32_t PodScene::flattenToStatic(PodScene& out) {
  if (&out == this) return 1;  // the scene would be freed before it was read
  out.destroy();
  for (std::uint32_t i = 0; i < meshNodeCount && i < nodeCount; ++i) {
    const std::int32_t m = nodes[i].objectIndex;
    if (m < 0 || std::uint32_t(m) >= meshCount || isInterleaved(meshes[m])) return 1;
  }
  for (int i = 0; i < 3; ++i) {
    out.backgroundColour[i] = backgroundColour[i];
    out.ambientColour[i] = ambientColour[i];
  }
  out.frameCount = 0;
  out.flags = flags;
  auto fail = [&out]() {
    out.destroy();
    return 1u;
  };

  out.nodes = newRecords(nodes, nodeCount, out.nodeCount);
  if (nodeCount && !out.nodes) return fail();
  out.meshNodeCount = std::min(meshNodeCount, nodeCount);
  out.meshes = newRecords(meshes, out.meshNodeCount, out.meshCount);
  if (out.meshNodeCount && !out.meshes) return fail();
  for (std::uint32_t i = 0; i < out.nodeCount; ++i) {
    const PodNode& from = nodes[i];
    PodNode& to = out.nodes[i];
    to.name = duplicateText(from.name);
    to.materialIndex = from.materialIndex;
    to.objectIndex = from.objectIndex;
    // Every node stands in world space now: a parent would move it a second time.
    to.parentIndex = -1;
    to.animationFlags = 0;
    if (from.name && !to.name) return fail();
    if (i < out.meshNodeCount) {
      to.objectIndex = static_cast<std::int32_t>(i);
      const SPODMesh& source = meshes[from.objectIndex];
      SPODMesh& mesh = out.meshes[i];
      copyMesh(mesh, source);
      mesh.sBoneBatches.release();
      mesh.sBoneBatches.nBatchBoneMax = 0;
      CPODData::reset(mesh.sBoneIdx);
      CPODData::reset(mesh.sBoneWeight);
      if (!moveIntoWorld(*this, from, source, mesh)) return fail();
    } else {
      to.matrices = static_cast<float*>(std::malloc(sizeof(ToolMATRIXf::f)));
      if (!to.matrices) return fail();
      const ToolMATRIXf world = worldMatrix(from);
      std::memcpy(to.matrices, world.f, sizeof world.f);
    }
  }

  out.cameras = newRecords(cameras, cameraCount, out.cameraCount);
  for (std::uint32_t i = 0; i < out.cameraCount; ++i) {
    // One frame is left: the camera keeps the view it has now.
    out.cameras[i] = cameras[i];
    out.cameras[i].fieldOfView = cameraFieldOfView(cameras[i]);
    out.cameras[i].fieldOfViewKeys = nullptr;
  }
  out.lights = newRecords(lights, lightCount, out.lightCount);
  for (std::uint32_t i = 0; i < out.lightCount; ++i) out.lights[i] = lights[i];
  out.textures = newRecords(textures, textureCount, out.textureCount);
  for (std::uint32_t i = 0; i < out.textureCount; ++i) out.textures[i].name = duplicateText(textures[i].name);
  out.materials = newRecords(materials, materialCount, out.materialCount);
  for (std::uint32_t i = 0; i < out.materialCount; ++i) copyMaterial(out.materials[i], materials[i]);
  if (out.initFrameCache() != 0) return fail();
  return 0;
}
