/*
 * Implements the in-memory POD scene: freeing its arrays with std::free, looking up and blending
 * keys per frame, building node local and world matrices, caching world matrices per node, and
 * computing bone matrices, camera and light placement, and conversion between 16.16 fixed point
 * and float. setFrame writes the frame, its integer part and its blend fraction into the frame
 * cache. keyFrames clamps these to the scene's frames, keyPair turns them into key pointers, and
 * the scaling, rotation and translation builders blend those keys before transformationMatrix
 * combines them. computeWorldMatrix multiplies that local matrix up the parent chain, and
 * worldMatrix serves the result from the cache by node index and frame stamp. Without a frame
 * cache setFrame does nothing and every query reads frame 0, so initFrameCache must run before
 * animation has any effect.
 */
#include "scene/PodScene.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "scene/ToolResource.h"

namespace {

// Floats in one key of each kind; without an index array, frame f's key starts at f times this
// count.
constexpr std::uint32_t kPositionFloats = 3;
constexpr std::uint32_t kRotationFloats = 4;
// Scale keys take seven floats each, of which only the first three are read.
constexpr std::uint32_t kScaleFloats = 7;
constexpr std::uint32_t kMatrixFloats = 16;

// Pointers freed directly here are not reset; destroy frees the mesh array right after and zero
// clears the scene, so the record is not read again.
void freeMesh(SPODMesh& mesh) {
  mesh.sFaces.freeBuffer();
  std::free(mesh.pnStripLength);
  std::free(mesh.pInterleaved);
  // Attributes that sit in the interleaved block hold no buffer of their own; the flag
  // says which, so a mesh that mixes both forms frees every buffer it has.
  for (CPODData* d : {&mesh.sVertex, &mesh.sNormals, &mesh.sTangents, &mesh.sBinormals, &mesh.sVtxColours,
                      &mesh.sBoneIdx, &mesh.sBoneWeight})
    d->freeBuffer();
  // UVW channels are freed one by one before their array, and only when the array exists.
  if (mesh.psUVW)
    for (std::uint32_t i = 0; i < mesh.nNumUVW; ++i) mesh.psUVW[i].freeBuffer();
  std::free(mesh.psUVW);
  mesh.sBoneBatches.release();
}

// Frees every string and key array of the node; like freeMesh it leaves the freed pointers for
// destroy to discard with the node array.
void freeNode(PodNode& node) {
  std::free(node.name);
  std::free(node.positionIndices);
  std::free(node.positions);
  std::free(node.rotationIndices);
  std::free(node.rotations);
  std::free(node.scaleIndices);
  std::free(node.scales);
  std::free(node.matrixIndices);
  std::free(node.matrices);
  node.animationFlags = 0;
}

// The key of `frame`: through the index array when there is one, else packed K floats apart.
const float* keyAt(const std::uint32_t* indices, const float* keys, std::uint32_t frame, std::uint32_t k) {
  // Example: with no index array, frame 3 of rotation keys (k = 4) starts at float 12; with an
  // index array the entry itself is that float offset.
  return indices ? keys + indices[frame] : keys + static_cast<std::size_t>(frame) * k;
}

// Each float slot is treated as holding either a float or the bits of a 16.16 int32. To float,
// int32 98304 becomes 98304 / 65536 = 1.5; the other way, 1.5 times 65536 goes through
// truncateToInt32 to 98304 and its bits are stored back. memcpy moves the bits without breaking
// aliasing rules. A null array converts nothing.
void convertValues(float* values, std::uint64_t count, bool toFloat) {
  if (!values) return;
  for (std::uint64_t i = 0; i < count; ++i) {
    if (toFloat) {
      std::int32_t fixed;
      std::memcpy(&fixed, &values[i], sizeof fixed);
      values[i] = static_cast<float>(fixed) * (1.0f / 65536.0f);
    } else {
      const std::int32_t fixed = truncateToInt32(values[i] * 65536.0f);
      std::memcpy(&values[i], &fixed, sizeof fixed);
    }
  }
}

}  // namespace

