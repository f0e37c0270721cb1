/*
 * Runs the shader path against FakeDevice, which records every GL call and answers with scripted
 * uniforms, compile logs and link logs. The fixture scripts seven uniforms, and each test inspects
 * both the recorded calls and the resulting UniformList. Between them the tests cover source
 * assembly, reflection, validation of sets, dirty tracking and upload, sampler texture binding
 * through glStateCache, caching, cleanup on failure, release, and composing the draw matrices.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "FakeDevice.h"
#include "xt/Exception.h"
#include "xt/gl/GLStateCache.h"
#include "xt/gl/ShaderProgram.h"
#include "xt/gl/Texture.h"

namespace {

using xt::GraphicsDeviceGLES2;
namespace UniformType = xt::UniformType;

class ShaderFake : public FakeDevice {
 protected:
  void SetUp() override {
    FakeDevice::SetUp();
    // Storage offsets add up in order: the mat4 takes 16 words at 0 and the array of 16 mat4s
    // takes 256 words, so the vec3 starts at 16 + 256 = 272. The GL_BOOL entry reflects as
    // UNKNOWN.
    fake.uniforms = {
        {"u_mvpMatrix", 1, GL_FLOAT_MAT4},             // 0: 16 words at 0
        {"u_boneMatrixArray[0]", 16, GL_FLOAT_MAT4},   // 1: 256 words at 16
        {"u_lightPosition", 1, GL_FLOAT_VEC3},         // 2: 3 words at 272
        {"u_textureMain", 1, GL_SAMPLER_2D},           // 3: unit 0
        {"u_environment", 1, GL_SAMPLER_CUBE},         // 4: unit 1
        {"u_textureShadow", 1, GL_SAMPLER_2D_SHADOW},  // 5: unit 2
        {"u_enabled", 1, GL_BOOL},                     // 6: unknown type, no storage
    };
  }

  // The name and text are always the same, so only line decides whether the cache hits.
  xt::ShaderProgramGLES2* makeProgram(int line = 1) {
    return GraphicsDeviceGLES2::createShader("effects/world.xtfx", line, "void main() {}\n");
  }
};

TEST_F(ShaderFake, StagesGetThePreludeTheStageDefineAndTheLineDirective) {
  // Both backslash and slash count as separators, so only "pass.xtfx" is kept as the name.
  xt::ShaderProgramGLES2* p = GraphicsDeviceGLES2::createShader("effects\\sub/pass.xtfx", 12, "body\n");
  EXPECT_STREQ(p->name.c_str(), "pass.xtfx");
  EXPECT_STREQ(p->source.c_str(), "#line 12 0\nbody\n");
  auto sources = fake.callsTo("glShaderSource");
  ASSERT_EQ(sources.size(), 2u);
  // Every stage gets this prelude, which defines lowp, mediump and highp as nothing. After the
  // prelude comes the stage define, then the stored source with its line directive.
  const std::string prelude = "#version 120\n#define lowp\n#define mediump\n#define highp\n";
  EXPECT_EQ(sources[0].text, prelude + "#define VERTEX\n#line 12 0\nbody\n");
  EXPECT_EQ(sources[1].text, prelude + "#define FRAGMENT\n#line 12 0\nbody\n");
  auto attribs = fake.callsTo("glBindAttribLocation");
  // Eight attribute names are bound before linking. p(2) is the name argument of
  // glBindAttribLocation, and the seventh call binds a_texCoord0.
  ASSERT_EQ(attribs.size(), 8u);
  EXPECT_STREQ(static_cast<const char*>(attribs[6].p(2)), "a_texCoord0");
  EXPECT_TRUE(p->linked);
}

// The "[0]" suffix is stripped from u_boneMatrixArray, and its location is the fake's GL location
// for entry 1. There are 278 value words in total. semanticIndex maps BONE_MATRIX_ARRAY to entry
// 1, and COLOR to -1 because no entry has that semantic.
TEST_F(ShaderFake, ReflectionListsArraysByNameAndGivesEachSamplerAUnit) {
  xt::ShaderProgramGLES2* p = makeProgram();
  const xt::UniformList& u = p->uniforms;
  ASSERT_EQ(u.entries.count(), 7);
  EXPECT_TRUE(u.entries[1].name == "u_boneMatrixArray");
  EXPECT_EQ(u.entries[1].arraySize, 16);
  EXPECT_EQ(u.entries[1].location, fake::uniformLocation(1));
  EXPECT_EQ(u.entries[2].valueOffset, 272);
  EXPECT_EQ(u.entries[2].type, UniformType::VEC3);
  EXPECT_EQ(u.entries[6].type, UniformType::UNKNOWN);
  EXPECT_EQ(u.values.count(), 278);
  EXPECT_EQ(u.semanticIndex[xt::UniformSemantic::BONE_MATRIX_ARRAY], 1);
  EXPECT_EQ(u.semanticIndex[xt::UniformSemantic::COLOR], -1);

  struct Sampler {
    int entry, kind;
  } samplers[] = {
      {3, xt::SamplerKind::TEXTURE_2D}, {4, xt::SamplerKind::TEXTURE_CUBE}, {5, xt::SamplerKind::TEXTURE_2D_SHADOW}};
  // Creation makes one glUniform1i per sampler, in list order. Each call writes unit 0, 1 or 2 at
  // that sampler's GL location, while the entry itself keeps the unit.
  auto unitCalls = fake.callsTo("glUniform1i");
  ASSERT_EQ(unitCalls.size(), 3u);
  for (int unit = 0; unit < 3; ++unit) {
    const xt::UniformEntry& e = u.entries[samplers[unit].entry];
    EXPECT_EQ(e.location, unit);
    EXPECT_EQ(e.kind, samplers[unit].kind);
    EXPECT_EQ(unitCalls[unit].i(0), fake::uniformLocation(size_t(samplers[unit].entry)));
    EXPECT_EQ(unitCalls[unit].i(1), unit);
  }
  EXPECT_EQ(p->textureUnitCount, 3);
  // Every entry starts dirty, including the samplers and the unknown bool.
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(u.isDirty(i)) << i;
}

TEST_F(ShaderFake, MismatchedSetsPrintTheirMessageAndStoreNothing) {
  xt::ShaderProgramGLES2* p = makeProgram();
  xt::UniformList& u = p->uniforms;
  // This clears every dirty flag, so a flag seen afterwards comes only from the sets below.
  p->applyUniforms();  // everything clean

  float data[16 * 16];
  for (int i = 0; i < 256; ++i) data[i] = float(i + 1);
  struct Case {
    const char* name;
    int32_t type, components, count;
    const char* message;  // empty: accepted
  } cases[] = {
      {"u_mvpMatrix", UniformType::MAT4, 16, 2, "Uniform array size mismatch: 2 (trying to set) vs 1 (actual size)\n"},
      {"u_boneMatrixArray", UniformType::MAT4, 16, 1,
       "Uniform array size mismatch: 1 (trying to set) vs 16 (actual size)\n"},
      {"u_lightPosition", UniformType::VEC4, 4, 1,
       "Uniform type mismatch: vec4 (trying to set) vs vec3 (actual type)\n"},
      {"u_boneMatrixArray", UniformType::MAT4, 16, 16, ""},
  };
  for (const Case& c : cases) {
    int32_t index = u.find(c.name);
    testing::internal::CaptureStdout();
    u.setByName(c.name, c.type, c.components, c.count, data);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message) << c.name;
    // An empty message marks a case the list should accept.
    bool accepted = c.message[0] == '\0';
    EXPECT_EQ(u.isDirty(index), accepted) << c.name;
    // The first stored word is read as raw bits. data starts at 1.0f, whose bits are nonzero, and
    // the test expects a rejected set to leave the word at zero.
    uint32_t first = u.values[u.entries[index].valueOffset];
    EXPECT_EQ(first != 0, accepted) << c.name;
  }
  // A name the program lacks does nothing.
  u.setByName("u_missing", UniformType::FLOAT, 1, 1, data);
}

TEST_F(ShaderFake, OnlyChangedValuesAreUploaded) {
  xt::ShaderProgramGLES2* p = makeProgram();
  xt::UniformList& u = p->uniforms;
  // The program is made current before clearing the calls, so the recorded calls hold only the
  // uploads.
  xt::useProgram(p->program);
  fake.clearCalls();
  p->applyUniforms();
  // mat4, mat4[16], vec3 uploaded with their whole array size; samplers and bools not.
  EXPECT_EQ(fake.count("glUniformMatrix4fv"), 2);
  EXPECT_EQ(fake.count("glUniform3fv"), 1);
  // i(1) is the count argument, so the bone array is uploaded as 16 matrices in one call.
  EXPECT_EQ(fake.callsTo("glUniformMatrix4fv")[1].i(1), 16);

  const float light[3] = {1, 2, 3};
  u.setBySemantic(xt::UniformSemantic::LIGHT_POSITION, UniformType::VEC3, 3, 1, light);
  fake.clearCalls();
  p->applyUniforms();
  // Only the changed vec3 goes out, carrying the values 1, 2 and 3.
  ASSERT_EQ(fake.sequence(), "glUniform3fv");
  EXPECT_EQ(fake.calls[0].floats, (std::vector<float>{1, 2, 3}));

  // The same value again leaves the entry clean.
  u.setBySemantic(xt::UniformSemantic::LIGHT_POSITION, UniformType::VEC3, 3, 1, light);
  // setBySemantic compares against the stored value and marks the entry dirty only on a change.
  EXPECT_FALSE(u.isDirty(2));
  fake.clearCalls();
  p->applyUniforms();
  EXPECT_EQ(fake.sequence(), "");
}

TEST_F(ShaderFake, SamplersBindTheirTexturesAndUnsetOnesBindNothing) {
  xt::ShaderProgramGLES2* p = makeProgram();
  std::unique_ptr<xt::Texture2D_GLES2> main(GraphicsDeviceGLES2::createTexture2D());
  // An earlier program left a cube texture on unit 1.
  xt::setActiveTextureUnit(1);
  // Unit 1 stays active after this and is believed to hold cube texture 99.
  xt::bindTextureCube(99);
  p->uniforms.setTextureBySemantic(xt::UniformSemantic::TEXTURE_MAIN, UniformType::TEXTURE2D, 1, main.get());
  fake.clearCalls();
  p->applyUniforms();

  // Unit 1's sampler was never given a texture: it gets texture 0, not the stale one.
  EXPECT_EQ(fake.sequence("glUniform"), "glBindTexture glActiveTexture glBindTexture");
  auto binds = fake.callsTo("glBindTexture");
  EXPECT_EQ(binds[0].i(0), GL_TEXTURE_CUBE_MAP);
  EXPECT_EQ(binds[0].i(1), 0);
  EXPECT_EQ(binds[1].i(0), GL_TEXTURE_2D);
  EXPECT_EQ(binds[1].i(1), main->glName);
  EXPECT_EQ(xt::glStateCache.boundTextures[0].texture2D, main->glName);

  // setTexture marks the entry dirty even for the same texture; the cache then skips it.
  p->uniforms.setTextureBySemantic(xt::UniformSemantic::TEXTURE_MAIN, UniformType::TEXTURE2D, 1, main.get());
  // The texture entry stays dirty, but applyUniforms issues nothing because glStateCache already
  // has main on unit 0.
  EXPECT_TRUE(p->uniforms.isDirty(3));
  fake.clearCalls();
  p->applyUniforms();
  EXPECT_EQ(fake.sequence(), "");

  // A deleted texture is no longer believed bound.
  main.reset();
  // Once the texture is deleted its cache slot reads 0. A later texture that gets the same GL name
  // is then not taken as already bound.
  EXPECT_EQ(xt::glStateCache.boundTextures[0].texture2D, 0u);
}

TEST_F(ShaderFake, SameTextAtTheSameLineSharesOneProgram) {
  xt::ShaderProgramGLES2* a = makeProgram(10);
  EXPECT_EQ(makeProgram(10), a);
  EXPECT_NE(makeProgram(20), a);
  EXPECT_EQ(GraphicsDeviceGLES2::programs.count(), 2);
  // Each distinct line adds one entry to programs and one to programCache.
  EXPECT_EQ(GraphicsDeviceGLES2::programCache.count(), 2);
}

// The fake fails whichever step has a non-empty log. A compile failure deletes 1 shader and no
// program. A link failure deletes both shaders and the program. In both cases nothing is cached.
TEST_F(ShaderFake, FailedStepsThrowCacheNothingAndLeaveNoGLObjects) {
  struct Case {
    const char* compileLog;
    const char* linkLog;
    const char* message;
    int deletedShaders, deletedPrograms;
  } cases[] = {
      {"0:3: syntax error", "", "Unable to compile shader 'world.xtfx':\n0:3: syntax error\n", 1, 0},
      {"", "undefined varying", "Unable to link program 'world.xtfx':\nundefined varying\n", 2, 1},
  };
  for (const Case& c : cases) {
    fake.compileLog = c.compileLog;
    fake.linkLog = c.linkLog;
    fake.clearCalls();
    testing::internal::CaptureStdout();
    try {
      makeProgram();
      ADD_FAILURE() << "no exception for " << c.message;
    } catch (const xt::CompileError& e) {
      EXPECT_STREQ(e.message.c_str(), c.message);
      EXPECT_STREQ(e.name.c_str(), "world.xtfx");
      EXPECT_STREQ(e.source.c_str(), "#line 1 0\nvoid main() {}\n");
      // The exception carries the compile log when there is one, and otherwise the link log.
      EXPECT_STREQ(e.log.c_str(), c.compileLog[0] ? c.compileLog : c.linkLog);
    }
    std::string printed = testing::internal::GetCapturedStdout();
    // The printed compile message names the file without quotes, while the printed link message
    // names nothing.
    EXPECT_NE(printed.find(c.compileLog[0] ? "Unable to compile shader world.xtfx:\n" : "Unable to link program:\n"),
              std::string::npos)
        << printed;
    EXPECT_EQ(GraphicsDeviceGLES2::programs.count(), 0);
    EXPECT_EQ(GraphicsDeviceGLES2::programCache.count(), 0);
    EXPECT_EQ(fake.count("glDeleteShader"), c.deletedShaders);
    EXPECT_EQ(fake.count("glDeleteProgram"), c.deletedPrograms);
  }
}

TEST_F(ShaderFake, ReleaseDeletesProgramsAndShaders) {
  makeProgram(1);
  makeProgram(2);
  fake.clearCalls();
  GraphicsDeviceGLES2::releaseShaders();
  EXPECT_EQ(fake.count("glDeleteProgram"), 2);
  // Each program owns two shaders, so two programs give two program deletes and four shader
  // deletes.
  EXPECT_EQ(fake.count("glDeleteShader"), 4);
  // The program last made current was let go of first.
  EXPECT_EQ(fake.count("glUseProgram"), 1);
  EXPECT_EQ(xt::glStateCache.program, 0u);
  EXPECT_EQ(GraphicsDeviceGLES2::programs.count(), 0);
  EXPECT_EQ(GraphicsDeviceGLES2::programCache.find(1), nullptr);
}

// u_mvpMatrix and u_projMatrix pick up the composed matrix and the projection on every draw.
TEST_F(ShaderFake, DrawSetsTheMatrixSemanticsThenDraws) {
  fake.uniforms = {{"u_mvpMatrix", 1, GL_FLOAT_MAT4}, {"u_projMatrix", 1, GL_FLOAT_MAT4}};
  xt::ShaderProgramGLES2* p = makeProgram();
  xt::Mat4 projection = xt::Mat4::identity;
  projection.m[0] = 2.0f;  // x scaled by 2
  GraphicsDeviceGLES2::setProjectionMatrix(projection);
  xt::Mat4 modelView = xt::Mat4::identity;
  modelView.m[12] = 3.0f;  // x moved by 3

  xt::GeometryDesc d;
  d.indexCount = 6;
  d.vertexCount = 4;
  d.stride = 12;
  d.attributes[0] = {1, 3, xt::VertexType::FLOAT, 0, 0};
  std::unique_ptr<xt::StaticGeometryGLES2> g(GraphicsDeviceGLES2::createStaticGeometry(d));
  // Stats are reset so that drawCalls and indexCounts describe this draw alone.
  GraphicsDeviceGLES2::resetStats();
  fake.clearCalls();
  GraphicsDeviceGLES2::drawGeometry(g.get(), p, modelView);

  // Projection after model-view: x' = 2 (x + 3).
  EXPECT_EQ(GraphicsDeviceGLES2::mvpMatrix.m[0], 2.0f);
  // Working the numbers: x' = 2(x + 3) = 2x + 6, so m[0] is 2 and m[12] is 6.
  EXPECT_EQ(GraphicsDeviceGLES2::mvpMatrix.m[12], 6.0f);
  auto matrices = fake.callsTo("glUniformMatrix4fv");
  ASSERT_EQ(matrices.size(), 2u);
  // The mvp upload comes first with m[12] of 6, then the projection upload with m[0] of 2.
  EXPECT_EQ(matrices[0].floats[12], 6.0f);
  EXPECT_EQ(matrices[1].floats[0], 2.0f);
  EXPECT_EQ(fake.count("glDrawElements"), 1);
  EXPECT_EQ(GraphicsDeviceGLES2::stats().drawCalls, 1u);
  EXPECT_EQ(GraphicsDeviceGLES2::stats().indexCounts[2], 6u);

  // A geometry of neither kind: matrices and uniforms, but nothing drawn or counted.
  struct Foreign : xt::GeometryBase {
  } foreign;
  modelView.m[12] = 4.0f;
  fake.clearCalls();
  GraphicsDeviceGLES2::draw(&foreign, 0, 6, p, modelView);
  // The projection has not changed, so only the new mvp is uploaded. No draw call follows and
  // drawCalls stays at 1.
  EXPECT_EQ(fake.sequence(), "glUniformMatrix4fv");
  EXPECT_EQ(GraphicsDeviceGLES2::stats().drawCalls, 1u);
}

}  // namespace
