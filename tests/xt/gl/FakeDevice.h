#pragma once
// Fixture for device tests over the recording fake: a fresh device initialised for a
// 800 x 600 default target, with the calls of init forgotten.
#include <gtest/gtest.h>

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

  fake::FakeGL fake;
};
