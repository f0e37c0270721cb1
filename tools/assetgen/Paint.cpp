/*
 * Draws 2D images in floating-point, premultiplied RGBA. A Shape is a signed distance function
 * (negative inside) plus a Box that bounds it, and a Fill maps a point to a straight colour.
 * Canvas::draw turns the two into anti-aliased coverage and blends it over its pixels. The same
 * canvas also composites other canvases with scaling, blurs, lays out text through stb_truetype
 * glyph masks with optional outline and shadow, records the ink box of each text, and converts to
 * 8-bit straight-alpha RGBA or PNG. The fonts load once, on first use, from fixed system paths.
 */
#include "tools/assetgen/Paint.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <stb/stb_image_write.h>
#include <stb/stb_truetype.h>

namespace assetgen {

namespace {

constexpr float kPi = 3.14159265358979f;

float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Canvas pixels hold colour already multiplied by alpha, while fills return straight colour, so
// draw and text premultiply before blending.
Rgba premultiply(Rgba c) { return {c.r * c.a, c.g * c.a, c.b * c.a, c.a}; }

float len(float x, float y) { return std::sqrt(x * x + y * y); }

// Decodes UTF-8 into code points; malformed bytes come out as themselves.
std::vector<int> codePoints(const std::string& s) {
  std::vector<int> out;
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte alone picks the length: 0xF0 and up gives 4, 0xE0 gives 3, 0xC0 gives 2, and
    // anything else gives 1.
    int n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    // A lead byte too close to the end of the string is taken as a single byte.
    if (i + n > s.size()) n = 1;
    // The lead keeps only its payload bits. For "é", C3 A9, the lead keeps 0x03 and the next byte
    // adds its low six bits 0x29, giving 0xE9.
    int cp = n == 1 ? c : c & (0x3F >> (n - 1));
    for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += n;
  }
  return out;
}

}  // namespace

