/*
 * Exercises the PVR texture reader and the loader built on it. mapFormat is checked as a pure
 * mapping from a header's pixel-format word and channel type to an engine PixelFormat. The
 * reader's constructor is given headers it must reject with IOException. load2D and loadCube run
 * against files written to a temporary directory, and recording textures capture what would be
 * uploaded. Together these fix the layout the loader expects: header, metadata, then the levels,
 * with every face of one level stored before the next level.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "TextureFixtures.h"
#include "xt/Exception.h"
#include "xt/FileSystem.h"
#include "xt/MemoryStream.h"
#include "xt/gl/PvrReader.h"
#include "xt/gl/TextureLoader.h"

namespace {

using namespace texfix;
using xt::PixelFormat;

// Codes 0 to 7 name compressed formats; wider values come from pvrChannels, given channel letters
// and a packed word. The cases show that the 16-bit packed formats need channel type 4 and the
// 8-bit ones need type 0, and that a mismatch gives PF_None.
TEST(PvrReader, MapsCompressedCodesAndChannelLetters) {
  struct Case {
    uint64_t pixelFormat;
    uint32_t channelType;
    PixelFormat format;
  };
  const Case cases[] = {
      {0, 0, xt::PF_PVRTC2_RGB},
      {1, 0, xt::PF_PVRTC2_RGBA},
      {2, 0, xt::PF_PVRTC4_RGB},
      {3, 0, xt::PF_PVRTC4_RGBA},
      {6, 0, xt::PF_ETC1_RGB},
      {4, 0, xt::PF_None},
      {5, 0, xt::PF_None},
      {7, 0, xt::PF_None},
      {pvrChannels("rgb", 0x050605), 4, xt::PF_R5G6B5},
      {pvrChannels("rgba", 0x01050505), 4, xt::PF_R5G5B5A1},
      {pvrChannels("rgba", 0x04040404), 4, xt::PF_R4G4B4A4},
      {kPvrRGBA8888, 0, xt::PF_R8G8B8A8},
      {kPvrRGB888, 0, xt::PF_R8G8B8},
      {pvrChannels("a", 0x08), 0, xt::PF_A8},
      {kPvrL8, 0, xt::PF_L8},
      {pvrChannels("la", 0x0808), 0, xt::PF_L8A8},
      {kPvrRGBA8888, 4, xt::PF_None},  // wrong channel type
      {pvrChannels("bgra", 0x08080808), 0, xt::PF_None},
      {pvrChannels("rgb", 0x050605), 0, xt::PF_None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(xt::TextureReaderPVR::mapFormat(c.pixelFormat, c.channelType), c.format)
        << std::hex << c.pixelFormat << " type " << c.channelType;
  }
}

// A header is believed only when every level it announces is really in the file: nothing
// is allocated for, or read past, what the file holds.
TEST(PvrReader, RefusesHeadersItCannotHonour) {
  // dataBytes is the length of level data written after the header, every byte 0x11.
  struct Case {
    const char* what;
    PvrHeader header;
    size_t dataBytes;
    uint32_t patchedMetadataSize;  // written over the header's when non-zero
  };
  // Starts from a 4 x 4 header and makes one change, so each case differs from an acceptable file
  // in one way only. At four bytes a pixel a 4 x 4 level is 64 bytes, which is why most cases give
  // 64 and "one byte short" gives 63.
  auto with = [](auto change) {
    PvrHeader h;
    h.width = 4;
    h.height = 4;
    change(h);
    return h;
  };
  // Worked sizes: three mips of 4 x 4 need 64 + 16 + 4 = 84 bytes, so 80 is short; six faces need
  // 6 x 64 = 384, so 320 is short. "too wide" has all its data, so only the width is refused.
  const Case cases[] = {
      {"unknown format", with([](PvrHeader& h) { h.pixelFormat = 4; }), 64, 0},
      {"unknown channels", with([](PvrHeader& h) { h.pixelFormat = pvrChannels("bgra", 0x08080808); }), 64, 0},
      {"PVRTC, which this GL lacks", with([](PvrHeader& h) { h.pixelFormat = 3; }), 64, 0},
      {"ETC1, which this GL lacks", with([](PvrHeader& h) { h.pixelFormat = 6; }), 64, 0},
      {"no faces", with([](PvrHeader& h) { h.faces = 0; }), 64, 0},
      {"two faces", with([](PvrHeader& h) { h.faces = 2; }), 128, 0},
      {"seven faces", with([](PvrHeader& h) { h.faces = 7; }), 7 * 64, 0},
      {"fourteen mips", with([](PvrHeader& h) { h.mips = 14; }), 4096, 0},
      {"zero width", with([](PvrHeader& h) { h.width = 0; }), 64, 0},
      {"zero height", with([](PvrHeader& h) { h.height = 0; }), 64, 0},
      {"huge width", with([](PvrHeader& h) {
         h.width = 0x80000000u;
         h.height = 1;
       }),
       64, 0},
      {"too wide", with([](PvrHeader& h) {
         h.width = 8193;
         h.height = 1;
       }),
       8193 * 4, 0},
      {"one byte short", with([](PvrHeader&) {}), 63, 0},
      {"a mip level short", with([](PvrHeader& h) { h.mips = 3; }), 64 + 16, 0},
      {"a cube face short", with([](PvrHeader& h) { h.faces = 6; }), 5 * 64, 0},
      {"metadata beyond the end", with([](PvrHeader&) {}), 64, 0xFFFFFFF0u},
  };
  for (const Case& c : cases) {
    Bytes file = pvrFile(c.header, Bytes(c.dataBytes, 0x11));
    if (c.patchedMetadataSize) {
      // Overwrites the header's last word, at offset 48, little-endian, with a metadata size far
      // beyond the file.
      for (int i = 0; i < 4; ++i) file[48 + i] = uint8_t(c.patchedMetadataSize >> (8 * i));
    }
    xt::MemoryInStream stream(file.data(), int32_t(file.size()));
    // The constructor alone must throw, before any load is tried.
    EXPECT_THROW(xt::TextureReaderPVR reader(stream), xt::IOException) << c.what;
  }
  // Short of the header itself.
  Bytes cut = pvrFile(PvrHeader{}, Bytes(4, 0));
  // Cut to 40 bytes, which ends inside the header itself.
  cut.resize(40);
  xt::MemoryInStream stream(cut.data(), int32_t(cut.size()));
  EXPECT_THROW(xt::TextureReaderPVR reader(stream), xt::IOException);
}

using PvrLoading = TextureFiles;

// mips = 0 is read as a single level, found only after skipping the 12 metadata bytes.
TEST_F(PvrLoading, MipCountZeroReadsOneLevelAfterTheMetadata) {
  PvrHeader h;
  h.width = 2;
  h.height = 2;
  h.mips = 0;
  h.metadataSize = 12;
  const Bytes level = sequence(16, 1);
  dir.write("stone.pvr", pvrFile(h, level));

  RecordingTexture2D texture;
  xt::TextureLoadOptions options;
  // A non-default filter must reach the texture unchanged; the cube test shows that the default is
  // 1.
  options.filter = 2;
  loader.load2D(texture, base("stone"), options);
  ASSERT_EQ(texture.uploads, 1);
  EXPECT_EQ(texture.name, base("stone"));
  EXPECT_EQ(texture.mipCount, 1);
  EXPECT_EQ(texture.format, xt::PF_R8G8B8A8);
  EXPECT_EQ(texture.filter, 2);
  ASSERT_EQ(texture.levels.size(), 1u);
  EXPECT_EQ(texture.levels[0], level);
}

TEST_F(PvrLoading, CubeLevelsAreReadFaceMajorIntoOneBlock) {
  PvrHeader h;
  h.width = 4;
  h.height = 4;
  h.faces = 6;
  h.mips = 3;
  // File order: each level, then each face. Every (level, face) gets its own bytes.
  const size_t sizes[] = {64, 16, 4};
  // Levels of 64, 16 and 4 bytes are 4 x 4, 2 x 2 and 1 x 1 at four bytes a pixel. Each part is
  // filled with 16 * face + level, so a misplaced part shows which one it is: face 2 of level 1 is
  // 33.
  Bytes data;
  for (int level = 0; level < 3; ++level) {
    for (int face = 0; face < 6; ++face) {
      Bytes part(sizes[level], uint8_t(16 * face + level));
      data.insert(data.end(), part.begin(), part.end());
    }
  }
  dir.write("sky.pvr", pvrFile(h, data));

  RecordingTextureCube cube;
  loader.loadCube(cube, base("sky"), xt::TextureLoadOptions{});
  ASSERT_EQ(cube.uploads, 1);
  EXPECT_EQ(cube.size, 4);
  EXPECT_EQ(cube.mipCount, 3);
  EXPECT_EQ(cube.filter, 1);
  // 18 = 6 faces x 3 levels, recorded face-major at index face * 3 + level, the reverse of file
  // order.
  ASSERT_EQ(cube.levels.size(), 18u);
  const uint8_t* start = cube.pointers[0];
  size_t offset = 0;
  for (int face = 0; face < 6; ++face) {
    for (int level = 0; level < 3; ++level) {
      const size_t k = size_t(face * 3 + level);
      EXPECT_EQ(cube.levels[k], Bytes(sizes[level], uint8_t(16 * face + level)))
          << "face " << face << " level " << level;
      // All parts lie in one block: the offsets run 0, 64, 80, 84, 148, ..., with each face's
      // levels followed by the next face.
      EXPECT_EQ(size_t(cube.pointers[k] - start), offset) << "face " << face << " level " << level;
      offset += sizes[level];
    }
  }

  // As a 2D texture the same file gives its first face, the others skipped unread.
  RecordingTexture2D flat;
  loader.load2D(flat, base("sky"), xt::TextureLoadOptions{});
  ASSERT_EQ(flat.levels.size(), 3u);
  // Face 0's fill value equals the level, so these bytes come from the first face only.
  for (int level = 0; level < 3; ++level) EXPECT_EQ(flat.levels[size_t(level)], Bytes(sizes[level], uint8_t(level)));
}

TEST_F(PvrLoading, ForcedFormatsAreConvertedWhileReading) {
  PvrHeader h;
  h.width = 2;
  h.height = 1;
  h.pixelFormat = kPvrRGB888;
  // Two RGB888 pixels, pure red then pure green, requested as R5G6B5.
  dir.write("rgb.pvr", pvrFile(h, {0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00}));
  RecordingTexture2D texture;
  xt::TextureLoadOptions options;
  options.format = xt::PF_R5G6B5;
  loader.load2D(texture, base("rgb"), options);
  EXPECT_EQ(texture.format, xt::PF_R5G6B5);
  // Red packs to 0xF800 and green to 0x07E0, each stored low byte first.
  EXPECT_EQ(texture.levels.at(0), (Bytes{0x00, 0xF8, 0xE0, 0x07}));

  // An A8R8G8B8 wish goes to GL as R8G8B8A8.
  h.pixelFormat = kPvrL8;
  // Two L8 pixels; each grey value is copied into R, G and B, and alpha becomes 255.
  dir.write("grey.pvr", pvrFile(h, {0x40, 0x80}));
  options.format = xt::PF_A8R8G8B8;
  loader.load2D(texture, base("grey"), options);
  EXPECT_EQ(texture.format, xt::PF_R8G8B8A8);
  EXPECT_EQ(texture.levels.at(0), (Bytes{0x40, 0x40, 0x40, 0xFF, 0x80, 0x80, 0x80, 0xFF}));

  // Nothing can be made into a format this GL lacks.
  options.format = xt::PF_PVRTC4_RGBA;
  const int before = texture.uploads;
  EXPECT_THROW(loader.load2D(texture, base("grey"), options), xt::Exception);
  // The impossible format is refused before upload, so the upload count does not change.
  EXPECT_EQ(texture.uploads, before);
}

TEST_F(PvrLoading, UnusableFilesUploadNothing) {
  PvrHeader h;
  h.width = 2;
  h.height = 2;
  h.mips = 2;
  dir.write("short.pvr", pvrFile(h, Bytes(16, 0)));  // level 1 missing
  RecordingTexture2D texture;
  // A 2 x 2 texture with two mips needs 16 + 4 bytes; the reader refuses the file before the
  // texture sees anything.
  EXPECT_THROW(loader.load2D(texture, base("short"), {}), xt::IOException);
  EXPECT_EQ(texture.uploads, 0);

  // A cube needs six square faces; no cube file at all is quietly nothing.
  dir.write("flat.pvr", pvrFile(PvrHeader{}, Bytes(4, 0)));
  RecordingTextureCube cube;
  // A default header has one face, so it cannot be a cube.
  EXPECT_THROW(loader.loadCube(cube, base("flat"), {}), xt::IOException);
  h.faces = 6;
  h.mips = 1;
  h.width = 4;
  // Six 4 x 2 faces take exactly 6 x 32 bytes, so only the non-square shape is refused.
  dir.write("oblong.pvr", pvrFile(h, Bytes(6 * 32, 0)));
  EXPECT_THROW(loader.loadCube(cube, base("oblong"), {}), xt::IOException);
  // A missing cube file neither throws nor uploads.
  loader.loadCube(cube, base("absent"), {});
  EXPECT_EQ(cube.uploads, 0);
}

}  // namespace