// Example: indices {0, 4, 8} over 3 frames with k = 4 give 8 + 4 = 12 floats, the end of the last
// key; without indices, 3 frames of position keys give 3 x 3 = 9. The 64-bit result keeps large
// frame counts from wrapping.
std::uint64_t podKeyFloatCount(const std::uint32_t* indices, bool animated, std::uint32_t frameCount, std::uint32_t k) {
  if (!animated) return k;
  if (indices) {
    if (frameCount == 0) return k;
    std::uint32_t largest = 0;
    for (std::uint32_t f = 0; f < frameCount; ++f)
      if (indices[f] > largest) largest = indices[f];
    return static_cast<std::uint64_t>(largest) + k;
  }
  return static_cast<std::uint64_t>(frameCount) * k;
}

// Nulling pData and the size makes a second call harmless, since freeing null does nothing.
void CPODData::freeBuffer() {
  std::free(pData);
  pData = nullptr;
  nDataSize = 0;
}

// freeBuffer frees only pData, never the mesh's interleaved block, so resetting an interleaved
// attribute leaves the block intact.
void CPODData::reset(CPODData& data) {
  data.eType = PodDataType::Float32;
  data.n = 0;
  data.nStride = 0;
  data.freeBuffer();
  data.nOffset = 0;
  data.bInterleaved = false;
}

// The arrays are nulled and the count zeroed so a repeated release frees nothing twice;
// nBatchBoneMax keeps its value.
void CToolBoneBatches::release() {
  std::free(pnBatches);
  std::free(pnBatchBoneCnt);
  std::free(pnBatchOffset);
  pnBatches = pnBatchBoneCnt = pnBatchOffset = nullptr;
  nBatchCnt = 0;
}

// An interleaved attribute whose offset lies past nInterleavedSize, or a mesh with no block,
// answers null rather than a pointer outside it.
std::uint8_t* SPODMesh::dataOf(const CPODData& data) const {
  if (!data.bInterleaved) return data.pData;
  if (!pInterleaved || data.nOffset > nInterleavedSize) return nullptr;
  return pInterleaved + data.nOffset;
}

std::uint64_t SPODMesh::indexCount() const {
  // Example: strips of 4 and 2 triangles need (4 + 2) + (2 + 2) = 10 indices; without strips, 5
  // faces need 15. The 3ull keeps the product from wrapping at 32 bits.
  if (nNumStrips == 0 || !pnStripLength) return 3ull * nNumFaces;
  std::uint64_t count = 0;
  for (std::uint32_t i = 0; i < nNumStrips; ++i) count += static_cast<std::uint64_t>(pnStripLength[i]) + 2;
  return count;
}

PodScene::PodScene() { zero(); }

PodScene::~PodScene() { destroy(); }

// Only clears fields and frees nothing; it runs on construction and at the end of destroy, once
// everything owned has been freed.
void PodScene::zero() {
  for (float& v : backgroundColour) v = 0.0f;
  for (float& v : ambientColour) v = 0.0f;
  cameraCount = lightCount = meshCount = nodeCount = meshNodeCount = textureCount = materialCount = 0;
  cameras = nullptr;
  lights = nullptr;
  meshes = nullptr;
  nodes = nullptr;
  textures = nullptr;
  materials = nullptr;
  frameCount = 0;
  flags = 0;
  frameCache = nullptr;
}

std::uint32_t PodScene::readFromFile(const char* fileName, char* optionsBuffer, std::uint32_t optionsSize,
                                     char* historyBuffer, std::uint32_t historySize) {
  CSourceStream stream;
  // A file that cannot be opened answers 1 without calling the reader.
  if (!stream.openFile(fileName)) return 1;
  return ReadPOD(*this, stream, optionsBuffer, optionsSize, historyBuffer, historySize);
}