Rgba rgb(int r, int g, int b, float a) { return {r / 255.0f, g / 255.0f, b / 255.0f, a}; }
Rgba hex(std::uint32_t v, float a) { return rgb((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF, a); }
// Interpolates every channel, alpha included, and t is not clamped.
Rgba mix(Rgba a, Rgba b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
// Moves each channel toward white by t; darker moves it toward black; both keep alpha.
Rgba lighter(Rgba c, float t) { return {c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a}; }
Rgba darker(Rgba c, float t) { return {c.r * (1 - t), c.g * (1 - t), c.b * (1 - t), c.a}; }
Rgba withAlpha(Rgba c, float a) { return {c.r, c.g, c.b, a}; }

// Gives the same value in [0, 1) for the same lattice point and seed, with all arithmetic wrapping
// modulo 2^32. The low 24 bits are divided by 2^24.
float hash01(int x, int y, int seed) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                    static_cast<std::uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return static_cast<float>(h & 0xFFFFFF) / 16777216.0f;
}

// Bilinear blend of hashed values at the corners of a lattice with spacing `cell`. The smoothstep
// weights 3t²−2t³ flatten the slope at lattice points so no grid lines show; at tx = 0.5, sx is
// 0.5.
float valueNoise(float x, float y, float cell, int seed) {
  const float fx = x / cell, fy = y / cell;
  // Floor, not truncation, so negative coordinates pick the lattice point below.
  const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
  const float tx = fx - x0, ty = fy - y0;
  const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  const float a = hash01(x0, y0, seed) + (hash01(x0 + 1, y0, seed) - hash01(x0, y0, seed)) * sx;
  const float b = hash01(x0, y0 + 1, seed) + (hash01(x0 + 1, y0 + 1, seed) - hash01(x0, y0 + 1, seed)) * sx;
  return a + (b - a) * sy;
}

// ---- shapes ----

namespace shape {

// Exact distance: zero on the circle, −r at its centre.
Shape circle(float cx, float cy, float r) {
  return {[=](float x, float y) { return len(x - cx, y - cy) - r; }, Box{cx - r, cy - r, cx + r, cy + r}};
}

Shape ellipse(float cx, float cy, float rx, float ry) {
  // Distance estimate scaled by the gradient, close enough for anti-aliasing.
  return {[=](float x, float y) {
            const float px = (x - cx) / rx, py = (y - cy) / ry;
            const float k0 = len(px, py);
            const float k1 = len(px / rx, py / ry);
            // At the centre both lengths are zero and the gradient is undefined, so a deep inside
            // value stands in.
            return k1 > 0 ? k0 * (k0 - 1) / k1 : -std::min(rx, ry);
          },
          Box{cx - rx, cy - ry, cx + rx, cy + ry}};
}

Shape rect(float x0, float y0, float x1, float y1) { return roundRect(x0, y0, x1, y1, 0); }

// The box is shrunk by r on every side and its distance taken less r, which rounds the corners.
// For rect(0,0,10,4) the point (5,2) gives qx = −5 and qy = −2, so the result is −2: two pixels
// inside the nearest edge.
Shape roundRect(float x0, float y0, float x1, float y1, float r) {
  const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  const float hx = (x1 - x0) / 2 - r, hy = (y1 - y0) / 2 - r;
  return {[=](float x, float y) {
            const float qx = std::abs(x - cx) - hx, qy = std::abs(y - cy) - hy;
            return len(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
          },
          Box{x0, y0, x1, y1}};
}

Shape capsule(Vec a, Vec b, float r) {
  return {[=](float x, float y) {
            const float px = x - a.x, py = y - a.y, bx = b.x - a.x, by = b.y - a.y;
            const float bb = bx * bx + by * by;
            // The point is projected onto the segment and clamped to its ends; when a equals b
            // this is a circle about a.
            const float h = bb > 0 ? clamp01((px * bx + py * by) / bb) : 0;
            return len(px - bx * h, py - by * h) - r;
          },
          Box{std::min(a.x, b.x) - r, std::min(a.y, b.y) - r, std::max(a.x, b.x) + r, std::max(a.y, b.y) + r}};
}

// Needs at least one vertex. The distance is the smallest distance to any edge, and the sign comes
// from an even-odd count of edges crossed by a ray toward +x, so overlapping loops count as
// outside.
Shape polygon(std::vector<Vec> v) {
  Box box{1e9f, 1e9f, -1e9f, -1e9f};
  for (const Vec& p : v)
    box = {std::min(box.x0, p.x), std::min(box.y0, p.y), std::max(box.x1, p.x), std::max(box.y1, p.y)};
  return {[v = std::move(v)](float x, float y) {
            float d = (x - v[0].x) * (x - v[0].x) + (y - v[0].y) * (y - v[0].y);
            bool inside = false;
            for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
              const float ex = v[j].x - v[i].x, ey = v[j].y - v[i].y;
              const float wx = x - v[i].x, wy = y - v[i].y;
              const float ee = ex * ex + ey * ey;
              const float t = ee > 0 ? clamp01((wx * ex + wy * ey) / ee) : 0;
              const float bx = wx - ex * t, by = wy - ey * t;
              d = std::min(d, bx * bx + by * by);
              // The edge straddles the horizontal line through the point and meets it to the
              // point's right; straddling ensures the two y values differ, so the division is
              // defined.
              if ((v[i].y > y) != (v[j].y > y) && x < (v[j].x - v[i].x) * (y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
                inside = !inside;
            }
            return inside ? -std::sqrt(d) : std::sqrt(d);
          },
          box};
}

// Builds 2·points vertices that alternate between the outer and inner radius. With turn 0, the
// first outer point lies straight above the centre on the y-down canvas.
Shape star(float cx, float cy, float outer, float inner, int points, float turn) {
  std::vector<Vec> v;
  for (int i = 0; i < 2 * points; ++i) {
    const float a = (turn - 90) * kPi / 180 + i * kPi / points;
    const float r = i % 2 ? inner : outer;
    v.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return polygon(std::move(v));
}

Box expand(Box b, float by) { return {b.x0 - by, b.y0 - by, b.x1 + by, b.y1 + by}; }

// A band w wide, centred on the outline of s.
Shape ring(Shape s, float w) {
  return {[=](float x, float y) { return std::abs(s(x, y)) - w / 2; }, expand(s.box, w / 2)};
}
// The box grows only for a positive amount; a shrunken shape still fits its old box.
Shape grow(Shape s, float by) {
  return {[=](float x, float y) { return s(x, y) - by; }, expand(s.box, std::max(0.0f, by))};
}
Shape unite(Shape a, Shape b) {
  return {[=](float x, float y) { return std::min(a(x, y), b(x, y)); },
          Box{std::min(a.box.x0, b.box.x0), std::min(a.box.y0, b.box.y0), std::max(a.box.x1, b.box.x1),
              std::max(a.box.y1, b.box.y1)}};
}
// When the two boxes do not meet, this box is inverted and draw visits no tiles.
Shape intersect(Shape a, Shape b) {
  return {[=](float x, float y) { return std::max(a(x, y), b(x, y)); },
          Box{std::max(a.box.x0, b.box.x0), std::max(a.box.y0, b.box.y0), std::min(a.box.x1, b.box.x1),
              std::min(a.box.y1, b.box.y1)}};
}
Shape subtract(Shape a, Shape b) {
  // Keeps a outside b; the result never reaches past a, so a's box serves.
  return {[=](float x, float y) { return std::max(a(x, y), -b(x, y)); }, a.box};
}
Shape moved(Shape s, float dx, float dy) {
  return {[=](float x, float y) { return s(x - dx, y - dy); },
          Box{s.box.x0 + dx, s.box.y0 + dy, s.box.x1 + dx, s.box.y1 + dy}};
}
Shape rotated(Shape s, float cx, float cy, float degrees) {
  // The distance function samples s at the query point turned by −degrees, so the shape appears
  // turned by +degrees, which is clockwise on the y-down canvas.
  const float c = std::cos(-degrees * kPi / 180), n = std::sin(-degrees * kPi / 180);
  // The box of the turned shape: the turned corners of its own box.
  Box box{1e9f, 1e9f, -1e9f, -1e9f};
  // A box reaching past ±1e8 is not turned; the shape gets a default Box instead.
  if (s.box.x0 < -1e8f || s.box.x1 > 1e8f || s.box.y0 < -1e8f || s.box.y1 > 1e8f) {
    box = Box{};
  } else {
    for (const Vec p :
         {Vec{s.box.x0, s.box.y0}, Vec{s.box.x1, s.box.y0}, Vec{s.box.x0, s.box.y1}, Vec{s.box.x1, s.box.y1}}) {
      const float dx = p.x - cx, dy = p.y - cy;
      const float x = cx + dx * c + dy * n, y = cy - dx * n + dy * c;
      box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x), std::max(box.y1, y)};
    }
  }
  return {[=](float x, float y) {
            const float dx = x - cx, dy = y - cy;
            return s(cx + dx * c - dy * n, cy + dx * n + dy * c);
          },
          box};
}

}  // namespace shape

// ---- fills ----

namespace fill {

Fill solid(Rgba c) {
  return [=](float, float) { return c; };
}

Fill linear(Vec p0, Rgba a, Vec p1, Rgba b) {
  const float dx = p1.x - p0.x, dy = p1.y - p0.y, dd = dx * dx + dy * dy;
  // t is the point's projection onto p0→p1 over the squared length, clamped. With p0 = (0,0) and
  // p1 = (10,0), the point (5,3) gives t = 0.5. When the two points coincide the fill is `a`
  // everywhere.
  return [=](float x, float y) { return mix(a, b, dd > 0 ? clamp01(((x - p0.x) * dx + (y - p0.y) * dy) / dd) : 0); };
}

// Needs at least one stop, in ascending t. Take stops 0:a, 0.5:b, 1:c over y0 = 0 and y1 = 100: y
// = 75 gives t = 0.75, which is mix(b, c, 0.5). Two stops at the same t make a hard step to the
// later colour.
Fill vertical(float y0, float y1, std::vector<std::pair<float, Rgba>> stops) {
  return [=](float, float y) {
    const float t = clamp01((y - y0) / (y1 - y0));
    if (t <= stops.front().first) return stops.front().second;
    for (std::size_t i = 1; i < stops.size(); ++i)
      if (t <= stops[i].first) {
        const float span = stops[i].first - stops[i - 1].first;
        return mix(stops[i - 1].second, stops[i].second, span > 0 ? (t - stops[i - 1].first) / span : 1);
      }
    return stops.back().second;
  };
}

Fill radial(Vec c, float r, Rgba inner, Rgba outer) {
  // `inner` at the centre fades to `outer` at distance r and stays there beyond it.
  return [=](float x, float y) { return mix(inner, outer, clamp01(len(x - c.x, y - c.y) / r)); };
}

Fill grain(Fill f, float strength, int seed, float cell) {
  return [=](float x, float y) {
    Rgba c = f(x, y);
    // A cell of 1 or less hashes each whole pixel; a larger cell uses smooth value noise of that
    // size.
    const float n = cell <= 1 ? hash01(static_cast<int>(x), static_cast<int>(y), seed) : valueNoise(x, y, cell, seed);
    // Scales the colour by 1 ± strength and leaves alpha alone. With strength 0.1, k runs from 0.9
    // to 1.1.
    const float k = 1 + strength * (n - 0.5f) * 2;
    return Rgba{clamp01(c.r * k), clamp01(c.g * k), clamp01(c.b * k), c.a};
  };
}

}  // namespace fill

// ---- canvas ----

Canvas::Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<std::size_t>(w) * h, Rgba{0, 0, 0, 0}) {}

// Source-over on premultiplied values, with no bounds check: callers keep x and y inside the
// canvas.
void Canvas::blend(int x, int y, Rgba s) {
  Rgba& d = px_[static_cast<std::size_t>(y) * w_ + x];
  const float k = 1 - s.a;
  d = {s.r + d.r * k, s.g + d.g * k, s.b + d.b * k, s.a + d.a * k};
}

void Canvas::draw(const Shape& s, const Fill& f, float opacity) {
  // Tiles far from the outline are entirely in or out: one distance sample decides them.
  constexpr int kTile = 8;
  // Half the tile's diagonal is 8·0.707 ≈ 5.66. With 1.5 times that plus a pixel, the margin is
  // about 9.5, which leaves slack for shapes whose distance is only an estimate.
  const float margin = kTile * 0.7072f * 1.5f + 1.0f;
  // Only the tiles that meet the shape's box, with a pixel for the anti-aliased edge.
  const int bx0 = std::max(0, static_cast<int>(std::floor(std::max(-1.0f, s.box.x0 - 2))) / kTile * kTile);
  const int by0 = std::max(0, static_cast<int>(std::floor(std::max(-1.0f, s.box.y0 - 2))) / kTile * kTile);
  const int bx1 = static_cast<int>(std::min(static_cast<float>(w_), s.box.x1 + 2));
  const int by1 = static_cast<int>(std::min(static_cast<float>(h_), s.box.y1 + 2));
  for (int ty = by0; ty < by1; ty += kTile)
    for (int tx = bx0; tx < bx1; tx += kTile) {
      const int x1 = std::min(tx + kTile, w_), y1 = std::min(ty + kTile, h_);
      const float d = s(tx + kTile * 0.5f, ty + kTile * 0.5f);
      if (d > margin) continue;
      const bool full = d < -margin;
      for (int y = ty; y < y1; ++y)
        for (int x = tx; x < x1; ++x) {
          const float px = x + 0.5f, py = y + 0.5f;
          // Coverage is 0.5 − distance: a pixel whose centre lies on the edge gets half, and one a
          // half pixel inside gets all of it.
          const float cover = full ? 1.0f : clamp01(0.5f - s(px, py));
          if (cover <= 0) continue;
          Rgba c = f(px, py);
          // Coverage and opacity both scale the fill's own alpha.
          c.a *= cover * opacity;
          if (c.a <= 0) continue;
          blend(x, y, premultiply(c));
        }
    }
}

// Each call draws the offset shape into a transparent layer as big as the canvas, blurs that, and
// composites it over.
void Canvas::shadow(const Shape& s, Rgba c, float blurRadius, float dx, float dy) {
  Canvas layer(w_, h_);
  layer.draw(shape::moved(s, dx, dy), c);
  layer.blur(blurRadius);
  place(layer, 0, 0);
}

// The destination rectangle is o's size times scale at (x, y), clipped to this canvas. Each
// destination pixel maps back into o by (p − x) / scale.
void Canvas::place(const Canvas& o, float x, float y, float scale, float opacity) {
  if (o.empty()) return;
  const int x0 = std::max(0, static_cast<int>(std::floor(x)));
  const int y0 = std::max(0, static_cast<int>(std::floor(y)));
  const int x1 = std::min(w_, static_cast<int>(std::ceil(x + o.w_ * scale)));
  const int y1 = std::min(h_, static_cast<int>(std::ceil(y + o.h_ * scale)));
  auto sample = [&](float sx, float sy) {
    // Bilinear over premultiplied pixels; outside the source is transparent.
    sx -= 0.5f;
    sy -= 0.5f;
    const int ix = static_cast<int>(std::floor(sx)), iy = static_cast<int>(std::floor(sy));
    const float fx = sx - ix, fy = sy - iy;
    Rgba out{0, 0, 0, 0};
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 2; ++i) {
        const int px = ix + i, py = iy + j;
        if (px < 0 || py < 0 || px >= o.w_ || py >= o.h_) continue;
        const float wgt = (i ? fx : 1 - fx) * (j ? fy : 1 - fy);
        const Rgba& p = o.px_[static_cast<std::size_t>(py) * o.w_ + px];
        out.r += p.r * wgt;
        out.g += p.g * wgt;
        out.b += p.b * wgt;
        out.a += p.a * wgt;
      }
    return out;
  };
  // Below 0.75 scale, 3×3 samples per pixel average the shrunken source instead of skipping over
  // it.
  const int sub = scale < 0.75f ? 3 : 1;
  for (int py = y0; py < y1; ++py)
    for (int px = x0; px < x1; ++px) {
      Rgba acc{0, 0, 0, 0};
      for (int j = 0; j < sub; ++j)
        for (int i = 0; i < sub; ++i) {
          const float sx = (px + (i + 0.5f) / sub - x) / scale, sy = (py + (j + 0.5f) / sub - y) / scale;
          const Rgba s = sample(sx, sy);
          acc.r += s.r;
          acc.g += s.g;
          acc.b += s.b;
          acc.a += s.a;
        }
      // Averages the samples and applies opacity.
      const float k = opacity / (sub * sub);
      if (acc.a <= 0) continue;
      blend(px, py, {acc.r * k, acc.g * k, acc.b * k, acc.a * k});
    }
}

