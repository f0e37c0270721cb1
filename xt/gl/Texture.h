#pragma once
// The engine's 2D and cube textures: a GL texture name made at construction and deleted
// at destruction, and the level-by-level upload from memory. The textures keep no pixels.
#include <cstdint>

#include "xt/String.h"
#include "xt/gl/PixelFormat.h"

namespace xt {

class Texture {
 public:
  virtual ~Texture() = default;
};

class Texture2D : public Texture {
 public:
  // levels holds one pointer per mip level, level 0 first; nothing is kept. The format
  // must be one GL takes (pixelFormatToGL): other data is not handed to GL at all.
  virtual void upload(const char* name, int32_t width, int32_t height, int32_t mipCount, PixelFormat format,
                      int32_t filter, const void* const* levels) = 0;

  String name;
  int32_t width = 0;
  int32_t height = 0;
  int32_t mipCount = 0;
  PixelFormat format = PF_None;
  int32_t filter = 3;
};

class TextureCube : public Texture {
 public:
  static constexpr int32_t kMaxLevels = 13;
  // levels holds 6 faces x kMaxLevels pointers, face-major, faces +X, -X, +Y, -Y, +Z, -Z.
  virtual void upload(const char* name, int32_t size, int32_t mipCount, PixelFormat format, int32_t filter,
                      const void* const* levels) = 0;

  String name;
  int32_t size = 0;
  int32_t mipCount = 0;
  PixelFormat format = PF_None;
  int32_t filter = 3;
};

// The extent of mip level `level` of a side `size` long: halved per level, never below 1.
int32_t mipExtent(int32_t size, int32_t level);

class Texture2D_GLES2 : public Texture2D {
 public:
  Texture2D_GLES2();
  // A render-target texture: one level of that size and format with no data, clamped at
  // the edges, filtered linearly for filter 1 and nearest for 0. A Depth16 texture
  // compares against the reference depth (less or equal) so shadow samplers work.
  Texture2D_GLES2(int32_t width, int32_t height, PixelFormat format, int32_t filter);
  ~Texture2D_GLES2() override;
  Texture2D_GLES2(const Texture2D_GLES2&) = delete;
  Texture2D_GLES2& operator=(const Texture2D_GLES2&) = delete;

  void upload(const char* name, int32_t width, int32_t height, int32_t mipCount, PixelFormat format, int32_t filter,
              const void* const* levels) override;

  uint32_t glName = 0;
};

class TextureCube_GLES2 : public TextureCube {
 public:
  TextureCube_GLES2();
  ~TextureCube_GLES2() override;
  TextureCube_GLES2(const TextureCube_GLES2&) = delete;
  TextureCube_GLES2& operator=(const TextureCube_GLES2&) = delete;

  void upload(const char* name, int32_t size, int32_t mipCount, PixelFormat format, int32_t filter,
              const void* const* levels) override;

  uint32_t glName = 0;
};

}  // namespace xt
