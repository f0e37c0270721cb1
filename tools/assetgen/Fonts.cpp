#include "tools/assetgen/Fonts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>

#include <stb/stb_image_write.h>
#include <stb/stb_truetype.h>

namespace assetgen {

namespace {

// Glyphs are drawn at this many pixels from the highest ascender to the lowest descender;
// the game scales text down from here, so it stays sharp up to large titles.
constexpr float kPixelHeight = 60.0f;
// Width of the dark rim of the outline font, in page pixels.
constexpr int kOutline = 5;
constexpr int kPageWidth = 1024;
// Transparent texels around and between glyphs keep filtering from mixing neighbours.
constexpr int kMargin = 1;
constexpr int kGap = 2;
// The rim: nearly black with a touch of blue, so it reads as a shadow colour on any sky.
constexpr std::uint8_t kRim[3] = {18, 16, 28};

struct Face {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  float scale = 0.0f;

  explicit Face(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (data.empty() || !stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0)))
      throw std::runtime_error("cannot read the font " + path + " (run scripts/setup)");
    scale = stbtt_ScaleForPixelHeight(&info, kPixelHeight);
  }
  bool has(int codePoint) const { return stbtt_FindGlyphIndex(&info, codePoint) != 0; }
};

// Coverage, 0..255, one byte a pixel.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  std::uint8_t at(int x, int y) const {
    return x < 0 || y < 0 || x >= width || y >= height ? 0 : pixels[static_cast<std::size_t>(y) * width + x];
  }
};

struct Glyph {
  int codePoint = 0;
  Bitmap body;     // the glyph's coverage with `pad` empty pixels around it
  Bitmap outline;  // the rim's coverage, same size; empty for the plain font
  int xoffset = 0;
  int yoffset = 0;
  int xadvance = 0;
  int x = 0;  // place on the page
  int y = 0;
};

// Printable ASCII, Latin-1 letters and signs, typographic punctuation, and the symbols key
// hints and missing characters are shown with.
std::vector<int> codePoints() {
  std::vector<int> list;
  for (int c = 0x20; c <= 0x7E; ++c) list.push_back(c);
  for (int c = 0xA0; c <= 0xFF; ++c) list.push_back(c);
  for (int c : {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x20AC, 0x2122, 0x2190,
                0x2191, 0x2192, 0x2193, 0x21E5, 0x21E7, 0x2326, 0x232B, 0x238B, 0x23CE, 0x2423, 0x25A1})
    list.push_back(c);
  return list;
}

bool required(int c) { return (c >= 0x20 && c <= 0x7E) || c == 0x25A1; }

// Grows the coverage by `radius` pixels: every pixel takes the strongest coverage within
// the radius, fading over the last pixel so the rim's edge stays smooth.
Bitmap dilate(const Bitmap& in, int radius) {
  Bitmap out{in.width, in.height, std::vector<std::uint8_t>(in.pixels.size(), 0)};
  struct Offset {
    int dx, dy;
    float weight;
  };
  std::vector<Offset> offsets;
  for (int dy = -radius - 1; dy <= radius + 1; ++dy)
    for (int dx = -radius - 1; dx <= radius + 1; ++dx) {
      const float w = std::clamp(static_cast<float>(radius) + 0.5f - std::sqrt(float(dx * dx + dy * dy)), 0.0f, 1.0f);
      if (w > 0.0f) offsets.push_back({dx, dy, w});
    }
  for (int y = 0; y < in.height; ++y)
    for (int x = 0; x < in.width; ++x) {
      const std::uint8_t c = in.at(x, y);
      if (c == 0) continue;
      for (const Offset& o : offsets) {
        const int px = x + o.dx, py = y + o.dy;
        if (px < 0 || py < 0 || px >= in.width || py >= in.height) continue;
        const auto v = static_cast<std::uint8_t>(std::lround(c * o.weight));
        std::uint8_t& dst = out.pixels[static_cast<std::size_t>(py) * in.width + px];
        dst = std::max(dst, v);
      }
    }
  return out;
}

struct FontMetrics {
  int lineHeight = 0;
  int base = 0;
};

