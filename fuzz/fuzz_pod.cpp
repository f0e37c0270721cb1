// Feeds arbitrary bytes to the POD reader as a model file, then uses whatever it accepts
// the way the game does: poses every node over several frames, asks the cameras and
// lights, and reads every vertex and index through the mesh accessors. Anything the
// reader lets through must be safe to use without further checks.
//
// Every accepted scene is also written back with the POD writer and read again: the
// writer must handle whatever the reader accepts, the file it writes must read back with
// the same records, and writing what was read back, or a deep copy of the scene, must give
// the same bytes again.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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

// The two files this process writes (0 and 1), in a folder under /tmp removed at exit.
const std::string& scratchFile(int which) {
  static std::string folder, paths[2];
  if (folder.empty()) {
    char pattern[] = "/tmp/rv_fuzz_pod_XXXXXX";
    if (!mkdtemp(pattern)) __builtin_trap();
    folder = pattern;
    paths[0] = folder + "/first.pod";
    paths[1] = folder + "/second.pod";
    std::atexit([] {
      std::remove(paths[0].c_str());
      std::remove(paths[1].c_str());
      rmdir(folder.c_str());
    });
  }
  return paths[which];
}

std::vector<std::uint8_t> fileBytes(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    std::uint8_t buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
      bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
  }
  return bytes;
}

bool sameRecords(const PodScene& a, const PodScene& b) {
  if (a.cameraCount != b.cameraCount || a.lightCount != b.lightCount || a.meshCount != b.meshCount ||
      a.nodeCount != b.nodeCount || a.meshNodeCount != b.meshNodeCount || a.textureCount != b.textureCount ||
      a.materialCount != b.materialCount || a.frameCount != b.frameCount || a.flags != b.flags)
    return false;
  for (std::uint32_t m = 0; m < a.meshCount; ++m) {
    const SPODMesh &x = a.meshes[m], &y = b.meshes[m];
    if (x.nNumVertex != y.nNumVertex || x.nNumFaces != y.nNumFaces || x.nNumUVW != y.nNumUVW ||
        x.indexCount() != y.indexCount())
      return false;
  }
  return true;
}

void roundTrip(const PodScene& scene) {
  const std::string& first = scratchFile(0);
  const std::string& second = scratchFile(1);
  if (scene.writeToFile(first.c_str()) != 0) __builtin_trap();
  PodScene back;
  if (back.readFromFile(first.c_str()) != 0) __builtin_trap();
  if (!sameRecords(scene, back)) __builtin_trap();
  if (back.writeToFile(second.c_str()) != 0) __builtin_trap();
  const std::vector<std::uint8_t> written = fileBytes(first);
  if (written != fileBytes(second)) __builtin_trap();
  // A deep copy holds everything the writer takes, and a shared scene frees nothing.
  PodScene copy, shared;
  copy.copyFrom(scene);
  if (shared.shareFrom(scene) != 0) __builtin_trap();
  if (copy.writeToFile(second.c_str()) != 0 || fileBytes(second) != written) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  {
    CSourceStream stream;
    stream.openMemory(data, static_cast<std::uint32_t>(size));
    PodScene scene;
    if (ReadPOD(scene, stream, nullptr, 0, nullptr, 0) == 0) {
      roundTrip(scene);
      useScene(scene);
    }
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
