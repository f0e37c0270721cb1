#include "tools/assetgen/Textures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

#include <stb/stb_image_write.h>

#include "tools/assetgen/TexturePaint.h"

namespace assetgen {
using namespace tex;

namespace {

struct Colour {
  float r, g, b;
};

Colour mix(Colour a, Colour b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Colour shade(Colour c, float f) { return {c.r * f, c.g * f, c.b * f}; }
Colour rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f}; }

// Fixed integer hash: the pixels depend on nothing but the coordinates and the seed.
float hash(int x, int y, int seed) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                    static_cast<std::uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return static_cast<float>(h & 0xFFFFFF) / 16777216.0f;
}

// Value noise on a lattice of `cell` pixels that repeats every `period` pixels, so that
// a region tiles with itself.
float noise(float x, float y, int cell, int period, int seed) {
  const int n = std::max(1, period / cell);
  const float fx = x / cell, fy = y / cell;
  const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
  const float tx = fx - x0, ty = fy - y0;
  const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  auto at = [&](int i, int j) { return hash(((i % n) + n) % n, ((j % n) + n) % n, seed); };
  const float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
  const float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
  return a + (b - a) * sy;
}

float fbm(float x, float y, int period, int seed) {
  return 0.5f * noise(x, y, 16, period, seed) + 0.3f * noise(x, y, 8, period, seed + 1) +
         0.2f * noise(x, y, 4, period, seed + 2);
}

class Image {
 public:
  explicit Image(int size) : size_(size), px_(static_cast<std::size_t>(size) * size * 3, 0) {}
  int size() const { return size_; }

  // Paints a square region through `f`, which gets coordinates local to the region.
  void paint(int x0, int y0, int w, int h, const std::function<Colour(int x, int y)>& f) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const Colour c = f(x, y);
        std::uint8_t* p = &px_[3 * (static_cast<std::size_t>(y0 + y) * size_ + x0 + x)];
        p[0] = channel(c.r);
        p[1] = channel(c.g);
        p[2] = channel(c.b);
      }
  }

  // Lettering in the built-in block font, `scale` pixels to a font pixel, centred on
  // (cx, cy).
  void text(int cx, int cy, const std::string& s, int scale, Colour c) {
    tex::Canvas mask(size_, size_);
    const int w = mask.textWidth(s, scale), h = 7 * scale;
    mask.text(cx - w / 2, cy - h / 2, s, scale, {1, 1, 1});
    for (int y = 0; y < size_; ++y)
      for (int x = 0; x < size_; ++x)
        if (mask.get(x, y).r > 0.5f) {
          std::uint8_t* p = &px_[3 * (static_cast<std::size_t>(y) * size_ + x)];
          p[0] = channel(c.r), p[1] = channel(c.g), p[2] = channel(c.b);
        }
  }

  std::vector<std::uint8_t> png() const {
    std::vector<std::uint8_t> out;
    auto sink = [](void* context, void* data, int n) {
      auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
      const auto* p = static_cast<const std::uint8_t*>(data);
      bytes->insert(bytes->end(), p, p + n);
    };
    if (!stbi_write_png_to_func(sink, &out, size_, size_, 3, px_.data(), size_ * 3))
      throw std::runtime_error("PNG encoding failed");
    return out;
  }

 private:
  static std::uint8_t channel(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
  }
  int size_;
  std::vector<std::uint8_t> px_;
};

using Pattern = std::function<Colour(int x, int y)>;

Pattern plain(Colour c, float grain, int size, int seed) {
  return [=](int x, int y) { return shade(c, 1.0f + grain * (fbm(float(x), float(y), size, seed) - 0.5f)); };
}

// Boards running along x with darker seams and a wavy grain.
Pattern planks(Colour light, Colour dark, int boardHeight, int size, int seed) {
  return [=](int x, int y) {
    const int board = y / boardHeight;
    const float inBoard = float(y % boardHeight) / boardHeight;
    const float wave = noise(float(x), float(y) * 4, 16, size, seed + board) * 6.0f;
    const float grain = 0.5f + 0.5f * std::sin((inBoard * 3.0f + wave) * 3.14159f);
    Colour c = mix(light, dark, 0.35f * grain + 0.25f * hash(board, 7, seed));
    if (y % boardHeight == 0 || y % boardHeight == boardHeight - 1) c = shade(dark, 0.7f);
    return c;
  };
}

