/*
 * Wraps GL texture names. Each constructor generates a name and each destructor deletes it through
 * deleteTexture, which first clears the state cache's binding. upload binds the texture, sets the
 * filters (and the wrap mode for 2D) from the filter code and mip count, and then sends each level
 * through uploadLevel. uploadLevel chooses compressed or plain upload by format. The render-target
 * constructor instead allocates a single empty level with clamped edges.
 */
#include "xt/gl/Texture.h"

#include <algorithm>

#include "xt/gl/GLFunctions.h"
#include "xt/gl/GLStateCache.h"

namespace xt {

int32_t mipExtent(int32_t size, int32_t level) {
  // Levels below 0 or from 31 up return 1 rather than shift by an out-of-range amount; a side of
  // 100 gives 12 at level 3, and at level 8 the shift gives 0, which becomes 1.
  if (level < 0 || level >= 31) return 1;
  return std::max(size >> level, 1);
}

namespace {

GLint magFilter(int32_t filter) { return filter != 0 ? GL_LINEAR : GL_NEAREST; }

// With fewer than two levels no mipmap mode is used, because GL treats a texture as incomplete
// when a mipmap filter asks for levels it does not have.
GLint minFilter(int32_t filter, int32_t mipCount) {
  if (mipCount < 2) return filter != 0 ? GL_LINEAR : GL_NEAREST;
  if (filter == 0) return GL_NEAREST;
  // Filter 0 stays nearest even with mips; 1 blends within the nearest level; any other value,
  // such as the default 3, blends across levels too.
  return filter == 1 ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR;
}

// Uploads one level; formats GL cannot take are left out (the loaders convert first).
void uploadLevel(GLenum target, int32_t level, int32_t width, int32_t height, PixelFormat format, const void* pixels) {
  GLPixelFormat f = pixelFormatToGL(format);
  // An internal format of 0 means GL has no mapping for the format, so the level is skipped.
  if (f.internalFormat == 0) return;
  if (pixelFormatInfo(format).compressed) {
    gl.glCompressedTexImage2D(target, level, f.internalFormat, width, height, 0,
                              GLsizei(imageSize(width, height, format)), pixels);
  } else {
    gl.glTexImage2D(target, level, GLint(f.internalFormat), width, height, 0, f.format, f.type, pixels);
  }
}

// Deletes a texture name and makes the state cache forget any unit still holding it.
void deleteTexture(GLuint name) {
  if (!name) return;
  // The cache forgets the name before it is deleted, so a later texture that GL gives the same
  // name is not taken as already bound.
  forgetTextureBinding(name);
  gl.glDeleteTextures(1, &name);
}

}  // namespace

Texture2D_GLES2::Texture2D_GLES2() { gl.glGenTextures(1, &glName); }

Texture2D_GLES2::Texture2D_GLES2(int32_t w, int32_t h, PixelFormat fmt, int32_t filt) {
  width = w;
  height = h;
  mipCount = 1;
  format = fmt;
  filter = filt;
  gl.glGenTextures(1, &glName);
  bindTexture2D(glName);
  // Here only filter 1 is linear and every other value is nearest, unlike magFilter, where any
  // nonzero value is linear.
  const GLint sampling = filt == 1 ? GL_LINEAR : GL_NEAREST;
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, sampling);
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, sampling);
  if (fmt == PF_Depth16) {
    // Depth comparison is core desktop GL (1.4): the shadow map always gets it, where
    // a GLES driver would first have to list its shadow-sampler extension.
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_R_TO_TEXTURE);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  }
  const GLPixelFormat f = pixelFormatToGL(fmt);
  // Null pixels allocate storage for the level without filling it.
  gl.glTexImage2D(GL_TEXTURE_2D, 0, GLint(f.internalFormat), w, h, 0, f.format, f.type, nullptr);
}

Texture2D_GLES2::~Texture2D_GLES2() { deleteTexture(glName); }

void Texture2D_GLES2::upload(const char* textureName, int32_t w, int32_t h, int32_t mips, PixelFormat fmt, int32_t filt,
                             const void* const* levels) {
  name = textureName;
  width = w;
  height = h;
  mipCount = mips;
  format = fmt;
  filter = filt;
  bindTexture2D(glName);
  // Uploaded textures repeat at their edges, while render targets clamp.
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter(filt));
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter(filt, mips));
  for (int32_t i = 0; i < mips; ++i) {
    // Without a level table every level is allocated but left unfilled.
    uploadLevel(GL_TEXTURE_2D, i, mipExtent(w, i), mipExtent(h, i), fmt, levels ? levels[i] : nullptr);
  }
}

TextureCube_GLES2::TextureCube_GLES2() { gl.glGenTextures(1, &glName); }

TextureCube_GLES2::~TextureCube_GLES2() { deleteTexture(glName); }

void TextureCube_GLES2::upload(const char* textureName, int32_t sz, int32_t mips, PixelFormat fmt, int32_t filt,
                               const void* const* levels) {
  name = textureName;
  size = sz;
  mipCount = mips;
  format = fmt;
  filter = filt;
  bindTextureCube(glName);
  gl.glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, magFilter(filt));
  gl.glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, minFilter(filt, mips));
  // The pointer table holds kMaxLevels entries per face, so at most that many levels are read for
  // each face.
  int32_t levelCount = std::min(mips, kMaxLevels);
  for (int32_t face = 0; face < 6; ++face) {
    for (int32_t i = 0; i < levelCount; ++i) {
      int32_t s = mipExtent(sz, i);
      // The six face targets are consecutive enums starting at +X, and face 2 level 1 reads
      // pointer 2 * 13 + 1 = 27.
      uploadLevel(GL_TEXTURE_CUBE_MAP_POSITIVE_X + GLenum(face), i, s, s, fmt,
                  levels ? levels[face * kMaxLevels + i] : nullptr);
    }
  }
}

}  // namespace xt