void PodScene::destroy() {
  // A scene that shares another scene's arrays frees only its own cache. Anything else
  // is freed whether or not a cache was ever built, so a half-read scene leaks nothing.
  const bool owned = !(frameCache && frameCache->notOwned);
  if (owned) {
    if (cameras)
      for (std::uint32_t i = 0; i < cameraCount; ++i) std::free(cameras[i].fieldOfViewKeys);
    std::free(cameras);
    std::free(lights);
    if (materials) {
      for (std::uint32_t i = 0; i < materialCount; ++i) {
        std::free(materials[i].name);
        std::free(materials[i].effectFile);
        std::free(materials[i].effectName);
      }
    }
    std::free(materials);
    if (meshes)
      for (std::uint32_t i = 0; i < meshCount; ++i) freeMesh(meshes[i]);
    std::free(meshes);
    if (nodes)
      for (std::uint32_t i = 0; i < nodeCount; ++i) freeNode(nodes[i]);
    std::free(nodes);
    if (textures)
      for (std::uint32_t i = 0; i < textureCount; ++i) std::free(textures[i].name);
    std::free(textures);
  }
  // The cache itself always belongs to this scene, shared or not.
  if (frameCache) {
    delete[] frameCache->stamps;
    delete[] frameCache->current;
    delete[] frameCache->frameZero;
    delete frameCache;
  }
  // Clearing the pointers here is what drops a shared scene's borrowed arrays without freeing
  // them.
  zero();
}

// Any existing cache is dropped first, so on failure the scene has none at all and every query
// falls back to frame 0.
std::uint32_t PodScene::initFrameCache() {
  if (frameCache) {
    delete[] frameCache->stamps;
    delete[] frameCache->current;
    delete[] frameCache->frameZero;
    delete frameCache;
    frameCache = nullptr;
  }
  // Value-initialisation starts the cache at frame 0, blend 0 and notOwned 0. With nodeCount 0 the
  // array allocations still succeed and the cache is simply empty.
  auto* cache = new (std::nothrow) PodFrameCache{};
  if (!cache) return 1;
  cache->stamps = new (std::nothrow) float[nodeCount]();
  cache->current = new (std::nothrow) ToolMATRIXf[nodeCount]();
  cache->frameZero = new (std::nothrow) ToolMATRIXf[nodeCount]();
  if (!cache->stamps || !cache->current || !cache->frameZero) {
    delete[] cache->stamps;
    delete[] cache->current;
    delete[] cache->frameZero;
    delete cache;
    return 1;
  }
  frameCache = cache;
  // Fills frameZero and current before the cache is used, which also sets the current frame back
  // to 0.
  flushFrameCache();
  return 0;
}

// Evaluates every node at frame 0 straight from the keys, bypassing worldMatrix, and stamps all
// nodes 0. frameZero is rebuilt only here, so call it again after keys or parents change; the
// caller's frame is not restored.
void PodScene::flushFrameCache() {
  if (!frameCache) return;
  setFrame(0.0f);
  for (std::uint32_t i = 0; i < nodeCount; ++i) {
    computeWorldMatrix(frameCache->frameZero[i], nodes[i]);
    frameCache->current[i] = frameCache->frameZero[i];
    frameCache->stamps[i] = 0.0f;
  }
}

// The raw frame is stored even when it is not finite or the scene has no frames; the integer part
// and blend then stay 0 so the keys of frame 0 are read. Example: 2.75 gives intFrame 2 and blend
// 0.75.
void PodScene::setFrame(float frame) {
  if (!frameCache) return;
  frameCache->frame = frame;
  frameCache->intFrame = 0;
  frameCache->blend = 0.0f;
  if (frameCount == 0 || !std::isfinite(frame)) return;
  // Frames the integer cannot hold stand at its ends, without a blend.
  if (frame >= 2147483648.0f) {
    frameCache->intFrame = 2147483647;
  } else if (frame <= -2147483648.0f) {
    frameCache->intFrame = -2147483647 - 1;
  } else {
    frameCache->intFrame = static_cast<std::int32_t>(frame);
    frameCache->blend = frame - static_cast<float>(frameCache->intFrame);
  }
}

