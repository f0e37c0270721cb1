// Scenes that come from elsewhere than a file: read from a memory image, sharing another
// scene's arrays, or deep copies of another scene.
#include <cstdlib>
#include <cstring>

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
