/*
 * Tests Image storage, resizing, cropping, flipping, alpha transfer, scaling and TGA writing.
 * Further tests decode real PNG and JPEG bytes written by stb_image_write, and check how the
 * texture loader picks files and upload formats. The texture tests write files into the
 * TextureFiles fixture's directory and inspect what a RecordingTexture2D received. Because JPEG is
 * lossy, expected values are taken by decoding the same bytes, never by guessing the codec's
 * rounding.
 */
#include <gtest/gtest.h>

#include <stb/stb_image_write.h>

#include <cstring>
#include <string>
#include <vector>

#include "TextureFixtures.h"
#include "xt/Exception.h"
#include "xt/FileSystem.h"
#include "xt/MemoryStream.h"
#include "xt/gl/Image.h"
#include "xt/gl/TextureLoader.h"

namespace {

using namespace texfix;
using xt::Image;

// An image whose pixel i is the u32 value given (bytes R, G, B, A from the lowest).
Image imageOf(int32_t w, int32_t h, const std::vector<uint32_t>& values) {
  // A new Image is opaque white, so any pixels beyond `values` stay 0xFFFFFFFF.
  Image image(w, h);
  for (size_t i = 0; i < values.size(); ++i) image.pixels[int32_t(i)] = values[i];
  return image;
}

std::vector<uint32_t> pixelsOf(const Image& image) { return {image.pixels.begin(), image.pixels.end()}; }

// memcpy puts the bytes in memory as R, G, B, A on any host byte order, which matches what
// pixelBytes and the uploaded levels show.
uint32_t rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  uint32_t v;
  const uint8_t bytes[4] = {r, g, b, a};
  std::memcpy(&v, bytes, 4);
  return v;
}

TEST(Image, StartsOpaqueWhiteAndResizesOnlyWhenThePixelCountChanges) {
  Image image(2, 2);
  EXPECT_EQ(pixelsOf(image), std::vector<uint32_t>(4, 0xFFFFFFFFu));
  image.fill(7);
  // 1 x 4 has the same 4 pixels as 2 x 2.
  image.resize(1, 4);  // same count: the pixels stay
  EXPECT_EQ(image.width, 1);
  EXPECT_EQ(pixelsOf(image), std::vector<uint32_t>(4, 7u));
  image.resize(3, 1);
  EXPECT_EQ(pixelsOf(image), std::vector<uint32_t>(3, 0xFFFFFFFFu));
  // Both negative sizes and a 65536 x 65536 pixel count are rejected.
  EXPECT_THROW(image.resize(-1, 2), xt::Exception);
  EXPECT_THROW(image.resize(65536, 65536), xt::Exception);
}

TEST(Image, FlipsCutsAndTakesAlphaOnlyWithinBounds) {
  Image rows = imageOf(2, 3, {1, 2, 3, 4, 5, 6});
  rows.flipVertical();
  EXPECT_EQ(pixelsOf(rows), (std::vector<uint32_t>{5, 6, 3, 4, 1, 2}));

  // The crop takes the region at x 1, y 1, 1 wide and 2 high from the flipped rows {5,6 | 3,4 |
  // 1,2}, giving 4 and 2.
  const Image part(rows, 1, 1, 1, 2);
  EXPECT_EQ(pixelsOf(part), (std::vector<uint32_t>{4, 2}));
  // Each crop leaves the 2 x 3 source: x 1 + w 2 is past the width, x -1 is negative, and y 1 + h
  // 3 is past the height.
  EXPECT_THROW(Image(rows, 1, 2, 2, 1), xt::Exception);
  EXPECT_THROW(Image(rows, -1, 0, 1, 1), xt::Exception);
  EXPECT_THROW(Image(rows, 0, 1, 1, 3), xt::Exception);

  Image colour = imageOf(2, 1, {rgba(1, 2, 3, 4), rgba(5, 6, 7, 8)});
  const Image mask = imageOf(2, 1, {rgba(90, 0, 0, 0), rgba(91, 1, 1, 1)});
  // The mask's first (red) byte becomes the alpha, so the alphas are 90 and 91. A mask of another
  // size returns false and changes nothing.
  EXPECT_TRUE(colour.setAlphaFrom(mask));
  EXPECT_EQ(pixelsOf(colour), (std::vector<uint32_t>{rgba(1, 2, 3, 90), rgba(5, 6, 7, 91)}));
  const Image small(1, 1);
  EXPECT_FALSE(colour.setAlphaFrom(small));
  EXPECT_EQ(pixelsOf(colour), (std::vector<uint32_t>{rgba(1, 2, 3, 90), rgba(5, 6, 7, 91)}));
}

