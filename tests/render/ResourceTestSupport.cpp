/*
 * Serves a file layer's reads from memory and builds small POD model files for the resource tests.
 * Each path is cut to its part below the platform or resource folder. That part is then looked up
 * in `missing`, then in `served`, then given a default by its extension: a 4x4 PNG, one sprite
 * list naming every sprite, `defaultModel`, or 16 filler bytes. Each open copies the bytes it
 * serves and logs atlas and model opens into the shared log. `modelFile` writes a scene built from
 * `NodeSpec`s to a temporary file and reads the bytes back.
 */
#include "ResourceTestSupport.h"

#include <stb/stb_image_write.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "render/ResourceTables.h"
#include "xt/Exception.h"
#include "xt/MemoryStream.h"
#include "xt/String.h"

namespace restest {

namespace {

bool endsWith(const std::string& s, const char* tail) {
  const size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// Callback for stbi_write_png_to_func; `context` is the vector the encoded PNG bytes are appended
// to.
void appendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

// One list that names every sprite the loaders look up, served for every atlas.
std::string everySprite() {
  std::string text = "atlas name=test w=4 h=4 texeloffset=0\n";
  auto add = [&](const char* name) {
    std::string key = name;
    const size_t dot = key.rfind('.');
    // The extension is dropped, so "sky.png" is listed as "name=sky x=0 y=0 w=2 h=2".
    if (dot != std::string::npos) key.resize(dot);
    text += "name=" + key + " x=0 y=0 w=2 h=2\n";
  };
  for (const char* n : kUiSprites) add(n);
  for (const char* n : kMacSprites) add(n);
  for (const char* n : kMaterialSprites) add(n);
  for (const char* n : kSignSprites) add(n);
  for (const char* n : kEffectSprites) add(n);
  add(kCheckpointBeamSprite);
  for (const char* n : kMinimapSprites) add(n);
  for (const char* n : kTutorialSprites) add(n);
  for (const char* n : kCardSprites) add(n);
  for (const char* n : kEditorSprites) add(n);
  for (const ThemeResources& t : kThemes) {
    add(t.sky);
    add(t.editorIcon);
  }
  add(kSplashSprite);
  return text;
}

template <typename T>
T* allocate(size_t count) {
  // A count of zero still allocates one zeroed element, so the scene never holds a null array.
  return static_cast<T*>(std::calloc(count ? count : 1, sizeof(T)));
}

}  // namespace

RecordingFiles::RecordingFiles(CallLog& log, std::string root) : log_(log), root_(std::move(root)) {
  // Only the first pixel is opaque white and the rest stay zero; the stride of 16 is 4 pixels of 4
  // bytes.
  const uint8_t pixels[4 * 4 * 4] = {255, 255, 255, 255};
  stbi_write_png_to_func(appendBytes, &png_, 4, 4, 4, pixels, 16);
  const std::string list = everySprite();
  atlasList_.assign(list.begin(), list.end());
}

std::string RecordingFiles::relative(const std::string& path) const {
  // Paths below the platform folder and below the resource folder look the same here.
  std::string rel = path;
  for (const std::string& folder : {root_ + "myResourcesMAC/", root_ + "myResources/"}) {
    if (rel.rfind(folder, 0) == 0) {
      rel = rel.substr(folder.size());
      break;
    }
  }
  while (!rel.empty() && rel[0] == '/') rel.erase(0, 1);
  // Only the first "//" is cut to one slash.
  const size_t doubled = rel.find("//");
  if (doubled != std::string::npos) rel.erase(doubled, 1);
  return rel;
}

const std::vector<uint8_t>* RecordingFiles::bytesFor(const std::string& rel) {
  // Order matters: `missing` wins over `served`, and both win over the defaults by extension.
  if (missing.count(rel)) return nullptr;
  auto it = served.find(rel);
  if (it != served.end()) return &it->second;
  // Any name containing "Alpha." counts as absent unless it is in `served`.
  if (rel.find("Alpha.") != std::string::npos) return nullptr;
  if (endsWith(rel, ".png")) return &png_;
  if (endsWith(rel, ".atlas")) return &atlasList_;
  if (endsWith(rel, ".pod")) return &defaultModel;
  static const std::vector<uint8_t> someBytes(16, 1);
  for (const char* kind : {".caf", ".mp3", ".xtfx", ".fnt"}) {
    if (endsWith(rel, kind)) return &someBytes;
  }
  return nullptr;
}

bool RecordingFiles::exists(const xt::String& path) { return bytesFor(relative(path.c_str())) != nullptr; }

int64_t RecordingFiles::fileSize(const xt::String& path) {
  const std::vector<uint8_t>* b = bytesFor(relative(path.c_str()));
  // An absent file reports -1.
  return b ? int64_t(b->size()) : -1;
}

xt::InStream* RecordingFiles::openRead(const xt::String& path) {
  const std::string rel = relative(path.c_str());
  const std::vector<uint8_t>* b = bytesFor(rel);
  // The exception is thrown before `opens` is counted, so `opens` counts only successful opens.
  if (!b) throw xt::IOException(xt::String::formatted("file not found: %s", rel.c_str()));
  ++opens;
  if (endsWith(rel, ".atlas")) {
    // Drops the 6 characters of ".atlas", so "menu.atlas" logs "atlas menu".
    log_.push_back("atlas " + rel.substr(0, rel.size() - 6));
  } else if (endsWith(rel, ".pod")) {
    log_.push_back("model " + rel);
  }
  // A deque keeps earlier copies in place on push_back, so streams already returned keep pointing
  // at live bytes.
  kept_.push_back(*b);
  return new xt::MemoryInStream(kept_.back().data(), int32_t(kept_.back().size()));
}

xt::OutStream* RecordingFiles::openWrite(const xt::String& path) {
  // Every write is refused.
  throw xt::IOException(xt::String::formatted("read-only: %s", path.c_str()));
}

NodeSpec box(const std::string& name, float minX, float maxX, float z, float tx) {
  NodeSpec s;
  s.name = name;
  // Four corners spanning y from -10 to 10, in order around the quad, so the fan in `modelFile`
  // gives two triangles.
  s.positions = {minX, -10, z, maxX, -10, z, maxX, 10, z, minX, 10, z};
  s.translation[0] = tx;
  return s;
}

std::vector<uint8_t> modelFile(const std::vector<NodeSpec>& specs) {
  PodScene scene;
  const auto count = uint32_t(specs.size());
  scene.meshCount = scene.nodeCount = scene.meshNodeCount = count;
  scene.meshes = allocate<SPODMesh>(count);
  scene.nodes = allocate<PodNode>(count);
  scene.materialCount = 1;
  scene.materials = allocate<PodMaterial>(1);
  // A texture index of -1 leaves the material untextured.
  scene.materials[0].textureIndex = -1;
  scene.materials[0].opacity = 1.0f;
  for (uint32_t i = 0; i < count; ++i) {
    const NodeSpec& s = specs[i];
    SPODMesh& m = scene.meshes[i];
    for (CPODData* d : {&m.sVertex, &m.sNormals, &m.sTangents, &m.sBinormals, &m.sVtxColours, &m.sBoneIdx,
                        &m.sBoneWeight, &m.sFaces}) {
      CPODData::reset(*d);
    }
    m.nNumVertex = uint32_t(s.positions.size() / 3);
    m.sVertex.eType = PodDataType::Float32;
    m.sVertex.n = 3;
    m.sVertex.nStride = 12;
    m.sVertex.pData = allocate<uint8_t>(s.positions.size() * 4);
    std::memcpy(m.sVertex.pData, s.positions.data(), s.positions.size() * 4);
    m.sVertex.nDataSize = uint32_t(s.positions.size() * 4);
    std::vector<uint16_t> indices;
    // A triangle fan from vertex 0; four vertices give {0,1,2} and {0,2,3}, six indices and two
    // faces.
    for (uint32_t k = 1; k + 1 < m.nNumVertex; ++k) indices.insert(indices.end(), {0, uint16_t(k), uint16_t(k + 1)});
    m.sFaces.eType = PodDataType::UInt16;
    m.sFaces.n = 1;
    m.sFaces.nStride = 2;
    m.sFaces.pData = allocate<uint8_t>(indices.size() * 2);
    std::memcpy(m.sFaces.pData, indices.data(), indices.size() * 2);
    m.sFaces.nDataSize = uint32_t(indices.size() * 2);
    m.nNumFaces = uint32_t(indices.size() / 3);
    matrixIdentity(m.mUnpackMatrix);
    PodNode& node = scene.nodes[i];
    // Node i draws mesh i.
    node.objectIndex = int32_t(i);
    node.name = allocate<char>(s.name.size() + 1);
    std::memcpy(node.name, s.name.c_str(), s.name.size() + 1);
    node.materialIndex = 0;
    node.parentIndex = -1;
    node.positions = allocate<float>(3);
    std::memcpy(node.positions, s.translation, sizeof s.translation);
    node.rotations = allocate<float>(4);
    // Identity rotation, with w stored last.
    node.rotations[3] = 1.0f;
    node.scales = allocate<float>(7);
    node.scales[0] = node.scales[1] = node.scales[2] = 1.0f;
  }
  // One file per process and call: CTest runs the tests of this program side by side.
  static int calls = 0;
  // The process id and the call counter keep each file name distinct, across processes and across
  // calls.
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("rv_restest_model_" + std::to_string(getpid()) + "_" + std::to_string(++calls) + ".pod"))
                               .string();
  std::vector<uint8_t> bytes;
  // If the write fails, the result stays empty; the file is removed in either case.
  if (scene.writeToFile(path.c_str()) == 0) {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::filesystem::remove(path);
  return bytes;
}

}  // namespace restest
