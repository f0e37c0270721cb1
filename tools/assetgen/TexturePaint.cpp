/*
 * Paints the texture sheets on a float RGB canvas whose single write path, set, blends towards a
 * colour by an alpha and ignores pixels outside the canvas. fill hands each pixel of a region to a
 * brush, over averages four coverage samples into that alpha, and text stamps glyphs from a
 * built-in 5 × 7 bitmap table. flat, gloss and bands make brushes whose shading comes from v and
 * from hash-based value noise, so the same seed and coordinates always give the same picture.
 * Sheet wraps a 256-pixel canvas and turns cell and decal indices into pixel boxes and inset
 * texture rectangles. png quantises to 8 bits and encodes through stb.
 */
#include "tools/assetgen/TexturePaint.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <stb/stb_image_write.h>

namespace assetgen::tex {

namespace {

// 5x7 glyphs, one row a byte (bit 4 the left column).
struct Glyph {
  char c;
  std::uint8_t rows[7];
};
constexpr Glyph kFont[] = {
    {'A', {14, 17, 17, 31, 17, 17, 17}}, {'B', {30, 17, 17, 30, 17, 17, 30}}, {'C', {14, 17, 16, 16, 16, 17, 14}},
    {'D', {30, 17, 17, 17, 17, 17, 30}}, {'E', {31, 16, 16, 30, 16, 16, 31}}, {'F', {31, 16, 16, 30, 16, 16, 16}},
    {'G', {14, 17, 16, 23, 17, 17, 15}}, {'H', {17, 17, 17, 31, 17, 17, 17}}, {'I', {14, 4, 4, 4, 4, 4, 14}},
    {'J', {7, 2, 2, 2, 2, 18, 12}},      {'K', {17, 18, 20, 24, 20, 18, 17}}, {'L', {16, 16, 16, 16, 16, 16, 31}},
    {'M', {17, 27, 21, 21, 17, 17, 17}}, {'N', {17, 17, 25, 21, 19, 17, 17}}, {'O', {14, 17, 17, 17, 17, 17, 14}},
    {'P', {30, 17, 17, 30, 16, 16, 16}}, {'Q', {14, 17, 17, 17, 21, 18, 13}}, {'R', {30, 17, 17, 30, 20, 18, 17}},
    {'S', {15, 16, 16, 14, 1, 1, 30}},   {'T', {31, 4, 4, 4, 4, 4, 4}},       {'U', {17, 17, 17, 17, 17, 17, 14}},
    {'V', {17, 17, 17, 17, 17, 10, 4}},  {'W', {17, 17, 17, 21, 21, 21, 10}}, {'X', {17, 17, 10, 4, 10, 17, 17}},
    {'Y', {17, 17, 10, 4, 4, 4, 4}},     {'Z', {31, 1, 2, 4, 8, 16, 31}},     {'0', {14, 17, 19, 21, 25, 17, 14}},
    {'1', {4, 12, 4, 4, 4, 4, 14}},      {'2', {14, 17, 1, 2, 4, 8, 31}},     {'3', {30, 1, 1, 14, 1, 1, 30}},
    {'4', {2, 6, 10, 18, 31, 2, 2}},     {'5', {31, 16, 30, 1, 1, 17, 14}},   {'6', {6, 8, 16, 30, 17, 17, 14}},
    {'7', {31, 1, 2, 4, 8, 8, 8}},       {'8', {14, 17, 17, 14, 17, 17, 14}}, {'9', {14, 17, 17, 15, 1, 2, 12}},
    {'!', {4, 4, 4, 4, 4, 0, 4}},        {'-', {0, 0, 0, 31, 0, 0, 0}},       {'.', {0, 0, 0, 0, 0, 0, 4}},
    {'\'', {4, 4, 8, 0, 0, 0, 0}},       {' ', {0, 0, 0, 0, 0, 0, 0}},        {'_', {0, 0, 0, 0, 0, 0, 31}},
    {'/', {1, 1, 2, 4, 8, 16, 16}},      {'(', {2, 4, 8, 8, 8, 4, 2}},        {')', {8, 4, 2, 2, 2, 4, 8}},
    {':', {0, 4, 0, 0, 0, 4, 0}},
};

// Linear search of the table. It returns nullptr for any character not listed, such as lowercase
// letters; text skips those but still leaves their space.
const Glyph* glyph(char c) {
  for (const Glyph& g : kFont)
    if (g.c == c) return &g;
  return nullptr;
}

// 256 / 32 gives 8 cells across a row.
constexpr int kCell = 32;
constexpr float kMargin = 3.0f;

}  // namespace

Rgb rgbOf(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f}; }
Rgb blend(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb scaled(Rgb c, float f) { return {c.r * f, c.g * f, c.b * f}; }

// Multiplications and XOR shifts wrap in unsigned 32-bit arithmetic. The low 24 bits are divided
// by 2^24, so the result lies in [0, 1).
float hashAt(int x, int y, int seed) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                    static_cast<std::uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return static_cast<float>(h & 0xFFFFFF) / 16777216.0f;
}