TEST(Image, ScalesByNearestAndBilinear) {
  const Image row = imageOf(4, 1, {10, 11, 12, 13});
  // Nearest sampling of 4 pixels into 2 picks source pixels 1 and 3.
  EXPECT_EQ(pixelsOf(Image(row, 2, 1, Image::Nearest)), (std::vector<uint32_t>{11, 13}));

  const Image ramp = imageOf(2, 1, {rgba(0, 0, 0, 255), rgba(255, 100, 0, 255)});
  // The first output lies a quarter of the way along the ramp: 255 / 4 rounds to 64 and 100 / 4 is
  // 25. The last two pixels are past the second source pixel, so they take its value.
  const Image wide(ramp, 4, 1, Image::Bilinear);
  EXPECT_EQ(pixelsOf(wide), (std::vector<uint32_t>{rgba(64, 25, 0, 255), rgba(191, 75, 0, 255), rgba(255, 100, 0, 255),
                                                   rgba(255, 100, 0, 255)}));

  // An unknown filter value (7) and an empty source both give a white result of the asked size.
  EXPECT_EQ(pixelsOf(Image(row, 2, 2, 7)), std::vector<uint32_t>(4, 0xFFFFFFFFu));
  EXPECT_EQ(pixelsOf(Image(Image(), 2, 1, Image::Nearest)), std::vector<uint32_t>(2, 0xFFFFFFFFu));
}

TEST(Image, WritesAnUncompressedTopDownTga) {
  const Image one = imageOf(1, 1, {rgba(10, 20, 30, 40)});
  xt::MemoryOutStream out;
  EXPECT_TRUE(one.writeTga(out));
  const xt::Array<uint8_t>& bytes = out.bytes();
  const std::vector<uint8_t> want = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 32, 0x20, 30, 20, 10, 40};
  // The pixel's last four bytes come out as 30, 20, 10, 40, so red and blue are swapped against
  // the R, G, B, A order in memory.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), want);
}

// PNG bytes of w x h pixels with the given channel count.
Bytes png(int w, int h, int channels, const Bytes& pixels) {
  Bytes out;
  // The row stride is w x channels, so rows are packed with no padding.
  stbi_write_png_to_func(&appendBytes, &out, w, h, channels, pixels.data(), w * channels);
  return out;
}

Bytes jpeg(int w, int h, int channels, const Bytes& pixels) {
  Bytes out;
  stbi_write_jpg_to_func(&appendBytes, &out, w, h, channels, pixels.data(), 95);
  return out;
}

Image decode(const Bytes& file) {
  xt::MemoryInStream stream(file.data(), int32_t(file.size()));
  return Image::load(stream);
}

