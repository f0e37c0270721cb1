/*
 * Checks the GL function loader's fallback and missing-function reporting. Also checks that FakeGL
 * records calls and restores the previous table, and runs a smoke test on a real software EGL
 * context.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "EglTest.h"
#include "FakeGL.h"
#include "xt/gl/GLFunctions.h"

namespace {

// A driver that only offers the frame buffer functions under their extension names.
void* extensionOnlyDriver(const char* name) {
  // Gives a non-null address for every name except frame buffer and render buffer names without
  // "EXT".
  static int dummy;
  if (std::strstr(name, "Framebuffer") || std::strstr(name, "Renderbuffer")) {
    return std::strstr(name, "EXT") ? &dummy : nullptr;
  }
  return &dummy;
}

void* emptyDriver(const char*) { return nullptr; }

TEST(GLFunctions, LoaderFallsBackToExtensionNamesAndCountsWhatIsMissing) {
  xt::GLFunctions saved = xt::gl;
  const char* missing = "untouched";
  // Zero missing functions also sets the out-parameter to null.
  EXPECT_EQ(xt::loadGLFunctions(&extensionOnlyDriver, &missing), 0);
  EXPECT_EQ(missing, nullptr);
  EXPECT_NE(xt::gl.glGenFramebuffers, nullptr);

  // With nothing found, the count equals the whole list and the first missing name reported is
  // that of function id 0.
  EXPECT_EQ(xt::loadGLFunctions(&emptyDriver, &missing), xt::kGLFunctionCount);
  EXPECT_STREQ(missing, xt::glFunctionName(xt::GLFunctionId(0)));
  EXPECT_EQ(xt::gl.glClear, nullptr);
  // The loader overwrote the global table, so it is put back for the later tests.
  xt::gl = saved;
}

TEST(GLFunctions, FakeRecordsCallsAndRestoresTheTable) {
  auto before = xt::gl.glClear;
  {
    fake::FakeGL fake;
    xt::gl.glViewport(1, 2, 3, 4);
    xt::gl.glClearColor(0.5f, 0.0f, 0.0f, 1.0f);
    GLuint names[2];
    xt::gl.glGenBuffers(2, names);
    ASSERT_EQ(fake.sequence(), "glViewport glClearColor glGenBuffers");
    EXPECT_EQ(fake.calls[0].i(3), 4);
    EXPECT_EQ(fake.calls[1].f(0), 0.5);
    EXPECT_NE(names[0], names[1]);
  }
  EXPECT_EQ(xt::gl.glClear, before);
}

using EglSmoke = EglTest;

TEST_F(EglSmoke, SoftwareContextClearsItsFrameBuffer) {
  // The renderer string is printed when the check fails.
  EXPECT_NE(context->renderer().find("llvmpipe"), std::string::npos) << context->renderer();
  xt::gl.glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  xt::gl.glClear(GL_COLOR_BUFFER_BIT);
  auto pixels = context->readPixels();
  EXPECT_EQ(pixelAt(pixels, 0, 0), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(pixelAt(pixels, kWidth - 1, kHeight - 1), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(xt::gl.glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
