// POD models as engine geometries: one static geometry per mesh node, with the node's
// name, texture and world matrix per animation frame.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "render/RenderQueue.h"
#include "render/ResourceNames.h"
#include "scene/PodScene.h"
#include "scene/VertexData.h"
#include "xt/base/Log.h"
#include "xt/gl/GraphicsDevice.h"
#include "xt/gl/RenderStates.h"
#include "xt/gl/ResourceManager.h"
#include "xt/gl/TextureLoader.h"

namespace {

// A description of the mesh with the arrays it points into; the vectors hold whatever
// had to be converted, so they must outlive the geometry call.
struct PodGeometryData {
  // Points into indices or vertices below, or straight into the mesh's interleaved block.
  xt::GeometryDesc desc;
  std::vector<uint16_t> indices;
  std::vector<float> vertices;
};

// An attribute counts only when it has at least one component and data behind it.
bool hasData(const SPODMesh& mesh, const CPODData& data) { return data.n > 0 && mesh.dataOf(data) != nullptr; }

// An interleaved attribute the engine can read as it lies: floats, or four bytes of colour.
bool drawableAsIs(const CPODData& data, bool colour) {
  // A colour must be four bytes: RGBA8 whatever its count, or normalised unsigned bytes with
  // exactly four components.
  if (colour) {
    return (data.eType == PodDataType::ColourRGBA8 || data.eType == PodDataType::UInt8Normalised) &&
           (data.eType == PodDataType::ColourRGBA8 || data.n == 4);
  }
  // Positions, normals and texture sets pass only as 1 to 4 floats.
  return data.eType == PodDataType::Float32 && data.n >= 1 && data.n <= 4;
}

bool describe(const SPODMesh& mesh, PodGeometryData& out) {
  if (mesh.nNumVertex == 0 || mesh.nNumFaces == 0) return false;
  // Only plain triangle lists: the queue draws every geometry as triangles.
  if (mesh.pnStripLength || mesh.nNumStrips > 0) return false;
  const uint8_t* faces = mesh.dataOf(mesh.sFaces);
  if (!faces || mesh.sFaces.eType != PodDataType::UInt16) return false;
  // Widened to 64 bits so a huge face count cannot wrap before the limit check.
  const uint64_t indexCount = uint64_t(mesh.nNumFaces) * 3;
  // Indices are kept as 16 bits, so more than 65536 vertices is refused; 65536 fits because the
  // largest index is then 65535.
  if (indexCount > uint64_t(INT32_MAX) || mesh.nNumVertex > 65536) return false;
  // A stride of zero means tightly packed 16-bit indices.
  const uint32_t faceStride = mesh.sFaces.nStride ? mesh.sFaces.nStride : 2;
  out.indices.resize(size_t(indexCount));
  for (uint64_t i = 0; i < indexCount; ++i) {
    uint32_t index = 0;
    readVertexIndex(&index, faces + i * faceStride, mesh.sFaces.eType);
    // One index past the vertex count rejects the whole mesh rather than reading out of range.
    if (index >= mesh.nNumVertex) return false;
    out.indices[size_t(i)] = uint16_t(index);
  }

  xt::GeometryDesc& d = out.desc;
  d = xt::GeometryDesc();
  d.primitive = xt::Primitive::TRIANGLES;
  d.indexCount = int32_t(indexCount);
  d.vertexCount = int32_t(mesh.nNumVertex);
  d.indices = out.indices.data();
  if (!hasData(mesh, mesh.sVertex)) return false;

  const bool normals = hasData(mesh, mesh.sNormals);
  const bool colours = hasData(mesh, mesh.sVtxColours);
  const bool uv0 = mesh.nNumUVW >= 1 && mesh.psUVW && hasData(mesh, mesh.psUVW[0]);
  const bool uv1 = mesh.nNumUVW >= 2 && mesh.psUVW && hasData(mesh, mesh.psUVW[1]);

  // The interleaved block is drawn as it lies when every attribute is in it and readable.
  const uint32_t stride = mesh.sVertex.nStride;
  // The block must hold a full stride for every vertex: 100 vertices at stride 32 need 3200 bytes.
  bool asIs = mesh.pInterleaved && mesh.sVertex.bInterleaved && stride > 0 &&
              uint64_t(stride) * mesh.nNumVertex <= mesh.nInterleavedSize && drawableAsIs(mesh.sVertex, false);
  auto fits = [&](const CPODData& a, bool colour) {
    // Each attribute must share the position's stride and end inside one vertex: an offset of 12
    // with three floats needs a stride of at least 24.
    return a.bInterleaved && a.nStride == stride && drawableAsIs(a, colour) &&
           uint64_t(a.nOffset) + podAttributeBytes(a.eType, a.n) <= stride;
  };
  if (asIs) {
    asIs = fits(mesh.sVertex, false) && (!normals || fits(mesh.sNormals, false)) &&
           (!colours || fits(mesh.sVtxColours, true)) && (!uv0 || fits(mesh.psUVW[0], false)) &&
           (!uv1 || fits(mesh.psUVW[1], false));
  }
  if (asIs) {
    d.stride = int32_t(stride);
    d.vertices = mesh.pInterleaved;
    auto attribute = [&](int32_t slot, const CPODData& a, bool colour) {
      // Colours are read as four normalised unsigned bytes, and every other attribute as floats
      // with its own component count.
      d.attributes[slot] = {1, colour ? 4 : int32_t(a.n),
                            colour ? xt::VertexType::UNSIGNED_BYTE : xt::VertexType::FLOAT, uint8_t(colour ? 1 : 0),
                            a.nOffset};
    };
    attribute(xt::VertexAttrib::POSITION, mesh.sVertex, false);
    if (normals) attribute(xt::VertexAttrib::NORMAL, mesh.sNormals, false);
    if (colours) attribute(xt::VertexAttrib::COLOR, mesh.sVtxColours, true);
    if (uv0) attribute(xt::VertexAttrib::TEX_COORD0, mesh.psUVW[0], false);
    if (uv1) attribute(xt::VertexAttrib::TEX_COORD1, mesh.psUVW[1], false);
    return true;
  }

  // Anything else becomes one float array: position, normal, then the first texture set.
  const uint32_t positionCount = std::min<uint32_t>(mesh.sVertex.n, 4);
  const uint32_t normalCount = normals ? std::min<uint32_t>(mesh.sNormals.n, 4) : 0;
  const uint32_t uvCount = uv0 ? std::min<uint32_t>(mesh.psUVW[0].n, 4) : 0;
  const uint32_t perVertex = positionCount + normalCount + uvCount;
  out.vertices.assign(size_t(perVertex) * mesh.nNumVertex, 0.0f);
  auto copy = [&](const CPODData& a, uint32_t count, uint32_t offset) {
    const uint8_t* base = mesh.dataOf(a);
    for (uint32_t v = 0; v < mesh.nNumVertex; ++v) {
      float value[4];
      // Each vertex is read at the attribute's own stride and converted from its stored type to
      // floats.
      readVertexValue(value, base + uint64_t(v) * a.nStride, a.eType, int(count));
      std::copy(value, value + count, &out.vertices[size_t(v) * perVertex + offset]);
    }
  };
  copy(mesh.sVertex, positionCount, 0);
  if (normals) copy(mesh.sNormals, normalCount, positionCount);
  if (uv0) copy(mesh.psUVW[0], uvCount, positionCount + normalCount);
  d.stride = int32_t(perVertex * 4);
  d.vertices = reinterpret_cast<uint8_t*>(out.vertices.data());
  d.attributes[xt::VertexAttrib::POSITION] = {1, int32_t(positionCount), xt::VertexType::FLOAT, 0, 0};
  if (normals)
    d.attributes[xt::VertexAttrib::NORMAL] = {1, int32_t(normalCount), xt::VertexType::FLOAT, 0, positionCount * 4};
  if (uv0) {
    d.attributes[xt::VertexAttrib::TEX_COORD0] = {1, int32_t(uvCount), xt::VertexType::FLOAT, 0,
                                                  (positionCount + normalCount) * 4};
  }
  return true;
}

// Copies the bytes of in.f straight into out.m, in the same element order and with no transpose.
void toMat4(const ToolMATRIXf& in, xt::Mat4& out) { std::memcpy(out.m, in.f, sizeof out.m); }

// Bounds in the mesh's own space over the first three position components; missing components
// count as zero, so 2D positions get a z of 0.
MeshBox boxOf(const SPODMesh& mesh) {
  MeshBox box;
  const uint8_t* base = mesh.dataOf(mesh.sVertex);
  if (!base || mesh.sVertex.n == 0) return box;
  const uint32_t count = std::min<uint32_t>(mesh.sVertex.n, 3);
  for (uint32_t v = 0; v < mesh.nNumVertex; ++v) {
    float value[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    readVertexValue(value, base + uint64_t(v) * mesh.sVertex.nStride, mesh.sVertex.eType, int(count));
    for (uint32_t k = count; k < 3; ++k) value[k] = 0.0f;
    for (int k = 0; k < 3; ++k) {
      if (!std::isfinite(value[k])) return MeshBox();  // no bounds to trust: always drawn
      // The first vertex sets both ends, and later vertices widen them.
      box.min[k] = box.empty ? value[k] : std::min(box.min[k], value[k]);
      box.max[k] = box.empty ? value[k] : std::max(box.max[k], value[k]);
    }
    box.empty = false;
  }
  return box;
}

}  // namespace

bool isShadowCasterNode(const char* name) {
  if (!name) return false;
  // The name must be longer than the suffix, so a node named exactly the suffix is not a caster.
  const size_t length = std::strlen(name), suffix = std::strlen(rv::names::kShadowCasterSuffix);
  return length > suffix && std::strcmp(name + length - suffix, rv::names::kShadowCasterSuffix) == 0;
}

bool boxOutsideView(const MeshBox& box, const xt::Mat4& clip) {
  if (box.empty) return false;
  // Per plane (x < -w, x > w, y < -w, y > w, z < -w, z > w): does every corner lie past it?
  bool allPast[6] = {true, true, true, true, true, true};
  // Corner bits 0, 1 and 2 choose min or max for x, y and z, covering all eight corners.
  for (int corner = 0; corner < 8; ++corner) {
    const float p[3] = {(corner & 1) ? box.max[0] : box.min[0], (corner & 2) ? box.max[1] : box.min[1],
                        (corner & 4) ? box.max[2] : box.min[2]};
    float c[4];
    // Column-major product: component r is row r of the matrix times (x, y, z, 1).
    for (int r = 0; r < 4; ++r) c[r] = clip.m[r] * p[0] + clip.m[4 + r] * p[1] + clip.m[8 + r] * p[2] + clip.m[12 + r];
    allPast[0] = allPast[0] && c[0] < -c[3];
    allPast[1] = allPast[1] && c[0] > c[3];
    allPast[2] = allPast[2] && c[1] < -c[3];
    allPast[3] = allPast[3] && c[1] > c[3];
    allPast[4] = allPast[4] && c[2] < -c[3];
    allPast[5] = allPast[5] && c[2] > c[3];
  }
  // The box is culled only when every corner lies beyond one and the same plane; corners spread
  // across several planes keep it, even when it misses the view.
  for (bool past : allPast)
    if (past) return true;
  return false;
}

xt::StaticGeometryGLES2* createPodGeometry(const SPODMesh& mesh) {
  PodGeometryData data;
  // data's vectors live until this function returns, so the create call can still read the arrays
  // that the description points into.
  if (!describe(mesh, data)) return nullptr;
  return xt::GraphicsDeviceGLES2::createStaticGeometry(data.desc);
}

bool refillPodGeometry(xt::StaticGeometryGLES2* geometry, const SPODMesh& mesh) {
  PodGeometryData data;
  if (!geometry || !describe(mesh, data)) return false;
  // Same description as createPodGeometry, written into the existing geometry.
  xt::GraphicsDeviceGLES2::updateStaticGeometry(geometry, data.desc);
  return true;
}

void PodMeshList::clear() {
  geometries.clear();
  names.clear();
  textureNames.clear();
  matrices.clear();
  materialFlags.clear();
  boxes.clear();
}

void PodMeshList::build(PodScene& scene) {
  clear();
  // The coarse shadow casters come last and are never drawn: the list ends before them.
  uint32_t n = std::min(scene.meshNodeCount, scene.nodeCount);
  for (uint32_t i = 0; i < n && scene.nodes; ++i) {
    if (isShadowCasterNode(scene.nodes[i].name)) {
      n = i;
      break;
    }
  }
  geometries.resize(n);
  names.resize(n);
  textureNames.resize(n);
  matrices.resize(n);
  materialFlags.assign(n, 0);
  boxes.assign(n, MeshBox());
  for (uint32_t i = 0; i < n; ++i) {
    const PodNode& node = scene.nodes[i];
    // With an object index out of range, the geometry stays null, but the node still gets its
    // name, flags and matrices.
    const SPODMesh* mesh = node.objectIndex >= 0 && uint32_t(node.objectIndex) < scene.meshCount
                               ? &scene.meshes[node.objectIndex]
                               : nullptr;
    // A mesh that describe() refuses also gives a null geometry and keeps an empty box, which
    // boxOutsideView never culls.
    if (mesh) geometries[i].reset(createPodGeometry(*mesh));
    if (mesh && geometries[i]) boxes[i] = boxOf(*mesh);
    names[i] = node.name ? node.name : "";
    if (node.materialIndex >= 0 && uint32_t(node.materialIndex) < scene.materialCount)
      materialFlags[i] = scene.materials[node.materialIndex].flags;
    // A texture name is taken only for meshes with at least one texture set and a material in
    // range.
    if (mesh && mesh->nNumUVW >= 1 && node.materialIndex >= 0 && uint32_t(node.materialIndex) < scene.materialCount) {
      const int32_t texture = scene.materials[node.materialIndex].textureIndex;
      if (texture >= 0 && uint32_t(texture) < scene.textureCount && scene.textures[texture].name)
        textureNames[i] = scene.textures[texture].name;
    }
    // frameCount + 1 slots, all identity to start: 10 frames give 11 slots.
    matrices[i].assign(size_t(scene.frameCount) + 1, xt::Mat4::identity);
  }
  scene.setFrame(0.0f);
  // Frame 0 is filled here, so a scene with fewer than three frames still has its rest pose.
  for (uint32_t i = 0; i < n; ++i) toMat4(scene.worldMatrix(scene.nodes[i]), matrices[i][0]);
  // Frames 1 to frame count - 2; the last two entries stay the identity.
  if (scene.frameCount >= 3) {
    // With 5 frames, f runs from 1 to 3, and slots 4 and 5 keep the identity.
    for (uint32_t f = 1; f + 2 <= scene.frameCount; ++f) {
      scene.setFrame(float(f));
      for (uint32_t i = 0; i < n; ++i) toMat4(scene.worldMatrix(scene.nodes[i]), matrices[i][f]);
    }
  }
}

// The list is cleared first, so a null path or a failed read leaves it empty.
void RenderQueue::loadPodModel(const char* path, PodMeshList& list) {
  PodScene scene;
  list.clear();
  if (!path || scene.readFromFile(path) != 0) return;
  scene.setFrame(0.0f);
  list.build(scene);
  scene.destroy();
}

// Loads a texture unless a sprite with a texture, or a texture under the base name, already
// exists. The extension is dropped, so "bark.png" is looked up and loaded as "bark". A load error
// is logged instead of passed on, and every path returns 0.
int32_t RenderQueue::ensureTexture(const char* fileName) {
  RenderQueueState& s = *state_;
  if (!fileName || !s.resources) return 0;
  const xt::Sprite* sprite = s.resources->findSpriteOrNull(fileName);
  if (sprite && sprite->texture) return 0;
  std::string name(fileName);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  if (s.resources->getTexture(name.c_str())) return 0;
  try {
    s.resources->loadTexture(name.c_str(), xt::TextureLoadOptions{xt::PF_FromFile, 0, 1});
  } catch (const std::exception& e) {
    gameLog("[ERROR] could not load texture %s: %s", name.c_str(), e.what());
  }
  return 0;
}