// Tiling planking of four boards to 128 pixels: grain along x, a dark gap between
// boards, one butt joint a board at a place of its own, nail heads beside it.
Pattern boards(Colour light, Colour dark, int seed) {
  return [=](int x, int y) {
    constexpr int kBoard = 32, kSize = 128;
    const int board = y / kBoard, in = y % kBoard;
    const int joint = static_cast<int>(hash(board, 3, seed) * kSize);
    const int dx = ((x - joint) % kSize + kSize) % kSize;
    // Each stretch between joints is its own piece of wood, with its own tone.
    const int pieceSeed = seed + board * 7 + (x < joint ? 0 : 1) * 3;
    const float wave = noise(float(x) * 0.5f, float(y) * 3, 16, kSize, pieceSeed) * 5.0f;
    const float grain = 0.5f + 0.5f * std::sin((in * 0.45f + wave) * 3.14159f);
    Colour c = mix(light, dark, 0.28f * grain + 0.3f * hash(board, x < joint ? 1 : 2, seed));
    c = shade(c, 0.92f + 0.16f * fbm(float(x), float(y), kSize, seed + 9));
    // Rounded board edges: lighter just below the top gap, darker above the bottom one.
    if (in == 1) c = shade(c, 1.12f);
    if (in == kBoard - 2) c = shade(c, 0.8f);
    if (in == 0 || in == kBoard - 1) c = shade(dark, 0.45f);
    if (dx == 0 || dx == kSize - 1) c = shade(dark, 0.5f);
    const int nx = std::min(dx, kSize - 1 - dx) - 4, ny = std::min(in, kBoard - 1 - in) - 5;
    if (nx >= 0 && nx <= 1 && ny >= 0 && ny <= 1) c = rgb(70, 66, 62);
    return c;
  };
}

// Blotchy stone with a few darker seams.
Pattern rock(Colour base, int size, int seed) {
  return [=](int x, int y) {
    const float n = fbm(float(x), float(y), size, seed);
    const float seam =
        std::abs(noise(float(x), float(y), 16, size, seed + 5) - noise(float(x), float(y), 16, size, seed + 6));
    Colour c = shade(base, 0.7f + 0.55f * n);
    if (seam < 0.02f) c = shade(c, 0.75f);
    return c;
  };
}

Pattern stripes(Colour a, Colour b, int width) {
  return [=](int x, int y) { return ((x + y) / width) % 2 ? a : b; };
}

Pattern checker(Colour a, Colour b, int square) {
  return [=](int x, int y) { return ((x / square) + (y / square)) % 2 ? a : b; };
}

// Vertical bands darkening towards their edges: the ribs of a pumpkin seen round.
Pattern ribs(Colour base, Colour groove, int count, int width) {
  return [=](int x, int y) {
    const float t = std::fmod(float(x) * count / width, 1.0f);
    const float edge = std::abs(t - 0.5f) * 2.0f;
    return mix(base, groove, edge * edge * 0.8f + 0.05f * hash(x, y, 11));
  };
}

// Top to bottom: a colour ramp.
Pattern ramp(Colour top, Colour bottom, int height) {
  return [=](int, int y) { return mix(top, bottom, float(y) / (height - 1)); };
}

Pattern metal(Colour base, int size, int seed) {
  return [=](int x, int y) {
    const float brushed = noise(float(x) * 0.25f, float(y) * 4.0f, 4, size, seed);
    return shade(base, 0.85f + 0.3f * brushed);
  };
}

// A polished surface: a bright highlight band a third of the way down and a darker
// foot, baked over a pattern (the lighting alone leaves metal and gold looking dull).
Pattern sheen(Pattern base, float shine, int height) {
  return [=](int x, int y) {
    const float v = float(y) / (height - 1);
    const float band = std::exp(-std::pow((v - 0.3f) / 0.12f, 2.0f));
    return mix(shade(base(x, y), 1.1f - 0.35f * v), rgb(255, 250, 230), shine * band);
  };
}

constexpr int kSheetSize = 256;
constexpr int kSheetGrid = 8;
constexpr int kCellPixels = kSheetSize / kSheetGrid;
constexpr int kCellMargin = 3;