// Multiplies only the colour channels; on premultiplied pixels, factors up to 1 keep colour no
// larger than alpha.
void Canvas::tint(Rgba m) {
  for (Rgba& p : px_) {
    p.r *= m.r;
    p.g *= m.g;
    p.b *= m.b;
  }
}

void Canvas::blur(float radius) {
  // A box of width 2r+1, run three times in each direction, approximates a Gaussian. A radius of 6
  // gives r = 3, a box of 7.
  const int r = std::max(1, static_cast<int>(std::lround(radius / 2)));
  std::vector<Rgba> line;
  auto pass = [&](int count, int length, auto at) {
    line.resize(length);
    for (int c = 0; c < count; ++c) {
      // The row or column is copied first, because the writes go back into the pixels while the
      // running sum still reads values ahead.
      for (int i = 0; i < length; ++i) line[i] = at(c, i);
      Rgba sum{0, 0, 0, 0};
      auto get = [&](int i) { return i < 0 || i >= length ? Rgba{0, 0, 0, 0} : line[i]; };
      for (int i = -r; i <= r; ++i) {
        const Rgba p = get(i);
        sum = {sum.r + p.r, sum.g + p.g, sum.b + p.b, sum.a + p.a};
      }
      const float k = 1.0f / (2 * r + 1);
      for (int i = 0; i < length; ++i) {
        at(c, i) = {sum.r * k, sum.g * k, sum.b * k, sum.a * k};
        const Rgba in = get(i + r + 1), out = get(i - r);
        // Running sum: the pixel entering at i+r+1 is added and the one leaving at i−r dropped.
        // Pixels past the edges count as transparent, so the edges fade.
        sum = {sum.r + in.r - out.r, sum.g + in.g - out.g, sum.b + in.b - out.b, sum.a + in.a - out.a};
      }
    }
  };
  for (int k = 0; k < 3; ++k) {
    pass(h_, w_, [&](int row, int i) -> Rgba& { return px_[static_cast<std::size_t>(row) * w_ + i]; });
    pass(w_, h_, [&](int col, int i) -> Rgba& { return px_[static_cast<std::size_t>(i) * w_ + col]; });
  }
  // Float subtraction in the running sum can leave tiny negatives; they are set to zero.
  for (Rgba& p : px_) {
    p.a = std::max(0.0f, p.a);
    p.r = std::max(0.0f, p.r);
    p.g = std::max(0.0f, p.g);
    p.b = std::max(0.0f, p.b);
  }
}