// Example: with 10 frames, intFrame 4 and blend 0.3 give frames 4 and 5 at 0.3; intFrame 9 or
// beyond gives 9 and 9 at 0. With no cache the frame is 0.
void PodScene::keyFrames(std::uint32_t& first, std::uint32_t& second, float& blend) const {
  const std::uint32_t last = frameCount ? frameCount - 1 : 0;
  const std::int32_t i = frameCache ? frameCache->intFrame : 0;
  blend = frameCache ? frameCache->blend : 0.0f;
  // Blending needs the next frame's key; at the last frame (or outside the frames) there
  // is none, so the nearest frame's key stands alone.
  if (i < 0) {
    first = second = 0;
    blend = 0.0f;
  } else if (static_cast<std::uint32_t>(i) >= last) {
    first = second = last;
    blend = 0.0f;
  } else {
    first = static_cast<std::uint32_t>(i);
    second = first + 1;
  }
}

void PodScene::keyPair(const std::uint32_t* indices, const float* keys, bool animated, std::uint32_t k, const float*& a,
                       const float*& b, float& blend) const {
  // Both pointers start at the first key, which is the static value of a kind that is not
  // animated.
  a = b = keys;
  blend = 0.0f;
  if (!animated) return;  // the one static key
  std::uint32_t first, second;
  keyFrames(first, second, blend);
  a = keyAt(indices, keys, first, k);
  b = keyAt(indices, keys, second, k);
}

ToolVec3 PodScene::blendedXyz(const std::uint32_t* indices, const float* keys, bool animated, std::uint32_t k) const {
  const float *a, *b;
  float blend;
  keyPair(indices, keys, animated, k, a, b, blend);
  // The first key stands when the kind is static; otherwise vecLerp blends the two keys by the
  // fraction.
  ToolVec3 out{a[0], a[1], a[2]};
  if (animated) vecLerp(out, ToolVec3{a[0], a[1], a[2]}, ToolVec3{b[0], b[1], b[2]}, blend);
  return out;
}

void PodScene::scalingMatrix(ToolMATRIXf& out, const PodNode& node) const {
  // A node without scale keys gets the identity.
  if (!node.scales) {
    matrixIdentity(out);
    return;
  }
  const ToolVec3 s = blendedXyz(node.scaleIndices, node.scales, node.animationFlags & kPodAnimScale, kScaleFloats);
  matrixScaling(out, s.x, s.y, s.z);
}

ToolMATRIXf PodScene::scalingMatrix(const PodNode& node) const {
  ToolMATRIXf m;
  scalingMatrix(m, node);
  return m;
}

void PodScene::rotationMatrix(ToolMATRIXf& out, const PodNode& node) const {
  if (!node.rotations) {
    matrixIdentity(out);
    return;
  }
  const bool animated = node.animationFlags & kPodAnimRotation;
  const float *a, *b;
  float blend;
  // Rotation keys are quaternions, blended with quatSlerp rather than component by component, then
  // turned into a matrix.
  keyPair(node.rotationIndices, node.rotations, animated, kRotationFloats, a, b, blend);
  ToolQuaternion q{a[0], a[1], a[2], a[3]};
  if (animated) quatSlerp(q, ToolQuaternion{a[0], a[1], a[2], a[3]}, ToolQuaternion{b[0], b[1], b[2], b[3]}, blend);
  quatToMatrix(out, q);
}

ToolMATRIXf PodScene::rotationMatrix(const PodNode& node) const {
  ToolMATRIXf m;
  rotationMatrix(m, node);
  return m;
}

void PodScene::positionVector(ToolVec3& out, const PodNode& node) const {
  if (!node.positions) return;
  out = blendedXyz(node.positionIndices, node.positions, node.animationFlags & kPodAnimPosition, kPositionFloats);
}

void PodScene::translationMatrix(ToolMATRIXf& out, const PodNode& node) const {
  // Starting at the origin makes a node without position keys translate by zero.
  ToolVec3 p{0.0f, 0.0f, 0.0f};
  positionVector(p, node);
  matrixTranslation(out, p.x, p.y, p.z);
}

ToolMATRIXf PodScene::translationMatrix(const PodNode& node) const {
  ToolMATRIXf m;
  translationMatrix(m, node);
  return m;
}

