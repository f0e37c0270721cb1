/*
 * Runs the GLES2 shader path of GraphicsDeviceGLES2 against a real EGL context, so compiling,
 * linking and drawing happen in an actual driver. The tests build programs through createShader
 * and check four things: programs are cached by text and line, compile and link failures throw
 * CompileError and leave both program lists empty, GL agrees with the sampler units that
 * reflection assigns, and drawn quads reach the expected pixels. The context, readPixels, pixelAt,
 * kWidth and kHeight all come from EglTest.h.
 */
#include <gtest/gtest.h>

#include <EGL/egl.h>

#include <cstring>
#include <memory>
#include <string>

#include "EglTest.h"
#include "xt/Exception.h"
#include "xt/gl/GLStateCache.h"
#include "xt/gl/GraphicsDevice.h"
#include "xt/gl/ShaderProgram.h"

namespace {

using xt::GraphicsDeviceGLES2;

using DeviceEgl = EglDeviceTest;

// Both stages live in one text, each guarded by its own define. createShader compiles the text
// twice with VERTEX or FRAGMENT defined in front of it. The vertex stage multiplies the position
// by u_mvpMatrix, and the fragment stage writes u_color unchanged.
const char kFlatShader[] = R"(
#ifdef VERTEX
attribute vec4 a_position;
uniform mat4 u_mvpMatrix;
void main() { gl_Position = u_mvpMatrix * a_position; }
#endif
#ifdef FRAGMENT
uniform lowp vec4 u_color;
void main() { gl_FragColor = u_color; }
#endif
)";

TEST_F(DeviceEgl, ProgramsAreCachedByTextAndLine) {
  xt::ShaderProgramGLES2* a = GraphicsDeviceGLES2::createShader("flat.glsl", 10, kFlatShader);
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->linked);
  EXPECT_EQ(GraphicsDeviceGLES2::createShader("flat.glsl", 10, kFlatShader), a);
  xt::ShaderProgramGLES2* b = GraphicsDeviceGLES2::createShader("flat.glsl", 20, kFlatShader);
  EXPECT_NE(b, a);
  EXPECT_NE(b->program, a->program);
  EXPECT_EQ(GraphicsDeviceGLES2::programs.count(), 2);
  // Compiling, linking and reflecting must leave no pending GL error behind.
  EXPECT_EQ(xt::gl.glGetError(), GLenum(GL_NO_ERROR));
}

// The directory part "fx/" is dropped from the name. The thrown message quotes the name and wraps
// the driver's log. The printed message leaves the quotes out.
TEST_F(DeviceEgl, CompileErrorsThrowWithTheCompilerLogAndCacheNothing) {
  testing::internal::CaptureStdout();
  try {
    GraphicsDeviceGLES2::createShader("fx/broken.glsl", 1, "void main() { this is not glsl }\n");
    ADD_FAILURE() << "no CompileError";
  } catch (const xt::CompileError& e) {
    ASSERT_GT(e.log.length(), 0);
    // The layout is the quoted name line, then the log, then a closing newline.
    std::string expected = std::string("Unable to compile shader 'broken.glsl':\n") + e.log.c_str() + "\n";
    EXPECT_EQ(std::string(e.message.c_str()), expected);
    EXPECT_STREQ(e.name.c_str(), "broken.glsl");
  }
  std::string printed = testing::internal::GetCapturedStdout();
  // rfind with a start position of 0 is a starts-with test on the printed text.
  EXPECT_EQ(printed.rfind("Unable to compile shader broken.glsl:\n", 0), 0u) << printed;
  EXPECT_EQ(GraphicsDeviceGLES2::programs.count(), 0);
  EXPECT_EQ(GraphicsDeviceGLES2::programCache.count(), 0);
}

