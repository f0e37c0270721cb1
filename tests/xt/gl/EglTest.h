#pragma once
// Fixture for tests that need a real GL: every test runs in the one shared software
// context, drawing into its frame buffer. A machine that cannot make the context fails
// these tests with the reason; they are never skipped.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "EglContext.h"
#include "xt/gl/GraphicsDevice.h"

class EglTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 64;
  static constexpr int kHeight = 48;

  void SetUp() override {
    std::string error;
    context = EglContext::shared(kWidth, kHeight, &error);
    ASSERT_NE(context, nullptr) << "no OpenGL context through EGL: " << error;
    context->activate();
  }

  // The RGBA of the pixel at (x, y), counted from the bottom left.
  static std::array<int, 4> pixelAt(const std::vector<uint8_t>& pixels, int x, int y) {
    const uint8_t* p = &pixels[(size_t(y) * kWidth + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
  }

  EglContext* context = nullptr;
};

// A fresh graphics device over the shared context, drawing into its frame buffer. Earlier
// tests in the context may have left attribute arrays, a program, write masks, clear
// values or blend factors behind; GL is put back to what a fresh device's cache believes
// first (init sets the rest).
class EglDeviceTest : public EglTest {
 protected:
  void SetUp() override {
    EglTest::SetUp();
    if (HasFatalFailure()) return;
    for (GLuint i = 0; i < 8; ++i) xt::gl.glDisableVertexAttribArray(i);
    xt::gl.glUseProgram(0);
    xt::gl.glDepthMask(GL_TRUE);
    xt::gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    xt::gl.glClearColor(0, 0, 0, 1);
    xt::gl.glClearStencil(0);
    xt::gl.glBlendFuncSeparate(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
    xt::gl.glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    xt::GraphicsDeviceGLES2::resetDevice();
    xt::GraphicsDeviceGLES2::defaultWidth = kWidth;
    xt::GraphicsDeviceGLES2::defaultHeight = kHeight;
    xt::GraphicsDeviceGLES2::init();
  }
  void TearDown() override {
    if (context) xt::GraphicsDeviceGLES2::resetDevice();
  }
};