float Canvas::text(const std::string& utf8, float x, float y, const TextStyle& st) {
  const Font& font = st.font ? *st.font : labelFont();
  float size = st.size;
  if (st.maxWidth > 0) {
    const float w = font.measure(utf8, size, st.tracking);
    // Text too wide for maxWidth is shrunk in proportion: 300 px against a limit of 240 scales the
    // size by 0.8.
    if (w > st.maxWidth) size *= st.maxWidth / w;
  }
  const float pad = st.outline + st.shadowBlur + 2;
  const Font::Mask m = font.render(utf8, size, st.tracking, pad);
  const float textWidth = m.width - 2 * pad;
  // y is the baseline. Align 1 centres on x, 2 ends at x, and anything else starts at x.
  const float left = x - pad - (st.align == 1 ? textWidth / 2 : st.align == 2 ? textWidth : 0);
  const float top = y - m.baseline;
  // The mask goes down on whole pixels, dropping the fractional part of the position.
  const int ox = static_cast<int>(std::floor(left)), oy = static_cast<int>(std::floor(top));

  // The shadow offset is rounded to whole pixels. The fill is evaluated in canvas coordinates, so
  // a gradient spans the canvas rather than the mask.
  auto stamp = [&](const std::vector<float>& cover, float dx, float dy, const Fill& f) {
    for (int j = 0; j < m.height; ++j)
      for (int i = 0; i < m.width; ++i) {
        const float c = cover[static_cast<std::size_t>(j) * m.width + i];
        if (c <= 0) continue;
        const int px = ox + i + static_cast<int>(std::lround(dx)), py = oy + j + static_cast<int>(std::lround(dy));
        if (px < 0 || py < 0 || px >= w_ || py >= h_) continue;
        Rgba col = f(px + 0.5f, py + 0.5f);
        col.a *= c;
        blend(px, py, premultiply(col));
      }
  };

  std::vector<float> body = m.coverage;
  // Dilation: each pixel takes the strongest neighbouring coverage within the outline radius,
  // weighted by clamp01(outline + 0.5 − distance) for a soft round edge. The row loop stops once a
  // pixel reaches 1.
  if (st.outline > 0) {
    const int r = static_cast<int>(std::ceil(st.outline));
    std::vector<float> grown(body.size(), 0);
    for (int j = 0; j < m.height; ++j)
      for (int i = 0; i < m.width; ++i) {
        float best = 0;
        for (int dy = -r; dy <= r && best < 1; ++dy)
          for (int dx = -r; dx <= r; ++dx) {
            const int si = i + dx, sj = j + dy;
            if (si < 0 || sj < 0 || si >= m.width || sj >= m.height) continue;
            const float w = clamp01(st.outline + 0.5f - len(static_cast<float>(dx), static_cast<float>(dy)));
            best = std::max(best, body[static_cast<std::size_t>(sj) * m.width + si] * w);
          }
        grown[static_cast<std::size_t>(j) * m.width + i] = best;
      }
    body = std::move(grown);
  }
  // The shadow is a blurred alpha-only copy of the body, outline included when there is one.
  if (st.shadowBlur > 0) {
    Canvas shade(m.width, m.height);
    for (std::size_t k = 0; k < body.size(); ++k) shade.px_[k] = {0, 0, 0, body[k]};
    shade.blur(st.shadowBlur);
    std::vector<float> soft(body.size());
    for (std::size_t k = 0; k < body.size(); ++k) soft[k] = shade.px_[k].a;
    stamp(soft, st.shadowOffset.x, st.shadowOffset.y, fill::solid(st.shadowColour));
  }
  // Shadow, then outline, then letters, each over the one before; the letters use the ungrown
  // coverage.
  if (st.outline > 0) stamp(body, 0, 0, fill::solid(st.outlineColour));
  stamp(m.coverage, 0, 0, st.fill);
  // Where the letters and their outline landed: the faint edge of their smoothing aside.
  Written ink{utf8, 1e9f, 1e9f, -1e9f, -1e9f};
  for (int j = 0; j < m.height; ++j)
    for (int i = 0; i < m.width; ++i) {
      if (body[static_cast<std::size_t>(j) * m.width + i] < 0.25f) continue;
      ink.x0 = std::min(ink.x0, static_cast<float>(ox + i));
      ink.y0 = std::min(ink.y0, static_cast<float>(oy + j));
      ink.x1 = std::max(ink.x1, static_cast<float>(ox + i + 1));
      ink.y1 = std::max(ink.y1, static_cast<float>(oy + j + 1));
    }
  // Text leaving no pixel at 0.25 or more, such as an empty string, records nothing.
  if (ink.x1 > ink.x0) written_.push_back(ink);
  // The mask's own padding is ceil(pad)+1 on each side, so this can exceed the measured width. A
  // measure of 100.3 with pad 4.5 gives 113 − 9 = 104.
  return textWidth;
}

