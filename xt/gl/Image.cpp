/*
 * Holds an RGBA8 picture as one 32-bit word per pixel, row by row from the top. resize allocates
 * the pixel array and fills it with white, and every constructor and load go through it before
 * writing pixels. load decodes with stb_image, checking the header's size before decoding, and
 * widens 1 to 4 channels to RGBA. The crop and scale constructors read the source through
 * pixelBytes, and writeTga streams the pixels back out as BGRA rows.
 */
#include "xt/gl/Image.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "xt/Exception.h"
#include "xt/Stream.h"

namespace xt {

namespace {

// Every byte is 255, so new pixels are white with full alpha.
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;

// Thrown for every decode failure in load: an empty or oversized stream, an unreadable header, a
// side outside 1..kMaxSize, or a channel count outside 1..4.
[[noreturn]] void undecodable() { throw IOException("unable to load image: "); }

// The source index a scaled coordinate falls on, kept inside the source even where float
// rounding lands exactly on its far edge.
inline int32_t sourceIndex(float position, int32_t extent) {
  // Positions here are never negative, so the truncation is a floor.
  int32_t i = int32_t(position);
  return std::clamp(i, 0, extent - 1);
}

}  // namespace

Image::Image(int32_t w, int32_t h) { resize(w, h); }

Image::Image(const Image& source, int32_t x, int32_t y, int32_t w, int32_t h) {
  // The sums are taken in 64 bits so that x + w cannot wrap past INT32_MAX and pass the check. An
  // empty rectangle at the far edge, such as x = width with w = 0, is accepted.
  if (x < 0 || y < 0 || w < 0 || h < 0 || int64_t(x) + w > source.width || int64_t(y) + h > source.height) {
    throw Exception(String::formatted("Image: rectangle %d,%d %dx%d lies outside the %dx%d source", int(x), int(y),
                                      int(w), int(h), int(source.width), int(source.height)));
  }
  resize(w, h);
  // Copies w pixels of one source row at a time. The w > 0 test keeps memcpy from taking pixel
  // addresses when nothing is copied.
  for (int32_t r = 0; r < h; ++r) {
    if (w > 0) std::memcpy(&pixels[r * w], &source.pixels[(y + r) * source.width + x], size_t(w) * 4);
  }
}

Image::Image(const Image& source, int32_t w, int32_t h, int32_t mode) {
  resize(w, h);
  // resize has already made the image white, so returning here leaves it white. It also keeps the
  // divisions below from dividing by zero.
  if (source.width <= 0 || source.height <= 0 || w == 0 || h == 0) return;
  // Source pixels per destination pixel on each axis: shrinking 4 to 2 gives 2, and enlarging 2 to
  // 4 gives 0.5.
  const float sx = float(source.width) / float(w);
  const float sy = float(source.height) / float(h);
  if (mode == Nearest) {
    for (int32_t r = 0; r < h; ++r) {
      // Samples at each destination pixel's centre. Shrinking 4 columns to 2, column 0 maps to 1.0
      // and reads source column 1, and column 1 maps to 3.0 and reads column 3.
      const int32_t srcRow = sourceIndex((float(r) + 0.5f) * sy, source.height);
      for (int32_t c = 0; c < w; ++c) {
        const int32_t srcCol = sourceIndex((float(c) + 0.5f) * sx, source.width);
        pixels[r * w + c] = source.pixels[srcRow * source.width + srcCol];
      }
    }
  } else if (mode == Bilinear) {
    for (int32_t r = 0; r < h; ++r) {
      const float fy = (float(r) + 0.5f) * sy;
      const int32_t y0 = sourceIndex(fy, source.height);
      // The second row of the pair is clamped, so the last row blends with itself instead of
      // reading past the end.
      const int32_t y1 = std::min(y0 + 1, source.height - 1);
      // Weight of row y1. Enlarging 2 rows to 4, row 0 gives fy = 0.25, y0 = 0 and ty = 0.25, so
      // three quarters of the value come from row 0.
      const float ty = fy - float(y0);
      for (int32_t c = 0; c < w; ++c) {
        const float fx = (float(c) + 0.5f) * sx;
        const int32_t x0 = sourceIndex(fx, source.width);
        const int32_t x1 = std::min(x0 + 1, source.width - 1);
        const float tx = fx - float(x0);
        const uint8_t* p00 = source.pixelBytes(x0, y0);
        const uint8_t* p10 = source.pixelBytes(x1, y0);
        const uint8_t* p01 = source.pixelBytes(x0, y1);
        const uint8_t* p11 = source.pixelBytes(x1, y1);
        uint8_t* out = pixelBytes(c, r);
        for (int k = 0; k < 4; ++k) {
          // Each channel is blended separately. The added 0.5 makes the truncation round to
          // nearest, and the clamp keeps the result within a byte.
          const float v = float(p00[k]) * (1.0f - tx) * (1.0f - ty) + float(p10[k]) * tx * (1.0f - ty) +
                          float(p01[k]) * (1.0f - tx) * ty + float(p11[k]) * tx * ty + 0.5f;
          out[k] = uint8_t(std::clamp(int32_t(v), 0, 255));
        }
      }
    }
  }
}

void Image::resize(int32_t w, int32_t h) {
  // The product is checked in 64 bits so that w * h below cannot overflow.
  if (w < 0 || h < 0 || int64_t(w) * h > INT32_MAX) {
    throw Exception(String::formatted("Image: size %d x %d cannot be held", int(w), int(h)));
  }
  const int32_t count = w * h;
  // Only a change in pixel count reallocates, so resizing 4x2 to 2x4 keeps the old bytes in the
  // new shape.
  if (count != pixels.count()) {
    // One block filled in one sweep: atlases run to millions of pixels, and appending them
    // one at a time showed in the start-up profile.
    Array<uint32_t> fresh;
    // Array::resize reports failure with false, which becomes std::bad_alloc here, as a failed new
    // would.
    if (!fresh.resize(count)) throw std::bad_alloc();
    std::fill(fresh.begin(), fresh.end(), kOpaqueWhite);
    // The old pixels stay until the new block is ready, so a throw above leaves the image
    // unchanged.
    pixels = std::move(fresh);
  }
  width = w;
  height = h;
}

void Image::fill(uint32_t colour) {
  for (uint32_t& p : pixels) p = colour;
}

bool Image::setAlphaFrom(const Image& other) {
  if (other.width != width || other.height != height) return false;
  for (int32_t i = 0; i < pixels.count(); ++i) {
    // In pixelBytes order, byte 3 is alpha and byte 0 is red. The sizes match, so pixel i is the
    // same position in both images.
    reinterpret_cast<uint8_t*>(&pixels[i])[3] = reinterpret_cast<const uint8_t*>(&other.pixels[i])[0];
  }
  return true;
}

void Image::flipVertical() {
  // Swaps row i with its mirror, so height 5 swaps 0 with 4 and 1 with 3. An odd height leaves the
  // middle row in place.
  for (int32_t i = 0; i < height / 2; ++i) {
    uint32_t* a = &pixels[i * width];
    uint32_t* b = &pixels[(height - 1 - i) * width];
    std::swap_ranges(a, a + width, b);
  }
}

bool Image::hasTransparency() const {
  for (uint32_t p : pixels) {
    if (reinterpret_cast<const uint8_t*>(&p)[3] != 255) return true;
  }
  return false;
}

Image Image::load(InStream& stream) {
  const int64_t size = stream.size();
  if (size <= 0 || size > INT32_MAX) undecodable();
  Array<uint8_t> bytes;
  if (!bytes.resize(int32_t(size))) throw std::bad_alloc();
  // Only the bytes actually read are passed on, so a short read decodes what arrived.
  const int32_t got = stream.read(bytes.data(), int32_t(size));
  if (got <= 0) undecodable();

  // Ask for the size first: a few hostile header bytes must not make the decoder
  // allocate gigabytes.
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(bytes.data(), got, &w, &h, &channels)) undecodable();
  if (w <= 0 || h <= 0 || w > kMaxSize || h > kMaxSize) undecodable();