Pattern cellPattern(Cell cell) {
  const int n = kCellPixels;
  switch (cell) {
    case Cell::BombMetal:
      return sheen(metal(rgb(46, 48, 56), n, 1), 0.55f, n);
    case Cell::Brass:
      return metal(rgb(196, 152, 64), n, 2);
    case Cell::Rope:
      return stripes(rgb(204, 176, 120), rgb(150, 120, 72), 3);
    case Cell::Spark:
      return ramp(rgb(255, 250, 190), rgb(255, 140, 20), n);
    case Cell::Pumpkin:
      return ribs(rgb(236, 128, 28), rgb(170, 70, 10), 8, n);
    case Cell::Stem:
      return plain(rgb(96, 128, 48), 0.4f, n, 3);
    case Cell::Bombkin:
      return ribs(rgb(150, 60, 40), rgb(70, 24, 20), 8, n);
    case Cell::Leaf:
      return plain(rgb(52, 120, 44), 0.4f, n, 4);
    case Cell::Wool:
      return plain(rgb(238, 232, 214), 0.35f, n, 5);
    case Cell::DarkSkin:
      return plain(rgb(62, 54, 52), 0.2f, n, 6);
    case Cell::White:
      return plain(rgb(250, 250, 246), 0.02f, n, 7);
    case Cell::Black:
      return plain(rgb(18, 18, 20), 0.0f, n, 8);
    case Cell::Fur:
      return plain(rgb(122, 82, 48), 0.45f, n, 9);
    case Cell::Antler:
      return plain(rgb(222, 204, 164), 0.25f, n, 10);
    case Cell::Hoof:
      return plain(rgb(54, 40, 30), 0.2f, n, 11);
    case Cell::Pink:
      return plain(rgb(226, 150, 150), 0.1f, n, 12);
    case Cell::RedPaint:
      return plain(rgb(200, 36, 30), 0.15f, n, 13);
    case Cell::Hazard:
      return stripes(rgb(250, 204, 20), rgb(24, 24, 24), 5);
    case Cell::Steel:
      return metal(rgb(150, 156, 164), n, 14);
    case Cell::Gold:
      return sheen(ramp(rgb(255, 214, 90), rgb(176, 118, 20), n), 0.75f, n);
    case Cell::GateBlue:
      return plain(rgb(40, 96, 200), 0.1f, n, 16);
    case Cell::GateWhite:
      return plain(rgb(236, 238, 242), 0.05f, n, 17);
    case Cell::Barrier:
      return stripes(rgb(220, 30, 30), rgb(245, 245, 245), 6);
    case Cell::LampGreen:
      return ramp(rgb(200, 255, 190), rgb(40, 220, 60), n);
    case Cell::LampRed:
      return ramp(rgb(255, 200, 190), rgb(230, 30, 24), n);
    case Cell::GatePurple:
      return plain(rgb(120, 56, 160), 0.1f, n, 18);
    case Cell::GateLime:
      return plain(rgb(170, 220, 40), 0.1f, n, 19);
    case Cell::Flame:
      return ramp(rgb(255, 246, 170), rgb(255, 90, 10), n);
    case Cell::Concrete:
      return rock(rgb(170, 168, 160), n, 20);
    case Cell::Rust:
      return rock(rgb(150, 80, 40), n, 21);
    case Cell::LightWood:
      return planks(rgb(214, 170, 110), rgb(170, 122, 70), 8, n, 22);
    case Cell::DarkWood:
      return planks(rgb(120, 78, 44), rgb(84, 52, 28), 8, n, 23);
    case Cell::Checker:
      return checker(rgb(250, 250, 250), rgb(20, 20, 20), 4);
    case Cell::StartStripes:
      return stripes(rgb(40, 180, 60), rgb(245, 245, 245), 5);
    case Cell::Stone:
      return rock(rgb(196, 190, 176), n, 24);
    case Cell::Halo:
      return ramp(rgb(255, 255, 220), rgb(255, 210, 60), n);
  }
  return plain(rgb(255, 0, 255), 0, n, 0);
}