std::vector<std::uint8_t> Canvas::rgba8() const {
  std::vector<std::uint8_t> out(px_.size() * 4);
  auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(clamp01(v) * 255.0f)); };
  for (std::size_t i = 0; i < px_.size(); ++i) {
    const Rgba& p = px_[i];
    const float a = clamp01(p.a);
    // Divides out alpha to give straight colour; fully transparent pixels get black.
    const float k = a > 0 ? 1 / a : 0;
    out[4 * i] = a > 0 ? byte(p.r * k) : 0;
    out[4 * i + 1] = a > 0 ? byte(p.g * k) : 0;
    out[4 * i + 2] = a > 0 ? byte(p.b * k) : 0;
    out[4 * i + 3] = byte(a);
  }
  return out;
}

std::vector<std::uint8_t> Canvas::png() const {
  const std::vector<std::uint8_t> bytes = rgba8();
  std::vector<std::uint8_t> out;
  // stb hands over the encoded PNG in chunks, and each one is appended to `out`.
  auto sink = [](void* context, void* data, int n) {
    auto* o = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* p = static_cast<const std::uint8_t*>(data);
    o->insert(o->end(), p, p + n);
  };
  if (!stbi_write_png_to_func(sink, &out, w_, h_, 4, bytes.data(), w_ * 4))
    throw std::runtime_error("PNG encoding failed");
  return out;
}

