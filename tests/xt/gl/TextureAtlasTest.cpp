/*
 * Drives readAtlasInfo, which reads an atlas description from a stream into a name-keyed map of
 * Sprite pointers tied to one texture. The first line is a header with name, w, h and texeloffset,
 * and the lines after it are sprites with name, x, y, w and h. The return value is the number of
 * sprites read, or -1 for a refused header. The fixture owns the map, frees every record in
 * TearDown, and offers two textures so records can move between atlases.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "FakeDevice.h"
#include "xt/MemoryStream.h"
#include "xt/gl/Texture.h"
#include "xt/gl/TextureAtlas.h"

namespace {

using xt::Sprite;

class TextureAtlas : public FakeDevice {
 protected:
  void TearDown() override {
    // The records in the map are owned by the fixture and are deleted here, before the device goes
    // away.
    for (auto pos = sprites.begin(); !pos.atEnd(); pos = sprites.next(pos)) delete sprites.valueAt(pos);
    FakeDevice::TearDown();
  }

  int32_t read(const std::string& text, xt::Texture2D* texture) {
    xt::MemoryInStream stream(text.data(), int32_t(text.size()));
    return xt::readAtlasInfo(stream, texture, sprites);
  }
  const Sprite* sprite(const char* name) {
    Sprite** found = sprites.find(name);
    return found ? *found : nullptr;
  }

  std::unique_ptr<xt::Texture2D> first{xt::GraphicsDeviceGLES2::createTexture2D()};
  std::unique_ptr<xt::Texture2D> second{xt::GraphicsDeviceGLES2::createTexture2D()};
  xt::StringHashMap<Sprite*> sprites{128};
};

// For button at x=10, w=100 in a 1024-wide atlas with a texel offset of 0.5: uvOffsetX = 10.5 /
// 1024 and uvScaleX = (100 - 2 × 0.5) / 1024. The suffix "_2x" halves the pixel size with
// truncation: 101 becomes 50 and 51 becomes 25. Lines ending in CRLF and lines with leading spaces
// are read too.
TEST_F(TextureAtlas, SpritesGetTheirSizeAndTheInsetRectangle) {
  EXPECT_EQ(read("atlas name=ui w=1024 h=512 texeloffset=0.5\r\n"
                 "  name=button x=10 y=20 w=100 h=50\r\n"
                 "name=icon_2x x=0 y=0 w=101 h=51\n"
                 "  name=exact x=3 y=4 w=8 h=16\n",
                 first.get()),
            3);
  const Sprite* button = sprite("button");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->texture, first.get());
  EXPECT_STREQ(button->name.c_str(), "button");
  EXPECT_EQ(button->width, 100);
  EXPECT_EQ(button->height, 50);
  EXPECT_FLOAT_EQ(button->uvScaleX, 99.0f / 1024.0f);
  EXPECT_FLOAT_EQ(button->uvScaleY, 49.0f / 512.0f);
  EXPECT_FLOAT_EQ(button->uvOffsetX, 10.5f / 1024.0f);
  EXPECT_FLOAT_EQ(button->uvOffsetY, 20.5f / 512.0f);

  const Sprite* icon = sprite("icon_2x");
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->width, 50);
  EXPECT_EQ(icon->height, 25);
  EXPECT_FLOAT_EQ(icon->uvScaleX, 100.0f / 1024.0f);
}

TEST_F(TextureAtlas, WithoutTexelOffsetTheRectangleIsExact) {
  read("atlas name=a w=64 h=32 texeloffset=0\nname=s x=8 y=4 w=16 h=8\n", first.get());
  const Sprite* s = sprite("s");
  ASSERT_NE(s, nullptr);
  EXPECT_FLOAT_EQ(s->uvOffsetX, 8.0f / 64.0f);
  EXPECT_FLOAT_EQ(s->uvOffsetY, 4.0f / 32.0f);
  // With an offset of 0, offset plus scale lands exactly on the right edge: (8 + 16) / 64.
  EXPECT_FLOAT_EQ(s->uvOffsetX + s->uvScaleX, 24.0f / 64.0f);
  EXPECT_FLOAT_EQ(s->uvOffsetY + s->uvScaleY, 12.0f / 32.0f);
}

TEST_F(TextureAtlas, ANameInALaterAtlasMovesTheSameRecordThere) {
  read("atlas name=a w=64 h=64 texeloffset=0\nname=shared x=0 y=0 w=8 h=8\n", first.get());
  const Sprite* before = sprite("shared");
  read("atlas name=b w=128 h=128 texeloffset=0\nname=shared x=64 y=32 w=16 h=16\n", second.get());
  const Sprite* after = sprite("shared");
  // The existing record is updated in place, so earlier pointers see the new texture and size.
  // uvOffsetX becomes 64 / 128 = 0.5.
  EXPECT_EQ(before, after);
  EXPECT_EQ(sprites.count(), 1);
  EXPECT_EQ(after->texture, second.get());
  EXPECT_EQ(after->width, 16);
  EXPECT_FLOAT_EQ(after->uvOffsetX, 0.5f);
}

TEST_F(TextureAtlas, AnEmptyLineEndsTheListAndIncompleteLinesAreSkipped) {
  // The line without h is skipped and reading goes on. The empty line ends reading, so "late" is
  // never added and the count is 1.
  EXPECT_EQ(read("atlas name=a w=64 h=64 texeloffset=0\n"
                 "name=partial x=1 y=2 w=3\n"
                 "name=good x=1 y=2 w=3 h=4\n"
                 "\n"
                 "name=late x=1 y=2 w=3 h=4\n",
                 first.get()),
            1);
  EXPECT_EQ(sprite("partial"), nullptr);
  EXPECT_NE(sprite("good"), nullptr);
  EXPECT_EQ(sprite("late"), nullptr);

  // An empty line straight after the header yields zero sprites, not an error.
  EXPECT_EQ(read("atlas name=a w=64 h=64 texeloffset=0\n\nname=s x=1 y=2 w=3 h=4\n", first.get()), 0);
  EXPECT_EQ(sprite("s"), nullptr);
}

TEST_F(TextureAtlas, HeadersWithoutAPositiveSizeAreRefused) {
  const char* headers[] = {
      "atlas name=a w=0 h=64 texeloffset=0",  // would divide by zero
      "atlas name=a w=64 h=-2 texeloffset=0",
      "atlas name=a w=64 h=64",         // no texel offset
      "atlas w=64 h=64 texeloffset=0",  // no name
      "atlas name=a w=64 h=x texeloffset=0",
      "",
  };
  for (const char* header : headers) {
    // Each refused header returns -1 without reading any sprite line.
    EXPECT_EQ(read(std::string(header) + "\nname=s x=1 y=2 w=3 h=4\n", first.get()), -1) << header;
    EXPECT_EQ(sprites.count(), 0) << header;
  }
}

}  // namespace
