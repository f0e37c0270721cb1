#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "tests/TempFolder.h"
#include "xt/MemoryStream.h"
#include "xt/gl/BitmapFont.h"
#include "xt/gl/QuadBatch.h"
#include "xt/gl/TextureAtlas.h"

// Layout needs no GL: the batch only copies into its arrays until it is flushed.
namespace {

using xt::BitmapFont;
using xt::QuadBatchVertex;
using xt::TextPoint;
using xt::TextStyle;

const char* const kGlyphLines =
    "char id=65 x=10 y=20 width=16 height=24 xoffset=1 yoffset=2 xadvance=18 page=0 chnl=15\n"
    "char id=86 x=30 y=20 width=16 height=24 xoffset=0 yoffset=2 xadvance=16 page=0 chnl=15\n"
    "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=8 page=0 chnl=15\n";
const char* const kWhiteSquareLine =
    "char id=9633 x=50 y=20 width=20 height=20 xoffset=0 yoffset=4 xadvance=22 page=0 chnl=15\n";
const char* const kHead =
    "info face=\"Test\" size=32\r\n"
    "common lineHeight=32 base=26 scaleW=256 scaleH=128 pages=1 packed=0 alphaChnl=0 redChnl=0 greenChnl=0 "
    "blueChnl=0\r\n"
    "page id=0 file=\"Test_0.png\"\n";

std::string fontText(bool whiteSquare, bool kernings = true) {
  std::string text = std::string(kHead) + (whiteSquare ? "chars count=4\n" : "chars count=3\n") + kGlyphLines;
  if (whiteSquare) text += kWhiteSquareLine;
  if (kernings) text += "kernings count=1\nkerning first=65 second=86 amount=-3\n";
  return text;
}

class FontLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    page.width = 256;
    page.height = 128;
    style.size = 64.0f;  // twice the line height: every font pixel is 2 units
  }

  // Reads the text as the font's file, with the page factors load() would set.
  bool read(const std::string& text) {
    font.batch = &batch;
    font.page = &page;
    font.invPageWidth = 1.0f / 256.0f;
    font.invPageHeight = 1.0f / 128.0f;
    xt::MemoryInStream stream(text.data(), int32_t(text.size()));
    return font.read(stream);
  }
  const QuadBatchVertex* vertices() const {
    return reinterpret_cast<const QuadBatchVertex*>(batch.geometry->desc()->vertices);
  }
  int quads() const { return batch.recordCount; }

  xt::QuadBatch batch{64, 128, 256};
  xt::Sprite page;
  BitmapFont font;
  TextStyle style;
};

TEST_F(FontLayout, GlyphsBecomeQuadsBelowThePenWithKerning) {
  ASSERT_TRUE(read(fontText(false)));
  EXPECT_EQ(font.lineHeight, 32.0f);
  EXPECT_FLOAT_EQ(font.measureText(style, "AV"), (18 - 3 + 16) * 2.0f);

  style.color = 0x11223344u;
  font.drawText({100.0f, 200.0f}, style, "AV");
  ASSERT_EQ(quads(), 2);
  const QuadBatchVertex* v = vertices();
  // A: left 100 + 1 x 2, top 200 - 2 x 2, 16 x 24 pixels, y growing upwards.
  EXPECT_FLOAT_EQ(v[0].x, 102.0f);
  EXPECT_FLOAT_EQ(v[0].y, 196.0f);
  EXPECT_FLOAT_EQ(v[3].x, 134.0f);
  EXPECT_FLOAT_EQ(v[3].y, 148.0f);
  EXPECT_FLOAT_EQ(v[0].u, 10.0f / 256.0f);
  EXPECT_FLOAT_EQ(v[0].v, 20.0f / 128.0f);
  EXPECT_FLOAT_EQ(v[3].u, 26.0f / 256.0f);
  EXPECT_FLOAT_EQ(v[3].v, 44.0f / 128.0f);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(v[i].color, 0x11223344u);
  // V: the pen moved by A's advance and the pair's kerning.
  EXPECT_FLOAT_EQ(v[4].x, 100.0f + 36.0f - 6.0f);
  const uint16_t* indices = batch.geometry->desc()->indices;
  EXPECT_EQ(indices[6], 4);
  EXPECT_EQ(indices[11], 6);
}

