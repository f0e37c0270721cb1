/*
 * Runs framebuffer code against a real EGL context. A depth-only shadow target and a colour target
 * are created through GraphicsDeviceGLES2, bound with setFrameBuffer, cleared and read back with
 * glReadPixels. The fixture fetches glGetTexParameteriv itself to inspect the depth texture's
 * sampling state. TearDown rebinds the default framebuffer, so a test that fails does not leave
 * its target bound.
 */
#include <gtest/gtest.h>

#include <EGL/egl.h>

#include <cmath>
#include <memory>

#include "EglTest.h"
#include "xt/gl/GraphicsDevice.h"
#include "xt/gl/RenderTarget.h"
#include "xt/gl/Texture.h"

namespace {

using xt::GraphicsDeviceGLES2;

// Texture queries the engine never needs, so they are not in its table.
using GetTexParameteriv = void (*)(GLenum, GLenum, GLint*);

class RenderTargetEgl : public EglDeviceTest {
 protected:
  void SetUp() override {
    EglDeviceTest::SetUp();
    // If EGL setup failed fatally, stop before looking up functions without a context.
    if (HasFatalFailure()) return;
    getTexParameter = reinterpret_cast<GetTexParameteriv>(eglGetProcAddress("glGetTexParameteriv"));
    ASSERT_NE(getTexParameter, nullptr);
  }
  void TearDown() override {
    // context is null when setup failed, and then there is nothing to rebind.
    if (context) GraphicsDeviceGLES2::setFrameBuffer(nullptr);
    EglDeviceTest::TearDown();
  }

  GLint textureParameter(GLuint texture, GLenum name) {
    // The query reads whatever is bound to GL_TEXTURE_2D, so the texture is bound first, which
    // changes that binding.
    xt::gl.glBindTexture(GL_TEXTURE_2D, texture);
    GLint value = 0;
    getTexParameter(GL_TEXTURE_2D, name, &value);
    return value;
  }

  GetTexParameteriv getTexParameter = nullptr;
};

GLint boundFramebuffer() {
  GLint binding = 0;
  xt::gl.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &binding);
  return binding;
}

TEST_F(RenderTargetEgl, ShadowMapIsADepthOnlyTargetThatKeepsWhatIsDrawn) {
  std::unique_ptr<xt::DepthStencilBufferGLES2> depth(
      GraphicsDeviceGLES2::createDepthStencilBuffer(1024, 1024, xt::DepthStencilFormat::Depth16));
  std::unique_ptr<xt::FrameBufferGLES2> shadow(GraphicsDeviceGLES2::createFrameBuffer(0, nullptr, depth.get()));
  // Creating the framebuffer must leave the default framebuffer bound.
  EXPECT_EQ(boundFramebuffer(), GLint(context->framebuffer()));
  // With no colour buffers, the target takes its size from the depth buffer.
  EXPECT_EQ(shadow->width, 1024);
  EXPECT_EQ(shadow->height, 1024);
  EXPECT_EQ(shadow->depthStencilBuffer, depth.get());

  auto* texture = static_cast<xt::Texture2D_GLES2*>(depth->texture());
  EXPECT_EQ(texture->format, xt::PF_Depth16);
  EXPECT_EQ(texture->filter, 0);
  EXPECT_EQ(textureParameter(texture->glName, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
  EXPECT_EQ(textureParameter(texture->glName, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
  EXPECT_EQ(textureParameter(texture->glName, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
  EXPECT_EQ(textureParameter(texture->glName, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
  // Compare mode and LEQUAL let a shader sample this texture as a depth comparison.
  EXPECT_EQ(textureParameter(texture->glName, GL_TEXTURE_COMPARE_MODE), GL_COMPARE_R_TO_TEXTURE);
  EXPECT_EQ(textureParameter(texture->glName, GL_TEXTURE_COMPARE_FUNC), GL_LEQUAL);

  GraphicsDeviceGLES2::setFrameBuffer(shadow.get());
  // Binding the target switches the device's target size to the shadow map's.
  EXPECT_EQ(GraphicsDeviceGLES2::targetWidth, 1024);
  ASSERT_EQ(xt::gl.glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
  GraphicsDeviceGLES2::setViewport({0, 0, 1024, 1024});
  const float unused[4] = {0, 0, 0, 1};
  // Colour clearing is off, so the colour array is ignored and only depth is set, to 0.25.
  GraphicsDeviceGLES2::clear(0, unused, true, 0.25f, false, 0);
  float read[2] = {};
  // Reads two texels near the far edge, x 1000 and 1001, to check that the clear covered the full
  // 1024 width.
  xt::gl.glReadPixels(1000, 3, 2, 1, GL_DEPTH_COMPONENT, GL_FLOAT, read);
  // The tolerance is one step of a 16-bit depth value.
  EXPECT_NEAR(read[0], 0.25f, 1.0f / 65535);
  EXPECT_NEAR(read[1], 0.25f, 1.0f / 65535);

  GraphicsDeviceGLES2::setFrameBuffer(nullptr);
  EXPECT_EQ(boundFramebuffer(), GLint(context->framebuffer()));
  // Unbinding restores the window's height, kHeight.
  EXPECT_EQ(GraphicsDeviceGLES2::targetHeight, kHeight);
  EXPECT_EQ(xt::gl.glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(RenderTargetEgl, ColourTargetDrawsIntoItsTexture) {
  std::unique_ptr<xt::ColorBufferGLES2> color(
      GraphicsDeviceGLES2::createColorBuffer(16, 8, xt::ColorBufferFormat::RGBA8));
  std::unique_ptr<xt::DepthStencilBufferGLES2> depth(
      GraphicsDeviceGLES2::createDepthStencilBuffer(16, 8, xt::DepthStencilFormat::Depth16));
  xt::ColorBuffer* colors[] = {color.get()};
  std::unique_ptr<xt::FrameBufferGLES2> target(GraphicsDeviceGLES2::createFrameBuffer(1, colors, depth.get()));

  GraphicsDeviceGLES2::setFrameBuffer(target.get());
  ASSERT_EQ(xt::gl.glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
  GraphicsDeviceGLES2::setViewport({0, 0, 16, 8});
  const float orange[4] = {1.0f, 0.5f, 0.0f, 1.0f};
  GraphicsDeviceGLES2::clear(1, orange, true, 1.0f, false, 0);
  uint8_t pixel[4] = {};
  // The top-right texel, (15, 7), of the 16 x 8 target.
  xt::gl.glReadPixels(15, 7, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  EXPECT_EQ(pixel[0], 255);
  // A green of 0.5 lands on 127 or 128 depending on rounding, hence the tolerance of one.
  EXPECT_NEAR(pixel[1], 128, 1);
  EXPECT_EQ(pixel[2], 0);
  EXPECT_EQ(pixel[3], 255);
  EXPECT_EQ(xt::gl.glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
