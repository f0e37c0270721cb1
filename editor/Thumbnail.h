#pragma once
// The level thumbnail: the frame on screen read back through the GL layer at the drawable
// size, scaled to 240 pixels high with its aspect kept (Lanczos-3), turned right side up
// (GL rows run bottom-up) and written as a JPEG of quality 90.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace editor {

inline constexpr int kThumbnailHeight = 240;
inline constexpr int kThumbnailQuality = 90;

// A separable Lanczos-3 resampler from one size to another. The weights of every output
// column and row are worked out once, when the scaler is made; scaling is then only sums.
class LanczosScaler {
 public:
  LanczosScaler(int srcWidth, int srcHeight, int dstWidth, int dstHeight);
  // `src` is srcWidth x srcHeight pixels of `channels` bytes each (the first three are
  // used), rows in the given order; the result is dstWidth x dstHeight RGB, rows in the
  // same order, or in the opposite order when flipRows is set.
  std::vector<std::uint8_t> scaleToRgb(const std::uint8_t* src, int channels, bool flipRows) const;

  int dstWidth() const { return dstWidth_; }
  int dstHeight() const { return dstHeight_; }

 private:
  // For each output position: the first input position and the weights from there on.
  struct Taps {
    std::vector<std::int32_t> first;
    std::vector<std::int32_t> count;
    std::vector<std::size_t> offset;
    std::vector<float> weights;
  };
  static Taps makeTaps(int srcSize, int dstSize);

  int srcWidth_, srcHeight_, dstWidth_, dstHeight_;
  Taps columns_, rows_;
};

// The width of a thumbnail of a w x h frame: the aspect kept at 240 pixels high.
int thumbnailWidth(int width, int height);

// A w x h RGBA frame, bottom row first as GL reads it, made into the thumbnail's RGB
// pixels (thumbnailWidth x 240, top row first). Empty for a size of no pixels.
std::vector<std::uint8_t> thumbnailPixels(const std::uint8_t* bottomUpRgba, int width, int height);

// RGB pixels as a JPEG file image; false when the encoder fails.
[[nodiscard]] bool encodeJpeg(const std::vector<std::uint8_t>& rgb, int width, int height, int quality,
                              std::vector<std::uint8_t>& out);

// Reads the w x h frame of the bound frame buffer through the GL dispatch table (after
// flushing it), bottom row first; false without GL or for a size out of reason.
[[nodiscard]] bool readFrame(int width, int height, std::vector<std::uint8_t>& rgba);

// The whole thumbnail of the current frame written atomically to `path`.
[[nodiscard]] bool saveThumbnail(const std::string& path, int width, int height);

}  // namespace editor