// The ink of a text is what its quads cover when drawn at the origin: the kerned pen and
// each glyph's offsets, a space taking room but no ink.
TEST_F(FontLayout, InkIsWhereTheGlyphsLand) {
  ASSERT_TRUE(read(fontText(false)));
  for (const char* text : {"AV", "V A", " A", "AVA"}) {
    SCOPED_TRACE(text);
    batch.recordCount = batch.triangleCount = batch.vertexCount = 0;
    font.drawText({0.0f, 0.0f}, style, text);
    const xt::TextInk ink = font.measureInk(style, text);
    ASSERT_TRUE(ink.any);
    float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
    for (int i = 0; i < 4 * quads(); ++i) {
      left = std::min(left, vertices()[i].x);
      right = std::max(right, vertices()[i].x);
      bottom = std::min(bottom, vertices()[i].y);
      top = std::max(top, vertices()[i].y);
    }
    EXPECT_FLOAT_EQ(ink.left, left);
    EXPECT_FLOAT_EQ(ink.right, right);
    EXPECT_FLOAT_EQ(ink.bottom, bottom);
    EXPECT_FLOAT_EQ(ink.top, top);
  }
  EXPECT_FALSE(font.measureInk(style, " ").any);
  EXPECT_FALSE(font.measureInk(style, nullptr).any);
}

// A text's span starts where its ink or its pen does, whichever is further left, and ends
// where its ink or its advance does, whichever is further right.
TEST_F(FontLayout, SpanHoldsTheInkAndTheAdvance) {
  const std::string wide = std::string(kHead) + "chars count=2\n" +
                           "char id=65 x=10 y=20 width=24 height=24 xoffset=-2 yoffset=2 xadvance=18 page=0 chnl=15\n"
                           "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=8 page=0 chnl=15\n";
  ASSERT_TRUE(read(wide));
  // A: ink from -2 to 22 font pixels, advance 18; two units a pixel.
  BitmapFont::Span span = font.measureSpan(style, "A");
  EXPECT_FLOAT_EQ(span.shift, 4.0f);
  EXPECT_FLOAT_EQ(span.width, 4.0f + 44.0f);
  // "A " ends with its advance: 18 + 8 pixels past the pen.
  span = font.measureSpan(style, "A ");
  EXPECT_FLOAT_EQ(span.width, 4.0f + 52.0f);
  span = font.measureSpan(style, " ");
  EXPECT_FLOAT_EQ(span.shift, 0.0f);
  EXPECT_FLOAT_EQ(span.width, 16.0f);
}

TEST_F(FontLayout, KerningJoinsOnlyConsecutiveCharacters) {
  ASSERT_TRUE(read(fontText(false)));
  EXPECT_FLOAT_EQ(font.measureText(style, "VA"), (16 + 18) * 2.0f);
  EXPECT_FLOAT_EQ(font.measureText(style, "A V"), (18 + 8 + 16) * 2.0f);
  font.drawText({0.0f, 0.0f}, style, "A V");
  EXPECT_EQ(quads(), 2);  // the space advances without a quad
  EXPECT_FLOAT_EQ(vertices()[4].x, (18 + 8) * 2.0f);
}

TEST_F(FontLayout, AMissingGlyphIsTheWhiteSquareOrTakesNoRoom) {
  const char* text =
      "A\xE2\x82\xAC"
      "V";  // the euro sign is in neither font
  ASSERT_TRUE(read(fontText(true)));
  EXPECT_FLOAT_EQ(font.measureText(style, text), (18 + 22 + 16) * 2.0f);
  font.drawText({0.0f, 0.0f}, style, text);
  ASSERT_EQ(quads(), 3);
  EXPECT_FLOAT_EQ(vertices()[4].u, 50.0f / 256.0f);

  batch.flush(nullptr, xt::Mat4::identity);
  ASSERT_TRUE(read(fontText(false)));
  EXPECT_FLOAT_EQ(font.measureText(style, text), (18 + 16) * 2.0f);
  font.drawText({0.0f, 0.0f}, style, text);
  EXPECT_EQ(quads(), 2);
  // A cut sequence is U+FFFFFFFF, which falls back the same way.
  EXPECT_FLOAT_EQ(font.measureText(style, "A\xC3"), 18 * 2.0f);
}

TEST_F(FontLayout, AlignmentMovesTheOrigin) {
  ASSERT_TRUE(read(fontText(false)));
  const float width = 18 * 2.0f;
  struct Case {
    int32_t flags;
    float left, top;  // of the glyph A drawn at (100, 200)
  };
  const Case cases[] = {
      {0, 102.0f, 196.0f},         {1, 102.0f - width / 2, 196.0f},
      {2, 102.0f - width, 196.0f}, {3, 102.0f, 196.0f},  // both bits: left
      {4, 102.0f, 196.0f - 32.0f}, {8, 102.0f, 196.0f - 64.0f},
      {12, 102.0f, 196.0f},        {2 | 8, 102.0f - width, 196.0f - 64.0f},
  };
  for (const Case& c : cases) {
    style.flags = c.flags;
    font.drawText({100.0f, 200.0f}, style, "A");
    EXPECT_FLOAT_EQ(vertices()[0].x, c.left) << c.flags;
    EXPECT_FLOAT_EQ(vertices()[0].y, c.top) << c.flags;
    batch.flush(nullptr, xt::Mat4::identity);
  }
  TextPoint centred = BitmapFont::alignedOrigin({50.0f, 10.0f}, 1 | 4, 100.0f, 20.0f);
  EXPECT_FLOAT_EQ(centred.x, 0.0f);
  EXPECT_FLOAT_EQ(centred.y, 0.0f);
}

