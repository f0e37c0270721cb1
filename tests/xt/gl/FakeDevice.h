#pragma once
// Fixture for device tests over the recording fake: a fresh device initialised for a
// 800 x 600 default target, with the calls of init forgotten.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "FakeGL.h"
#include "xt/gl/GraphicsDevice.h"

class FakeDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    xt::GraphicsDeviceGLES2::resetDevice();
    xt::GraphicsDeviceGLES2::defaultWidth = 800;
    xt::GraphicsDeviceGLES2::defaultHeight = 600;
    xt::GraphicsDeviceGLES2::init();
    fake.clearCalls();
  }
  void TearDown() override { xt::GraphicsDeviceGLES2::resetDevice(); }

  // A static mesh of one triangle (positions only), for tests that need something to draw.
  static std::unique_ptr<xt::StaticGeometryGLES2> oneTriangle() {
    static float vertices[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    static uint16_t indices[3] = {0, 1, 2};
    xt::GeometryDesc d;
    d.indexCount = 3;
    d.vertexCount = 3;
    d.stride = 12;
    d.attributes[xt::VertexAttrib::POSITION] = {1, 3, xt::VertexType::FLOAT, 0, 0};
    d.indices = indices;
    d.vertices = reinterpret_cast<uint8_t*>(vertices);
    return std::unique_ptr<xt::StaticGeometryGLES2>(xt::GraphicsDeviceGLES2::createStaticGeometry(d));
  }

  fake::FakeGL fake;
};