// The four lattice corners are blended bilinearly with smoothstep weights, so the result stays
// within the hash's range. floor keeps negative coordinates continuous. Example: x = 6, cell = 4
// gives x0 = 1, tx = 0.5 and sx = 0.5.
float valueNoise(float x, float y, int cell, int seed) {
  const float fx = x / cell, fy = y / cell;
  const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
  const float tx = fx - x0, ty = fy - y0;
  const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  const float a = hashAt(x0, y0, seed) + (hashAt(x0 + 1, y0, seed) - hashAt(x0, y0, seed)) * sx;
  const float b = hashAt(x0, y0 + 1, seed) + (hashAt(x0 + 1, y0 + 1, seed) - hashAt(x0, y0 + 1, seed)) * sx;
  return a + (b - a) * sy;
}

Canvas::Canvas(int width, int height)
    : w_(width), h_(height), px_(static_cast<std::size_t>(width) * height * 3, 0.0f) {}

void Canvas::set(int x, int y, Rgb c, float alpha) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  // Pixels are stored row-major with 3 floats each, starting black. Alpha 1 replaces the colour;
  // alpha 0.25 moves a quarter of the way towards it.
  float* p = &px_[3 * (static_cast<std::size_t>(y) * w_ + x)];
  p[0] += (c.r - p[0]) * alpha;
  p[1] += (c.g - p[1]) * alpha;
  p[2] += (c.b - p[2]) * alpha;
}

Rgb Canvas::get(int x, int y) const {
  // Out-of-range coordinates are clamped to the nearest edge pixel rather than rejected.
  const float* p = &px_[3 * (static_cast<std::size_t>(std::clamp(y, 0, h_ - 1)) * w_ + std::clamp(x, 0, w_ - 1))];
  return {p[0], p[1], p[2]};
}

void Canvas::fill(int x0, int y0, int w, int h, const Brush& brush) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) set(x0 + x, y0 + y, brush((x + 0.5f) / w, (y + 0.5f) / h, x, y));
}

void Canvas::over(int x0, int y0, int w, int h, Rgb colour, const std::function<float(float, float)>& cover) {
  // Four samples a pixel keep the edges of decals smooth.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float a = 0;
      for (int s = 0; s < 4; ++s)
        a += std::clamp(cover((x + 0.25f + 0.5f * (s % 2)) / w, (y + 0.25f + 0.5f * (s / 2)) / h), 0.0f, 1.0f);
      if (a > 0) set(x0 + x, y0 + y, colour, a / 4);
    }
}

// Each character advances 6 font pixels (5 plus a gap), less the trailing gap: "AB" at scale 2 is
// 22 px.
int Canvas::textWidth(const std::string& s, int scale) const { return static_cast<int>(s.size()) * 6 * scale - scale; }

void Canvas::text(int x, int y, const std::string& s, int scale, Rgb colour) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const Glyph* g = glyph(s[i]);
    if (!g) continue;
    // The mask 16 >> c walks the columns from left to right. Each lit font pixel becomes a scale ×
    // scale block.
    for (int r = 0; r < 7; ++r)
      for (int c = 0; c < 5; ++c)
        if (g->rows[r] & (16 >> c))
          for (int dy = 0; dy < scale; ++dy)
            for (int dx = 0; dx < scale; ++dx)
              set(x + static_cast<int>(i) * 6 * scale + c * scale + dx, y + r * scale + dy, colour);
  }
}

