#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "scene/TextureDecompress.h"
#include "scene/ToolTexture.h"

namespace {

using Pixel = std::array<int, 4>;

Pixel at(const std::vector<std::uint8_t>& rgba, int width, int x, int y) {
  const std::size_t i = (std::size_t(y) * width + x) * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

TEST(Etc1Test, IndividualModeWithAndWithoutFlip) {
  // Colours (1,3,5) and (2,4,6) as nibbles, tables 0 and 1, every pixel index 0.
  for (bool flip : {false, true}) {
    const std::uint8_t block[8] = {0x12, 0x34, 0x56, std::uint8_t(flip ? 0x05 : 0x04), 0, 0, 0, 0};
    std::vector<std::uint8_t> out(4 * 4 * 4);
    EXPECT_EQ(decompressETC1(block, 4, 4, out.data()), 8u);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        const bool second = flip ? y >= 2 : x >= 2;
        const Pixel expected = second ? Pixel{34 + 5, 68 + 5, 102 + 5, 255} : Pixel{17 + 2, 51 + 2, 85 + 2, 255};
        EXPECT_EQ(at(out, 4, x, y), expected) << "flip " << flip << " at " << x << "," << y;
      }
  }
}

TEST(Etc1Test, DifferentialModeClampsAndPicksPixelIndices) {
  // Base (10, 20, 0) in 5 bits with differences (+1, -1, +3); tables 2 and 0; pixel (0,0)
  // has index 3 (both index bits set), the others index 0.
  const std::uint8_t block[8] = {0x51, 0xA7, 0x03, 0x42, 0x00, 0x01, 0x00, 0x01};
  std::vector<std::uint8_t> out(4 * 4 * 4);
  decompressETC1(block, 4, 4, out.data());
  EXPECT_EQ(at(out, 4, 0, 0), (Pixel{82 - 29, 165 - 29, 0, 255}));  // blue clamped at 0
  EXPECT_EQ(at(out, 4, 1, 0), (Pixel{82 + 9, 165 + 9, 9, 255}));
  EXPECT_EQ(at(out, 4, 3, 3), (Pixel{90 + 2, 156 + 2, 24 + 2, 255}));
}

TEST(Etc1Test, SmallImageDecodesOneBlock) {
  const std::uint8_t block[8] = {0x12, 0x34, 0x56, 0x04, 0, 0, 0, 0};
  std::vector<std::uint8_t> out(2 * 2 * 4);
  EXPECT_EQ(decompressETC1(block, 2, 2, out.data()), 8u);
  EXPECT_EQ(at(out, 2, 1, 1), (Pixel{19, 53, 87, 255}));
}

// A 4 x 4 PVRTC 4-bit image is 2 x 2 blocks; all four alike make a uniform image.
std::vector<std::uint8_t> uniformPvrtc(std::uint32_t modulation) {
  const std::uint32_t colour = 0xFC0083E0u;  // B opaque red, A opaque green, mode 0
  std::vector<std::uint8_t> data;
  for (int b = 0; b < 4; ++b)
    for (std::uint32_t word : {modulation, colour})
      for (int k = 0; k < 4; ++k) data.push_back(std::uint8_t(word >> (8 * k)));
  return data;
}

TEST(PvrtcTest, UniformBlocksDecodeToTheirColours) {
  EXPECT_EQ(pvrtcDataSize(4, 4, false), 32u);
  EXPECT_EQ(pvrtcDataSize(8, 8, true), 32u);
  struct Case {
    std::uint32_t modulation;
    Pixel expected;
  };
  const Case cases[] = {{0x00000000u, {0, 255, 0, 255}},    // colour A
                        {0xFFFFFFFFu, {255, 0, 0, 255}},    // colour B
                        {0x55555555u, {95, 159, 0, 255}}};  // weight 3 of 8 towards B
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> data = uniformPvrtc(c.modulation);
    std::vector<std::uint8_t> out(4 * 4 * 4);
    decompressPVRTC(data.data(), false, 4, 4, out.data());
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) EXPECT_EQ(at(out, 4, x, y), c.expected) << std::hex << c.modulation;
  }
}