void PodScene::transformationMatrix(ToolMATRIXf& out, const PodNode& node) const {
  if (node.matrices) {
    // Matrix keys replace the other kinds completely, and are never blended.
    const float *key, *next;
    float blend;
    // Only the first pointer is used; the second key and the fraction are discarded, so a
    // matrix-animated node jumps from key to key.
    keyPair(node.matrixIndices, node.matrices, node.animationFlags & kPodAnimMatrix, kMatrixFloats, key, next, blend);
    std::memcpy(out.f, key, sizeof out.f);
    return;
  }
  ToolMATRIXf s, r, t;
  scalingMatrix(s, node);
  rotationMatrix(r, node);
  translationMatrix(t, node);
  // Scale, then rotation, then translation, combined left to right in the same order the world
  // chain uses.
  matrixMultiply(out, s, r);
  matrixMultiply(out, out, t);
}

ToolMATRIXf PodScene::transformationMatrix(const PodNode& node) const {
  ToolMATRIXf m;
  transformationMatrix(m, node);
  return m;
}

void PodScene::computeWorldMatrix(ToolMATRIXf& out, const PodNode& node) const {
  // The chain from the node up to its root, walked at most nodeCount steps so that a
  // parent cycle (refused by the reader, but possible in a scene built by hand) ends.
  std::vector<const PodNode*> chain;
  chain.push_back(&node);
  std::int32_t parent = node.parentIndex;
  // A parent index outside the node array ends the walk, so that node is treated as the root; the
  // chain holds at most nodeCount + 1 nodes.
  while (parent >= 0 && static_cast<std::uint32_t>(parent) < nodeCount && chain.size() <= nodeCount) {
    chain.push_back(&nodes[parent]);
    parent = nodes[parent].parentIndex;
  }
  // world = local x parent's world, built from the root down.
  ToolMATRIXf world;
  transformationMatrix(world, *chain.back());
  // The post-decrement starts at the entry below the root, so a chain of one node skips the loop.
  // Example: chain [node, parent, root] gives T(node) x T(parent) x T(root).
  for (std::size_t i = chain.size() - 1; i-- > 0;) {
    ToolMATRIXf local;
    transformationMatrix(local, *chain[i]);
    matrixMultiply(world, local, world);
  }
  out = world;
}

ToolMATRIXf PodScene::computeWorldMatrix(const PodNode& node) const {
  ToolMATRIXf m;
  computeWorldMatrix(m, node);
  return m;
}

// Finds the node's slot by address, so a copy of a node held outside the array, or an address
// between slots, answers -1 and is never cached.
std::int64_t PodScene::nodeIndexOf(const PodNode& node) const {
  if (!nodes) return -1;
  const auto base = reinterpret_cast<std::uintptr_t>(nodes);
  const auto at = reinterpret_cast<std::uintptr_t>(&node);
  if (at < base) return -1;
  const std::uintptr_t offset = at - base;
  if (offset % sizeof(PodNode) != 0 || offset / sizeof(PodNode) >= nodeCount) return -1;
  return static_cast<std::int64_t>(offset / sizeof(PodNode));
}

void PodScene::worldMatrix(ToolMATRIXf& out, const PodNode& node) {
  const std::int64_t k = nodeIndexOf(node);
  if (!frameCache || k < 0) {  // not one of this scene's nodes: nothing to cache
    computeWorldMatrix(out, node);
    return;
  }
  // Frame 0 is always served from frameZero, whatever the stamps hold, so it reflects the nodes as
  // they were when the cache was last built or flushed.
  if (frameCache->frame == 0.0f) {
    out = frameCache->frameZero[k];
    return;
  }
  // Exact float comparison: after setFrame(2.5), the first call computes and stamps, and the next
  // reuses. A frame that is not a number never equals its stamp and is recomputed every time.
  if (frameCache->stamps[k] == frameCache->frame) {
    out = frameCache->current[k];
    return;
  }
  computeWorldMatrix(frameCache->current[k], node);
  frameCache->stamps[k] = frameCache->frame;
  out = frameCache->current[k];
}

ToolMATRIXf PodScene::worldMatrix(const PodNode& node) {
  ToolMATRIXf m;
  worldMatrix(m, node);
  return m;
}