TEST(ImageLoad, ExpandsEveryChannelCountToRGBA) {
  // One channel is grey, replicated into R, G and B with alpha 255; two channels are grey and
  // alpha.
  EXPECT_EQ(pixelsOf(decode(png(1, 1, 1, {77}))), std::vector<uint32_t>{rgba(77, 77, 77, 255)});
  EXPECT_EQ(pixelsOf(decode(png(1, 1, 2, {77, 5}))), std::vector<uint32_t>{rgba(77, 77, 77, 5)});
  EXPECT_EQ(pixelsOf(decode(png(1, 1, 3, {1, 2, 3}))), std::vector<uint32_t>{rgba(1, 2, 3, 255)});
  const Image four = decode(png(2, 1, 4, {1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(four.width, 2);
  EXPECT_EQ(pixelsOf(four), (std::vector<uint32_t>{rgba(1, 2, 3, 4), rgba(5, 6, 7, 8)}));
}

TEST(ImageLoad, RefusesWhatItCannotDecode) {
  const Bytes junk = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
  const Bytes cut = [] {
    Bytes b = png(8, 8, 3, Bytes(192, 9));
    b.resize(b.size() / 2);
    return b;
  }();
  // One pixel wider than kMaxSize must be refused even though the PNG is valid.
  const Bytes tooWide = png(Image::kMaxSize + 1, 1, 1, Bytes(Image::kMaxSize + 1, 0));
  // The null entry runs an empty byte array through the same check. Every failure carries the same
  // message, which ends after the colon with nothing following.
  for (const Bytes* file : {&junk, &cut, &tooWide, static_cast<const Bytes*>(nullptr)}) {
    const Bytes empty;
    const Bytes& bytes = file ? *file : empty;
    try {
      decode(bytes);
      ADD_FAILURE() << "decoded " << bytes.size() << " bytes";
    } catch (const xt::IOException& e) {
      EXPECT_STREQ(e.what(), "unable to load image: ");
    }
  }
}

class ImageTextures : public TextureFiles {
 protected:
  RecordingTexture2D texture;
};

TEST_F(ImageTextures, AlphaComesFromTheRedChannelOfTheAlphaImage) {
  // 16 x 8 colour; the alpha JPEG is left half dark, right half light (its red channel
  // after JPEG's rounding is what the texture must carry).
  Bytes colour(16 * 8 * 3), grey(16 * 8 * 3);
  for (int i = 0; i < 16 * 8; ++i) {
    colour[3 * i] = 200;
    colour[3 * i + 1] = uint8_t(i);
    colour[3 * i + 2] = 7;
    // In each 16-pixel row, the first 8 pixels are dark (30) and the last 8 are light (220).
    grey[3 * i] = grey[3 * i + 1] = grey[3 * i + 2] = (i % 16) < 8 ? 30 : 220;
  }
  dir.write("grass.png", png(16, 8, 3, colour));
  dir.write("grassAlpha.jpg", jpeg(16, 8, 3, grey));
  loader.load2D(texture, base("grass"), {});

  ASSERT_EQ(texture.uploads, 1);
  EXPECT_EQ(texture.format, xt::PF_R8G8B8A8);
  EXPECT_EQ(texture.mipCount, 1);
  EXPECT_EQ(texture.filter, 1);
  const Image alpha = decode(jpeg(16, 8, 3, grey));
  const Bytes& level = texture.levels.at(0);
  ASSERT_EQ(level.size(), size_t(16 * 8 * 4));
  for (int i = 0; i < 16 * 8; ++i) {
    ASSERT_EQ(level[4 * i], 200);
    ASSERT_EQ(level[4 * i + 1], uint8_t(i));
    // Alpha must equal the red byte of the decoded alpha JPEG at the same x, y.
    ASSERT_EQ(level[4 * i + 3], alpha.pixelBytes(i % 16, i / 16)[0]) << "pixel " << i;
  }
}

TEST_F(ImageTextures, OpaqueImagesGoUpAsThreeBytesAPixel) {
  Bytes sky(8 * 8 * 3);
  for (size_t i = 0; i < sky.size(); ++i) sky[i] = uint8_t(i * 3);
  const Bytes file = jpeg(8, 8, 3, sky);
  dir.write("sky.jpg", file);
  // Both sky files exist, and the 8 x 8 width shows the ".jpg" was the one loaded.
  dir.write("sky.png", png(1, 1, 3, {0, 0, 0}));  // ".jpg" comes first
  loader.load2D(texture, base("sky"), {});

  EXPECT_EQ(texture.format, xt::PF_R8G8B8);
  EXPECT_EQ(texture.width, 8);
  const Image decoded = decode(file);
  Bytes want;
  for (int i = 0; i < 64; ++i) {
    const uint8_t* p = decoded.pixelBytes(i % 8, i / 8);
    // The upload keeps only the first three bytes of each decoded pixel.
    want.insert(want.end(), p, p + 3);
  }
  EXPECT_EQ(texture.levels.at(0), want);
}

TEST_F(ImageTextures, TransparentImagesKeepTheirAlphaAndForcedRGBDropsIt) {
  dir.write("leaf.png", png(2, 1, 4, {1, 2, 3, 0, 4, 5, 6, 255}));
  loader.load2D(texture, base("leaf"), {});
  EXPECT_EQ(texture.format, xt::PF_R8G8B8A8);
  EXPECT_EQ(texture.levels.at(0), (Bytes{1, 2, 3, 0, 4, 5, 6, 255}));

  xt::TextureLoadOptions rgb;
  rgb.format = xt::PF_R8G8B8;
  loader.load2D(texture, base("leaf"), rgb);
  EXPECT_EQ(texture.format, xt::PF_R8G8B8);
  // Forcing R8G8B8 drops each alpha byte: 1,2,3,0 becomes 1,2,3.
  EXPECT_EQ(texture.levels.at(0), (Bytes{1, 2, 3, 4, 5, 6}));

  xt::TextureLoadOptions packed;
  packed.format = xt::PF_R5G6B5;
  EXPECT_THROW(loader.load2D(texture, base("leaf"), packed), xt::Exception);
  // The refused R5G6B5 request uploaded nothing, so the count stays at the two earlier loads.
  EXPECT_EQ(texture.uploads, 2);
}

TEST_F(ImageTextures, AnAlphaImageAloneGivesWhiteWithThatAlpha) {
  dir.write("maskAlpha.png", png(3, 1, 1, {0, 128, 255}));
  loader.load2D(texture, base("mask"), {});
  EXPECT_EQ(texture.format, xt::PF_R8G8B8A8);
  EXPECT_EQ(texture.width, 3);
  // An alpha file with no colour file gives white pixels whose alpha is each grey value: 0, 128,
  // 255.
  EXPECT_EQ(texture.levels.at(0), (Bytes{255, 255, 255, 0, 255, 255, 255, 128, 255, 255, 255, 255}));
}

TEST_F(ImageTextures, MissingUndecodableAndMismatchedFilesThrow) {
  const xt::String name = base("rock");
  try {
    loader.load2D(texture, name, {});
    ADD_FAILURE() << "no exception";
  } catch (const xt::IOException& e) {
    EXPECT_EQ(std::string(e.what()), "texture " + std::string(name.c_str()) + " not found!");
  }

  // A ".dds" is not ours to read: on its own it is no texture at all...
  dir.write("rock.dds", Bytes(128, 0));
  // A ".dds" file alone counts as no image and throws.
  EXPECT_THROW(loader.load2D(texture, name, {}), xt::IOException);
  // ...and beside an image the image is loaded.
  dir.write("rock.bmp", Bytes{});
  // The file is a PNG under a ".tga" name; it loads because the decoder detects the format from
  // its bytes.
  dir.write("rock.tga", png(1, 1, 3, {9, 9, 9}));  // ".tga" comes before ".bmp"; stb reads by content
  loader.load2D(texture, name, {});
  // The earlier lookups in this test threw before any upload, so this load is the first.
  EXPECT_EQ(texture.uploads, 1);

  dir.write("junk.png", Bytes{'j', 'u', 'n', 'k'});
  try {
    loader.load2D(texture, base("junk"), {});
    ADD_FAILURE() << "no exception";
  } catch (const xt::IOException& e) {
    EXPECT_STREQ(e.what(), "unable to load image: ");
  }

  // The colour is 2 x 2 but the alpha is 2 x 1, so the load throws and the upload count stays 1.
  dir.write("odd.png", png(2, 2, 3, Bytes(12, 1)));
  dir.write("oddAlpha.png", png(2, 1, 1, Bytes(2, 1)));
  EXPECT_THROW(loader.load2D(texture, base("odd"), {}), xt::IOException);
  EXPECT_EQ(texture.uploads, 1);
}

}  // namespace
