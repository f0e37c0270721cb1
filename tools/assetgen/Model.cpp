/*
 * Turns a Model (parts, shadow casters, an optional collision outline and a frame count) into a
 * PodScene and writes it to disk. buildScene collects the distinct textures and texture/flag
 * materials, then fills one mesh and one node for the outline, each part and each caster, in that
 * order, so a node's index is also its mesh index. Every array handed to the scene comes from
 * allocate, because the scene frees them with free(). writeModel writes to a temporary file, reads
 * it back and only then passes it to replaceIfChanged; centre is a separate step that shifts a
 * model so its x/y bounds are centred on the origin.
 */
#include "tools/assetgen/Model.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "scene/PodScene.h"
#include "tools/assetgen/Output.h"

namespace assetgen {

namespace {

// Eight floats of 4 bytes each: position at offset 0, normal at 12 and texture coordinates at 24,
// the offsets given to interleavedAttribute below.
constexpr std::uint32_t kStride = 32;  // position, normal, texture coordinates

// Scene arrays belong to the scene and are freed with free().
template <typename T>
T* allocate(std::size_t count) {
  // A zero count still gets one element, so the pointer is never null; calloc also zeroes the
  // memory.
  void* p = std::calloc(count ? count : 1, sizeof(T));
  if (!p) throw std::bad_alloc();
  return static_cast<T*>(p);
}

char* copyText(const std::string& s) {
  char* out = allocate<char>(s.size() + 1);
  std::memcpy(out, s.c_str(), s.size() + 1);
  return out;
}

// Leaves an attribute with zero components and no data, typed Float32.
void absent(CPODData& d) {
  d = CPODData{};
  d.eType = PodDataType::Float32;
}

void interleavedAttribute(CPODData& d, std::uint32_t components, std::uint32_t stride, std::uint32_t offset) {
  absent(d);
  d.n = components;
  d.nStride = stride;
  d.nOffset = offset;
  d.bInterleaved = true;
}

void setFaces(SPODMesh& m, const std::vector<std::uint32_t>& indices, std::uint32_t vertexCount) {
  // 16-bit indices reach at most 65535, so 65536 vertices is the limit; more throws instead of
  // letting indices wrap.
  if (vertexCount > 65536) throw std::runtime_error("a mesh needs more than 65536 vertices");
  absent(m.sFaces);
  m.sFaces.eType = PodDataType::UInt16;
  m.sFaces.n = 1;
  m.sFaces.nStride = 2;
  m.sFaces.pData = reinterpret_cast<std::uint8_t*>(allocate<std::uint16_t>(indices.size()));
  m.sFaces.nDataSize = static_cast<std::uint32_t>(indices.size() * 2);
  for (std::size_t i = 0; i < indices.size(); ++i) {
    const auto index = static_cast<std::uint16_t>(indices[i]);
    std::memcpy(m.sFaces.pData + 2 * i, &index, 2);
  }
  // Three indices per triangle: for example, 12 indices give 4 faces.
  m.nNumFaces = static_cast<std::uint32_t>(indices.size() / 3);
}

void startMesh(SPODMesh& m) {
  // Zeroing first leaves every pointer and count not set later at null or zero.
  std::memset(&m, 0, sizeof m);
  for (CPODData* d :
       {&m.sVertex, &m.sNormals, &m.sTangents, &m.sBinormals, &m.sVtxColours, &m.sBoneIdx, &m.sBoneWeight})
    absent(*d);
  matrixIdentity(m.mUnpackMatrix);
}

// A visible part: position, normal and texture coordinates interleaved per vertex.
void fillMesh(SPODMesh& m, const Mesh& mesh) {
  startMesh(m);
  m.nNumVertex = static_cast<std::uint32_t>(mesh.vertices.size());
  m.nInterleavedSize = m.nNumVertex * kStride;
  // nNumVertex * 32 / 4 gives 8 floats per vertex.
  m.pInterleaved = reinterpret_cast<std::uint8_t*>(allocate<float>(m.nNumVertex * kStride / 4));
  for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
    const Vertex& v = mesh.vertices[i];
    const float floats[8] = {v.p[0], v.p[1], v.p[2], v.n[0], v.n[1], v.n[2], v.uv[0], v.uv[1]};
    std::memcpy(m.pInterleaved + i * kStride, floats, sizeof floats);
  }
  interleavedAttribute(m.sVertex, 3, kStride, 0);
  interleavedAttribute(m.sNormals, 3, kStride, 12);
  m.nNumUVW = 1;
  m.psUVW = allocate<CPODData>(1);
  interleavedAttribute(m.psUVW[0], 2, kStride, 24);
  setFaces(m, mesh.indices, m.nNumVertex);
}

// The collision node: the outline's triangles as a flat mesh of positions at z = 0.
void fillOutline(SPODMesh& m, const Poly& outline) {
  startMesh(m);
  m.nNumVertex = static_cast<std::uint32_t>(outline.size());
  // Positions only, 12 bytes per point, with no normals or texture coordinates.
  m.nInterleavedSize = m.nNumVertex * 12;
  m.pInterleaved = reinterpret_cast<std::uint8_t*>(allocate<float>(m.nNumVertex * 3));
  for (std::size_t i = 0; i < outline.size(); ++i) {
    const float p[3] = {outline[i].x, outline[i].y, 0.0f};
    std::memcpy(m.pInterleaved + i * 12, p, 12);
  }
  interleavedAttribute(m.sVertex, 3, 12, 0);
  // triangulate returns indices into the outline's points, which become the face list.
  setFaces(m, triangulate(outline), m.nNumVertex);
}

float* keys(std::initializer_list<float> values) {
  float* out = allocate<float>(values.size());
  std::copy(values.begin(), values.end(), out);
  return out;
}

void fillNode(PodNode& node, const std::string& name, std::int32_t mesh, std::int32_t material, const float pivot[3],
              const std::vector<float>& turns) {
  node.objectIndex = mesh;
  node.name = copyText(name);
  node.materialIndex = material;
  // Every node sits at the top level, with no parent.
  node.parentIndex = -1;
  node.positions = keys({pivot[0], pivot[1], pivot[2]});
  node.scales = keys({1, 1, 1, 0, 0, 0, 0});
  if (turns.empty()) {
    node.rotations = keys({0, 0, 0, 1});
    return;
  }
  // The toolkit turns row vectors, so a counter-clockwise turn is stored as the
  // quaternion's conjugate.
  node.animationFlags = kPodAnimRotation;
  node.rotations = allocate<float>(4 * turns.size());
  for (std::size_t f = 0; f < turns.size(); ++f) {
    // Half the turn in radians: a 90 degree turn gives pi/4, storing z = -0.707 and w = 0.707,
    // while x and y stay zero from calloc.
    const double half = turns[f] * 3.14159265358979323846 / 360.0;
    node.rotations[4 * f + 2] = static_cast<float>(-std::sin(half));
    node.rotations[4 * f + 3] = static_cast<float>(std::cos(half));
  }
}

// "MainMenu-Scene.png" gives "MainMenu-Scene"; a name without a dot comes back whole.
std::string stem(const std::string& name) { return name.substr(0, name.find_last_of('.')); }

// One material per texture and flag set; a material is named after its texture (and
// its flags, when it has any).
struct MaterialKey {
  std::string texture;
  std::uint32_t flags;
  bool operator==(const MaterialKey&) const = default;
};

void buildScene(const Model& model, PodScene& scene) {
  const bool hasOutline = !model.outline.empty();
  // One mesh and node per part and per caster, plus one for the outline when it exists.
  const std::uint32_t count =
      static_cast<std::uint32_t>(model.parts.size() + model.casters.size()) + (hasOutline ? 1 : 0);
  std::vector<std::string> textures;
  std::vector<MaterialKey> materials;
  for (const Part& p : model.parts) {
    // A turning part needs exactly one angle per frame; a still part has none.
    if (!p.turns.empty() && p.turns.size() != model.frames)
      throw std::runtime_error("part " + p.node + " needs one turn per frame");
    if (std::find(textures.begin(), textures.end(), p.texture) == textures.end()) textures.push_back(p.texture);
    const MaterialKey key{p.texture, p.materialFlags};
    // Linear search keeps first-appearance order, so the indices used later match these positions.
    if (std::find(materials.begin(), materials.end(), key) == materials.end()) materials.push_back(key);
  }
  scene.frameCount = model.frames;
  scene.meshCount = scene.nodeCount = scene.meshNodeCount = count;
  scene.meshes = allocate<SPODMesh>(count);
  scene.nodes = allocate<PodNode>(count);
  scene.textureCount = static_cast<std::uint32_t>(textures.size());
  scene.materialCount = static_cast<std::uint32_t>(materials.size());
  scene.textures = allocate<PodTexture>(textures.size());
  scene.materials = allocate<PodMaterial>(materials.size());
  for (std::size_t t = 0; t < textures.size(); ++t) scene.textures[t].name = copyText(textures[t]);
  for (std::size_t i = 0; i < materials.size(); ++i) {
    PodMaterial& m = scene.materials[i];
    const MaterialKey& key = materials[i];
    // For example, texture "Bike.png" with flags 0 gives "Bike", and with flags 4 gives "Bike-4".
    m.name = copyText(stem(key.texture) + (key.flags ? "-" + std::to_string(key.flags) : std::string()));
    m.textureIndex =
        static_cast<std::int32_t>(std::find(textures.begin(), textures.end(), key.texture) - textures.begin());
    // -1 leaves every extra map slot without a texture.
    for (std::int32_t& k : m.mapTextureIndices) k = -1;
    m.opacity = 1.0f;
    std::fill(m.ambientColour, m.ambientColour + 3, 1.0f);
    std::fill(m.diffuseColour, m.diffuseColour + 3, 1.0f);
    m.blendSrcRGB = m.blendSrcAlpha = 1;     // GL_ONE
    m.blendOpRGB = m.blendOpAlpha = 0x8006;  // GL_FUNC_ADD
    m.flags = key.flags;
  }
  std::uint32_t k = 0;
  const float origin[3] = {0, 0, 0};
  // The outline takes index 0, with no material (-1), the origin as pivot and no turns.
  if (hasOutline) {
    fillOutline(scene.meshes[k], model.outline);
    fillNode(scene.nodes[k], model.outlineNode, static_cast<std::int32_t>(k), -1, origin, {});
    ++k;
  }
  // Parts come before casters, which fixes their node order after the outline.
  std::vector<const Part*> nodes;
  for (const Part& p : model.parts) nodes.push_back(&p);
  for (const Part& p : model.casters) nodes.push_back(&p);
  for (const Part* part : nodes) {
    const Part& p = *part;
    fillMesh(scene.meshes[k], p.mesh);
    const MaterialKey key{p.texture, p.materialFlags};
    const auto material = std::find(materials.begin(), materials.end(), key) - materials.begin();
    fillNode(scene.nodes[k], p.node, static_cast<std::int32_t>(k), static_cast<std::int32_t>(material), p.pivot,
             p.turns);
    ++k;
  }
}

}  // namespace