// ---- fonts ----

struct Font::Impl {
  // stbtt_fontinfo points into these bytes, so they live as long as the font.
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  // The top of 'H' in font units, so that `size` sets the cap height in pixels rather than the em.
  // 700 is used when the font has no box for 'H'.
  float capUnits = 1;
};

Font::Font(const std::string& path) : impl_(std::make_unique<Impl>()) {
  std::ifstream in(path, std::ios::binary);
  // A missing file reads as empty and throws below, like a file stb cannot parse; only the first
  // font of a collection is used.
  impl_->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (impl_->data.empty() ||
      !stbtt_InitFont(&impl_->info, impl_->data.data(), stbtt_GetFontOffsetForIndex(impl_->data.data(), 0)))
    throw std::runtime_error("cannot read the font " + path + " (run scripts/setup)");
  int x0, y0, x1, y1;
  impl_->capUnits = stbtt_GetCodepointBox(&impl_->info, 'H', &x0, &y0, &x1, &y1) ? static_cast<float>(y1) : 700.0f;
}

Font::~Font() = default;

float Font::measure(const std::string& utf8, float size, float tracking) const {
  // With capUnits 700 and size 28, scale is 0.04 and 'H' stands 28 px tall.
  const float scale = size / impl_->capUnits;
  float pen = 0;
  int previous = 0;
  for (int cp : codePoints(utf8)) {
    const int g = stbtt_FindGlyphIndex(&impl_->info, cp);
    if (previous) pen += scale * stbtt_GetGlyphKernAdvance(&impl_->info, previous, g);
    int advance, bearing;
    stbtt_GetGlyphHMetrics(&impl_->info, g, &advance, &bearing);
    pen += scale * advance + tracking;
    previous = g;
  }
  // Tracking goes between glyphs only. Two glyphs advancing 10 each with tracking 2 give 10 + 2 +
  // 10 + 2 − 2 = 22.
  return pen - (pen > 0 ? tracking : 0);
}

