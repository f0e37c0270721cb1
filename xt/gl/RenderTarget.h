#pragma once
// Render targets: colour and depth-stencil buffers backed by 2D textures that shaders can
// sample afterwards, and the frame buffer object that draws into them. The game's one
// target is the depth-only shadow map. Made by GraphicsDeviceGLES2::createColorBuffer,
// createDepthStencilBuffer and createFrameBuffer; bound by setFrameBuffer.
#include <cstdint>

#include "xt/gl/PixelFormat.h"

namespace xt {

class Texture2D;
class Texture2D_GLES2;

// Colour-buffer format codes. Only RGBA8 has a texture format on this GL; 0 and 1 are
// refused.
namespace ColorBufferFormat {
enum : int32_t { Code0 = 0, Code1 = 1, RGBA8 = 2 };
}
// Bits per pixel of each colour code.
inline constexpr int32_t kColorBufferBits[3] = {32, 64, 32};

// Depth-stencil format codes. Only Depth16 has a texture format; 1 is refused.
namespace DepthStencilFormat {
enum : int32_t { Depth16 = 0, Code1 = 1 };
}

// The texture format of a colour or depth-stencil code; PF_None when it has none.
PixelFormat colorBufferTextureFormat(int32_t code);
PixelFormat depthStencilTextureFormat(int32_t code);

// What colour and depth-stencil buffers have in common: a size, a format code and the
// texture the frame buffer renders into. The two stay distinct types so that a frame buffer
// cannot be handed one in place of the other.
class RenderBuffer {
 public:
  virtual ~RenderBuffer() = default;
  virtual Texture2D* texture() = 0;

  int32_t width = 0;
  int32_t height = 0;
  int32_t format = 0;
};

class ColorBuffer : public RenderBuffer {};

class ColorBufferGLES2 : public ColorBuffer {
 public:
  // Throws xt::Exception for a format without a texture format or a size below 1.
  ColorBufferGLES2(int32_t width, int32_t height, int32_t format);
  ~ColorBufferGLES2() override;
  ColorBufferGLES2(const ColorBufferGLES2&) = delete;
  ColorBufferGLES2& operator=(const ColorBufferGLES2&) = delete;

  Texture2D* texture() override;

  Texture2D_GLES2* colorTexture = nullptr;  // owned, linear filtering
};

class DepthStencilBuffer : public RenderBuffer {};

class DepthStencilBufferGLES2 : public DepthStencilBuffer {
 public:
  // Throws xt::Exception for a format without a texture format or a size below 1.
  DepthStencilBufferGLES2(int32_t width, int32_t height, int32_t format);
  ~DepthStencilBufferGLES2() override;
  DepthStencilBufferGLES2(const DepthStencilBufferGLES2&) = delete;
  DepthStencilBufferGLES2& operator=(const DepthStencilBufferGLES2&) = delete;

  Texture2D* texture() override;

  Texture2D_GLES2* depthTexture = nullptr;  // owned, nearest filtering
};

class FrameBuffer {
 public:
  static constexpr int32_t kMaxColorBuffers = 4;
  virtual ~FrameBuffer() = default;

  int32_t width = 0;
  int32_t height = 0;
  int32_t colorBufferCount = 0;
  ColorBuffer* colorBuffers[kMaxColorBuffers] = {};  // not owned
  DepthStencilBuffer* depthStencilBuffer = nullptr;  // not owned, may be null
};

class FrameBufferGLES2 : public FrameBuffer {
 public:
  // Sized by colour buffer 0, or by the depth-stencil buffer when there is no colour.
  // Colour buffer 0 is attached and drawn to; further ones are only listed. The frame
  // buffer bound before stays bound. Throws xt::Exception for no buffers at all, more
  // than four colour buffers, or a missing colour buffer in the list.
  FrameBufferGLES2(int32_t colorCount, ColorBuffer* const* colors, DepthStencilBuffer* depthStencil);
  // Deletes the frame buffer object; the buffers stay with their creator.
  ~FrameBufferGLES2() override;
  FrameBufferGLES2(const FrameBufferGLES2&) = delete;
  FrameBufferGLES2& operator=(const FrameBufferGLES2&) = delete;

  uint32_t glName = 0;
};

}  // namespace xt