void centre(Model& model) {
  // Bounds start at extremes so the first vertex replaces them; with no vertices, cx and cy both
  // work out to 0 and nothing moves.
  float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
  for (const Part& p : model.parts)
    for (const Vertex& v : p.mesh.vertices)
      for (int i = 0; i < 2; ++i) {
        // Adding the pivot measures turning parts where they are placed, not around their own
        // node.
        lo[i] = std::min(lo[i], v.p[i] + p.pivot[i]);
        hi[i] = std::max(hi[i], v.p[i] + p.pivot[i]);
      }
  const float cx = (lo[0] + hi[0]) / 2, cy = (lo[1] + hi[1]) / 2;
  for (Part& p : model.parts) {
    // Still parts move their vertices, so that their node stays at the origin; turning
    // parts move their pivot.
    if (p.turns.empty()) {
      p.mesh.translate(-cx, -cy, 0);
    } else {
      p.pivot[0] -= cx;
      p.pivot[1] -= cy;
    }
  }
  // The outline gets the same x/y shift, so it stays lined up with the meshes.
  model.outline = translated(model.outline, -cx, -cy);
}

bool writeModel(const Model& model, const std::string& path) {
  const std::string temporary = path + ".tmp";
  {
    PodScene scene;
    buildScene(model, scene);
    if (scene.writeToFile(temporary.c_str()) != 0) throw std::runtime_error("cannot write " + temporary);
  }
  PodScene check;
  // Reading the file back catches a file the reader would reject before it can replace the
  // existing one.
  if (check.readFromFile(temporary.c_str()) != 0) throw std::runtime_error("the reader refuses " + path);
  // The result of replaceIfChanged is passed straight to the caller.
  return replaceIfChanged(temporary, path);
}

}  // namespace assetgen
