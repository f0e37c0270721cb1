#pragma once
// Pictures of frames: the GL back buffer read into memory, written as PNG, and the few
// measures the screenshot checks use.
#include <cstdint>
#include <string>
#include <vector>

namespace shot {

// Top-down RGBA rows.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
  const std::uint8_t* at(int x, int y) const { return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
};

// The frame as drawn, before it is shown (the back buffer of the current context).
Image readBackBuffer(int width, int height);
bool writePng(const std::string& path, const Image& image);

// The mean colour of the rectangle (x0, y0) .. (x1, y1), ends excluded.
struct Colour {
  float r = 0, g = 0, b = 0;
};
Colour meanColour(const Image& image, int x0, int y0, int x1, int y1);
// How many distinct colours (quantised to 5 bits a channel) the picture holds.
int distinctColours(const Image& image);

}  // namespace shot
