/*
 * Fills the toolkit's GL table with capture-free lambdas that pass each call unchanged to the
 * engine's dispatch table xt::gl, so the toolkit's texture uploads reach GL through the same entry
 * points as the rest of the game.
 */
#include "render/ToolGLBridge.h"

#include "scene/ToolGL.h"
#include "xt/gl/GLFunctions.h"

// Only the nine entries set below are filled; calling this again just reassigns the same
// forwarders.
void connectToolGL() {
  // Each entry looks xt::gl up at call time, so a table swapped in later is used.
  toolGL.getString = [](std::uint32_t name) -> const unsigned char* { return xt::gl.glGetString(name); };
  toolGL.getError = []() -> std::uint32_t { return xt::gl.glGetError(); };
  toolGL.pixelStorei = [](std::uint32_t parameter, std::int32_t value) { xt::gl.glPixelStorei(parameter, value); };
  toolGL.genTextures = [](std::int32_t n, std::uint32_t* names) { xt::gl.glGenTextures(n, names); };
  toolGL.deleteTextures = [](std::int32_t n, const std::uint32_t* names) { xt::gl.glDeleteTextures(n, names); };
  toolGL.bindTexture = [](std::uint32_t target, std::uint32_t name) { xt::gl.glBindTexture(target, name); };
  toolGL.texImage2D = [](std::uint32_t target, std::int32_t level, std::int32_t internalFormat, std::int32_t width,
                         std::int32_t height, std::int32_t border, std::uint32_t format, std::uint32_t type,
                         const void* pixels) {
    xt::gl.glTexImage2D(target, level, internalFormat, width, height, border, format, type, pixels);
  };
  // The internal format is unsigned here, matching glCompressedTexImage2D's GLenum parameter,
  // while texImage2D takes a signed GLint.
  toolGL.compressedTexImage2D = [](std::uint32_t target, std::int32_t level, std::uint32_t internalFormat,
                                   std::int32_t width, std::int32_t height, std::int32_t border, std::int32_t imageSize,
                                   const void* data) {
    xt::gl.glCompressedTexImage2D(target, level, internalFormat, width, height, border, imageSize, data);
  };
}
