#pragma once
// Bitmap-font text: a font file in the BMFont text layout ("common", "chars count",
// "char", "kernings count", "kerning" lines) describes glyph rectangles on one page, a
// sprite of the font atlas. The font measures UTF-8 text and turns it into textured quads
// in a QuadBatch. Screen y grows upwards here: a glyph's yoffset moves it down from the pen.
#include <cstdarg>
#include <cstdint>

#include "xt/PooledHashMap.h"
#include "xt/Stream.h"
#include "xt/String.h"

namespace xt {

class QuadBatch;
struct Sprite;

// A glyph's rectangle on the page and its placement, in pixels.
struct Glyph {
  uint16_t x = 0;
  uint16_t y = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  int16_t xoffset = 0;
  int16_t yoffset = 0;
  int16_t xadvance = 0;
};

// Thomas Wang's 32-bit integer hash.
uint32_t glyphHash(uint32_t key);
// Thomas Wang's 64-to-32-bit hash of the pair as first x 2^32 + second (second sign-extended).
uint32_t kerningHash(int32_t first, int32_t second);

struct GlyphKeyTraits {
  static uint32_t hash(uint32_t key) { return glyphHash(key); }
  static bool equal(uint32_t a, uint32_t b) { return a == b; }
};

// Code point -> glyph.
class GlyphMap : public PooledHashMap<uint32_t, Glyph, GlyphKeyTraits> {
 public:
  using PooledHashMap::PooledHashMap;
};

struct KerningPair {
  int32_t first = 0;
  int32_t second = 0;
};

struct KerningPairTraits {
  static uint32_t hash(const KerningPair& key) { return kerningHash(key.first, key.second); }
  static bool equal(const KerningPair& a, const KerningPair& b) { return a.first == b.first && a.second == b.second; }
};

// (first, second) code points -> kerning amount in pixels.
class KerningMap : public PooledHashMap<KerningPair, int32_t, KerningPairTraits> {
 public:
  using PooledHashMap::find;
  using PooledHashMap::insert;
  using PooledHashMap::PooledHashMap;

  int32_t* find(int32_t first, int32_t second) { return find(KerningPair{first, second}); }
  const int32_t* find(int32_t first, int32_t second) const { return find(KerningPair{first, second}); }
  bool insert(int32_t first, int32_t second, int32_t amount) { return insert(KerningPair{first, second}, amount); }
};

// Walks the code points of a UTF-8 text. Continuation bytes are not checked; a stray one
// comes out as its own value, and a sequence cut by the end of the text gives kInvalid.
struct Utf8Cursor {
  static constexpr uint32_t kInvalid = 0xFFFFFFFFu;

  explicit Utf8Cursor(const char* text);
  bool atEnd() const { return pos >= length; }
  // The next code point; pos advances by the whole sequence in every case.
  uint32_t next();

  const char* text = nullptr;
  int32_t length = 0;
  int32_t pos = 0;
};

// Alignment bits of TextStyle::flags.
namespace TextAlign {
enum : int32_t {
  LEFT = 0,
  CENTER = 1,
  RIGHT = 2,
  HORIZONTAL_MASK = 3,
  TOP = 0,
  MIDDLE = 4,
  BOTTOM = 8,
  VERTICAL_MASK = 12,
};
}

struct TextStyle {
  int32_t flags = TextAlign::LEFT | TextAlign::TOP;
  float size = 1.0f;             // screen units that one line height maps to
  bool gradient = false;         // lower vertices of each glyph take color2
  uint32_t color = 0xFFFFFFFFu;  // RGBA, red in the lowest byte
  uint32_t color2 = 0xFFFFFFFFu;
  float spacing = 0.0f;  // extra advance per glyph, in font pixels
};

struct TextPoint {
  float x = 0.0f;
  float y = 0.0f;
};

// What the glyphs of a text cover when it is drawn left- and top-aligned at the origin
// (y up: the line's top at 0, its glyphs below): none for a text without visible glyphs.
struct TextInk {
  bool any = false;
  float left = 0.0f, right = 0.0f, bottom = 0.0f, top = 0.0f;
};

class BitmapFont {
 public:
  // Formatted text goes through a buffer of this many bytes (511 characters).
  static constexpr int32_t kFormatBufferSize = 512;
  static constexpr uint32_t kWhiteSquare = 0x25A1;

  BitmapFont() = default;
  // Constructs and loads.
  BitmapFont(QuadBatch* batch, const Sprite* page, const char* path);
  BitmapFont(const BitmapFont&) = delete;
  BitmapFont& operator=(const BitmapFont&) = delete;
  ~BitmapFont();

  // Takes the batch and page sprite (neither owned) and reads the file. A file that
  // cannot be opened or is refused leaves the font empty: it then draws nothing and
  // measures 0. The page factors are set in every case.
  void load(QuadBatch* batch, const Sprite* page, const char* path);
  // Reads a font description into the (emptied) maps and line height. Refuses (false,
  // font left empty) a description without a positive line height in its first three
  // lines or without a "chars count" fourth line. Lines that do not give all their
  // values are skipped; the reading stops at the end of the stream.
  bool read(InStream& stream);

  float measureText(const TextStyle& style, const char* text) const;
  // Where the glyphs land, as drawText places them (the alignment flags aside).
  TextInk measureInk(const TextStyle& style, const char* text) const;
  // The room a text takes when it is drawn so that nothing of it lies left of its x: the pen
  // starts `shift` to the right (the overhang of its first glyph, an outline's for one), and
  // the text reaches `width` from x, to its last advance or its last glyph's right edge,
  // whichever lies further.
  struct Span {
    float shift = 0.0f;
    float width = 0.0f;
  };
  Span measureSpan(const TextStyle& style, const char* text) const;
  void drawText(TextPoint position, const TextStyle& style, const char* text);
  float measureTextFormat(const TextStyle& style, const char* format, ...) const __attribute__((format(printf, 3, 4)));
  float measureTextFormatV(const TextStyle& style, const char* format, va_list args) const;
  void drawTextFormat(TextPoint position, const TextStyle& style, const char* format, ...)
      __attribute__((format(printf, 4, 5)));
  void drawTextFormatV(TextPoint position, const TextStyle& style, const char* format, va_list args);

  // Where a box of that size starts when placed at position with these alignment flags.
  static TextPoint alignedOrigin(TextPoint position, int32_t flags, float width, float height);

  // The glyph of c, else the white square, else null.
  const Glyph* glyphFor(uint32_t c) const;

  QuadBatch* batch = nullptr;    // not owned
  const Sprite* page = nullptr;  // not owned
  String name;
  GlyphMap glyphs{16};
  KerningMap kernings{16};
  float lineHeight = 0.0f;
  float invLineHeight = 0.0f;
  float invPageWidth = 0.0f;
  float invPageHeight = 0.0f;

 private:
  void clear();
  // Walks the glyphs of the text with the pen starting at start: the kerning of each
  // pair of consecutive characters, the white-square fallback, and each glyph's advance.
  // visit(pen, glyph) sees every glyph found, before its advance. Answers the final pen.
  template <class Visit>
  float walkGlyphs(const TextStyle& style, const char* text, float start, Visit visit) const;
};

}  // namespace xt
