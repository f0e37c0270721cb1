#pragma once
// Helpers for the texture tests: textures that record what they were given instead of
// calling GL, a scratch folder under /tmp with a loader over the disk, and a small writer
// of PVR version 3 files.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/TempFolder.h"
#include "xt/FileSystem.h"
#include "xt/gl/Texture.h"
#include "xt/gl/TextureLoader.h"

namespace texfix {

using Bytes = std::vector<uint8_t>;

// Keeps a copy of every level it is handed.
struct RecordingTexture2D : xt::Texture2D {
  int uploads = 0;
  std::vector<Bytes> levels;
  std::vector<const void*> pointers;

  void upload(const char* n, int32_t w, int32_t h, int32_t mips, xt::PixelFormat f, int32_t filt,
              const void* const* lv) override {
    ++uploads;
    name = n;
    width = w;
    height = h;
    mipCount = mips;
    format = f;
    filter = filt;
    levels.clear();
    pointers.clear();
    for (int32_t i = 0; i < mips; ++i) {
      const auto* p = static_cast<const uint8_t*>(lv[i]);
      pointers.push_back(p);
      levels.emplace_back(p, p + xt::imageSize(xt::mipExtent(w, i), xt::mipExtent(h, i), f));
    }
  }
};

struct RecordingTextureCube : xt::TextureCube {
  int uploads = 0;
  std::vector<Bytes> levels;             // face-major, mips per face
  std::vector<const uint8_t*> pointers;  // the same order

  void upload(const char* n, int32_t s, int32_t mips, xt::PixelFormat f, int32_t filt, const void* const* lv) override {
    ++uploads;
    name = n;
    size = s;
    mipCount = mips;
    format = f;
    filter = filt;
    levels.clear();
    pointers.clear();
    for (int32_t face = 0; face < 6; ++face) {
      for (int32_t i = 0; i < mips; ++i) {
        const auto* p = static_cast<const uint8_t*>(lv[face * kMaxLevels + i]);
        pointers.push_back(p);
        levels.emplace_back(p, p + xt::imageSize(xt::mipExtent(s, i), xt::mipExtent(s, i), f));
      }
    }
  }
};

// The shared scratch folder with a writer for texture files.
class TempDir {
 public:
  bool ok() const { return !folder_.path().empty(); }
  std::string path(const std::string& name) const { return folder_.file(name); }
  void write(const std::string& name, const Bytes& bytes) const {
    std::ofstream out(path(name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }

 private:
  TempFolder folder_{"texture"};
};

// Texture files written into a scratch folder and loaded from the disk.
class TextureFiles : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.ok()); }
  // The path of a texture in the folder, without extension, as the loader takes it.
  xt::String base(const char* name) const { return xt::String(dir.path(name).c_str()); }

  TempDir dir;
  xt::IOSFileSystem files;
  xt::TextureLoader loader{&files};
};

// PVR version 3 pixel formats: channel letters in the low word, bit counts in the high one.
constexpr uint64_t pvrChannels(const char* letters, uint32_t bits) {
  uint64_t low = 0;
  for (int i = 0; letters[i]; ++i) low |= uint64_t(uint8_t(letters[i])) << (8 * i);
  return low | uint64_t(bits) << 32;
}
constexpr uint64_t kPvrRGBA8888 = pvrChannels("rgba", 0x08080808);
constexpr uint64_t kPvrRGB888 = pvrChannels("rgb", 0x080808);
constexpr uint64_t kPvrL8 = pvrChannels("l", 0x08);

struct PvrHeader {
  uint32_t version = 0x03525650;
  uint32_t flags = 0;
  uint64_t pixelFormat = kPvrRGBA8888;
  uint32_t colourSpace = 0;
  uint32_t channelType = 0;
  uint32_t height = 1;
  uint32_t width = 1;
  uint32_t depth = 1;
  uint32_t surfaces = 1;
  uint32_t faces = 1;
  uint32_t mips = 1;
  uint32_t metadataSize = 0;
};

inline void putU32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// The header, metadataSize bytes of metadata, then the given level data.
inline Bytes pvrFile(const PvrHeader& h, const Bytes& data) {
  Bytes out;
  putU32(out, h.version);
  putU32(out, h.flags);
  putU32(out, uint32_t(h.pixelFormat));
  putU32(out, uint32_t(h.pixelFormat >> 32));
  putU32(out, h.colourSpace);
  putU32(out, h.channelType);
  putU32(out, h.height);
  putU32(out, h.width);
  putU32(out, h.depth);
  putU32(out, h.surfaces);
  putU32(out, h.faces);
  putU32(out, h.mips);
  putU32(out, h.metadataSize);
  out.insert(out.end(), size_t(h.metadataSize), uint8_t(0xEE));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// count bytes counting up from first.
inline Bytes sequence(size_t count, uint8_t first) {
  Bytes out(count);
  for (size_t i = 0; i < count; ++i) out[i] = uint8_t(first + i);
  return out;
}

// stb's image writers hand their output over in pieces; this collects them into the Bytes
// `context` points to.
inline void appendBytes(void* context, void* data, int size) {
  auto* out = static_cast<Bytes*>(context);
  out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

}  // namespace texfix