void PodScene::boneMatrix(ToolMATRIXf& out, const PodNode& meshNode, const PodNode& boneNode) {
  // The caller's frame is saved and restored around the frame-0 reads; restoring recomputes
  // intFrame and blend from it, and cached matrices keep their stamps. Without a cache setFrame
  // does nothing and every matrix here is the frame-0 one.
  const float entryFrame = frameCache ? frameCache->frame : 0.0f;
  const ToolMATRIXf boneNow = worldMatrix(boneNode);
  setFrame(0.0f);
  const ToolMATRIXf meshAtZero = worldMatrix(meshNode);
  const ToolMATRIXf boneAtZero = worldMatrix(boneNode);
  setFrame(entryFrame);
  ToolMATRIXf inverse;
  matrixIdentity(inverse);  // a singular bone leaves the identity in place
  matrixInverse(inverse, boneAtZero);
  // out = meshAtZero x inverse(boneAtZero) x boneNow, multiplied left to right.
  matrixMultiply(out, meshAtZero, inverse);
  matrixMultiply(out, out, boneNow);
}

ToolMATRIXf PodScene::boneMatrix(const PodNode& meshNode, const PodNode& boneNode) {
  ToolMATRIXf m;
  boneMatrix(m, meshNode, boneNode);
  return m;
}

float PodScene::cameraQuery(ToolVec3& position, ToolVec3& target, std::uint32_t cameraIndex) {
  // Nodes are ordered mesh nodes, then lights, then cameras. Example: 5 mesh nodes and 2 lights
  // put camera 1 at node 8. The sum is widened to 64 bits so it cannot wrap past the bound check.
  const std::uint64_t nodeIndex = static_cast<std::uint64_t>(meshNodeCount) + lightCount + cameraIndex;
  if (cameraIndex >= cameraCount || nodeIndex >= nodeCount) return 0.0f;
  const ToolMATRIXf w = worldMatrix(nodes[nodeIndex]);
  // Elements 12 to 14 of the world matrix are its translation, the node's world position.
  position = ToolVec3{w.f[12], w.f[13], w.f[14]};
  const PodCamera& camera = cameras[cameraIndex];
  // The target is written only when the camera names a node inside the array; otherwise it keeps
  // the caller's value.
  if (camera.targetIndex >= 0 && static_cast<std::uint32_t>(camera.targetIndex) < nodeCount) {
    const ToolMATRIXf t = worldMatrix(nodes[camera.targetIndex]);
    target = ToolVec3{t.f[12], t.f[13], t.f[14]};
  }
  return cameraFieldOfView(camera);
}

float PodScene::cameraQueryDirection(ToolVec3& position, ToolVec3& direction, std::uint32_t cameraIndex) {
  const std::uint64_t nodeIndex = static_cast<std::uint64_t>(meshNodeCount) + lightCount + cameraIndex;
  if (cameraIndex >= cameraCount || nodeIndex >= nodeCount) return 0.0f;
  const ToolMATRIXf w = worldMatrix(nodes[nodeIndex]);
  position = ToolVec3{w.f[12], w.f[13], w.f[14]};
  direction = ToolVec3{position.x - w.f[4], position.y - w.f[5], position.z - w.f[6]};
  return cameraFieldOfView(cameras[cameraIndex]);
}

float PodScene::cameraFieldOfView(const PodCamera& camera) const {
  // Without keys the static value answers. With keys there is one float per frame and no index
  // array, so they are read as animated keys with k = 1 and blended linearly.
  if (!camera.fieldOfViewKeys) return camera.fieldOfView;
  const float *a, *b;
  float blend;
  keyPair(nullptr, camera.fieldOfViewKeys, true, 1, a, b, blend);
  return *a + (*b - *a) * blend;
}