std::vector<std::uint8_t> propSheet() {
  Image image(kSheetSize);
  for (int i = 0; i <= static_cast<int>(Cell::Halo); ++i) {
    const Pattern p = cellPattern(static_cast<Cell>(i));
    image.paint((i % kSheetGrid) * kCellPixels, (i / kSheetGrid) * kCellPixels, kCellPixels, kCellPixels, p);
  }
  // The lettered boards of the start and finish banners and of the checkpoint bar.
  const int row = 5 * kCellPixels, half = kSheetSize / 2;
  image.paint(0, row, half, kCellPixels, stripes(rgb(40, 180, 60), rgb(245, 245, 245), 6));
  image.paint(12, row + 6, half - 24, kCellPixels - 12, plain(rgb(250, 250, 250), 0.03f, half, 61));
  image.text(half / 2, row + kCellPixels / 2, "START", 2, rgb(30, 120, 40));
  image.paint(half, row, half, kCellPixels, checker(rgb(250, 250, 250), rgb(20, 20, 20), 5));
  image.paint(half + 12, row + 6, half - 24, kCellPixels - 12, plain(rgb(250, 250, 250), 0.03f, half, 62));
  image.text(half + half / 2, row + kCellPixels / 2, "FINISH", 2, rgb(20, 20, 20));
  image.paint(0, row + kCellPixels, kSheetSize, kCellPixels, plain(rgb(236, 238, 242), 0.05f, kSheetSize, 63));
  image.paint(0, row + kCellPixels + 3, kSheetSize, 2, plain(rgb(200, 36, 30), 0.05f, kSheetSize, 64));
  image.paint(0, row + 2 * kCellPixels - 5, kSheetSize, 2, plain(rgb(200, 36, 30), 0.05f, kSheetSize, 64));
  image.text(half, row + kCellPixels + kCellPixels / 2, "CHECKPOINT", 2, rgb(30, 40, 70));
  return image.png();
}

// Repeating cells: a 128-pixel cell holds one 112-pixel period of its pattern in its middle
// and carries the pattern on into its 8-pixel margins.
constexpr int kTile = 112, kTileMargin = 8, kTileCell = kTile + 2 * kTileMargin;

void paintTile(Image& image, int col, int row, const Pattern& pattern) {
  image.paint(col * kTileCell, row * kTileCell, kTileCell, kTileCell, [&](int x, int y) {
    return pattern(((x - kTileMargin) % kTile + kTile) % kTile, ((y - kTileMargin) % kTile + kTile) % kTile);
  });
}

UvRect tileRect(int col, int row, int sheet) {
  const float s = float(sheet);
  return {float(col * kTileCell + kTileMargin) / s, float(row * kTileCell + kTileMargin) / s,
          float(col * kTileCell + kTileMargin + kTile) / s, float(row * kTileCell + kTileMargin + kTile) / s};
}

// The pattern turned a quarter: rows become columns.
Pattern transposed(Pattern p) {
  return [p](int x, int y) { return p(y, x); };
}

// Upright staves, four to a repeat, painted and worn through to the wood in places.
Pattern staves(Colour paint, int seed) {
  return [=](int x, int y) {
    constexpr int kStave = kTile / 4;
    const int stave = x / kStave, in = x % kStave;
    const float grain = noise(float(x), float(y), 4, kTile, seed + stave);
    const Colour wood = mix(rgb(150, 104, 60), rgb(110, 72, 40), grain);
    const float wear = fbm(float(x), float(y), kTile, seed + 5);
    Colour c = wear > 0.7f ? wood : shade(paint, 0.9f + 0.12f * hash(stave, 1, seed) + 0.08f * grain);
    // Rounded staves: light down one side, dark in the joint.
    if (in == 1 || in == 2) c = shade(c, 1.12f);
    if (in == kStave - 2) c = shade(c, 0.8f);
    if (in == 0 || in == kStave - 1) c = shade(c, 0.45f);
    return c;
  };
}

// Cast concrete: blotchy grey, a few pores, the faint line of a formwork joint.
Pattern concrete(int seed) {
  return [=](int x, int y) {
    Colour c = shade(rgb(172, 170, 164), 0.82f + 0.3f * fbm(float(x), float(y), kTile, seed));
    if (hash(x, y, seed + 3) > 0.985f) c = shade(c, 0.6f);
    if (y % (kTile / 2) == 0) c = shade(c, 0.85f);
    return c;
  };
}