TEST(PvrtcTest, OddSizesStayInsideTheDataAndDecodeEveryPixel) {
  // Images of blocks that are not a power of two across (12 x 4 at 4 bits: 3 x 2 blocks;
  // 24 x 8 at 2 bits: 3 x 2 blocks), every block alike. The decoder must read only its data
  // (the sanitizer watches the exact-size vector), write every pixel and nothing past the
  // last, and give each block what the same block gives in a small power-of-two image: the
  // colours interpolated between alike neighbours are those of the block itself.
  struct Case {
    bool twoBit;
    int width, height;  // the odd image
    int blockWidth, blockHeight;
    int refWidth, refHeight;  // a power-of-two image of the same blocks
    std::uint8_t fill;
  };
  const Case cases[] = {{false, 12, 4, 4, 4, 8, 8, 0x5A}, {true, 24, 8, 8, 4, 16, 8, 0xA5}};
  constexpr std::uint8_t kUnwritten = 0xEE;
  constexpr std::size_t kGuard = 64;
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> data(pvrtcDataSize(c.width, c.height, c.twoBit), c.fill);
    std::vector<std::uint8_t> out(std::size_t(c.width) * c.height * 4 + kGuard, kUnwritten);
    decompressPVRTC(data.data(), c.twoBit, c.width, c.height, out.data());
    const std::vector<std::uint8_t> refData(pvrtcDataSize(c.refWidth, c.refHeight, c.twoBit), c.fill);
    std::vector<std::uint8_t> ref(std::size_t(c.refWidth) * c.refHeight * 4);
    decompressPVRTC(refData.data(), c.twoBit, c.refWidth, c.refHeight, ref.data());

    for (std::size_t i = out.size() - kGuard; i < out.size(); ++i)
      ASSERT_EQ(out[i], kUnwritten) << "written past the image at byte " << i << ", 2-bit " << c.twoBit;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        ASSERT_EQ(at(out, c.width, x, y), at(ref, c.refWidth, x % c.blockWidth, y % c.blockHeight))
            << "2-bit " << c.twoBit << " at " << x << "," << y;
  }
}

TEST(TwiddleTest, InverseAndPowerOfTwo) {
  std::uint32_t index = 0;
  twiddleIndex(&index, 1, 0);
  EXPECT_EQ(index, 2u);
  twiddleIndex(&index, 0, 1);
  EXPECT_EQ(index, 1u);
  for (std::uint32_t a : {0u, 1u, 5u, 300u, 0xFFFFu})
    for (std::uint32_t b : {0u, 2u, 7u, 1024u, 0xABCDu}) {
      std::uint32_t ra, rb;
      twiddleIndex(&index, a, b);
      untwiddleIndex(&ra, &rb, index);
      EXPECT_EQ(ra, a);
      EXPECT_EQ(rb, b);
    }
  EXPECT_TRUE(isPowerOfTwo(1));
  EXPECT_FALSE(isPowerOfTwo(0));
  EXPECT_FALSE(isPowerOfTwo(6));
  EXPECT_TRUE(isPowerOfTwo(0x80000000u));
}

TEST(TextureBufferTest, SizesAndTiling) {
  PvrLegacyHeader* buffer = createTextureBuffer(8, 8, 4, 4, 4, true);
  ASSERT_NE(buffer, nullptr);
  // 8x8, then 4x4, 2x2 and 1x1 each padded to a 4x4 block: (64 + 16 x 3) x 4 / 8.
  EXPECT_EQ(buffer->dataSize, 56u);
  EXPECT_EQ(buffer->headerSize, 52u);
  EXPECT_EQ(buffer->surfaceCount, 1u);
  std::free(buffer);

  // A 2 x 2 RGBA 8888 texture tiled 4 times.
  PvrLegacyHeader* source = createTextureBuffer(2, 2, 1, 1, 32, false);
  ASSERT_NE(source, nullptr);
  source->flags = 18;
  auto* pixels = reinterpret_cast<std::uint32_t*>(source + 1);
  for (std::uint32_t i = 0; i < 4; ++i) pixels[i] = 100 + i;
  PvrLegacyHeader* tiled = nullptr;
  tileTexture(&tiled, source, 4);
  ASSERT_NE(tiled, nullptr);
  EXPECT_EQ(tiled->width, 8u);
  EXPECT_EQ(tiled->mipMapCount, 1u);  // the source has level 0 only
  const auto* out = reinterpret_cast<const std::uint32_t*>(tiled + 1);
  EXPECT_EQ(out[0], 100u);
  EXPECT_EQ(out[3], 101u);
  EXPECT_EQ(out[8 + 2], 102u);
  std::free(tiled);
  std::free(source);

  EXPECT_EQ(bitsPerPixelForGLType(0x1401, 0x1908), 32);
  EXPECT_EQ(bitsPerPixelForGLType(0x8034, 0x1908), 16);
  EXPECT_EQ(bitsPerPixelForGLType(0, 0x8C02), 4);
  EXPECT_EQ(bitsPerPixelForGLType(0, 0x8C01), 2);
  EXPECT_EQ(bitsPerPixelForGLType(0x1401, 0x1907), -1);
}

}  // namespace
