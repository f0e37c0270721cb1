/*
 * Builds POD file images byte by byte in memory so tests can hand the reader scenes made by hand.
 * Every method appends to the public bytes vector and returns the writer, so calls chain. A block
 * is an id word and a length word. Leaves follow these with their payload. Parents are an open
 * marker of length 0, then their children, then a close marker whose id carries the end bit.
 * Callers pair each open with a close of the same id themselves. readPod wraps a finished image in
 * a memory stream and passes it to the reader.
 */
#pragma once
// A tiny POD block writer for building model files in memory in the tests.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "scene/PodBlocks.h"
#include "scene/PodScene.h"
#include "scene/ToolResource.h"

class PodTestWriter {
 public:
  // The image built so far; tests take it as it stands after the last close.
  std::vector<std::uint8_t> bytes;

  // Emits the low byte first whatever the host order, so 0x01020304 becomes the bytes 04 03 02 01.
  PodTestWriter& word(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
  }
  // Copies the bytes as they lie in memory, so multi-byte values passed here keep host order,
  // unlike those written through word.
  PodTestWriter& raw(const void* data, std::size_t n) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + n);
    return *this;
  }
  // Every block starts with these two words; length counts only the payload bytes that follow
  // them.
  PodTestWriter& marker(std::uint32_t id, std::uint32_t length) { return word(id).word(length); }
  // A parent's extent is set by its matching close, not by its length, which is always 0 here.
  PodTestWriter& open(std::uint32_t id) { return marker(id, 0); }
  // The end marker is the same id with kEndBit set, and its length is 0.
  PodTestWriter& close(std::uint32_t id) { return marker(id | pod::kEndBit, 0); }
  PodTestWriter& leaf(std::uint32_t id, const void* data, std::uint32_t length) {
    return marker(id, length).raw(data, length);
  }
  // A 4-byte leaf; i32 reuses it through a two's-complement cast, so -1 goes out as FFFFFFFF.
  PodTestWriter& u32(std::uint32_t id, std::uint32_t v) { return marker(id, 4).word(v); }
  PodTestWriter& i32(std::uint32_t id, std::int32_t v) { return u32(id, static_cast<std::uint32_t>(v)); }
  // Length is four bytes per value; each float's bits are copied into a word rather than
  // converted, so 1.0f goes out as its bit pattern and not as the integer 1.
  PodTestWriter& floats(std::uint32_t id, const std::vector<float>& values) {
    marker(id, static_cast<std::uint32_t>(values.size() * 4));
    for (float f : values) {
      std::uint32_t bits;
      std::memcpy(&bits, &f, 4);
      word(bits);
    }
    return *this;
  }
  PodTestWriter& words(std::uint32_t id, const std::vector<std::uint32_t>& values) {
    marker(id, static_cast<std::uint32_t>(values.size() * 4));
    for (std::uint32_t v : values) word(v);
    return *this;
  }
  // Floats stored as 16.16 fixed point.
  PodTestWriter& fixed(std::uint32_t id, std::initializer_list<float> values) {
    marker(id, static_cast<std::uint32_t>(values.size() * 4));
    // Truncates toward zero through int32, so 1.5 becomes 98304 and -0.5 becomes -32768, written
    // as FFFF8000.
    for (float f : values) word(static_cast<std::uint32_t>(static_cast<std::int32_t>(f * 65536.0f)));
    return *this;
  }
  PodTestWriter& text(std::uint32_t id, const std::string& s) {  // with its NUL
    // With the terminator counted, "paint" becomes a 6-byte leaf.
    return leaf(id, s.c_str(), static_cast<std::uint32_t>(s.size() + 1));
  }
  // As text this leaf is 11 bytes long, the same length the block test expects of the version in
  // written files.
  PodTestWriter& version() { return text(pod::kVersion, "AB.POD.2.0"); }
  // A data block (6003, 6006..6013) holding values.
  PodTestWriter& data(std::uint32_t id, PodDataType type, std::uint32_t n, std::uint32_t stride, const void* values,
                      std::uint32_t length) {
    // Type, component count and stride go ahead of the values leaf; length is passed apart from n
    // and stride, so the caller sizes the values.
    open(id)
        .i32(pod::kDataType, static_cast<std::int32_t>(type))
        .u32(pod::kDataComponents, n)
        .u32(pod::kDataStride, stride);
    return leaf(pod::kDataValues, values, length).close(id);
  }
  // A data block holding an offset into the interleaved block.
  PodTestWriter& dataOffset(std::uint32_t id, PodDataType type, std::uint32_t n, std::uint32_t stride,
                            std::uint32_t offset) {
    // Same layout as data, except that the values block is one 4-byte word holding a byte offset
    // into the mesh's interleaved buffer instead of the data.
    return open(id)
        .i32(pod::kDataType, static_cast<std::int32_t>(type))
        .u32(pod::kDataComponents, n)
        .u32(pod::kDataStride, stride)
        .u32(pod::kDataValues, offset)
        .close(id);
  }
  // The scene's count blocks; frames is the animation frame count.
  PodTestWriter& counts(std::uint32_t cameras, std::uint32_t lights, std::uint32_t meshes, std::uint32_t nodes,
                        std::uint32_t meshNodes, std::uint32_t textures, std::uint32_t materials,
                        std::uint32_t frames) {
    // Emits the eight count leaves in this fixed order; the blocks written afterwards are expected
    // to agree with these numbers.
    return u32(pod::kSceneCameraCount, cameras)
        .u32(pod::kSceneLightCount, lights)
        .u32(pod::kSceneMeshCount, meshes)
        .u32(pod::kSceneNodeCount, nodes)
        .u32(pod::kSceneMeshNodeCount, meshNodes)
        .u32(pod::kSceneTextureCount, textures)
        .u32(pod::kSceneMaterialCount, materials)
        .u32(pod::kSceneFrameCount, frames);
  }
};

// Reads a file image through the reader, as the game reads files.
inline std::uint32_t readPod(PodScene& scene, const std::vector<std::uint8_t>& bytes, char* optionsBuffer = nullptr,
                             std::uint32_t optionsSize = 0, char* historyBuffer = nullptr,
                             std::uint32_t historySize = 0) {
  CSourceStream stream;
  // A stream that cannot be opened answers 1, the same failure value tests check for elsewhere.
  if (!stream.openMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size()))) return 1;
  // The optional buffers and their sizes pass through unchanged; tests treat 0 as success.
  return ReadPOD(scene, stream, optionsBuffer, optionsSize, historyBuffer, historySize);
}