// Each stage compiles on its own, so the failure comes from glLinkProgram. The thrown message
// names the program, while the printed one carries no name.
TEST_F(DeviceEgl, LinkErrorsThrowToo) {
  // Both stages compile, but the vertex stage has no main.
  const char* text = R"(
#ifdef VERTEX
void helper() {}
#endif
#ifdef FRAGMENT
void main() { gl_FragColor = vec4(1.0); }
#endif
)";
  testing::internal::CaptureStdout();
  try {
    GraphicsDeviceGLES2::createShader("nolink.glsl", 1, text);
    ADD_FAILURE() << "no CompileError";
  } catch (const xt::CompileError& e) {
    EXPECT_EQ(std::string(e.message.c_str()).rfind("Unable to link program 'nolink.glsl':\n", 0), 0u)
        << e.message.c_str();
    EXPECT_GT(e.log.length(), 0);
  }
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed.rfind("Unable to link program:\n", 0), 0u) << printed;
  EXPECT_EQ(GraphicsDeviceGLES2::programs.count(), 0);
  EXPECT_EQ(GraphicsDeviceGLES2::programCache.count(), 0);
}

// An array is listed once under its base name with arraySize 3. Each sampler entry's location
// holds a texture unit: 0, 1 and 2 in the order the entries appear.
TEST_F(DeviceEgl, SamplersGetUnitsInListOrderAndArraysAreListedByName) {
  const char* text = R"(
#ifdef VERTEX
attribute vec4 a_position;
uniform vec4 u_offsets[3];
void main() { gl_Position = a_position + u_offsets[0] + u_offsets[2]; }
#endif
#ifdef FRAGMENT
uniform sampler2D u_textureMain;
uniform samplerCube u_environment;
uniform sampler2DShadow u_textureShadow;
void main() {
    gl_FragColor = texture2D(u_textureMain, vec2(0.5)) + textureCube(u_environment, vec3(1.0))
                 + shadow2D(u_textureShadow, vec3(0.5));
}
#endif
)";
  xt::ShaderProgramGLES2* p = GraphicsDeviceGLES2::createShader("samplers.glsl", 1, text);
  const xt::UniformList& u = p->uniforms;
  int32_t offsets = u.find("u_offsets");
  ASSERT_GE(offsets, 0);
  EXPECT_EQ(u.entries[offsets].arraySize, 3);
  EXPECT_EQ(u.entries[offsets].type, xt::UniformType::VEC4);
  // The "[0]" element name is not kept as a separate entry.
  EXPECT_EQ(u.find("u_offsets[0]"), -1);

  EXPECT_EQ(p->textureUnitCount, 3);
  int unit = 0;
  for (const xt::UniformEntry& e : u.entries) {
    // Only sampler entries advance unit, so non-sampler entries are skipped.
    if (e.kind == xt::SamplerKind::NONE) continue;
    EXPECT_EQ(e.location, unit) << e.name.c_str();
    // GL agrees about the unit.
    GLint bound = -1;
    // glGetUniformiv is looked up at run time through EGL. It reads back the integer GL holds for
    // the sampler, which is the unit that createShader set.
    auto getUniformiv = reinterpret_cast<PFNGLGETUNIFORMIVPROC>(eglGetProcAddress("glGetUniformiv"));
    getUniformiv(p->program, xt::gl.glGetUniformLocation(p->program, e.name.c_str()), &bound);
    EXPECT_EQ(bound, unit) << e.name.c_str();
    ++unit;
  }
  EXPECT_EQ(unit, 3);

  // Drawing with three sampler types needs three units, or Mesa refuses the draw.
  xt::GeometryDesc d;
  // This is one triangle of three indices. The stride of 12 is three floats per vertex. Only
  // indices 1 and 2 are written, and no vertex data is given, so only the GL error state is
  // checked, not pixels.
  d.indexCount = 3;
  d.vertexCount = 3;
  d.stride = 12;
  d.attributes[0] = {1, 3, xt::VertexType::FLOAT, 0, 0};
  std::unique_ptr<xt::DynamicGeometryGLES2> g(GraphicsDeviceGLES2::createDynamicGeometry(d));
  g->desc()->indices[1] = 1;
  g->desc()->indices[2] = 2;
  GraphicsDeviceGLES2::drawGeometry(g.get(), p, xt::Mat4::identity);
  EXPECT_EQ(xt::gl.glGetError(), GLenum(GL_NO_ERROR));
}

