#include "app/ScaledLayout.h"

#include <algorithm>
#include <cmath>

#include "xt/base/Log.h"
#include "xt/gl/GLFunctions.h"
#include "xt/gl/GLStateCache.h"
#include "xt/gl/GraphicsDevice.h"

LayoutFit layoutForWindow(platform::WindowSize drawable) {
  using platform::kMinimumWindowHeight;
  using platform::kMinimumWindowWidth;
  const auto [w, h] = drawable;
  if (w <= 0 || h <= 0 || (w >= kMinimumWindowWidth && h >= kMinimumWindowHeight)) return {drawable, 1.0f, 0, 0};
  // As wide as the window's shape at the minimum height (rounded down, within a hair of a whole
  // pixel), never narrower than the minimum.
  const double shapeWidth = static_cast<double>(kMinimumWindowHeight) * w / h;
  const std::int32_t layoutWidth = std::max(kMinimumWindowWidth, static_cast<std::int32_t>(shapeWidth + 1e-6));
  LayoutFit fit{{layoutWidth, kMinimumWindowHeight}, 1.0f, 0, 0};
  fit.scale =
      static_cast<float>(std::max(static_cast<double>(layoutWidth) / w, static_cast<double>(kMinimumWindowHeight) / h));
  const platform::WindowSize picture = fit.shown();
  fit.offsetX = (w - picture.width) / 2;
  fit.offsetY = (h - picture.height) / 2;
  return fit;
}

platform::WindowSize LayoutFit::shown() const {
  return {static_cast<std::int32_t>(std::lround(layout.width / scale)),
          static_cast<std::int32_t>(std::lround(layout.height / scale))};
}

namespace {

using xt::gl;

// A frame buffer with a colour render buffer of `size` and, when `depthStencil` is given, a
// depth-and-stencil one; false (everything deleted) when the driver will not complete it.
bool makeFramebuffer(platform::WindowSize size, GLuint& framebuffer, GLuint& colour, GLuint* depthStencil) {
  if (!gl.glGenFramebuffers || !gl.glGenRenderbuffers || !gl.glBlitFramebuffer) return false;
  gl.glGenFramebuffers(1, &framebuffer);
  gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  gl.glGenRenderbuffers(1, &colour);
  gl.glBindRenderbuffer(GL_RENDERBUFFER, colour);
  gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.width, size.height);
  gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
  if (depthStencil) {
    gl.glGenRenderbuffers(1, depthStencil);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, *depthStencil);
    gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, size.width, size.height);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, *depthStencil);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, *depthStencil);
  }
  gl.glBindRenderbuffer(GL_RENDERBUFFER, 0);
  if (gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) return true;
  gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
  gl.glDeleteFramebuffers(1, &framebuffer);
  gl.glDeleteRenderbuffers(1, &colour);
  if (depthStencil) gl.glDeleteRenderbuffers(1, depthStencil);
  framebuffer = colour = 0;
  if (depthStencil) *depthStencil = 0;
  return false;
}

void deleteFramebuffer(GLuint& framebuffer, GLuint& colour, GLuint* depthStencil) {
  if (framebuffer) gl.glDeleteFramebuffers(1, &framebuffer);
  if (colour) gl.glDeleteRenderbuffers(1, &colour);
  if (depthStencil && *depthStencil) gl.glDeleteRenderbuffers(1, depthStencil);
  framebuffer = colour = 0;
  if (depthStencil) *depthStencil = 0;
}

// The bound read buffer's whole `from` into the bound draw buffer at (x, y), `to` large.
void blit(platform::WindowSize from, std::int32_t x, std::int32_t y, platform::WindowSize to, GLenum filter) {
  gl.glBlitFramebuffer(0, 0, from.width, from.height, x, y, x + to.width, y + to.height, GL_COLOR_BUFFER_BIT, filter);
}

}  // namespace

ScaledLayoutFrame::~ScaledLayoutFrame() = default;

void ScaledLayoutFrame::release() {
  if (!gl.glDeleteFramebuffers) return;
  deleteFramebuffer(framebuffer_, colour_, &depthStencil_);
  deleteFramebuffer(windowSized_, windowSizedColour_, nullptr);
  size_ = windowSize_ = {};
}

bool ScaledLayoutFrame::begin(const LayoutFit& fit) {
  if (fit.scale == 1.0f || failed_) return false;
  if (framebuffer_ && size_ != fit.layout) release();
  if (!framebuffer_) {
    if (!makeFramebuffer(fit.layout, framebuffer_, colour_, &depthStencil_)) {
      // Once is enough: the driver will not do it the next frame either.
      failed_ = true;
      gameLog("[ERROR] No frame buffer of %dx%d for the window below the minimum size: the screens are cropped.",
              fit.layout.width, fit.layout.height);
      return false;
    }
    size_ = fit.layout;
  }
  gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  // Whatever binds "the screen" during the frame binds this one.
  xt::GraphicsDeviceGLES2::defaultFramebuffer = framebuffer_;
  return true;
}

void ScaledLayoutFrame::end(const LayoutFit& fit, platform::WindowSize drawable) {
  xt::GraphicsDeviceGLES2::defaultFramebuffer = 0;
  // The scissor would cut the copy and the clear of the bars too.
  gl.glDisable(GL_SCISSOR_TEST);
  xt::glStateCache.scissorEnable = 0;
  gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
  GLint samples = 0;
  gl.glGetIntegerv(GL_SAMPLE_BUFFERS, &samples);
  // A multisampled window takes only a copy of its own size: the picture is scaled into a buffer of
  // that size first.
  GLuint scaledInto = 0;
  if (samples > 0) {
    if (windowSized_ && windowSize_ != drawable) deleteFramebuffer(windowSized_, windowSizedColour_, nullptr);
    if (!windowSized_ && makeFramebuffer(drawable, windowSized_, windowSizedColour_, nullptr)) windowSize_ = drawable;
    scaledInto = windowSized_;
  }
  gl.glBindFramebuffer(GL_FRAMEBUFFER, scaledInto);
  // The bars beside a picture narrower (or lower) than the window.
  const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  xt::GraphicsDeviceGLES2::clear(1, black, false, 1.0f, false, 0);
  gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
  blit(size_, fit.offsetX, fit.offsetY, fit.shown(), GL_LINEAR);
  if (scaledInto) {
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, scaledInto);
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    blit(drawable, 0, 0, drawable, GL_NEAREST);
  }
  gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
}
