#pragma once
// Fixture for tests that need a real GL: every test runs in the one shared software
// context, drawing into its frame buffer. A machine that cannot make the context fails
// these tests with the reason; they are never skipped.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "EglContext.h"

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