// Dressed stone blocks in courses, each course half a block along from the last.
Pattern masonry(Colour stone, int seed) {
  return [=](int x, int y) {
    constexpr int kCourse = kTile / 4, kBlock = kTile / 2;
    const int course = y / kCourse, shifted = (x + (course % 2) * (kBlock / 2)) % kTile;
    const int block = shifted / kBlock, bx = shifted % kBlock, by = y % kCourse;
    Colour c =
        shade(stone, 0.85f + 0.2f * hash(block, course, seed) + 0.2f * (fbm(float(x), float(y), kTile, seed) - 0.5f));
    if (by == 1) c = shade(c, 1.1f);
    if (by == kCourse - 2 || bx == kBlock - 2) c = shade(c, 0.82f);
    if (by == 0 || by == kCourse - 1 || bx == 0 || bx == kBlock - 1) c = shade(stone, 0.5f);
    return c;
  };
}

// Roof tiles in rows, each row half a tile along from the last, the lower edge of each
// tile in shadow.
Pattern roofTiles(int seed) {
  return [=](int x, int y) {
    constexpr int kRow = 14, kWide = 16;
    const int row = y / kRow, shift = (row % 2) * (kWide / 2);
    const float arc = std::abs(float((x + shift) % kWide) - kWide / 2.0f) / (kWide / 2.0f);
    const bool edge = (y % kRow) > kRow - 3 * arc - 1;
    const Colour tile = shade(rgb(176, 58, 40), 0.9f + 0.2f * hash(((x + shift) % kTile) / kWide, row, seed));
    return edge ? shade(tile, 0.6f) : tile;
  };
}

std::vector<std::uint8_t> surfaceSheet() {
  Image image(2 * kTileCell);
  paintTile(image, 0, 0, staves(rgb(196, 40, 32), 71));
  paintTile(image, 1, 0, concrete(72));
  paintTile(image, 0, 1, masonry(rgb(200, 192, 176), 73));
  // Diagonal yellow and black bands, eight across a repeat, with a little wear.
  paintTile(image, 1, 1, [](int x, int y) {
    const bool yellow = ((x + y) / 14) % 2 == 0;
    const Colour c = yellow ? rgb(250, 204, 20) : rgb(28, 28, 30);
    return shade(c, 0.9f + 0.15f * fbm(float(x), float(y), kTile, 74));
  });
  return image.png();
}

// Front of the tavern: planked wall, a door and two windows; then roof tiles, side
// planks and stone, repeating.
std::vector<std::uint8_t> tavernSheet() {
  Image image(kSheetSize);
  const int q = kSheetSize / 2;
  const Pattern wall = planks(rgb(170, 112, 62), rgb(120, 74, 38), 12, q, 31);
  const Pattern frame = plain(rgb(76, 46, 26), 0.2f, q, 32);
  const Pattern glass = ramp(rgb(255, 236, 150), rgb(240, 170, 70), q);
  image.paint(0, 0, q, q, [&](int x, int y) {
    // Row 0 is the top of the front.
    const bool door = x >= 50 && x < 78 && y >= 70;
    const bool doorFrame = x >= 46 && x < 82 && y >= 66;
    const bool window = (x >= 14 && x < 38 && y >= 56 && y < 84) || (x >= 90 && x < 114 && y >= 56 && y < 84);
    const bool windowFrame = (x >= 11 && x < 41 && y >= 53 && y < 87) || (x >= 87 && x < 117 && y >= 53 && y < 87);
    const bool board = x >= 18 && x < 110 && y >= 18 && y < 44;
    if (door) return mix(frame(x, y), wall(x, y), 0.35f);
    if (window) return (x % 12 == 2 || y % 14 == 0) ? frame(x, y) : glass(x, y);
    if (doorFrame || windowFrame) return frame(x, y);
    if (board) return (y <= 19 || y >= 42 || x <= 19 || x >= 108) ? frame(x, y) : rgb(236, 206, 120);
    return wall(x, y);
  });
  image.text(64, 31, "TAVERN", 2, rgb(120, 40, 24));
  // Round the outline u runs along a wall and up a roof slope: rows across u lie level.
  paintTile(image, 1, 0, transposed(roofTiles(33)));
  paintTile(image, 0, 1, transposed(planks(rgb(140, 92, 50), rgb(98, 60, 32), 16, kTile, 34)));
  paintTile(image, 1, 1, masonry(rgb(150, 146, 138), 35));
  return image.png();
}