Font::Mask Font::render(const std::string& utf8, float size, float tracking, float pad) const {
  const float scale = size / impl_->capUnits;
  int ascent, descent, gap;
  stbtt_GetFontVMetrics(&impl_->info, &ascent, &descent, &gap);
  Mask m;
  const int ip = static_cast<int>(std::ceil(pad));
  // The baseline sits ceil(ascent·scale) plus the padding below the top; stb's descent is
  // negative, so ascent − descent is the full height.
  m.baseline = std::ceil(ascent * scale) + ip;
  m.width = static_cast<int>(std::ceil(measure(utf8, size, tracking))) + 2 * ip + 2;
  m.height = static_cast<int>(std::ceil((ascent - descent) * scale)) + 2 * ip + 2;
  m.coverage.assign(static_cast<std::size_t>(m.width) * m.height, 0);
  float pen = static_cast<float>(ip);
  int previous = 0;
  std::vector<unsigned char> glyph;
  for (int cp : codePoints(utf8)) {
    const int g = stbtt_FindGlyphIndex(&impl_->info, cp);
    if (previous) pen += scale * stbtt_GetGlyphKernAdvance(&impl_->info, previous, g);
    // The glyph is drawn at floor(pen), with the fractional part passed to stb as a subpixel shift
    // so spacing keeps sub-pixel accuracy.
    const float shift = pen - std::floor(pen);
    int x0, y0, x1, y1;
    stbtt_GetGlyphBitmapBoxSubpixel(&impl_->info, g, scale, scale, shift, 0, &x0, &y0, &x1, &y1);
    const int gw = x1 - x0, gh = y1 - y0;
    // Glyphs with an empty box, such as a space, draw nothing but still advance the pen.
    if (gw > 0 && gh > 0) {
      glyph.assign(static_cast<std::size_t>(gw) * gh, 0);
      stbtt_MakeGlyphBitmapSubpixel(&impl_->info, glyph.data(), gw, gh, gw, scale, scale, shift, 0, g);
      const int bx = static_cast<int>(std::floor(pen)) + x0, by = static_cast<int>(m.baseline) + y0;
      for (int j = 0; j < gh; ++j)
        for (int i = 0; i < gw; ++i) {
          const int px = bx + i, py = by + j;
          if (px < 0 || py < 0 || px >= m.width || py >= m.height) continue;
          float& c = m.coverage[static_cast<std::size_t>(py) * m.width + px];
          // Coverage adds up and is capped at 1 where glyphs overlap; pixels outside the mask are
          // dropped.
          c = std::min(1.0f, c + glyph[static_cast<std::size_t>(j) * gw + i] / 255.0f);
        }
    }
    int advance, bearing;
    stbtt_GetGlyphHMetrics(&impl_->info, g, &advance, &bearing);
    pen += scale * advance + tracking;
    previous = g;
  }
  return m;
}

const Font& labelFont() {
  // A function-local static loads the font once, on the first call, and throws from that call when
  // the file is missing; plainFont below works the same way.
  static const Font font("/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Bold.otf");
  return font;
}

const Font& plainFont() {
  static const Font font("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
  return font;
}

}  // namespace assetgen
