#pragma once
// Shared by the texture fuzz targets: a file system of files held in memory, and textures
// that read every byte of every level they are handed, so a level shorter than its size
// shows up under the address sanitizer instead of inside a GL driver.
#include <cstdint>
#include <map>
#include <string>

#include "xt/Exception.h"
#include "xt/FileSystem.h"
#include "xt/MemoryStream.h"
#include "xt/gl/Texture.h"

namespace fuzzsupport {

inline volatile uint32_t sink;

inline void touch(const void* level, int64_t bytes) {
  if (!level) __builtin_trap();
  const auto* p = static_cast<const uint8_t*>(level);
  uint32_t sum = 0;
  for (int64_t i = 0; i < bytes; ++i) sum += p[i];
  sink = sum;
}

class MemoryFileSystem : public xt::FileSystem {
 public:
  std::map<std::string, std::pair<const uint8_t*, size_t>> files;

  void watchDirectory(const xt::String&, xt::DirectoryListener*) override {}
  void unwatch(const xt::String&, xt::DirectoryListener*) override {}
  bool exists(const xt::String& path) override { return files.count(path.c_str()) != 0; }
  int64_t fileSize(const xt::String& path) override {
    auto it = files.find(path.c_str());
    return it == files.end() ? -1 : int64_t(it->second.second);
  }
  xt::InStream* openRead(const xt::String& path) override {
    auto it = files.find(path.c_str());
    if (it == files.end()) throw xt::IOException("no such file");
    return new xt::MemoryInStream(it->second.first, int32_t(it->second.second));
  }
  xt::OutStream* openWrite(const xt::String&) override { throw xt::IOException("read-only"); }
};

struct TouchingTexture2D : xt::Texture2D {
  void upload(const char*, int32_t w, int32_t h, int32_t mips, xt::PixelFormat f, int32_t,
              const void* const* levels) override {
    if (mips < 1 || mips > 13 || xt::pixelFormatToGL(f).internalFormat == 0) __builtin_trap();
    for (int32_t i = 0; i < mips; ++i) touch(levels[i], xt::imageSize(xt::mipExtent(w, i), xt::mipExtent(h, i), f));
  }
};

struct TouchingTextureCube : xt::TextureCube {
  void upload(const char*, int32_t s, int32_t mips, xt::PixelFormat f, int32_t, const void* const* levels) override {
    if (mips < 1 || mips > kMaxLevels || xt::pixelFormatToGL(f).internalFormat == 0) __builtin_trap();
    for (int32_t face = 0; face < 6; ++face) {
      for (int32_t i = 0; i < mips; ++i) {
        touch(levels[face * kMaxLevels + i], xt::imageSize(xt::mipExtent(s, i), xt::mipExtent(s, i), f));
      }
    }
  }
};

}  // namespace fuzzsupport