// m[12] is the x translation in modelView. The quad spans x 0 to 1, so a shift of -1 puts it on x
// -1 to 0 (green, left half). A shift of 0 leaves it on 0 to 1 (red, right half). The checks
// expect y -1 to 1 to fill the height.
TEST_F(DeviceEgl, TwoTrianglesFromEachKindOfGeometryReachThePixels) {
  xt::ShaderProgramGLES2* p = GraphicsDeviceGLES2::createShader("flat.glsl", 1, kFlatShader);
  const float blue[4] = {0, 0, 1, 1};
  GraphicsDeviceGLES2::clear(1, blue, true, 1.0f, false, 0);
  GraphicsDeviceGLES2::setViewport({0, 0, kWidth, kHeight});

  // A unit quad, counter-clockwise, that the model-view places on a half of the target.
  float quad[4][3] = {{0, -1, 0}, {1, -1, 0}, {0, 1, 0}, {1, 1, 0}};
  uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
  xt::GeometryDesc d;
  d.indexCount = 6;
  d.vertexCount = 4;
  d.stride = 12;
  d.attributes[0] = {1, 3, xt::VertexType::FLOAT, 0, 0};
  d.indices = indices;
  d.vertices = reinterpret_cast<uint8_t*>(quad);
  // The static geometry takes its data from d at creation. The dynamic one is filled through
  // desc() afterwards.
  std::unique_ptr<xt::StaticGeometryGLES2> left(GraphicsDeviceGLES2::createStaticGeometry(d));
  std::unique_ptr<xt::DynamicGeometryGLES2> right(GraphicsDeviceGLES2::createDynamicGeometry(d));
  std::memcpy(right->desc()->vertices, quad, sizeof quad);
  std::memcpy(right->desc()->indices, indices, sizeof indices);

  const float green[4] = {0, 1, 0, 1};
  const float red[4] = {1, 0, 0, 1};
  xt::Mat4 modelView = xt::Mat4::identity;
  modelView.m[12] = -1.0f;
  p->uniforms.setByName("u_color", xt::UniformType::VEC4, 4, 1, green);
  GraphicsDeviceGLES2::drawGeometry(left.get(), p, modelView);
  modelView.m[12] = 0.0f;
  p->uniforms.setByName("u_color", xt::UniformType::VEC4, 4, 1, red);
  GraphicsDeviceGLES2::drawGeometry(right.get(), p, modelView);
  ASSERT_EQ(xt::gl.glGetError(), GLenum(GL_NO_ERROR));
  // Both draws are counted. The counter at index 2 adds up their 6 indices each, giving 12.
  EXPECT_EQ(GraphicsDeviceGLES2::stats().drawCalls, 2u);
  EXPECT_EQ(GraphicsDeviceGLES2::stats().indexCounts[2], 12u);

  auto pixels = context->readPixels();
  using Px = std::array<int, 4>;
  EXPECT_EQ(pixelAt(pixels, 1, 1), (Px{0, 255, 0, 255}));
  EXPECT_EQ(pixelAt(pixels, kWidth / 2 - 2, kHeight - 2), (Px{0, 255, 0, 255}));
  // kWidth / 2 + 1 is just right of the shared edge at clip x 0, so it belongs to the red quad.
  EXPECT_EQ(pixelAt(pixels, kWidth / 2 + 1, 1), (Px{255, 0, 0, 255}));
  EXPECT_EQ(pixelAt(pixels, kWidth - 1, kHeight - 1), (Px{255, 0, 0, 255}));

  // A viewport on the top-left quarter: only that quarter is drawn over.
  const float black[4] = {0, 0, 0, 1};
  GraphicsDeviceGLES2::clear(1, black, true, 1.0f, false, 0);
  GraphicsDeviceGLES2::setViewport({0, 0, kWidth / 2, kHeight / 2});
  xt::Mat4 fill = xt::Mat4::identity;
  // x' = 2x - 1 maps the quad's 0 to 1 onto -1 to 1, so the quad fills the whole viewport.
  fill.m[0] = 2.0f;
  fill.m[12] = -1.0f;
  GraphicsDeviceGLES2::drawGeometry(right.get(), p, fill);
  pixels = context->readPixels();
  // The checks expect the top-left quarter at high row numbers, so row kHeight - 2 at column 1 is
  // red. Row 1 and the right side stay black.
  EXPECT_EQ(pixelAt(pixels, 1, kHeight - 2), (Px{255, 0, 0, 255}));
  EXPECT_EQ(pixelAt(pixels, 1, 1), (Px{0, 0, 0, 255}));
  EXPECT_EQ(pixelAt(pixels, kWidth - 2, kHeight - 2), (Px{0, 0, 0, 255}));
}

}  // namespace
