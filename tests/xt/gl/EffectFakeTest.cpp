// Effects built and applied through the device over the recording fake GL.
#include <gtest/gtest.h>

#include <string>

#include "FakeDevice.h"
#include "xt/Exception.h"
#include "xt/gl/EffectFile.h"
#include "xt/gl/GLStateCache.h"

namespace {

using xt::GraphicsDeviceGLES2;

class EffectFake : public FakeDevice {};

// parseEffectText keeps only the techniques named exactly GLES2, in file order. Of the five here,
// D3D10, X and the lower-case gles2 are dropped, which leaves the passes A and B.
TEST_F(EffectFake, OnlyGles2TechniquesAreKeptInFileOrderAndBuilt) {
  xt::SharedPtr<xt::Effect> e = xt::parseEffectText("fx/pick.xtfx", R"(Effect Pick {
        Technique D3D10 { Pass P { Source = "hlsl" } }
        Technique GLES2 { Pass A { Source = "a" } }
        Technique X { Pass P { Source = "x" } }
        Technique GLES2 { Pass B { Source = "b" } }
        Technique gles2 { Pass P { Source = "lower" } }
    })");
  ASSERT_EQ(e->techniques.count(), 2);
  EXPECT_STREQ(e->techniques[0]->passes[0]->name.c_str(), "A");
  EXPECT_STREQ(e->techniques[1]->passes[0]->name.c_str(), "B");
  // Dropped techniques are never compiled.
  EXPECT_EQ(GraphicsDeviceGLES2::programs.count(), 2);
  xt::ShaderProgramGLES2* first = e->techniques[0]->passes[0]->program;
  ASSERT_NE(first, nullptr);
  // The effect's uniform list is the one held by the program of the first kept pass.
  EXPECT_EQ(e->uniforms, &first->uniforms);

  // A copy shares every record, as a reloaded effect does with its holders.
  xt::Effect copy(*e);
  EXPECT_EQ(copy.techniques[1].get(), e->techniques[1].get());
  EXPECT_EQ(copy.uniforms, e->uniforms);
}

TEST_F(EffectFake, PassesShareBlocksButOwnTheirStateObjectsAndApplyOnlyWhatTheyName) {
  xt::SharedPtr<xt::Effect> e = xt::parseEffectText("fx/share.xtfx", R"(Effect Share {
        BlendState B { SrcBlend = SRC_ALPHA }
        DepthStencilState D { DepthWriteMask = FALSE }
        Technique GLES2 {
            Pass One { Source = "same" BlendState = B } Pass Two { Source = "same" BlendState = B }
            Pass DepthOnly { Source = "other" DepthStencilState = D }
        }
    })");
  const xt::EffectTechnique& t = *e->techniques[0];
  const xt::EffectPass& one = *t.passes[0];
  const xt::EffectPass& two = *t.passes[1];
  const xt::EffectPass& depthOnly = *t.passes[2];

  // Both passes point at the same parsed BlendState record, but each pass gets its own built
  // blendState object carrying the record's values.
  EXPECT_EQ(one.blend.get(), two.blend.get());
  ASSERT_TRUE(one.blendState && two.blendState);
  EXPECT_NE(one.blendState.get(), two.blendState.get());
  EXPECT_EQ(two.blendState->SrcBlend, xt::BlendFactor::SRC_ALPHA);
  // The same text on the same line is one program.
  EXPECT_EQ(one.program, two.program);
  // A different source text gives a separate program. A pass that names no rasterizer or blend
  // block gets no state object for it.
  EXPECT_NE(depthOnly.program, one.program);
  EXPECT_FALSE(depthOnly.rasterizerState);
  EXPECT_FALSE(depthOnly.blendState);

  // Depth write off and the block's default LESS_EQUAL differ from the fresh state;
  // rasterizer and blend state are not touched.
  fake.clearCalls();
  depthOnly.apply();
  // Applying the depth-only pass issues exactly these two calls, and the cache then records depth
  // writes as off.
  EXPECT_EQ(fake.sequence(), "glDepthMask glDepthFunc");
  EXPECT_EQ(xt::glStateCache.depthWriteMask, 0);
  fake.clearCalls();
  // Pass One names no depth block, so its apply leaves the cached depth write mask at the 0 set by
  // the previous pass.
  one.apply();
  EXPECT_EQ(fake.sequence(), "glEnable glBlendFuncSeparate");
  EXPECT_EQ(xt::glStateCache.depthWriteMask, 0);
}

TEST_F(EffectFake, EffectsWithNothingToDrawWithAreRefused) {
  struct Case {
    const char* text;
    const char* message;
  };
  // The last case fails on the first GLES2 technique, which has no pass, even though the second
  // one has a pass.
  const Case cases[] = {
      {"Effect E {}", "effect 'E' has no GLES2 technique"},
      {"Effect E { Technique D3D10 { Pass P { Source = \"s\" } } }", "effect 'E' has no GLES2 technique"},
      {"Effect E { Technique GLES2 {} Technique GLES2 { Pass P { Source = \"s\" } } }",
       "effect 'E': technique 'GLES2' has no pass"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      xt::parseEffectText("fx/none.xtfx", c.text);
      ADD_FAILURE() << "not refused";
    } catch (const xt::ParseError& error) {
      EXPECT_STREQ(error.message.c_str(), c.message);
    }
  }
  // No refused text leaves a compiled program behind on the device.
  EXPECT_EQ(GraphicsDeviceGLES2::programs.count(), 0);
}

TEST_F(EffectFake, ShaderCompileErrorsPassToTheLoader) {
  // With a compile log set, the fake fails the pass's shader compile, so parseEffectText throws
  // CompileError. Stdout is captured and dropped to keep the printed log out of the test output.
  fake.compileLog = "0:1: syntax error";
  testing::internal::CaptureStdout();
  EXPECT_THROW(xt::parseEffectText("fx/bad.xtfx", "Effect E { Technique GLES2 { Pass P { Source = \"s\" } } }"),
               xt::CompileError);
  testing::internal::GetCapturedStdout();
}

}  // namespace