  // Asking for 0 channels makes the decoder report the file's own channel count in channels, and
  // the switch below handles each count.
  stbi_uc* decoded = stbi_load_from_memory(bytes.data(), got, &w, &h, &channels, 0);
  if (!decoded) undecodable();
  // The sizes are checked again because the decoder writes w and h anew.
  if (w <= 0 || h <= 0 || w > kMaxSize || h > kMaxSize || channels < 1 || channels > 4) {
    stbi_image_free(decoded);
    undecodable();
  }

  Image image;
  // resize can throw, so the decoded buffer is freed before the exception is passed on.
  try {
    image.resize(w, h);
  } catch (...) {
    stbi_image_free(decoded);
    throw;
  }
  const int32_t count = w * h;
  for (int32_t i = 0; i < count; ++i) {
    const stbi_uc* s = decoded + size_t(i) * size_t(channels);
    uint8_t* d = reinterpret_cast<uint8_t*>(&image.pixels[i]);
    // Grey is copied into red, green and blue, and pictures without alpha get 255.
    switch (channels) {
      case 1:
        d[0] = d[1] = d[2] = s[0];
        d[3] = 255;
        break;
      case 2:
        d[0] = d[1] = d[2] = s[0];
        d[3] = s[1];
        break;
      case 3:
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
        d[3] = 255;
        break;
      default:
        std::memcpy(d, s, 4);
        break;
    }
  }
  stbi_image_free(decoded);
  return image;
}

bool Image::writeTga(OutStream& stream) const {
  if (width > 0xFFFF || height > 0xFFFF) return false;  // the header holds 16-bit sizes
  // Every byte not set below stays zero.
  uint8_t header[18] = {};
  header[2] = 2;  // uncompressed true colour
  // Sizes are stored low byte first: width 600 gives bytes 88 and 2.
  header[12] = uint8_t(width);
  header[13] = uint8_t(width >> 8);
  header[14] = uint8_t(height);
  header[15] = uint8_t(height >> 8);
  header[16] = 32;
  header[17] = 0x20;  // rows from the top
  bool ok = stream.write(header, sizeof header);
  // Rows go out in pieces of at most 256 pixels, so a row 600 wide is written as 256, 256 and 88
  // pixels. The first failed write ends both loops.
  uint8_t row[4 * 256];
  for (int32_t y = 0; y < height && ok; ++y) {
    for (int32_t x0 = 0; x0 < width && ok; x0 += 256) {
      const int32_t n = std::min(256, width - x0);
      for (int32_t i = 0; i < n; ++i) {
        const uint8_t* p = pixelBytes(x0 + i, y);
        // TGA stores blue, green, red, alpha, so red and blue swap places.
        row[4 * i] = p[2];
        row[4 * i + 1] = p[1];
        row[4 * i + 2] = p[0];
        row[4 * i + 3] = p[3];
      }
      ok = stream.write(row, 4 * n);
    }
  }
  // stream.ok() catches a failure that the writes themselves did not report.
  return ok && stream.ok();
}

}  // namespace xt
