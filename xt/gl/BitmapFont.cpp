/*
 * Loads a BMFont text description into hash maps of glyphs and kerning pairs and lays UTF-8 text
 * out from them. load opens the file and calls read; afterwards the page reciprocals turn pixel
 * rectangles into texture coordinates. Every measuring and drawing call goes through walkGlyphs,
 * so kerning, the white-square fallback and advances are applied identically whether text is
 * measured or emitted as quads into the batch.
 */
#include "xt/gl/BitmapFont.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "xt/Debug.h"
#include "xt/Exception.h"
#include "xt/FileStream.h"
#include "xt/gl/QuadBatch.h"
#include "xt/gl/TextureAtlas.h"

namespace xt {

uint32_t glyphHash(uint32_t key) {
  // The key is mixed by xor-shifts and odd multipliers so that neighbouring code points spread
  // over the buckets.
  uint32_t h = (key ^ 61u ^ (key >> 16)) * 9u;
  h ^= h >> 4;
  h *= 668265261u;
  h ^= h >> 15;
  return h;
}

uint32_t kerningHash(int32_t first, int32_t second) {
  // first fills the high 32 bits and second is sign-extended and added, so a negative second
  // borrows from first's half before integerHash64 mixes the pair.
  return integerHash64((uint64_t(uint32_t(first)) << 32) + uint64_t(int64_t(second)));
}

// --- UTF-8 ---

Utf8Cursor::Utf8Cursor(const char* source) : text(source) {
  size_t n = source ? std::strlen(source) : 0;
  length = n > size_t(INT32_MAX) ? INT32_MAX : int32_t(n);
}

uint32_t Utf8Cursor::next() {
  if (atEnd()) return kInvalid;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text);
  uint32_t lead = bytes[pos];
  int32_t size = 1;
  uint32_t payload = lead;
  // The lead byte's high bits choose the sequence length and how many of its bits are payload;
  // bytes below 0xC0, ASCII or a stray continuation byte, are taken whole. For example 0xE2 0x96
  // 0xA1 gives 0x2 << 12 | 0x16 << 6 | 0x21 = 0x25A1.
  if (lead >= 0xF0) {
    size = 4;
    payload = lead & 0x07u;
  } else if (lead >= 0xE0) {
    size = 3;
    payload = lead & 0x0Fu;
  } else if (lead >= 0xC0) {
    size = 2;
    payload = lead & 0x1Fu;
  }
  int32_t start = pos;
  // pos moves past the whole sequence, clamped to the end, so a truncated sequence still ends the
  // walk rather than being read again.
  pos = size > length - pos ? length : pos + size;
  if (start + size > length) return kInvalid;
  uint32_t c = payload;
  for (int32_t i = 1; i < size; ++i) c = (c << 6) | (bytes[start + i] & 0x3Fu);
  return c;
}

// --- font file ---

namespace {

constexpr int32_t kLineSize = 1024;  // lines are read up to 1023 characters

// One line up to a line feed (not kept), without carriage returns, at most size - 1
// characters (a longer line goes on as the next one). Unlike the engine's line reader an
// empty line is still a line: only the end of the stream answers false.
bool readFontLine(InStream& stream, char* buffer, int32_t size) {
  int32_t n = 0;
  bool any = false;
  while (n < size - 1) {
    int b = stream.readByte();
    if (b < 0) break;
    any = true;
    if (b == '\n') break;
    if (b == '\r') continue;
    buffer[n++] = char(b);
  }
  buffer[n] = '\0';
  return any;
}

}  // namespace

BitmapFont::BitmapFont(QuadBatch* quadBatch, const Sprite* pageSprite, const char* path) {
  load(quadBatch, pageSprite, path);
}

BitmapFont::~BitmapFont() = default;

// With invLineHeight at 0 every scale factor s becomes 0, so an emptied font measures 0 whatever
// the text.
void BitmapFont::clear() {
  glyphs = GlyphMap(16);
  kernings = KerningMap(16);
  lineHeight = 0.0f;
  invLineHeight = 0.0f;
}

void BitmapFont::load(QuadBatch* quadBatch, const Sprite* pageSprite, const char* path) {
  batch = quadBatch;
  page = pageSprite;
  name = path;
  clear();
  // Only IOException is caught here; read reports a malformed file by clearing and returning
  // false, which load ignores because the font is already empty.
  try {
    FileInStream stream(name);
    read(stream);
  } catch (const IOException& e) {
    debugPrintf("ERROR: unable to load font %s: %s\n", name.c_str(), e.message.c_str());
    clear();
  }
  // A missing page (the empty sprite has no size) must not turn into infinite coordinates.
  invPageWidth = page && page->width > 0 ? 1.0f / float(page->width) : 0.0f;
  invPageHeight = page && page->height > 0 ? 1.0f / float(page->height) : 0.0f;
}