TEST_F(FontLayout, GradientSpacingAndFormattedText) {
  ASSERT_TRUE(read(fontText(false)));
  style.gradient = true;
  style.color = 1;
  style.color2 = 2;
  style.spacing = 1.5f;
  font.drawTextFormat({0.0f, 0.0f}, style, "%c%c", 'A', 'A');
  const QuadBatchVertex* v = vertices();
  EXPECT_EQ(v[0].color, 1u);
  EXPECT_EQ(v[1].color, 1u);
  EXPECT_EQ(v[2].color, 2u);
  EXPECT_EQ(v[3].color, 2u);
  EXPECT_FLOAT_EQ(v[4].x, (18 + 1.5f) * 2.0f + 2.0f);

  // Formatted text is cut at 511 characters.
  style.spacing = 0.0f;
  std::string many(600, 'A');
  EXPECT_FLOAT_EQ(font.measureTextFormat(style, "%s", many.c_str()), 511 * 36.0f);
}

TEST_F(FontLayout, FilesThatLoadAndFilesThatAreRefused) {
  // No kernings line at all.
  EXPECT_TRUE(read(fontText(false, false)));
  EXPECT_EQ(font.kernings.count, 0);
  EXPECT_EQ(font.glyphs.count, 3);

  // Fewer glyph lines than announced: what is there is kept.
  EXPECT_TRUE(read(std::string(kHead) + "chars count=1000\n" + kGlyphLines));
  EXPECT_EQ(font.glyphs.count, 3);

  // A char line that does not give every value is skipped.
  EXPECT_TRUE(read(std::string(kHead) + "chars count=2\nchar id=65 x=1\n" + kGlyphLines));
  EXPECT_EQ(font.glyphs.count, 1);
  EXPECT_EQ(font.glyphs.find(65)->x, 10);

  const std::string refused[] = {
      "common lineHeight=0 base=0\n\n\nchars count=3\n" + std::string(kGlyphLines),
      "info\npage\nchars count=3\n" + std::string(kGlyphLines),  // no common line
      std::string(kHead) + kGlyphLines,                          // no chars count line
      std::string(kHead),
      "",
  };
  for (const std::string& text : refused) {
    EXPECT_FALSE(read(text)) << text;
    EXPECT_EQ(font.glyphs.count, 0);
    EXPECT_EQ(font.lineHeight, 0.0f);
    EXPECT_EQ(font.measureText(style, "AV"), 0.0f);
    font.drawText({0.0f, 0.0f}, style, "AV");
    EXPECT_EQ(quads(), 0);
  }
}

TEST_F(FontLayout, LoadReadsTheFileAndSetsThePageFactors) {
  TempFolder dir("font");
  std::string path = dir.file("Test.fnt");
  std::string text = fontText(true);
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);

  BitmapFont loaded(&batch, &page, path.c_str());
  EXPECT_EQ(loaded.glyphs.count, 4);
  EXPECT_EQ(loaded.kernings.count, 1);
  EXPECT_FLOAT_EQ(loaded.invPageWidth, 1.0f / 256.0f);
  EXPECT_FLOAT_EQ(loaded.invPageHeight, 1.0f / 128.0f);

  // A missing file and a missing page sprite leave an empty font.
  xt::Sprite missing;  // what findSprite answers for an unknown name
  BitmapFont empty(&batch, &missing, dir.file("None.fnt").c_str());
  EXPECT_EQ(empty.glyphs.count, 0);
  EXPECT_EQ(empty.invPageWidth, 0.0f);
  EXPECT_EQ(empty.measureText(style, "A"), 0.0f);
}

TEST(Utf8Cursor, DecodesSequencesAndCutsToMinusOne) {
  struct Case {
    const char* text;
    uint32_t first;
    int32_t posAfter;
  };
  const Case cases[] = {
      {"A", 0x41, 1},
      {"\xC3\xA9", 0xE9, 2},
      {"\xE2\x96\xA1", 0x25A1, 3},
      {"\xF0\x9F\x98\x80", 0x1F600, 4},
      {"\x80x", 0x80, 1},  // a stray continuation byte is its own value
      {"\xC3", 0xFFFFFFFFu, 1},
      {"\xE2\x96", 0xFFFFFFFFu, 2},
  };
  for (const Case& c : cases) {
    xt::Utf8Cursor cursor(c.text);
    EXPECT_EQ(cursor.next(), c.first) << c.text;
    EXPECT_EQ(cursor.pos, c.posAfter) << c.text;
  }
  xt::Utf8Cursor cut("\xC3");
  cut.next();
  EXPECT_TRUE(cut.atEnd());
}

}  // namespace
