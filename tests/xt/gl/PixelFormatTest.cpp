/*
 * Tests the pixel-format tables and the pixel converter. The tables cover level byte sizes
 * (including the minimums of compressed block formats), upload formats, and GL format triples. The
 * converter checks run 8-bit sources through 16-bit packing and unpacking, luminance packing, and
 * every readable source format to RGBA. A zero internalFormat marks a format that this GL cannot
 * take directly.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "xt/gl/PixelFormat.h"

namespace {

using namespace xt;

TEST(PixelFormat, LevelSizesKeepTheBlockMinimums) {
  struct Case {
    int32_t w, h;
    PixelFormat format;
    int64_t bytes;
  };
  // Uncompressed sizes are w x h x bytes per pixel: 3 x 3 R8G8B8 is 27 and 3 x 1 R5G6B5 is 6.
  // PVRTC2 at 32 x 16 gives 32 x 16 x 2 bits / 8 = 128. A 1 x 1 level still costs 32 bytes for
  // PVRTC and 8 for ETC1. PF_None and PF_FromFile have no size.
  const Case cases[] = {
      {1, 1, PF_PVRTC4_RGBA, 32},    {1, 1, PF_PVRTC2_RGB, 32}, {1, 1, PF_ETC1_RGB, 8}, {3, 3, PF_R8G8B8, 27},
      {32, 16, PF_PVRTC2_RGBA, 128}, {3, 1, PF_R5G6B5, 6},      {1, 1, PF_L8, 1},       {2, 2, PF_None, 0},
      {2, 2, PF_FromFile, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(imageSize(c.w, c.h, c.format), c.bytes) << c.w << "x" << c.h << " format " << c.format;
  }
}

TEST(PixelFormat, UploadFormatsAndGLFormats) {
  EXPECT_EQ(uploadFormat(PF_A8R8G8B8), PF_R8G8B8A8);
  EXPECT_EQ(uploadFormat(PF_B8G8R8A8), PF_R8G8B8A8);
  EXPECT_EQ(uploadFormat(PF_R8G8B8X8), PF_R8G8B8);
  EXPECT_EQ(uploadFormat(PF_R5G6B5), PF_R5G6B5);
  EXPECT_EQ(uploadFormat(PF_None), PF_None);
  EXPECT_STREQ(pixelFormatInfo(PF_PVRTC4_RGB).name, "PVRTC4_RGB");
  EXPECT_TRUE(pixelFormatInfo(PF_ETC1_RGB).compressed);
  // This GL has no compressed formats of ours and no carrier for unconverted 32-bit ones.
  for (PixelFormat f : {PF_PVRTC2_RGB, PF_PVRTC4_RGBA, PF_ETC1_RGB, PF_A8R8G8B8, PF_R8G8B8X8}) {
    // Each format listed must map to internalFormat 0.
    EXPECT_EQ(pixelFormatToGL(f).internalFormat, 0u) << f;
  }
  const GLPixelFormat depth = pixelFormatToGL(PF_Depth16);
  EXPECT_EQ(depth.format, uint32_t(0x1902));  // GL_DEPTH_COMPONENT
  EXPECT_EQ(depth.type, uint32_t(0x1403));    // GL_UNSIGNED_SHORT
}

TEST(PixelConverter, ConvertsInBlocksAndWritesExactlyTheDestination) {
  std::vector<uint8_t> source(300 * 3);
  for (size_t i = 0; i < 300; ++i) {
    source[3 * i] = uint8_t(i);
    source[3 * i + 1] = uint8_t(255 - i);
    source[3 * i + 2] = uint8_t(i * 7);
  }
  // The 16 trailing 0xAB guard bytes catch any write past the 600 destination bytes. With 300
  // pixels the conversion spans more than a handful of pixels.
  std::vector<uint8_t> out(600 + 16, 0xAB);
  PixelConverter converter(PF_R8G8B8, PF_R5G6B5);
  converter.convert(300, source.data(), out.data());
  for (size_t i = 0; i < 300; ++i) {
    // The channels are truncated to 5, 6 and 5 bits with red in the top bits, and the 16-bit
    // result is stored low byte first.
    const uint32_t want =
        uint32_t(source[3 * i] >> 3) << 11 | uint32_t(source[3 * i + 1] >> 2) << 5 | uint32_t(source[3 * i + 2] >> 3);
    ASSERT_EQ(uint32_t(out[2 * i] | out[2 * i + 1] << 8), want) << "pixel " << i;
  }
  for (size_t i = 600; i < out.size(); ++i) EXPECT_EQ(out[i], 0xAB) << "byte " << i << " written";
}

TEST(PixelConverter, PacksLuminanceAsTheRoundedMean) {
  const uint8_t rgba[] = {255, 255, 255, 9, 0, 0, 0, 9, 1, 0, 0, 9, 10, 20, 31, 9};
  uint8_t l[4] = {};
  PixelConverter(PF_R8G8B8A8, PF_L8).convert(4, rgba, l);
  // By the mean formula below, pure white gives (765 + 2) / 3 = 255 and the pixel 1, 0, 0 gives (1
  // + 2) / 3 = 1.
  EXPECT_EQ(l[0], 255);
  EXPECT_EQ(l[1], 0);
  EXPECT_EQ(l[2], 1);
  EXPECT_EQ(l[3], 21);  // (10 + 20 + 31 + 2) / 3
  uint8_t la[2] = {};
  PixelConverter(PF_R8G8B8A8, PF_L8A8).convert(1, rgba + 12, la);
  // L8A8 stores that same luminance first and the untouched alpha 9 second.
  EXPECT_EQ(la[0], 21);
  EXPECT_EQ(la[1], 9);
}

// Every readable source format unpacks into real RGBA rather than leaving the converter's
// scratch block (opaque white) as it was; full-scale channels come back as 255.
TEST(PixelConverter, UnpacksEveryReadableFormat) {
  struct Case {
    PixelFormat format;
    std::vector<uint8_t> pixel;
    uint8_t rgba[4];
  };
  const Case cases[] = {
      {PF_L8, {77}, {77, 77, 77, 255}},
      {PF_A8, {77}, {255, 255, 255, 77}},
      {PF_L8A8, {77, 5}, {77, 77, 77, 5}},
      {PF_R5G6B5, {0x1F, 0xF8}, {255, 0, 255, 255}},  // r 31, g 0, b 31
      {PF_R5G6B5, {0xE0, 0x07}, {0, 255, 0, 255}},    // g 63
      {PF_R5G6B5, {0x42, 0x08}, {8, 8, 16, 255}},     // r 1, g 2, b 2: 1<<3|1>>2, 2<<2|2>>4, 2<<3|2>>2
      {PF_R4G4B4A4, {0x4F, 0x1A}, {0x11, 0xAA, 0x44, 0xFF}},
      {PF_R5G5B5A1, {0x01, 0xF8}, {255, 0, 0, 255}},
      {PF_R5G5B5A1, {0x3E, 0x00}, {0, 0, 255, 0}},
      {PF_R8G8B8, {1, 2, 3}, {1, 2, 3, 255}},
      {PF_A8R8G8B8, {4, 1, 2, 3}, {1, 2, 3, 4}},
      {PF_R8G8B8X8, {1, 2, 3, 9}, {1, 2, 3, 255}},
      {PF_B8G8R8A8, {3, 2, 1, 4}, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    uint8_t out[4] = {};
    // Each case converts one pixel to R8G8B8A8 and compares all four bytes.
    PixelConverter(c.format, PF_R8G8B8A8).convert(1, c.pixel.data(), out);
    EXPECT_EQ(std::memcmp(out, c.rgba, 4), 0) << pixelFormatInfo(c.format).name << " gave " << int(out[0]) << ","
                                              << int(out[1]) << "," << int(out[2]) << "," << int(out[3]);
  }
}

TEST(PixelConverter, PacksSixteenBitFormatsFirstChannelHighest) {
  const uint8_t rgba[] = {0xFF, 0x00, 0x80, 0xFF};
  uint8_t out[2];
  PixelConverter(PF_R8G8B8A8, PF_R4G4B4A4).convert(1, rgba, out);
  // In 0xF08F the top nibble is red (0xF), then green 0, then blue 0x80 >> 4 = 8, and alpha 0xF is
  // last.
  EXPECT_EQ(out[0] | out[1] << 8, 0xF08F);
  PixelConverter(PF_R8G8B8A8, PF_R5G5B5A1).convert(1, rgba, out);
  // Red 255 >> 3 = 31 goes to bits 11 to 15, blue 0x80 >> 3 = 16 goes to bits 1 to 5, and alpha
  // becomes the low bit.
  EXPECT_EQ(out[0] | out[1] << 8, (31 << 11) | (16 << 1) | 1);
  EXPECT_TRUE(PixelConverter::canConvert(PF_B8G8R8A8, PF_R5G6B5));
  // Compressed formats cannot be read, and depth formats cannot be written.
  EXPECT_FALSE(PixelConverter::canConvert(PF_PVRTC4_RGB, PF_R8G8B8A8));
  EXPECT_FALSE(PixelConverter::canConvert(PF_R8G8B8A8, PF_Depth16));
}

}  // namespace
