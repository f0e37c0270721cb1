/*
 * Reads the frame just drawn from the GL back buffer into a top-down RGBA image, writes such
 * images as PNG, and measures them by the mean colour of a clipped rectangle and a count of
 * distinct colours. readBackBuffer produces the images the others take; without glReadPixels it
 * returns the image still zero-filled.
 */
#include "tools/screenshot/Capture.h"

#include <stb/stb_image_write.h>

#include <unordered_set>

#include "xt/gl/GLFunctions.h"

namespace shot {

Image readBackBuffer(int width, int height) {
  Image image;
  image.width = width;
  image.height = height;
  // Zero-filled first, so a missing glReadPixels still yields an image of the asked size.
  image.rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
  if (!xt::gl.glReadPixels) return image;
  std::vector<std::uint8_t> rows(image.rgba.size());
  // A multisampled front buffer reads back black on Mesa: the back buffer holds the frame.
  xt::gl.glReadBuffer(GL_BACK);
  xt::gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
  xt::gl.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  // GL's rows run bottom up.
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  // Image row y takes GL row height-1-y; with height 800, image row 0 is GL row 799.
  for (int y = 0; y < height; ++y) {
    std::copy(rows.begin() + static_cast<std::ptrdiff_t>((height - 1 - y) * stride),
              rows.begin() + static_cast<std::ptrdiff_t>((height - y) * stride),
              image.rgba.begin() + static_cast<std::ptrdiff_t>(y * stride));
  }
  // Alpha forced to 255 so the PNG is opaque whatever the buffer's alpha held.
  for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
  return image;
}

bool writePng(const std::string& path, const Image& image) {
  if (image.width <= 0 || image.height <= 0) return false;
  return stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4) != 0;
}

Colour meanColour(const Image& image, int x0, int y0, int x1, int y1) {
  Colour c;
  double r = 0, g = 0, b = 0;
  long n = 0;
  // Bounds are clamped to the image and half-open: x1 and y1 are excluded.
  for (int y = std::max(0, y0); y < std::min(image.height, y1); ++y) {
    for (int x = std::max(0, x0); x < std::min(image.width, x1); ++x) {
      const std::uint8_t* p = image.at(x, y);
      r += p[0];
      g += p[1];
      b += p[2];
      ++n;
    }
  }
  // A rectangle empty or wholly outside the image leaves c default-constructed.
  if (n > 0) c = {static_cast<float>(r / n), static_cast<float>(g / n), static_cast<float>(b / n)};
  return c;
}

int distinctColours(const Image& image) {
  std::unordered_set<std::uint32_t> seen;
  // Each channel keeps its top five bits, packed into 15 bits, so near shades count once;
  // (255,0,8) becomes 31<<10 | 0<<5 | 1.
  for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
    seen.insert((std::uint32_t(image.rgba[i] >> 3) << 10) | (std::uint32_t(image.rgba[i + 1] >> 3) << 5) |
                std::uint32_t(image.rgba[i + 2] >> 3));
  }
  return static_cast<int>(seen.size());
}

}  // namespace shot