std::vector<std::uint8_t> Canvas::png() const {
  std::vector<std::uint8_t> rgb(px_.size());
  for (std::size_t i = 0; i < px_.size(); ++i)
    rgb[i] = static_cast<std::uint8_t>(std::lround(std::clamp(px_[i], 0.0f, 1.0f) * 255.0f));
  std::vector<std::uint8_t> out;
  auto sink = [](void* context, void* data, int n) {
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes->insert(bytes->end(), p, p + n);
  };
  if (!stbi_write_png_to_func(sink, &out, w_, h_, 3, rgb.data(), w_ * 3))
    throw std::runtime_error("PNG encoding failed");
  return out;
}

Brush flat(Rgb c, float grain, int seed) {
  return [=](float, float v, int x, int y) {
    // Brightness falls from 1.08 at the top to 0.92 at the bottom (1.0 at v = 0.5). Noise on a
    // 4-pixel lattice, centred on zero by the −0.5, adds grain.
    const float n = valueNoise(float(x), float(y), 4, seed) - 0.5f;
    return scaled(c, 1.08f - 0.16f * v + grain * n);
  };
}

Brush gloss(Rgb c, float shine) {
  return [=](float, float v, int, int) {
    // The Gaussian band is centred at v = 0.28 with width 0.1. Beneath it the colour darkens from
    // 1.1 to 0.65. At v = 0.28 the pixel moves towards white by the full shine.
    const float band = std::exp(-std::pow((v - 0.28f) / 0.1f, 2.0f));
    Rgb base = scaled(c, 1.1f - 0.45f * v);
    return blend(base, {1, 1, 1}, shine * band);
  };
}

Brush bands(const std::vector<std::pair<float, Rgb>>& stops, float grain) {
  return [=](float, float v, int x, int y) {
    Rgb c = stops.back().second;
    // Takes the first stop whose end is at least v, so stops must ascend. A v past the last end
    // keeps the last colour. The grain seed is fixed at 9.
    for (const auto& [end, colour] : stops)
      if (v <= end) {
        c = colour;
        break;
      }
    return scaled(c, 1.0f + grain * (valueNoise(float(x), float(y), 4, 9) - 0.5f));
  };
}

Sheet::Sheet() : canvas_(kSize, kSize) {}

UvRect Sheet::cell(int index) const {
  if (index < 0 || index >= 48) throw std::runtime_error("no such sheet cell");
  const float col = float(index % 8), row = float(index / 8), s = float(kSize);
  // Example: index 10 is column 2, row 1, and u0 = (64 + 3) / 256.
  return {(col * kCell + kMargin) / s, (row * kCell + kMargin) / s, ((col + 1) * kCell - kMargin) / s,
          ((row + 1) * kCell - kMargin) / s};
}

void Sheet::decalBox(int index, int& x, int& y, int& w, int& h) const {
  // Index 0 is the left panel and any other index the right. Both start at y 192, just below the
  // six rows of cells (6 × 32).
  x = index ? 128 : 0;
  y = 192;
  w = 128;
  h = 64;
}

UvRect Sheet::decal(int index) const {
  int x, y, w, h;
  decalBox(index, x, y, w, h);
  const float s = float(kSize);
  return {(x + kMargin) / s, (y + kMargin) / s, (x + w - kMargin) / s, (y + h - kMargin) / s};
}

void Sheet::paintCell(int index, const Brush& brush) {
  // Paints the full 32-pixel cell, margins included, so sampling inside the inset rectangle from
  // cell stays in the cell's own colours.
  canvas_.fill((index % 8) * kCell, (index / 8) * kCell, kCell, kCell, brush);
}

void Sheet::paintDecal(int index, const Brush& brush) {
  int x, y, w, h;
  decalBox(index, x, y, w, h);
  canvas_.fill(x, y, w, h, brush);
}

}  // namespace assetgen::tex
