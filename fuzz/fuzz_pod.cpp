// Feeds arbitrary bytes to the POD reader as a model file, then uses whatever it accepts
// the way the game does: poses every node over several frames, asks the cameras and
// lights, and reads every vertex and index through the mesh accessors. Anything the
// reader lets through must be safe to use without further checks.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "scene/PodScene.h"
#include "scene/ToolResource.h"

namespace {

constexpr std::uint32_t kMostVertices = 1u << 14;  // keeps each run quick

volatile float sink;

void readAttribute(const SPODMesh& mesh, const CPODData& data) {
  const std::uint8_t* base = mesh.dataOf(data);
  if (!base) return;
  const std::uint32_t vertices = mesh.nNumVertex < kMostVertices ? mesh.nNumVertex : kMostVertices;
  for (std::uint32_t v = 0; v < vertices; ++v) {
    float out[4];
    readVertexValue(out, base + static_cast<std::size_t>(v) * data.nStride, data.eType, static_cast<int>(data.n));
    sink = out[0] + out[3];
  }
}

void useScene(PodScene& scene) {
  const float frames[] = {0.0f, 0.5f, 1.75f, static_cast<float>(scene.frameCount) - 0.5f,
                          static_cast<float>(scene.frameCount) + 3.0f};
  for (float frame : frames) {
    scene.setFrame(frame);
    for (std::uint32_t i = 0; i < scene.nodeCount && i < 256; ++i) {
      sink = scene.worldMatrix(scene.nodes[i]).f[12];
      if (scene.nodes[i].name) sink = static_cast<float>(std::strlen(scene.nodes[i].name));
    }
    for (std::uint32_t i = 0; i < scene.cameraCount && i < 16; ++i) {
      ToolVec3 position{}, target{};
      sink = scene.cameraQuery(position, target, i);
    }
    for (std::uint32_t i = 0; i < scene.lightCount && i < 16; ++i) sink = scene.lightPosition(i).x;
  }
  if (scene.nodeCount > 1) sink = scene.boneMatrix(scene.nodes[0], scene.nodes[1]).f[0];
  for (std::uint32_t m = 0; m < scene.meshCount; ++m) {
    const SPODMesh& mesh = scene.meshes[m];
    const CPODData* attributes[] = {&mesh.sVertex,     &mesh.sNormals, &mesh.sTangents,  &mesh.sBinormals,
                                    &mesh.sVtxColours, &mesh.sBoneIdx, &mesh.sBoneWeight};
    for (const CPODData* a : attributes) readAttribute(mesh, *a);
    for (std::uint32_t u = 0; u < mesh.nNumUVW; ++u) readAttribute(mesh, mesh.psUVW[u]);
    const std::uint8_t* faces = mesh.dataOf(mesh.sFaces);
    const std::uint32_t size = podDataTypeSize(mesh.sFaces.eType);
    const std::uint64_t indices = mesh.indexCount();
    for (std::uint64_t i = 0; faces && size && i < indices && i < kMostVertices; ++i) {
      std::uint32_t index = 0;
      readVertexIndex(&index, faces + i * size, mesh.sFaces.eType);
      if (mesh.sFaces.eType == PodDataType::UInt16 && index >= mesh.nNumVertex) __builtin_trap();
    }
  }
  for (std::uint32_t i = 0; i < scene.materialCount; ++i) {
    const std::int32_t t = scene.materials[i].textureIndex;
    if (t >= 0 && scene.textures[t].name) sink = static_cast<float>(std::strlen(scene.textures[t].name));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  {
    CSourceStream stream;
    stream.openMemory(data, static_cast<std::uint32_t>(size));
    PodScene scene;
    if (ReadPOD(scene, stream, nullptr, 0, nullptr, 0) == 0) useScene(scene);
  }
  {
    // The same bytes through the text-buffer mode of the reader.
    CSourceStream stream;
    stream.openMemory(data, static_cast<std::uint32_t>(size));
    PodScene scene;
    char first[16], second[16];
    ReadPOD(scene, stream, first, sizeof first, second, sizeof second);
  }
  return 0;
}
