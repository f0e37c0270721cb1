/*
 * Checks the GLES2 device and the GL state cache against a fake GL that records every call with
 * its arguments. Tests read fake.sequence() for the call names in order and calls or callsTo for
 * arguments, clearing the record between steps. Most assertions check that the cache sends only
 * the calls whose values differ from what it last sent, so the exact sequences pin the order the
 * device issues them.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "FakeDevice.h"
#include "xt/Debug.h"
#include "xt/gl/GLStateCache.h"
#include "xt/gl/ShaderProgram.h"

namespace {

using xt::GraphicsDeviceGLES2;

TEST(DeviceInit, ReadsTheDefaultFramebufferAndExtensionsAndSetsTheStartState) {
  fake::FakeGL fake;
  fake.framebufferBinding = 7;
  fake.extensions = "GL_EXT_one GL_ARB_two";
  // Resetting before setting the default size gives init a known start; the test resets again at
  // its end so later tests see no state from this one.
  GraphicsDeviceGLES2::resetDevice();
  GraphicsDeviceGLES2::defaultWidth = 320;
  GraphicsDeviceGLES2::defaultHeight = 200;
  // A stale flag that init must clear in the attribute cache.
  xt::glStateCache.attribEnabled[3] = 1;
  GraphicsDeviceGLES2::init();

  EXPECT_EQ(GraphicsDeviceGLES2::defaultFramebuffer, 7u);
  EXPECT_EQ(GraphicsDeviceGLES2::targetWidth, 320);
  EXPECT_EQ(GraphicsDeviceGLES2::targetHeight, 200);
  // The extension text is split on spaces, so "GL_EXT_one GL_ARB_two" gives two entries.
  ASSERT_EQ(GraphicsDeviceGLES2::extensions().count(), 2);
  EXPECT_TRUE(GraphicsDeviceGLES2::extensions()[1] == "GL_ARB_two");
  EXPECT_EQ(xt::glStateCache.attribEnabled[3], 0);
  EXPECT_EQ(GraphicsDeviceGLES2::programCache.bucketCount(), 64);
  // The start sequence is pinned call by call, so any reordering in init fails here.
  EXPECT_EQ(fake.sequence(),
            "glGetIntegerv glGetString glBindFramebuffer glDisable glEnable glCullFace glFrontFace glClearDepth "
            "glEnable glDepthFunc glDisable glDisable glDisable glDisable glDisable glDisable glActiveTexture "
            "glPixelStorei");

  // A driver that offers no extension text leaves the list empty.
  fake.extensions = nullptr;
  // init may run again; a null extension string leaves an empty list.
  GraphicsDeviceGLES2::init();
  EXPECT_EQ(GraphicsDeviceGLES2::extensions().count(), 0);
  GraphicsDeviceGLES2::resetDevice();
}

TEST_F(FakeDevice, ClearSkipsUnchangedValuesAndAlwaysCoversTheWholeTarget) {
  const float black[4] = {0, 0, 0, 1};
  GraphicsDeviceGLES2::clear(1, black, true, 1.0f, true, 0);
  // These values match the cached start state, so only glClear is sent, with all three buffer
  // bits.
  EXPECT_EQ(fake.sequence(), "glClear");
  EXPECT_EQ(fake.calls[0].i(0), GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

  // Scissor on, depth test and depth writes off, and only red writable: each of these would limit
  // what a clear reaches.
  xt::RasterizerState scissored;
  scissored.ScissorEnable = 1;
  GraphicsDeviceGLES2::setRasterizerState(scissored);
  xt::DepthStencilState noDepth;
  noDepth.DepthEnable = 0;
  noDepth.DepthWriteMask = 0;
  GraphicsDeviceGLES2::setDepthStencilState(noDepth);
  xt::BlendState redOnly;
  redOnly.WriteMask[0] = 1;
  GraphicsDeviceGLES2::setBlendState(redOnly);
  fake.clearCalls();

  const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
  GraphicsDeviceGLES2::clear(1, grey, true, 0.5f, true, 3);
  // The clear turns scissor off, opens the colour mask, enables depth test and writes, and sends
  // the new clear values, all before glClear.
  EXPECT_EQ(fake.sequence(),
            "glDisable glClearColor glColorMask glClearDepth glEnable glDepthMask glClearStencil glClear");
  EXPECT_EQ(fake.calls[0].i(0), GL_SCISSOR_TEST);
  EXPECT_EQ(fake.calls[4].i(0), GL_DEPTH_TEST);

  // Everything is cached now: the same clear is one call.
  fake.clearCalls();
  // The cache now holds all those settings, so repeating the clear sends nothing else.
  GraphicsDeviceGLES2::clear(1, grey, true, 0.5f, true, 3);
  EXPECT_EQ(fake.sequence(), "glClear");
}

TEST_F(FakeDevice, EqualBlendStatesIssueTheBlendCallsOnce) {
  xt::BlendState alpha;
  alpha.SrcBlend = xt::BlendFactor::SRC_ALPHA;
  alpha.DstBlend = xt::BlendFactor::INV_SRC_ALPHA;
  alpha.BlendOp = xt::BlendOp::SUBTRACT;
  auto first = GraphicsDeviceGLES2::createBlendState(alpha);
  auto second = GraphicsDeviceGLES2::createBlendState(alpha);
  // Making second from the same description leaves first with one strong and no weak reference.
  EXPECT_EQ(first.strongCount(), 1);
  EXPECT_EQ(first.weakCount(), 0);
  GraphicsDeviceGLES2::setBlendState(*first);
  GraphicsDeviceGLES2::setBlendState(*second);

  EXPECT_EQ(fake.count("glEnable"), 1);  // blending, on by default in a description
  ASSERT_EQ(fake.count("glBlendFuncSeparate"), 1);
  ASSERT_EQ(fake.count("glBlendEquationSeparate"), 1);
  auto func = fake.callsTo("glBlendFuncSeparate")[0];
  EXPECT_EQ(func.i(0), GL_SRC_ALPHA);
  EXPECT_EQ(func.i(1), GL_ONE_MINUS_SRC_ALPHA);
  // Alpha factors not set in the description come out as GL_ONE, and the alpha equation stays ADD
  // while colour uses SUBTRACT.
  EXPECT_EQ(func.i(2), GL_ONE);
  EXPECT_EQ(func.i(3), GL_ONE);
  auto equation = fake.callsTo("glBlendEquationSeparate")[0];
  EXPECT_EQ(equation.i(0), GL_FUNC_SUBTRACT);
  EXPECT_EQ(equation.i(1), GL_FUNC_ADD);
}

TEST_F(FakeDevice, DepthBiasTogglesPolygonOffset) {
  xt::RasterizerState plain;
  GraphicsDeviceGLES2::setRasterizerState(plain);
  // A default state matches the cache, so no call is made.
  EXPECT_EQ(fake.sequence(), "");

  xt::RasterizerState biased;
  biased.DepthBias = 2.0f;
  GraphicsDeviceGLES2::setRasterizerState(biased);
  ASSERT_EQ(fake.sequence(), "glEnable glPolygonOffset");
  EXPECT_EQ(fake.calls[0].i(0), GL_POLYGON_OFFSET_FILL);
  // The offset is sent as factor 0 and units equal to DepthBias.
  EXPECT_EQ(fake.calls[1].f(0), 0.0);
  EXPECT_EQ(fake.calls[1].f(1), 2.0);

  fake.clearCalls();
  GraphicsDeviceGLES2::setRasterizerState(plain);
  // Dropping the bias only disables the fill offset; the offset values are not sent again.
  ASSERT_EQ(fake.sequence(), "glDisable");
  EXPECT_EQ(fake.calls[0].i(0), GL_POLYGON_OFFSET_FILL);
}

TEST_F(FakeDevice, CullModeAndDepthStateChangeOnlyWhatDiffers) {
  struct Step {
    int32_t cull;
    const char* calls;
  } steps[] = {
      {xt::CullMode::FRONT, "glEnable glCullFace"},
      {xt::CullMode::FRONT, ""},
      {xt::CullMode::NONE, "glDisable"},
      {xt::CullMode::BACK, "glEnable glCullFace"},
  };
  // Each step is judged against the one before: a repeated FRONT sends nothing, NONE only
  // disables, and BACK enables again and sets the face.
  for (const Step& step : steps) {
    fake.clearCalls();
    xt::RasterizerState s;
    s.CullMode = step.cull;
    GraphicsDeviceGLES2::setRasterizerState(s);
    EXPECT_EQ(fake.sequence(), step.calls) << "cull mode " << step.cull;
  }
  // The first glCullFace since the last clear of the record is the BACK step's.
  EXPECT_EQ(fake.callsTo("glCullFace")[0].i(0), GL_BACK);

  fake.clearCalls();
  xt::DepthStencilState d;  // LESS_EQUAL by default, the cache starts at LESS
  GraphicsDeviceGLES2::setDepthStencilState(d);
  ASSERT_EQ(fake.sequence(), "glDepthFunc");
  EXPECT_EQ(fake.calls[0].i(0), GL_LEQUAL);
}

TEST_F(FakeDevice, RectanglesAreFlippedToTheTargetsBottomLeft) {
  GraphicsDeviceGLES2::setViewport({0, 0, 100, 50});
  GraphicsDeviceGLES2::setScissor({10, 20, 30, 40});
  auto viewport = fake.callsTo("glViewport").at(0);
  EXPECT_EQ((std::vector<int64_t>{viewport.i(0), viewport.i(1), viewport.i(2), viewport.i(3)}),
            (std::vector<int64_t>{0, 550, 100, 50}));
  auto scissor = fake.callsTo("glScissor").at(0);
  EXPECT_EQ((std::vector<int64_t>{scissor.i(0), scissor.i(1), scissor.i(2), scissor.i(3)}),
            (std::vector<int64_t>{10, 540, 30, 40}));
}

TEST_F(FakeDevice, OnlyTheGLES2TechniqueIsSupported) {
  EXPECT_TRUE(GraphicsDeviceGLES2::supportsTechnique(xt::TechniqueApi::GLES2));
  EXPECT_FALSE(GraphicsDeviceGLES2::supportsTechnique(xt::TechniqueApi::D3D10));
}

TEST_F(FakeDevice, TextureBindingsAreRecordedForTheActiveUnit) {
  xt::setActiveTextureUnit(3);
  xt::bindTexture2D(7);
  xt::bindTextureCube(8);
  EXPECT_EQ(xt::glStateCache.boundTextures[3].texture2D, 7u);
  EXPECT_EQ(xt::glStateCache.boundTextures[3].textureCube, 8u);
  // Bindings are stored per unit, so unit 0 keeps its 0.
  EXPECT_EQ(xt::glStateCache.boundTextures[0].texture2D, 0u);

  // So a program wanting texture 7 on unit 3 needs no call, and one wanting it on
  // unit 0 gets it there; units go from the last down to the first.
  xt::TextureSlot slots[4] = {{xt::SamplerKind::TEXTURE_2D, 7}, {}, {}, {xt::SamplerKind::TEXTURE_2D, 7}};
  fake.clearCalls();
  // Unit 3 already holds texture 7, so only unit 0 needs switching to and binding, which leaves
  // unit 0 active.
  xt::bindTextures(4, slots);
  EXPECT_EQ(fake.sequence(), "glActiveTexture glBindTexture");
  EXPECT_EQ(fake.calls[0].i(0), GL_TEXTURE0);
  EXPECT_EQ(xt::glStateCache.activeTextureUnit, 0u);
}

// Writes every argument to standard error so EXPECT_DEATH can match them.
bool assertToStderr(const char* expression, const char* message, const char* file, int line) {
  std::fprintf(stderr, "hook: %s | %s | %s | %d\n", expression, message, file, line);
  return true;
}

TEST_F(FakeDevice, GLErrorsGoToTheAssertionHookAndAbort) {
  xt::checkGLError("quiet.cpp", 1);  // no error: returns

  struct Case {
    GLenum error;
    const char* expected;
  } cases[] = {
      {GL_INVALID_OPERATION, "hook: glGetError\\(\\) \\| GL_INVALID_OPERATION \\| draw.cpp \\| 42"},
      {0x1234, "hook: glGetError\\(\\) \\| Unknown \\(0x1234\\) \\| draw.cpp \\| 42"},
  };
  // Each case runs in a dying child: the hook reports glGetError() with the error's name, or
  // "Unknown" and its hex value, then the file and line; the expectations are regexes, hence the
  // escaped brackets and bars.
  for (const Case& c : cases) {
    fake.pendingError = c.error;
    EXPECT_DEATH(
        {
          xt::AssertHandler::set(&assertToStderr);
          xt::checkGLError("draw.cpp", 42);
        },
        c.expected);
  }
  // Cleared so no later call through this fake sees a pending error.
  fake.pendingError = GL_NO_ERROR;
}

}  // namespace
