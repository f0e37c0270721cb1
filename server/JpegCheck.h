#pragma once
// Whether a thumbnail is a JPEG image of a sane size: its markers are walked from the start
// of image to the frame header, which names the width and height. Nothing is decoded; a
// file that is no JPEG (HTML, a script, a zip) or names a picture beyond the bounds is
// refused before it is stored and served back as image/jpeg.
#include <cstdint>
#include <optional>
#include <string>

namespace levelserver {

struct JpegBounds {
  std::uint32_t maxSide = 4096;                  // pixels, either side
  std::uint64_t maxPixels = 4ull * 1024 * 1024;  // width times height
};

struct JpegSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The picture's size, or nothing with the reason in `why`.
std::optional<JpegSize> jpegSize(const std::string& bytes, const JpegBounds& bounds, std::string& why);

}  // namespace levelserver