bool BitmapFont::read(InStream& stream) {
  clear();
  char line[kLineSize];

  // The "common" line is among the first three; the others ("info", "page") say
  // nothing we use.
  int32_t height = 0;
  // Only the first three lines are searched for "common"; lineHeight is its first value, so a line
  // giving just that is enough (got >= 1), and a later "common" line that parses replaces the
  // height.
  for (int32_t i = 0; i < 3; ++i) {
    if (!readFontLine(stream, line, kLineSize)) break;
    if (!startsWith(line, "common ")) continue;
    int32_t values[10] = {};
    int got = std::sscanf(line,
                          "common lineHeight=%10d base=%10d scaleW=%10d scaleH=%10d pages=%10d packed=%10d "
                          "alphaChnl=%10d redChnl=%10d greenChnl=%10d blueChnl=%10d",
                          &values[0], &values[1], &values[2], &values[3], &values[4], &values[5], &values[6],
                          &values[7], &values[8], &values[9]);
    if (got >= 1) height = values[0];
  }
  // Every glyph is scaled by the reciprocal of the line height.
  int32_t glyphCount = 0;
  // The count must be the line right after those three: with a shorter header the loop has already
  // consumed "chars count", the next line fails this scan and the file is refused.
  if (height <= 0 || !readFontLine(stream, line, kLineSize) ||
      std::sscanf(line, "chars count=%10d", &glyphCount) != 1) {
    debugPrintf("ERROR: bad font file %s\n", stream.name().c_str());
    clear();
    return false;
  }
  lineHeight = float(height);
  invLineHeight = 1.0f / lineHeight;

  for (int32_t i = 0; i < glyphCount; ++i) {
    // A stream ending early keeps the glyphs read so far and skips kerning; lines that fail to
    // parse still count against glyphCount.
    if (!readFontLine(stream, line, kLineSize)) return true;
    int32_t v[10] = {};
    if (std::sscanf(line,
                    "char id=%10d x=%10d y=%10d width=%10d height=%10d xoffset=%10d yoffset=%10d "
                    "xadvance=%10d page=%10d chnl=%10d",
                    &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9]) != 10) {
      continue;
    }
    Glyph glyph;
    // The page and channel values are parsed only to complete the match and are not stored, since
    // the font draws from its one page.
    glyph.x = uint16_t(v[1]);
    glyph.y = uint16_t(v[2]);
    glyph.width = uint16_t(v[3]);
    glyph.height = uint16_t(v[4]);
    glyph.xoffset = int16_t(v[5]);
    glyph.yoffset = int16_t(v[6]);
    glyph.xadvance = int16_t(v[7]);
    glyphs.insert(uint32_t(v[0]), glyph);
  }

  int32_t kerningCount = 0;
  if (!readFontLine(stream, line, kLineSize) || !startsWith(line, "kernings count") ||
      std::sscanf(line, "kernings count=%10d", &kerningCount) != 1) {
    return true;
  }
  for (int32_t i = 0; i < kerningCount; ++i) {
    if (!readFontLine(stream, line, kLineSize)) break;
    int32_t first = 0;
    int32_t second = 0;
    int32_t amount = 0;
    if (std::sscanf(line, "kerning first=%10d second=%10d amount=%10d", &first, &second, &amount) != 3) continue;
    kernings.insert(first, second, amount);
  }
  return true;
}

// --- layout ---

const Glyph* BitmapFont::glyphFor(uint32_t c) const {
  // Code points the font lacks, including kInvalid from a cut UTF-8 sequence, fall back to the
  // white square when the font has one.
  if (const Glyph* g = glyphs.find(c)) return g;
  return glyphs.find(kWhiteSquare);
}

template <class Visit>
float BitmapFont::walkGlyphs(const TextStyle& style, const char* text, float start, Visit visit) const {
  // s converts font pixels to screen units: with size 24 and a 32-pixel line height an xadvance of
  // 16 moves the pen 12.
  const float s = style.size * invLineHeight;
  float pen = start;
  bool hasPrevious = false;
  uint32_t previous = 0;
  for (Utf8Cursor cursor(text); !cursor.atEnd();) {
    uint32_t c = cursor.next();
    // Kerning is looked up on the raw code points, before the fallback, and is applied even when
    // the second character has no glyph; previous is updated either way.
    if (hasPrevious) {
      if (const int32_t* amount = kernings.find(int32_t(previous), int32_t(c))) pen += float(*amount) * s;
    }
    previous = c;
    hasPrevious = true;
    const Glyph* glyph = glyphFor(c);
    if (!glyph) continue;
    visit(pen, *glyph);
    pen += (float(glyph->xadvance) + style.spacing) * s;
  }
  return pen;
}

float BitmapFont::measureText(const TextStyle& style, const char* text) const {
  if (!text) return 0.0f;
  return walkGlyphs(style, text, 0.0f, [](float, const Glyph&) {});
}

