/*
 * Builds texture-backed render buffers and the frame buffer object that draws into them. Each
 * buffer constructor goes through makeBufferTexture, which refuses codes without a texture format
 * and empty sizes, records the size and code, then creates the texture with filter 1 for colour
 * and 0 for depth. FrameBufferGLES2 checks every argument before touching GL. It then creates the
 * frame buffer object, attaches the textures and sets the draw and read buffers.
 */
#include "xt/gl/RenderTarget.h"

#include "xt/Exception.h"
#include "xt/gl/GLFunctions.h"
#include "xt/gl/Texture.h"

namespace xt {

// Only RGBA8 has a texture format; every other code yields PF_None, which makeBufferTexture
// refuses.
PixelFormat colorBufferTextureFormat(int32_t code) { return code == ColorBufferFormat::RGBA8 ? PF_R8G8B8A8 : PF_None; }

PixelFormat depthStencilTextureFormat(int32_t code) {
  return code == DepthStencilFormat::Depth16 ? PF_Depth16 : PF_None;
}

namespace {

// Buffers without a texture format or without pixels would leave the frame buffer with
// nothing GL can draw into, so they are refused before any GL object exists.
// Checks the buffer, records its size and format and makes its texture.
Texture2D_GLES2* makeBufferTexture(RenderBuffer& buffer, const char* kind, int32_t width, int32_t height, int32_t code,
                                   PixelFormat textureFormat, int32_t filter) {
  if (textureFormat == PF_None) {
    throw Exception(String::formatted("%s: format %d has no texture format", kind, int(code)));
  }
  if (width < 1 || height < 1) {
    throw Exception(String::formatted("%s: size %d x %d has no pixels", kind, int(width), int(height)));
  }
  buffer.width = width;
  buffer.height = height;
  buffer.format = code;
  // The buffer that called owns the texture and deletes it in its destructor.
  return new Texture2D_GLES2(width, height, textureFormat, filter);
}

// Returns 0 for a null texture, one of another type, or one with no GL name, and the frame buffer
// treats each of these as missing.
uint32_t textureName(Texture2D* texture) {
  auto* t = dynamic_cast<Texture2D_GLES2*>(texture);
  return t ? t->glName : 0;
}

}  // namespace

ColorBufferGLES2::ColorBufferGLES2(int32_t w, int32_t h, int32_t code)
    : colorTexture(makeBufferTexture(*this, "ColorBufferGLES2", w, h, code, colorBufferTextureFormat(code), 1)) {}

ColorBufferGLES2::~ColorBufferGLES2() { delete colorTexture; }

Texture2D* ColorBufferGLES2::texture() { return colorTexture; }

DepthStencilBufferGLES2::DepthStencilBufferGLES2(int32_t w, int32_t h, int32_t code)
    : depthTexture(
          makeBufferTexture(*this, "DepthStencilBufferGLES2", w, h, code, depthStencilTextureFormat(code), 0)) {}

DepthStencilBufferGLES2::~DepthStencilBufferGLES2() { delete depthTexture; }

Texture2D* DepthStencilBufferGLES2::texture() { return depthTexture; }

FrameBufferGLES2::FrameBufferGLES2(int32_t colorCount, ColorBuffer* const* colors, DepthStencilBuffer* depthStencil) {
  // All checks run before any GL call, so a refused frame buffer leaves no GL object behind.
  if (colorCount < 0 || colorCount > kMaxColorBuffers) {
    throw Exception(
        String::formatted("FrameBufferGLES2: %d colour buffers (at most %d)", int(colorCount), int(kMaxColorBuffers)));
  }
  if (colorCount == 0 && !depthStencil) throw Exception("FrameBufferGLES2: no colour and no depth-stencil buffer");
  for (int32_t i = 0; i < colorCount; ++i) {
    if (!colors || !colors[i] || !textureName(colors[i]->texture())) {
      throw Exception(String::formatted("FrameBufferGLES2: colour buffer %d is missing", int(i)));
    }
  }
  if (depthStencil && !textureName(depthStencil->texture())) {
    throw Exception("FrameBufferGLES2: the depth-stencil buffer has no texture");
  }

  colorBufferCount = colorCount;
  // The buffers are only pointed to.
  for (int32_t i = 0; i < colorCount; ++i) colorBuffers[i] = colors[i];
  depthStencilBuffer = depthStencil;
  // The size comes from colour buffer 0, or else from the depth-stencil buffer, which the earlier
  // check guarantees is non-null here.
  if (colorCount > 0) {
    width = colors[0]->width;
    height = colors[0]->height;
  } else {
    width = depthStencil->width;
    height = depthStencil->height;
  }

  GLint previous = 0;
  // The current binding is saved here and restored at the end, so making a target does not change
  // where drawing goes.
  gl.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  gl.glGenFramebuffers(1, &glName);
  gl.glBindFramebuffer(GL_FRAMEBUFFER, glName);
  if (colorCount > 0) {
    // Only colour buffer 0 is attached, at level 0 of its texture.
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textureName(colors[0]->texture()),
                              0);
  }
  if (depthStencil) {
    // The depth texture goes on the depth attachment only.
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, textureName(depthStencil->texture()),
                              0);
  }
  // A depth-only target must draw and read no colour or desktop GL calls it incomplete;
  // a colour target draws into its attachment.
  const GLenum colorTarget = colorCount > 0 ? GL_COLOR_ATTACHMENT0 : GL_NONE;
  gl.glDrawBuffer(colorTarget);
  gl.glReadBuffer(colorTarget);
  gl.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
}

FrameBufferGLES2::~FrameBufferGLES2() {
  // A glName of 0 means no object was generated.
  if (glName) gl.glDeleteFramebuffers(1, &glName);
}

}  // namespace xt