std::vector<Glyph> rasterise(const Face& display, const Face& symbols, const FontMetrics& metrics, int rim) {
  std::vector<Glyph> glyphs;
  const int pad = kMargin + rim;
  for (int c : codePoints()) {
    const Face* face = display.has(c) ? &display : symbols.has(c) ? &symbols : nullptr;
    if (!face) {
      if (required(c)) throw std::runtime_error("no font has the character U+" + std::to_string(c));
      continue;
    }
    Glyph g;
    g.codePoint = c;
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&face->info, c, &advance, &bearing);
    // Half a rim more per letter keeps each rim off the neighbouring letter's face
    // without spreading the word apart.
    g.xadvance = static_cast<int>(std::lround(advance * face->scale)) + rim / 2;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetCodepointBitmapBox(&face->info, c, face->scale, face->scale, &x0, &y0, &x1, &y1);
    if (x1 <= x0 || y1 <= y0) {  // a space: advance only
      glyphs.push_back(g);
      continue;
    }
    const int w = x1 - x0, h = y1 - y0;
    Bitmap raw{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h, 0)};
    stbtt_MakeCodepointBitmap(&face->info, raw.pixels.data(), w, h, w, face->scale, face->scale, c);
    g.body = {w + 2 * pad, h + 2 * pad,
              std::vector<std::uint8_t>(static_cast<std::size_t>(w + 2 * pad) * (h + 2 * pad), 0)};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        g.body.pixels[static_cast<std::size_t>(y + pad) * g.body.width + x + pad] = raw.at(x, y);
    if (rim > 0) g.outline = dilate(g.body, rim);
    // The rim sits half a rim to the right of the plain glyph, so plain and outlined text
    // start at the same pen position.
    g.xoffset = x0 - pad + rim / 2;
    g.yoffset = metrics.base + y0 - pad;
    glyphs.push_back(std::move(g));
  }
  return glyphs;
}

// Shelf packing by falling height; answers the page height.
int pack(std::vector<Glyph>& glyphs) {
  std::vector<Glyph*> order;
  for (Glyph& g : glyphs)
    if (g.body.width > 0) order.push_back(&g);
  std::stable_sort(order.begin(), order.end(), [](const Glyph* a, const Glyph* b) {
    return a->body.height != b->body.height ? a->body.height > b->body.height : a->codePoint < b->codePoint;
  });
  int x = kGap, y = kGap, shelf = 0;
  for (Glyph* g : order) {
    if (x + g->body.width + kGap > kPageWidth) {
      x = kGap;
      y += shelf + kGap;
      shelf = 0;
    }
    g->x = x;
    g->y = y;
    x += g->body.width + kGap;
    shelf = std::max(shelf, g->body.height);
  }
  return y + shelf + kGap;
}

std::string describeFont(const std::string& face, const FontMetrics& metrics, int pageHeight, const std::string& page,
                         const std::vector<Glyph>& glyphs, const std::vector<std::array<int, 3>>& kernings) {
  std::string text;
  char line[256];
  std::snprintf(line, sizeof line,
                "info face=\"%s\" size=%d bold=1 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 "
                "padding=0,0,0,0 spacing=%d,%d\n",
                face.c_str(), static_cast<int>(kPixelHeight), kGap, kGap);
  text += line;
  std::snprintf(line, sizeof line,
                "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0 alphaChnl=0 redChnl=0 greenChnl=0 "
                "blueChnl=0\n",
                metrics.lineHeight, metrics.base, kPageWidth, pageHeight);
  text += line;
  std::snprintf(line, sizeof line, "page id=0 file=\"%s.png\"\n", page.c_str());
  text += line;
  std::snprintf(line, sizeof line, "chars count=%zu\n", glyphs.size());
  text += line;
  for (const Glyph& g : glyphs) {
    std::snprintf(line, sizeof line,
                  "char id=%d x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d xadvance=%d page=0 chnl=15\n",
                  g.codePoint, g.x, g.y, g.body.width, g.body.height, g.xoffset, g.yoffset, g.xadvance);
    text += line;
  }
  std::snprintf(line, sizeof line, "kernings count=%zu\n", kernings.size());
  text += line;
  for (const auto& k : kernings) {
    std::snprintf(line, sizeof line, "kerning first=%d second=%d amount=%d\n", k[0], k[1], k[2]);
    text += line;
  }
  return text;
}

std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace

