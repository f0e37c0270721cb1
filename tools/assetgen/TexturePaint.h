#pragma once
// Texture painting (namespace assetgen::tex; the interface art has its own painter in
// Paint.h) for the character, figure and scenery sheets: an RGBA image, a few
// patterns with their shading baked in (gradients, sheens, noise), decals and lettering,
// and a sheet of cells that parts squeeze their texture coordinates into.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/assetgen/Geometry.h"

namespace assetgen::tex {

struct Rgb {
  float r, g, b;
};
Rgb rgbOf(int r, int g, int b);
Rgb blend(Rgb a, Rgb b, float t);
Rgb scaled(Rgb c, float f);

// Fixed hash and tiling value noise, so pixels depend only on coordinates and a seed.
float hashAt(int x, int y, int seed);
float valueNoise(float x, float y, int cell, int seed);

// Colour and coverage at a pixel of a region, with (u, v) in 0..1 over the region (v
// down) and the region's size in pixels.
using Brush = std::function<Rgb(float u, float v, int x, int y)>;

class Canvas {
 public:
  Canvas(int width, int height);
  int width() const { return w_; }
  int height() const { return h_; }
  void fill(int x0, int y0, int w, int h, const Brush& brush);
  // Blends a colour over pixels where `cover` (0..1) is positive.
  void over(int x0, int y0, int w, int h, Rgb colour, const std::function<float(float u, float v)>& cover);
  // Capital letters, digits and a little punctuation from a built-in 5x7 font, `scale`
  // pixels to a font pixel, starting at (x, y) top left.
  void text(int x, int y, const std::string& s, int scale, Rgb colour);
  int textWidth(const std::string& s, int scale) const;
  void set(int x, int y, Rgb c, float alpha = 1.0f);
  Rgb get(int x, int y) const;
  std::vector<std::uint8_t> png() const;

 private:
  int w_, h_;
  std::vector<float> px_;
};

// Paint with a gentle top-lit gradient and grain: a plain surface.
Brush flat(Rgb c, float grain = 0.06f, int seed = 1);
// Polished: a bright band across the top third and a dark foot (chrome, gloss paint).
Brush gloss(Rgb c, float shine = 0.5f);
// Horizontal bands from the top (v = 0): each band is (end v, colour).
Brush bands(const std::vector<std::pair<float, Rgb>>& stops, float grain = 0.04f);

// A 256-pixel sheet: a grid of 32-pixel cells in rows 0..5 (cells 0..47) and two
// 128 x 64 decal panels below them. Texture coordinates keep a margin from each edge
// so filtering never picks up a neighbour.
class Sheet {
 public:
  static constexpr int kSize = 256;
  Sheet();
  UvRect cell(int index) const;
  UvRect decal(int index) const;  // 0 left, 1 right
  void paintCell(int index, const Brush& brush);
  void paintDecal(int index, const Brush& brush);
  Canvas& canvas() { return canvas_; }
  // Pixel rectangle of a decal panel, for painting text and shapes onto it.
  void decalBox(int index, int& x, int& y, int& w, int& h) const;

 private:
  Canvas canvas_;
};

}  // namespace assetgen::tex
