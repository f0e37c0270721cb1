/*
 * Makes and tears down a windowless OpenGL 2.1 compatibility context through EGL on a surfaceless
 * Mesa display, with a frame buffer object that receives all drawing. The constructor sets Mesa's
 * environment, then creates the display, the context, xt::gl's entry points and the frame buffer
 * in that order, throwing at the first step that fails. activate and resize make the context
 * current again, reload xt::gl and bind the frame buffer. shared keeps one context for the whole
 * process, and readPixels reads the frame buffer back as packed RGBA bytes.
 */
#include "EglContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdlib>
#include <stdexcept>

namespace {

// Wraps eglGetProcAddress in the plain pointer-returning form that loadGLFunctions takes.
void* eglLookUp(const char* name) { return reinterpret_cast<void*>(eglGetProcAddress(name)); }

// Throws with the step's name and the EGL error code, which is read right after the failing call.
[[noreturn]] void fail(const char* step) {
  char text[128];
  std::snprintf(text, sizeof text, "EGL: %s failed (error 0x%04x)", step, unsigned(eglGetError()));
  throw std::runtime_error(text);
}

}  // namespace

EglContext::EglContext(int width, int height) : width_(width), height_(height) {
  // The tests must draw the same on every machine: always Mesa's software rasteriser.
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  // ...drawing on the test's own thread, with no shader cache (whose writer thread outlives
  // the test, and whose files would land in the user's home): the leak checker's
  // stop-the-world tracer at exit is unreliable with Mesa's threads still running. Either
  // can still be asked for from outside.
  setenv("LP_NUM_THREADS", "0", 0);
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);

  // The platform-display entry point is an extension, so it is looked up at run time. Without it,
  // no surfaceless display can be asked for.
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) fail("eglGetPlatformDisplayEXT lookup");
  EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY) fail("surfaceless display");
  EGLint major = 0, minor = 0;
  if (!eglInitialize(display, &major, &minor)) fail("eglInitialize");
  display_ = display;
  // Desktop OpenGL is bound rather than OpenGL ES, to match the 2.1 compatibility context asked
  // for below.
  if (!eglBindAPI(EGL_OPENGL_API)) fail("eglBindAPI(OpenGL)");

  const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint configCount = 0;
  // At most one config is requested, and finding none is not treated as an error.
  if (!eglChooseConfig(display, configAttribs, &config, 1, &configCount)) fail("eglChooseConfig");
  const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION,
                                   2,
                                   EGL_CONTEXT_MINOR_VERSION,
                                   1,
                                   EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                   EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                   EGL_NONE};
  // When no config matched (configCount is 0), the context is made with EGL_NO_CONFIG_KHR.
  EGLContext context =
      eglCreateContext(display, configCount > 0 ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttribs);
  if (context == EGL_NO_CONTEXT) fail("eglCreateContext (OpenGL 2.1 compatibility)");
  context_ = context;
  // With no surfaces bound, drawing has no target until the frame buffer object below is bound.
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) fail("eglMakeCurrent");

  const char* missing = nullptr;
  // On failure, missing names the entry point that could not be loaded.
  if (xt::loadGLFunctions(&eglLookUp, &missing) != 0) {
    throw std::runtime_error(std::string("EGL: GL entry point missing: ") + missing);
  }

  xt::gl.glGenFramebuffers(1, &framebuffer_);
  xt::gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  xt::gl.glGenRenderbuffers(1, &colorBuffer_);
  xt::gl.glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer_);
  xt::gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  xt::gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer_);
  xt::gl.glGenRenderbuffers(1, &depthBuffer_);
  xt::gl.glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
  xt::gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  xt::gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
  // The one packed depth-stencil buffer is attached at both the depth and the stencil attachment
  // points.
  xt::gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
  xt::gl.glDrawBuffer(GL_COLOR_ATTACHMENT0);
  xt::gl.glReadBuffer(GL_COLOR_ATTACHMENT0);
  if (xt::gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    throw std::runtime_error("EGL: the test frame buffer is not complete");
  }
  xt::gl.glViewport(0, 0, width, height);
}

EglContext::~EglContext() {
  if (!display_) return;
  if (context_) {
    // The context is made current and xt::gl reloaded first, so the deletions below reach this
    // context's objects.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
    xt::loadGLFunctions(&eglLookUp);
    xt::gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    xt::gl.glDeleteFramebuffers(1, &framebuffer_);
    xt::gl.glDeleteRenderbuffers(1, &colorBuffer_);
    xt::gl.glDeleteRenderbuffers(1, &depthBuffer_);
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
  }
  eglTerminate(display_);
  // Clearing xt::gl leaves no entry points from the terminated display in the table.
  xt::gl = xt::GLFunctions{};
}

std::string EglContext::renderer() const {
  const GLubyte* text = xt::gl.glGetString(GL_RENDERER);
  // A null string from glGetString gives an empty result.
  return text ? reinterpret_cast<const char*>(text) : "";
}

void EglContext::activate() {
  eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
  xt::loadGLFunctions(&eglLookUp);
  xt::gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  xt::gl.glViewport(0, 0, width_, height_);
}

std::vector<uint8_t> EglContext::readPixels() const {
  // Four bytes per pixel with rows packed back to back: 64 by 48 gives 12288 bytes.
  std::vector<uint8_t> pixels(size_t(width_) * size_t(height_) * 4);
  // Waits for all drawing to finish before the read.
  xt::gl.glFinish();
  // Alignment 1 stops GL from padding rows, so the data fits the buffer sized above exactly.
  xt::gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
  xt::gl.glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

EglContext* EglContext::shared(int width, int height, std::string* error) {
  // Kept for the whole process and never terminated: tearing EGL down at exit unloads the
  // driver, and the leak checker then reports what the driver keeps for its lifetime.
  static EglContext* context = nullptr;
  static std::string failure;
  // A failure is remembered, so later calls never try again; each returns null with the same error
  // text.
  if (!context && failure.empty()) {
    try {
      context = new EglContext(width, height);
    } catch (const std::exception& e) {
      failure = e.what();
    }
  }
  // Every call resizes, so each caller gets the size it asked for with the context current.
  if (context) context->resize(width, height);
  if (error) *error = failure;
  return context;
}

void EglContext::resize(int width, int height) {
  activate();
  // For the same size, the buffers and their contents are kept, but the context has still been
  // made current above.
  if (width == width_ && height == height_) return;
  xt::gl.glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer_);
  // Re-specifying the storage keeps the render buffers attached to the frame buffer; only their
  // size changes.
  xt::gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  xt::gl.glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
  xt::gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  width_ = width;
  height_ = height;
  xt::gl.glViewport(0, 0, width, height);
}