void PodScene::lightQuery(ToolVec3& position, ToolVec3& direction, std::uint32_t lightIndex) {
  // Light nodes follow the mesh nodes, so light i is node meshNodeCount + i.
  const std::uint64_t nodeIndex = static_cast<std::uint64_t>(meshNodeCount) + lightIndex;
  if (lightIndex >= lightCount || nodeIndex >= nodeCount) return;
  const ToolMATRIXf w = worldMatrix(nodes[nodeIndex]);
  position = ToolVec3{w.f[12], w.f[13], w.f[14]};
  // The direction is the negated second row of the world matrix.
  direction = ToolVec3{-w.f[4], -w.f[5], -w.f[6]};
}

ToolVec4 PodScene::lightPosition(std::uint32_t lightIndex) {
  // Zero-filled outputs make an index outside the scene answer the origin or a zero direction.
  ToolVec3 position{0.0f, 0.0f, 0.0f}, direction{0.0f, 0.0f, 0.0f};
  lightQuery(position, direction, lightIndex);
  return ToolVec4{position.x, position.y, position.z, 1.0f};
}

ToolVec4 PodScene::lightDirection(std::uint32_t lightIndex) {
  ToolVec3 position{0.0f, 0.0f, 0.0f}, direction{0.0f, 0.0f, 0.0f};
  lightQuery(position, direction, lightIndex);
  return ToolVec4{direction.x, direction.y, direction.z, 0.0f};
}

void PodScene::convertFixedToFloat(PodScene& scene) {
  // Bit 0 set means the values are fixed point now, so they are converted to float; clear means
  // float to fixed.
  const bool toFloat = (scene.flags & 1u) != 0;
  // Frame 0 is read even when the scene is not animated, so its keys are converted too.
  const std::uint32_t frames = scene.frameCount ? scene.frameCount : 1;
  if (scene.cameras) {
    for (std::uint32_t i = 0; i < scene.cameraCount; ++i) {
      PodCamera& c = scene.cameras[i];
      convertValues(&c.fieldOfView, 1, toFloat);
      convertValues(&c.farClip, 1, toFloat);
      convertValues(&c.nearClip, 1, toFloat);
      // Field-of-view keys hold one float per frame.
      convertValues(c.fieldOfViewKeys, frames, toFloat);
    }
  }
  if (scene.lights) {
    for (std::uint32_t i = 0; i < scene.lightCount; ++i) {
      convertValues(scene.lights[i].colour, 3, toFloat);
      convertValues(scene.lights[i].falloff, 5, toFloat);
    }
  }
  if (scene.nodes) {
    for (std::uint32_t i = 0; i < scene.nodeCount; ++i) {
      PodNode& n = scene.nodes[i];
      const std::uint32_t f = n.animationFlags;
      // Each key array converts exactly the floats podKeyFloatCount says it holds, so an
      // index-addressed array includes the last key's full width.
      convertValues(n.positions, podKeyFloatCount(n.positionIndices, f & kPodAnimPosition, frames, kPositionFloats),
                    toFloat);
      convertValues(n.rotations, podKeyFloatCount(n.rotationIndices, f & kPodAnimRotation, frames, kRotationFloats),
                    toFloat);
      convertValues(n.scales, podKeyFloatCount(n.scaleIndices, f & kPodAnimScale, frames, kScaleFloats), toFloat);
      convertValues(n.matrices, podKeyFloatCount(n.matrixIndices, f & kPodAnimMatrix, frames, kMatrixFloats), toFloat);
    }
  }
  if (scene.materials) {
    for (std::uint32_t i = 0; i < scene.materialCount; ++i) {
      PodMaterial& m = scene.materials[i];
      convertValues(&m.opacity, 1, toFloat);
      convertValues(m.ambientColour, 3, toFloat);
      convertValues(m.diffuseColour, 3, toFloat);
      convertValues(m.specularColour, 3, toFloat);
      convertValues(&m.shininess, 1, toFloat);
    }
  }
  if (scene.meshes)
    for (std::uint32_t i = 0; i < scene.meshCount; ++i) convertValues(scene.meshes[i].mUnpackMatrix.f, 16, toFloat);
  convertValues(scene.backgroundColour, 3, toFloat);
  convertValues(scene.ambientColour, 3, toFloat);
  // Flipping the bit makes the next call convert in the other direction.
  scene.flags ^= 1u;
}
