// One of our own effect files, loaded, built and drawn with in a real GL context.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>

#include "EglTest.h"
#include "xt/FileStream.h"
#include "xt/gl/EffectFile.h"
#include "xt/gl/GraphicsDevice.h"
#include "xt/gl/Texture.h"

namespace {

using xt::GraphicsDeviceGLES2;

class EffectEgl : public EglDeviceTest {
 protected:
  void TearDown() override {
    texture.reset();
    EglDeviceTest::TearDown();
  }

  std::unique_ptr<xt::Texture2D_GLES2> texture;
};

TEST_F(EffectEgl, TheSpriteEffectBlendsOverEverythingWithoutDepthOrCulling) {
  xt::FileInStream file(RV_TEST_DATA_DIR "/../../../assets/effects/DepthlessAlphaBlendColorize_mac.xtfx");
  xt::SharedPtr<xt::Effect> effect = xt::loadEffectFromStream(file);
  ASSERT_EQ(effect->techniques.count(), 1);
  xt::EffectPass& pass = *effect->techniques[0]->passes[0];
  ASSERT_NE(pass.program, nullptr);
  EXPECT_TRUE(pass.program->linked);
  EXPECT_STREQ(pass.program->name.c_str(), "DepthlessAlphaBlendColorize_mac.xtfx");
  ASSERT_EQ(effect->uniforms, &pass.program->uniforms);
  ASSERT_GE(effect->uniforms->find("u_color"), 0);
  ASSERT_GE(effect->uniforms->find("u_textureMain"), 0);

  // A white texel, tinted half-transparent red.
  texture.reset(GraphicsDeviceGLES2::createTexture2D());
  const uint8_t white[4] = {255, 255, 255, 255};
  const void* levels[1] = {white};
  texture->upload("white", 1, 1, 1, xt::PF_R8G8B8A8, 0, levels);
  xt::UniformList& u = *effect->uniforms;
  const float red[4] = {1, 0, 0, 0.5f};
  const float wholeTexture[4] = {1, 1, 0, 0};
  u.setBySemantic(xt::UniformSemantic::COLOR, xt::UniformType::VEC4, 4, 1, red);
  u.setBySemantic(xt::UniformSemantic::TEX0_SCALE_OFFSET, xt::UniformType::VEC4, 4, 1, wholeTexture);
  u.setTextureBySemantic(xt::UniformSemantic::TEXTURE_MAIN, xt::UniformType::TEXTURE2D, 1, texture.get());

  // A depth of 0 everywhere would hide the quad from a depth test, and its clockwise
  // winding would have it culled as a back face: only the pass's states let it through.
  const float blue[4] = {0, 0, 1, 1};
  GraphicsDeviceGLES2::clear(1, blue, true, 0.0f, false, 0);
  GraphicsDeviceGLES2::setViewport({0, 0, kWidth, kHeight});
  float quad[4][5] = {{-1, -1, 0, 0, 0}, {-1, 1, 0, 0, 1}, {1, 1, 0, 1, 1}, {1, -1, 0, 1, 0}};
  uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
  xt::GeometryDesc d;
  d.indexCount = 6;
  d.vertexCount = 4;
  d.stride = 20;
  d.attributes[xt::VertexAttrib::POSITION] = {1, 3, xt::VertexType::FLOAT, 0, 0};
  d.attributes[xt::VertexAttrib::TEX_COORD0] = {1, 2, xt::VertexType::FLOAT, 0, 12};
  d.indices = indices;
  d.vertices = reinterpret_cast<uint8_t*>(quad);
  std::unique_ptr<xt::StaticGeometryGLES2> geometry(GraphicsDeviceGLES2::createStaticGeometry(d));

  // The quad has no colour array: the effect takes its vertex colour from the constant.
  xt::gl.glVertexAttrib4f(xt::VertexAttrib::COLOR, 1.0f, 1.0f, 1.0f, 1.0f);
  pass.apply();
  GraphicsDeviceGLES2::drawGeometry(geometry.get(), pass.program, xt::Mat4::identity);
  ASSERT_EQ(xt::gl.glGetError(), GLenum(GL_NO_ERROR));

  auto pixels = context->readPixels();
  for (auto [x, y] : {std::pair{1, 1}, std::pair{kWidth / 2, kHeight / 2}, std::pair{kWidth - 2, kHeight - 2}}) {
    std::array<int, 4> p = pixelAt(pixels, x, y);
    EXPECT_LE(std::abs(p[0] - 128), 1) << x << "," << y;
    EXPECT_EQ(p[1], 0);
    EXPECT_LE(std::abs(p[2] - 128), 1);
    EXPECT_EQ(p[3], 255);
  }
}

}  // namespace