std::vector<FontFile> makeFonts(const std::string& displayFace, const std::string& symbolFace) {
  const Face display(displayFace);
  const Face symbols(symbolFace);

  FontMetrics metrics;
  int ascent = 0, descent = 0, lineGap = 0;
  stbtt_GetFontVMetrics(&display.info, &ascent, &descent, &lineGap);
  metrics.base = static_cast<int>(std::lround(ascent * display.scale));
  metrics.lineHeight = static_cast<int>(std::lround((ascent - descent + lineGap) * display.scale));
  if (metrics.lineHeight <= 0) throw std::runtime_error("the display font has no line height");

  std::vector<Glyph> plain = rasterise(display, symbols, metrics, 0);
  std::vector<Glyph> outlined = rasterise(display, symbols, metrics, kOutline);
  const int plainHeight = pack(plain);
  const int outlineHeight = pack(outlined);
  int atlasHeight = 64;
  while (atlasHeight < plainHeight + outlineHeight) atlasHeight *= 2;

  // Pairs of the display face's printable ASCII letters whose spacing it adjusts.
  std::vector<std::array<int, 3>> kernings;
  for (int a = 0x21; a <= 0x7E; ++a)
    for (int b = 0x21; b <= 0x7E; ++b) {
      const int amount =
          static_cast<int>(std::lround(stbtt_GetCodepointKernAdvance(&display.info, a, b) * display.scale));
      if (amount != 0) kernings.push_back({a, b, amount});
    }

  // One RGBA atlas: the plain page on top, the outlined page below it. The plain glyphs
  // are white, so the text colour tints them; the outlined ones keep a dark rim.
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kPageWidth) * atlasHeight * 4, 0);
  for (std::size_t i = 0; i < rgba.size(); i += 4) rgba[i] = rgba[i + 1] = rgba[i + 2] = 255;
  for (int y = plainHeight; y < atlasHeight; ++y)
    for (int x = 0; x < kPageWidth; ++x) {
      std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * kPageWidth + x) * 4];
      p[0] = kRim[0];
      p[1] = kRim[1];
      p[2] = kRim[2];
    }
  for (const Glyph& g : plain)
    for (int y = 0; y < g.body.height; ++y)
      for (int x = 0; x < g.body.width; ++x)
        rgba[(static_cast<std::size_t>(g.y + y) * kPageWidth + g.x + x) * 4 + 3] = g.body.at(x, y);
  for (const Glyph& g : outlined)
    for (int y = 0; y < g.body.height; ++y)
      for (int x = 0; x < g.body.width; ++x) {
        const float body = g.body.at(x, y) / 255.0f;
        const float alpha = std::max(body, g.outline.at(x, y) / 255.0f);
        std::uint8_t* p = &rgba[(static_cast<std::size_t>(plainHeight + g.y + y) * kPageWidth + g.x + x) * 4];
        const float t = alpha > 0.0f ? body / alpha : 0.0f;
        for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>(std::lround(kRim[k] + (255 - kRim[k]) * t));
        p[3] = static_cast<std::uint8_t>(std::lround(alpha * 255.0f));
      }

  std::vector<std::uint8_t> png;
  auto sink = [](void* context, void* data, int n) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* p = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), p, p + n);
  };
  if (!stbi_write_png_to_func(sink, &png, kPageWidth, atlasHeight, 4, rgba.data(), kPageWidth * 4))
    throw std::runtime_error("PNG encoding of the font atlas failed");

  char atlas[512];
  std::snprintf(atlas, sizeof atlas,
                "atlas name=FontAtlas w=%d h=%d texeloffset=0\n"
                "  name=Aldo_0 x=0 y=0 w=%d h=%d\n"
                "  name=Aldo_outline_0 x=0 y=%d w=%d h=%d\n",
                kPageWidth, atlasHeight, kPageWidth, plainHeight, plainHeight, kPageWidth, outlineHeight);

  std::vector<FontFile> files;
  files.push_back({"Fonts/FontAtlas.png", std::move(png)});
  files.push_back({"Fonts/FontAtlas.atlas", bytesOf(atlas)});
  files.push_back({"Fonts/Aldo_0.fnt", bytesOf(describeFont("Aldo", metrics, plainHeight, "Aldo_0", plain, kernings))});
  files.push_back({"Fonts/Aldo_outline_0.fnt", bytesOf(describeFont("Aldo outline", metrics, outlineHeight,
                                                                    "Aldo_outline_0", outlined, kernings))});
  return files;
}

}  // namespace assetgen
