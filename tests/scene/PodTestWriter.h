#pragma once
// A tiny POD block writer for building model files in memory in the tests.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "scene/PodScene.h"
#include "scene/ToolResource.h"

class PodTestWriter {
 public:
  std::vector<std::uint8_t> bytes;

  PodTestWriter& word(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
  }
  PodTestWriter& raw(const void* data, std::size_t n) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + n);
    return *this;
  }
  PodTestWriter& marker(std::uint32_t id, std::uint32_t length) { return word(id).word(length); }
  PodTestWriter& open(std::uint32_t id) { return marker(id, 0); }
  PodTestWriter& close(std::uint32_t id) { return marker(id | 0x80000000u, 0); }
  PodTestWriter& leaf(std::uint32_t id, const void* data, std::uint32_t length) {
    return marker(id, length).raw(data, length);
  }
  PodTestWriter& u32(std::uint32_t id, std::uint32_t v) { return marker(id, 4).word(v); }
  PodTestWriter& i32(std::uint32_t id, std::int32_t v) { return u32(id, static_cast<std::uint32_t>(v)); }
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
    for (float f : values) word(static_cast<std::uint32_t>(static_cast<std::int32_t>(f * 65536.0f)));
    return *this;
  }
  PodTestWriter& text(std::uint32_t id, const std::string& s) {  // with its NUL
    return leaf(id, s.c_str(), static_cast<std::uint32_t>(s.size() + 1));
  }
  PodTestWriter& version() { return text(1000, "AB.POD.2.0"); }
  // A data block (6003, 6006..6013) holding values.
  PodTestWriter& data(std::uint32_t id, PodDataType type, std::uint32_t n, std::uint32_t stride, const void* values,
                      std::uint32_t length) {
    open(id).i32(9000, static_cast<std::int32_t>(type)).u32(9001, n).u32(9002, stride);
    return leaf(9003, values, length).close(id);
  }
  // A data block holding an offset into the interleaved block.
  PodTestWriter& dataOffset(std::uint32_t id, PodDataType type, std::uint32_t n, std::uint32_t stride,
                            std::uint32_t offset) {
    return open(id).i32(9000, static_cast<std::int32_t>(type)).u32(9001, n).u32(9002, stride).u32(9003, offset).close(id);
  }
  // The scene's count blocks; frames is the animation frame count.
  PodTestWriter& counts(std::uint32_t cameras, std::uint32_t lights, std::uint32_t meshes, std::uint32_t nodes,
                        std::uint32_t meshNodes, std::uint32_t textures, std::uint32_t materials,
                        std::uint32_t frames) {
    return u32(2002, cameras).u32(2003, lights).u32(2004, meshes).u32(2005, nodes).u32(2006, meshNodes)
        .u32(2007, textures).u32(2008, materials).u32(2009, frames);
  }
};

// Reads a file image through the reader, as the game reads files.
inline std::uint32_t readPod(PodScene& scene, const std::vector<std::uint8_t>& bytes, char* b1002 = nullptr,
                             std::uint32_t s1002 = 0, char* b1003 = nullptr, std::uint32_t s1003 = 0) {
  CSourceStream stream;
  if (!stream.openMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size()))) return 1;
  return ReadPOD(scene, stream, b1002, s1002, b1003, s1003);
}