TextInk BitmapFont::measureInk(const TextStyle& style, const char* text) const {
  TextInk ink;
  if (!text) return ink;
  const float s = style.size * invLineHeight;
  walkGlyphs(style, text, 0.0f, [&](float pen, const Glyph& glyph) {
    if (glyph.width == 0 || glyph.height == 0) return;
    const float left = pen + float(glyph.xoffset) * s;
    const float right = left + float(glyph.width) * s;
    const float top = -float(glyph.yoffset) * s;
    const float bottom = top - float(glyph.height) * s;
    if (!ink.any) {
      ink = {true, left, right, bottom, top};
      return;
    }
    ink.left = std::min(ink.left, left);
    ink.right = std::max(ink.right, right);
    ink.bottom = std::min(ink.bottom, bottom);
    ink.top = std::max(ink.top, top);
  });
  return ink;
}

BitmapFont::Span BitmapFont::measureSpan(const TextStyle& style, const char* text) const {
  const float advance = measureText(style, text);
  const TextInk ink = measureInk(style, text);
  // A text with no visible glyphs needs no shift and takes just its advance.
  if (!ink.any) return {0.0f, advance};
  // Only a left overhang shifts the pen: with ink from -2 to 30 and an advance of 28, shift is 2
  // and width is 2 + max(28, 30) = 32.
  const float shift = std::max(0.0f, -ink.left);
  return {shift, shift + std::max(advance, ink.right)};
}

TextPoint BitmapFont::alignedOrigin(TextPoint position, int32_t flags, float width, float height) {
  switch (flags & TextAlign::HORIZONTAL_MASK) {
    case TextAlign::CENTER:
      position.x -= width / 2.0f;
      break;
    case TextAlign::RIGHT:
      position.x -= width;
      break;
    default:
      break;
  }
  switch (flags & TextAlign::VERTICAL_MASK) {
    case TextAlign::MIDDLE:
      position.y -= height / 2.0f;
      break;
    case TextAlign::BOTTOM:
      position.y -= height;
      break;
    default:
      break;
  }
  return position;
}

void BitmapFont::drawText(TextPoint position, const TextStyle& style, const char* text) {
  if (!text || !batch || !page) return;
  // Vertical alignment takes the text size, not a measured height.
  TextPoint origin = alignedOrigin(position, style.flags, measureText(style, text), style.size);
  const float s = style.size * invLineHeight;
  const uint32_t lower = style.gradient ? style.color2 : style.color;
  static const uint16_t kQuadIndices[6] = {0, 1, 2, 1, 3, 2};

  walkGlyphs(style, text, origin.x, [&](float pen, const Glyph& glyph) {
    if (glyph.width == 0 || glyph.height == 0) return;  // a space: advance only
    float left = pen + float(glyph.xoffset) * s;
    float right = left + float(glyph.width) * s;
    float top = origin.y - float(glyph.yoffset) * s;
    float bottom = top - float(glyph.height) * s;
    // Texture coordinates divide page pixels by the page size; a page of zero size has zero
    // reciprocals, so every coordinate is 0.
    float uLeft = float(glyph.x) * invPageWidth;
    float uRight = float(glyph.x + glyph.width) * invPageWidth;
    float vTop = float(glyph.y) * invPageHeight;
    float vBottom = float(glyph.y + glyph.height) * invPageHeight;
    const QuadBatchVertex quad[4] = {
        {left, top, 0.0f, uLeft, vTop, style.color},
        {right, top, 0.0f, uRight, vTop, style.color},
        {left, bottom, 0.0f, uLeft, vBottom, lower},
        {right, bottom, 0.0f, uRight, vBottom, lower},
    };
    // A full batch drops the glyph: the caller flushes once per pass.
    batch->add(*page, 2, kQuadIndices, 4, quad);
  });
}

float BitmapFont::measureTextFormatV(const TextStyle& style, const char* format, va_list args) const {
  if (!format) return 0.0f;
  char buffer[kFormatBufferSize];
  std::vsnprintf(buffer, sizeof buffer, format, args);
  return measureText(style, buffer);
}

float BitmapFont::measureTextFormat(const TextStyle& style, const char* format, ...) const {
  va_list args;
  va_start(args, format);
  float width = measureTextFormatV(style, format, args);
  va_end(args);
  return width;
}

void BitmapFont::drawTextFormatV(TextPoint position, const TextStyle& style, const char* format, va_list args) {
  if (!format) return;
  char buffer[kFormatBufferSize];
  std::vsnprintf(buffer, sizeof buffer, format, args);
  drawText(position, style, buffer);
}

void BitmapFont::drawTextFormat(TextPoint position, const TextStyle& style, const char* format, ...) {
  va_list args;
  va_start(args, format);
  drawTextFormatV(position, style, format, args);
  va_end(args);
}

}  // namespace xt
