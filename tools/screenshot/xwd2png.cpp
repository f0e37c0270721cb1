// Turns an X window dump (xwd -root -silent) of the running game into a PNG, and can check
// the picture as the screenshot tool does. The real binary has no way to write its own
// frames, so its whole-game test takes them from the display.
//
//   rv_xwd2png IN.xwd OUT.png [--picture] [--sky THEME] [--shaded-sky THEME]
//     --picture    fail when the picture is a plain screen
//     --sky THEME  fail unless the band along the top shows that theme's sky
//     --shaded-sky THEME  the same for a sky darkened by the pause screen: by its hue
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/screenshot/Capture.h"
#include "tools/screenshot/SkyCheck.h"

namespace {

std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) | (std::uint32_t(b[at + 2]) << 8) |
         std::uint32_t(b[at + 3]);
}

int shift(std::uint32_t mask) {
  int s = 0;
  while (mask && !(mask & 1u)) {
    mask >>= 1;
    ++s;
  }
  return s;
}

// Only what a true-colour dump of 32 bits a pixel holds; anything else is refused.
bool readXwd(const std::string& path, shot::Image& out, std::string& why) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() < 100) {
    why = "too short for a dump";
    return false;
  }
  const std::uint32_t headerSize = be32(b, 0), version = be32(b, 4), format = be32(b, 8);
  const std::uint32_t width = be32(b, 16), height = be32(b, 20), byteOrder = be32(b, 28);
  const std::uint32_t bitsPerPixel = be32(b, 44), bytesPerLine = be32(b, 48);
  const std::uint32_t redMask = be32(b, 56), greenMask = be32(b, 60), blueMask = be32(b, 64);
  const std::uint32_t colours = be32(b, 76);
  if (version != 7 || format != 2 || bitsPerPixel != 32 || width == 0 || height == 0 || width > 16384 ||
      height > 16384 || bytesPerLine < width * 4 || colours > 65536) {
    why = "not a 32-bit true-colour dump";
    return false;
  }
  const std::uint64_t start = std::uint64_t(headerSize) + std::uint64_t(colours) * 12;
  if (start + std::uint64_t(bytesPerLine) * height > b.size()) {
    why = "pixels cut short";
    return false;
  }
  out.width = int(width);
  out.height = int(height);
  out.rgba.assign(std::size_t(width) * height * 4, 255);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::size_t at = std::size_t(start) + std::size_t(y) * bytesPerLine + std::size_t(x) * 4;
      const std::uint32_t p = byteOrder == 0 ? (std::uint32_t(b[at]) | (std::uint32_t(b[at + 1]) << 8) |
                                                (std::uint32_t(b[at + 2]) << 16) | (std::uint32_t(b[at + 3]) << 24))
                                             : be32(b, at);
      std::uint8_t* o = out.rgba.data() + (std::size_t(y) * width + x) * 4;
      o[0] = std::uint8_t((p & redMask) >> shift(redMask));
      o[1] = std::uint8_t((p & greenMask) >> shift(greenMask));
      o[2] = std::uint8_t((p & blueMask) >> shift(blueMask));
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: rv_xwd2png IN.xwd OUT.png [--picture] [--sky THEME] [--shaded-sky THEME]\n");
    return 2;
  }
  shot::Image image;
  std::string why;
  if (!readXwd(argv[1], image, why)) {
    std::printf("FAIL: %s: %s\n", argv[1], why.c_str());
    return 1;
  }
  int failures = 0;
  if (!shot::writePng(argv[2], image)) {
    std::printf("FAIL: could not write %s\n", argv[2]);
    ++failures;
  }
  for (int i = 3; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--picture") {
      const int n = shot::distinctColours(image);
      std::printf("%s: %d colours in %s\n", n > 50 ? "ok" : "FAIL", n, argv[2]);
      failures += n > 50 ? 0 : 1;
    } else if ((a == "--sky" || a == "--shaded-sky") && i + 1 < argc) {
      const int theme = std::atoi(argv[++i]);
      const shot::SkyVerdict v = a == "--sky" ? shot::checkSky(image, theme) : shot::checkShadedSky(image, theme);
      std::printf("%s: %s\n", v.ok ? "ok" : "FAIL", v.detail.c_str());
      failures += v.ok ? 0 : 1;
    }
  }
  return failures == 0 ? 0 : 1;
}