std::vector<std::uint8_t> material(const Pattern& pattern) {
  Image image(128);
  image.paint(0, 0, 128, 128, pattern);
  return image.png();
}

}  // namespace

UvRect cellRect(Cell cell) {
  const int i = static_cast<int>(cell);
  const float col = float(i % kSheetGrid), row = float(i / kSheetGrid);
  const float s = float(kSheetSize);
  return {(col * kCellPixels + kCellMargin) / s, (row * kCellPixels + kCellMargin) / s,
          ((col + 1) * kCellPixels - kCellMargin) / s, ((row + 1) * kCellPixels - kCellMargin) / s};
}

UvRect stripRect(Strip strip) {
  const float s = float(kSheetSize), m = float(kCellMargin);
  const float y0 = 5 * kCellPixels + (strip == Strip::Checkpoint ? kCellPixels : 0);
  const float x0 = strip == Strip::Finish ? kSheetSize / 2.0f : 0.0f;
  const float w = strip == Strip::Checkpoint ? float(kSheetSize) : kSheetSize / 2.0f;
  return {(x0 + m) / s, (y0 + m) / s, (x0 + w - m) / s, (y0 + kCellPixels - m) / s};
}

UvRect surfaceRect(Surface surface) {
  const int i = static_cast<int>(surface);
  return tileRect(i % 2, i / 2, 2 * kTileCell);
}

UvRect tavernRect(TavernCell cell) {
  const int i = static_cast<int>(cell);
  if (cell != TavernCell::Front) return tileRect(i % 2, i / 2, kSheetSize);
  const float half = 0.5f, m = 2.0f / kSheetSize;
  const float u = (i % 2) * half, v = (i / 2) * half;
  return {u + m, v + m, u + half - m, v + half - m};
}

std::vector<Texture> paintTextures() {
  std::vector<Texture> out;
  // Boards running along u, four to a repeat (a repeat is a metre of the world), each
  // with one butt joint, so that long planks and ramps read as planking.
  out.push_back({kMaterialWood, material(boards(rgb(188, 134, 78), rgb(132, 88, 46), 41))});
  out.push_back({kMaterialRock, material(rock(rgb(140, 140, 136), 128, 42))});
  out.push_back({kMaterialRock2, material(rock(rgb(150, 104, 76), 128, 43))});
  // Ice: deep blue where it is thick, pale and bright near the surface, with cracks and
  // glints baked in so that it reads as clear ice under any light.
  out.push_back({kMaterialIce, material([](int x, int y) {
                   const float n = fbm(float(x), float(y), 128, 44);
                   const float depth = fbm(float(x) * 0.5f, float(y) * 0.5f, 128, 46);
                   Colour c = mix(rgb(214, 240, 252), rgb(96, 160, 214), 0.25f + 0.6f * depth);
                   const float streak = std::fmod(float(x + 2 * y) / 37.0f + n * 0.6f, 1.0f);
                   if (streak < 0.05f) c = mix(c, rgb(255, 255, 255), 0.75f);
                   const float crack = std::abs(noise(float(x), float(y), 32, 128, 47) - 0.5f);
                   if (crack < 0.012f) c = mix(c, rgb(250, 254, 255), 0.8f);
                   if (hash(x, y, 48) > 0.996f) c = rgb(255, 255, 255);
                   return c;
                 })});
  // Painted yellow boards with one board of hazard stripes: the things that move.
  out.push_back({kMaterialDynamic, material([](int x, int y) {
                   if (y >= 96) return stripes(rgb(250, 204, 20), rgb(24, 24, 24), 11)(x, y);
                   return boards(rgb(246, 200, 64), rgb(206, 150, 34), 45)(x, y);
                 })});
  out.push_back({kPropSheet, propSheet()});
  out.push_back({kTavernSheet, tavernSheet()});
  out.push_back({kSurfaceSheet, surfaceSheet()});
  return out;
}

}  // namespace assetgen
