#pragma once
// A small anti-aliased 2D painter for the generated interface art: shapes are signed
// distance functions (negative inside, in pixels), filled with a colour or a gradient
// through a one-pixel coverage ramp, so edges come out smooth without supersampling.
// Pixels are premultiplied RGBA floats; text comes from a TrueType font through
// stb_truetype. Everything is deterministic: no clock, no randomness but fixed hashes.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace assetgen {

struct Rgba {
  float r = 0, g = 0, b = 0, a = 1;
};
// Straight-alpha colour from 0..255 channels.
Rgba rgb(int r, int g, int b, float a = 1.0f);
Rgba hex(std::uint32_t rrggbb, float a = 1.0f);
Rgba mix(Rgba a, Rgba b, float t);
Rgba lighter(Rgba c, float amount);  // towards white
Rgba darker(Rgba c, float amount);   // towards black
Rgba withAlpha(Rgba c, float a);

struct Vec {
  float x = 0, y = 0;
};

// The part of the plane a shape can cover; painting only visits it.
struct Box {
  float x0 = -1e9f, y0 = -1e9f, x1 = 1e9f, y1 = 1e9f;
};

// Signed distance of a point to a shape, in pixels (negative inside), with the box that
// holds the shape (the whole plane when built from a bare function).
struct Shape {
  std::function<float(float x, float y)> f;
  Box box;
  Shape() = default;
  template <typename F>
  requires(!std::is_same_v<std::decay_t<F>, Shape>) Shape(F fn, Box b = {}) : f(std::move(fn)), box(b) {}
  float operator()(float x, float y) const { return f(x, y); }
};
// Straight-alpha colour at a point.
using Fill = std::function<Rgba(float x, float y)>;

namespace shape {
Shape circle(float cx, float cy, float r);
Shape ellipse(float cx, float cy, float rx, float ry);
Shape rect(float x0, float y0, float x1, float y1);
Shape roundRect(float x0, float y0, float x1, float y1, float radius);
Shape capsule(Vec a, Vec b, float radius);  // a thick line with round ends
Shape polygon(std::vector<Vec> points);     // any simple polygon, either winding
Shape star(float cx, float cy, float outer, float inner, int points, float turn = 0);
Shape ring(Shape s, float width);  // a band of this width centred on the outline
Shape grow(Shape s, float by);     // outline moved outwards (negative: inwards)
Shape unite(Shape a, Shape b);
Shape intersect(Shape a, Shape b);
Shape subtract(Shape a, Shape b);
Shape moved(Shape s, float dx, float dy);
Shape rotated(Shape s, float cx, float cy, float degrees);
}  // namespace shape

namespace fill {
Fill solid(Rgba c);
// Linear gradient from colour a at point p0 to colour b at p1.
Fill linear(Vec p0, Rgba a, Vec p1, Rgba b);
// Vertical gradient through several stops (t from 0 at y0 to 1 at y1).
Fill vertical(float y0, float y1, std::vector<std::pair<float, Rgba>> stops);
Fill radial(Vec centre, float radius, Rgba inner, Rgba outer);
// Multiplies the alpha of a fill by a fixed hash noise of the given strength and cell.
Fill grain(Fill f, float strength, int seed, float cell = 1.0f);
}  // namespace fill

class Font;

class Canvas {
 public:
  Canvas() = default;
  Canvas(int w, int h);
  int width() const { return w_; }
  int height() const { return h_; }
  bool empty() const { return w_ == 0 || h_ == 0; }

  // Paints the shape with the fill, only inside the given bounds (the whole canvas when
  // none are given). `opacity` scales the whole fill.
  void draw(const Shape& s, const Fill& f, float opacity = 1.0f);
  void draw(const Shape& s, Rgba c, float opacity = 1.0f) { draw(s, fill::solid(c), opacity); }
  // The shape's soft shadow: filled, blurred by `blur` pixels and moved.
  void shadow(const Shape& s, Rgba c, float blur, float dx, float dy);
  // A glow around the shape: its blurred fill, under whatever is drawn later.
  void glow(const Shape& s, Rgba c, float blur) { shadow(s, c, blur, 0, 0); }
  // Composites another canvas with its top-left at (x, y), scaled by `scale`.
  void place(const Canvas& other, float x, float y, float scale = 1.0f, float opacity = 1.0f);
  // Every pixel's colour multiplied (keeps alpha); used for pressed looks.
  void tint(Rgba multiply);
  // Box-blurs the whole canvas (three passes, close to a Gaussian).
  void blur(float radius);

  // Text. `size` is the cap height in pixels; x is the anchor by `align` (0 left, 1
  // centre, 2 right), y the baseline. A text wider than `maxWidth` (when > 0) is
  // narrowed to fit. Returns the drawn width.
  struct TextStyle {
    const Font* font = nullptr;
    float size = 20;
    int align = 1;
    Fill fill = fill::solid(Rgba{1, 1, 1, 1});
    float outline = 0;  // outline width in pixels, 0 for none
    Rgba outlineColour{0, 0, 0, 1};
    float shadowBlur = 0;  // drop shadow below the text, 0 for none
    Vec shadowOffset{0, 2};
    Rgba shadowColour{0, 0, 0, 0.45f};
    float maxWidth = 0;
    float tracking = 0;  // extra advance per letter, in pixels
  };
  float text(const std::string& utf8, float x, float y, const TextStyle& style);

  // What the layouts' tests read of a picture ("20/SpriteLabels.txt", `writeAtlases`): where
  // each text written on it lies, its letters and their outline, and the face its border
  // frames (a rounded rectangle), in its pixels from the top-left.
  struct Written {
    std::string text;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  };
  struct Face {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0, radius = 0;
  };
  const std::vector<Written>& written() const { return written_; }
  const std::vector<Face>& faces() const { return faces_; }
  void addFace(const Face& f) { faces_.push_back(f); }

  // Premultiplied float pixels, row-major from the top-left.
  const std::vector<Rgba>& pixels() const { return px_; }
  std::vector<Rgba>& pixels() { return px_; }
  Rgba at(int x, int y) const { return px_[static_cast<std::size_t>(y) * w_ + x]; }

  // Straight-alpha RGBA bytes.
  std::vector<std::uint8_t> rgba8() const;
  std::vector<std::uint8_t> png() const;

 private:
  void blend(int x, int y, Rgba premultiplied);
  int w_ = 0, h_ = 0;
  std::vector<Rgba> px_;
  std::vector<Written> written_;
  std::vector<Face> faces_;
};

// A TrueType or OpenType (CFF) font file read once.
class Font {
 public:
  explicit Font(const std::string& path);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  // Coverage mask of a text line: width x height bytes 0..1 floats, baseline at `baseline`
  // rows from the top, for a cap height of `size` pixels.
  struct Mask {
    int width = 0, height = 0;
    float baseline = 0;
    std::vector<float> coverage;
  };
  Mask render(const std::string& utf8, float size, float tracking, float padding) const;
  float measure(const std::string& utf8, float size, float tracking) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The fonts the art is lettered in, loaded on first use from the Debian font packages.
const Font& labelFont();  // heavy geometric sans for buttons and titles
const Font& plainFont();  // plain sans for small print and the contact sheets

// Fixed hash in [0, 1).
float hash01(int x, int y, int seed);
float valueNoise(float x, float y, float cell, int seed);

}  // namespace assetgen
