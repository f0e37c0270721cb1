#include "server/JpegCheck.h"

namespace levelserver {

namespace {

std::uint32_t be16(const std::string& b, std::size_t at) {
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) << 8) | static_cast<unsigned char>(b[at + 1]);
}

// The frame headers: SOF0..SOF15 but for DHT (C4), JPG (C8) and DAC (CC).
bool isFrameHeader(unsigned char marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

}  // namespace

std::optional<JpegSize> jpegSize(const std::string& bytes, const JpegBounds& bounds, std::string& why) {
  if (bytes.size() < 4 || static_cast<unsigned char>(bytes[0]) != 0xFF ||
      static_cast<unsigned char>(bytes[1]) != 0xD8) {
    why = "no JPEG start of image";
    return std::nullopt;
  }
  std::size_t at = 2;
  for (;;) {
    // Markers may be padded with extra 0xFF bytes.
    if (at >= bytes.size() || static_cast<unsigned char>(bytes[at]) != 0xFF) {
      why = "no JPEG marker where one belongs";
      return std::nullopt;
    }
    while (at < bytes.size() && static_cast<unsigned char>(bytes[at]) == 0xFF) ++at;
    if (at >= bytes.size()) break;
    const unsigned char marker = static_cast<unsigned char>(bytes[at++]);
    // Markers without a length: the restart markers and TEM; the end of image or a scan
    // before any frame header ends the search.
    if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) continue;
    if (marker == 0xD9 || marker == 0xDA || marker == 0x00 || marker == 0xD8) break;
    if (at + 2 > bytes.size()) break;
    const std::uint32_t length = be16(bytes, at);
    if (length < 2 || at + length > bytes.size()) break;
    if (isFrameHeader(marker)) {
      // Precision, height, width, component count.
      if (length < 8) break;
      JpegSize size{be16(bytes, at + 5), be16(bytes, at + 3)};
      const unsigned components = static_cast<unsigned char>(bytes[at + 7]);
      if (size.width == 0 || size.height == 0 || (components != 1 && components != 3 && components != 4) ||
          length != 8 + 3 * components) {
        why = "a JPEG frame header that names no picture";
        return std::nullopt;
      }
      if (size.width > bounds.maxSide || size.height > bounds.maxSide ||
          std::uint64_t{size.width} * size.height > bounds.maxPixels) {
        why = "a JPEG picture beyond " + std::to_string(bounds.maxSide) + " pixels a side or " +
              std::to_string(bounds.maxPixels) + " pixels";
        return std::nullopt;
      }
      return size;
    }
    at += length;
  }
  why = "no JPEG frame header";
  return std::nullopt;
}

}  // namespace levelserver
