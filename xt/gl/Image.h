#pragma once
// An RGBA8 picture in memory: decoded from a stream (JPEG, PNG, TGA, BMP and the other
// formats stb_image reads), filled, given an alpha map, cut, scaled, flipped and written
// as an uncompressed TGA. The texture loader builds 2D textures from it.
#include <cstdint>

#include "xt/Array.h"

namespace xt {

class InStream;
class OutStream;

class Image {
 public:
  // Decoding refuses pictures wider or higher than this, before the decoder allocates.
  static constexpr int32_t kMaxSize = 8192;

  // Scaling modes.
  enum ScaleMode : int32_t { Nearest = 0, Bilinear = 1 };

  Image() = default;
  // w x h opaque white pixels. Negative sizes and more than 2^31 - 1 pixels throw
  // xt::Exception (as does resize).
  Image(int32_t width, int32_t height);
  Image(const Image&) = default;
  Image& operator=(const Image&) = default;
  Image(Image&&) noexcept = default;
  Image& operator=(Image&&) noexcept = default;
  // The w x h rectangle at (x, y) of the source; xt::Exception when it does not lie
  // wholly inside the source.
  Image(const Image& source, int32_t x, int32_t y, int32_t width, int32_t height);
  // The source scaled to w x h; modes other than Nearest and Bilinear, and an empty
  // source, leave the new image white.
  Image(const Image& source, int32_t width, int32_t height, int32_t mode);

  // When w x h differs from the pixel count, w x h new opaque white pixels; otherwise the
  // pixels stay as they are (only the size changes).
  void resize(int32_t width, int32_t height);
  void fill(uint32_t colour);
  // Every pixel's alpha = the red byte of the same pixel of other. False, with nothing
  // changed, when the two differ in size.
  bool setAlphaFrom(const Image& other);
  void flipVertical();
  // True when any pixel's alpha is not 255.
  bool hasTransparency() const;

  // Decodes the whole stream. Throws xt::IOException "unable to load image: " when it
  // cannot be decoded (or is larger than kMaxSize either way).
  static Image load(InStream& stream);
  // An 18-byte TGA header (true colour, 32 bits, top-left origin), then B, G, R, A per
  // pixel from the top row. False when the stream failed or a side exceeds 65535.
  bool writeTga(OutStream& stream) const;

  // The bytes of pixel (x, y): R, G, B, A in memory order.
  uint8_t* pixelBytes(int32_t x, int32_t y) { return reinterpret_cast<uint8_t*>(&pixels[y * width + x]); }
  const uint8_t* pixelBytes(int32_t x, int32_t y) const {
    return reinterpret_cast<const uint8_t*>(&pixels[y * width + x]);
  }

  int32_t width = 0;
  int32_t height = 0;
  Array<uint32_t> pixels;  // row by row from the top
};

}  // namespace xt
