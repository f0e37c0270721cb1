/*
 * Makes the level thumbnail from the frame on screen. readFrame reads the bound frame buffer as
 * RGBA, bottom row first; thumbnailPixels shrinks it with a LanczosScaler to thumbnailWidth x 240
 * and turns it upright; encodeJpeg compresses it in memory through stb; saveThumbnail chains these
 * steps and writes the result atomically. The scaler works out once which input pixels feed each
 * output column and row, and with what weights, then does a pass across into floats and a pass
 * down into bytes. Each step reports failure as false or an empty result, and saveThumbnail logs
 * it.
 */
#include "editor/Thumbnail.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "xt/base/FileIO.h"
#include "xt/base/Log.h"
#include "xt/gl/GLFunctions.h"

namespace editor {

namespace {

// A screen larger than this is no screen this game runs on.
constexpr int kMaxFrameSide = 16384;

double sinc(double x) {
  // The limit of sin(πx)/(πx) at 0; without this check the division would be 0/0.
  if (x == 0.0) return 1.0;
  const double px = std::numbers::pi * x;
  return std::sin(px) / px;
}

// Zero beyond three kernel units either side, which is why makeTaps reaches 3/filterScale input
// pixels each way.
double lanczos3(double x) { return std::fabs(x) < 3.0 ? sinc(x) * sinc(x / 3.0) : 0.0; }

// The negative lobes of Lanczos can push sums outside 0..255, so the value is rounded and then
// clamped instead of wrapping.
std::uint8_t toByte(float v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

}  // namespace

LanczosScaler::Taps LanczosScaler::makeTaps(int srcSize, int dstSize) {
  Taps taps;
  const double scale = static_cast<double>(dstSize) / srcSize;
  // Shrinking widens the kernel over the input so that every input pixel counts.
  const double filterScale = std::min(scale, 1.0);
  const double support = 3.0 / filterScale;
  for (int i = 0; i < dstSize; ++i) {
    // Output pixel centres mapped into input coordinates. For example, 1080 rows to 240 gives
    // scale 0.222 and support 13.5. Row 0 then has centre 2.25, start int(-10.75) = -10, clamped
    // to 0, and stop int(16.25) = 16, so 16 taps.
    const double center = (i + 0.5) / scale;
    const int start = std::max(static_cast<int>(center - support + 0.5), 0);
    const int stop = std::min(static_cast<int>(center + support + 0.5), srcSize);
    taps.first.push_back(start);
    taps.count.push_back(std::max(stop - start, 0));
    taps.offset.push_back(taps.weights.size());
    double sum = 0.0;
    std::vector<double> w;
    for (int j = start; j < stop; ++j) {
      // j + 0.5 is the input pixel's centre, and the distance is scaled back into kernel units
      // when shrinking.
      w.push_back(lanczos3((j - center + 0.5) * filterScale));
      sum += w.back();
    }
    // Normalised to sum to 1, so a flat colour stays flat even where the image edge cuts the
    // kernel short; a zero sum leaves every weight at zero.
    for (double v : w) taps.weights.push_back(static_cast<float>(sum != 0.0 ? v / sum : 0.0));
  }
  return taps;
}

LanczosScaler::LanczosScaler(int srcWidth, int srcHeight, int dstWidth, int dstHeight)
    : srcWidth_(srcWidth),
      srcHeight_(srcHeight),
      dstWidth_(dstWidth),
      dstHeight_(dstHeight),
      columns_(makeTaps(srcWidth, dstWidth)),
      rows_(makeTaps(srcHeight, dstHeight)) {}

std::vector<std::uint8_t> LanczosScaler::scaleToRgb(const std::uint8_t* src, int channels, bool flipRows) const {
  const auto dw = static_cast<std::size_t>(dstWidth_);
  // Across first: every input row to the output width, kept in floats.
  std::vector<float> across(dw * static_cast<std::size_t>(srcHeight_) * 3);
  for (int y = 0; y < srcHeight_; ++y) {
    const std::uint8_t* row = src + static_cast<std::size_t>(y) * static_cast<std::size_t>(srcWidth_) * channels;
    float* out = &across[static_cast<std::size_t>(y) * dw * 3];
    for (std::size_t x = 0; x < dw; ++x) {
      const float* w = &columns_.weights[columns_.offset[x]];
      const std::uint8_t* p = row + static_cast<std::size_t>(columns_.first[x]) * channels;
      float r = 0, g = 0, b = 0;
      for (std::int32_t k = 0; k < columns_.count[x]; ++k, p += channels) {
        r += w[k] * p[0];
        g += w[k] * p[1];
        b += w[k] * p[2];
      }
      out[x * 3] = r;
      out[x * 3 + 1] = g;
      out[x * 3 + 2] = b;
    }
  }
  // Then down every column.
  std::vector<std::uint8_t> result(dw * static_cast<std::size_t>(dstHeight_) * 3);
  // One row of sums is reused for every output row; each output row blends rows_.count[y] rows of
  // the float pass.
  std::vector<float> sums(dw * 3);
  for (int y = 0; y < dstHeight_; ++y) {
    std::fill(sums.begin(), sums.end(), 0.0f);
    const float* w = &rows_.weights[rows_.offset[static_cast<std::size_t>(y)]];
    for (std::int32_t k = 0; k < rows_.count[static_cast<std::size_t>(y)]; ++k) {
      const float* in = &across[static_cast<std::size_t>(rows_.first[static_cast<std::size_t>(y)] + k) * dw * 3];
      for (std::size_t i = 0; i < dw * 3; ++i) sums[i] += w[k] * in[i];
    }
    const int outRow = flipRows ? dstHeight_ - 1 - y : y;
    std::uint8_t* out = &result[static_cast<std::size_t>(outRow) * dw * 3];
    for (std::size_t i = 0; i < dw * 3; ++i) out[i] = toByte(sums[i]);
  }
  return result;
}

int thumbnailWidth(int width, int height) {
  if (width <= 0 || height <= 0) return 0;
  // For example, 1920x1080 gives 1920*240/1080 = 426.67, rounded to 427; a very tall frame still
  // gets at least one column.
  return std::max(1, static_cast<int>(std::lround(static_cast<double>(width) * kThumbnailHeight / height)));
}

std::vector<std::uint8_t> thumbnailPixels(const std::uint8_t* bottomUpRgba, int width, int height) {
  const int w = thumbnailWidth(width, height);
  if (w == 0) return {};
  const LanczosScaler scaler(width, height, w, kThumbnailHeight);
  return scaler.scaleToRgb(bottomUpRgba, 4, true);
}

bool encodeJpeg(const std::vector<std::uint8_t>& rgb, int width, int height, int quality,
                std::vector<std::uint8_t>& out) {
  // Cleared first, so a refused call never leaves earlier bytes behind.
  out.clear();
  if (width <= 0 || height <= 0 ||
      rgb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3) {
    return false;
  }
  // stb hands the encoded stream over in pieces, and each piece is appended to out.
  const auto append = [](void* context, void* data, int size) {
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes->insert(bytes->end(), p, p + size);
  };
  // An encoder that reports success but wrote nothing still counts as a failure.
  return stbi_write_jpg_to_func(append, &out, width, height, 3, rgb.data(), quality) != 0 && !out.empty();
}

bool readFrame(int width, int height, std::vector<std::uint8_t>& rgba) {
  rgba.clear();
  if (width <= 0 || height <= 0 || width > kMaxFrameSide || height > kMaxFrameSide) return false;
  if (!xt::gl.glReadPixels || !xt::gl.glFlush) return false;
  // Flushed so that the drawing commands issued before are sent before the pixels are read.
  xt::gl.glFlush();
  rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  // Rows of RGBA bytes are always a multiple of 4 long, so the default pack alignment
  // leaves no gaps.
  xt::gl.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  return true;
}

bool saveThumbnail(const std::string& path, int width, int height) {
  std::vector<std::uint8_t> frame;
  if (!readFrame(width, height, frame)) {
    gameLog("[ERROR] Thumbnail: no frame of %dx%d to read", width, height);
    return false;
  }
  const std::vector<std::uint8_t> rgb = thumbnailPixels(frame.data(), width, height);
  std::vector<std::uint8_t> jpeg;
  // The width is worked out the same way thumbnailPixels did, so it matches the buffer size that
  // encodeJpeg checks.
  if (!encodeJpeg(rgb, thumbnailWidth(width, height), kThumbnailHeight, kThumbnailQuality, jpeg) ||
      !writeFileAtomic(path, jpeg.data(), jpeg.size())) {
    gameLog("[ERROR] Thumbnail %s could not be written", path.c_str());
    return false;
  }
  return true;
}

}  // namespace editor
