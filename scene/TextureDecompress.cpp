/*
 * Decodes PVRTC (2 or 4 bits per pixel) and ETC1 compressed textures into 8-bit RGBA images, four
 * bytes per pixel in row order. For PVRTC, PvrtcDecoder finds each 8-byte block through the
 * twiddled index, and decompressPVRTC blends the two colours of the four blocks around each pixel
 * bilinearly, then mixes them by the decoder's per-pixel modulation weight. For ETC1, each 8-byte
 * block decodes straight into a 4x4 patch of the output. Sizes that are not a multiple of four
 * decode through a padded scratch image.
 */
#include "scene/TextureDecompress.h"

#include <cstring>
#include <vector>

namespace {

// Reads four bytes as a little-endian word, whatever the host's byte order.
std::uint32_t loadWord(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// ---- PVRTC ----

struct PvrtcColour {
  int r, g, b, a;  // 5-bit channels, 4-bit alpha
};

// One 8-byte block: the modulation bits come from the first word, and both colours and the mode
// bit come from the second.
struct PvrtcBlock {
  PvrtcColour colourA, colourB;
  std::uint32_t modulation;
  bool modeBit;
};

// Copies the top bit into the new low bit so the range stays full: 15 becomes 31, 8 becomes 17, 0
// stays 0.
int widen4to5(int v) { return (v << 1) | (v >> 3); }

// Colour B fills the high half of the colour word. Bit 15 chooses opaque 5-5-5 with alpha 15, or a
// 3-bit alpha doubled (0..14) with 4-4-4 colour widened to 5 bits.
PvrtcColour unpackColourB(std::uint32_t word) {
  const std::uint32_t c = word >> 16;
  if (c & 0x8000u) return PvrtcColour{int((c >> 10) & 31), int((c >> 5) & 31), int(c & 31), 15};
  return PvrtcColour{widen4to5(int((c >> 8) & 15)), widen4to5(int((c >> 4) & 15)), widen4to5(int(c & 15)),
                     int((c >> 12) & 7) * 2};
}

// Works like colour B but with one bit less of blue, since bit 0 holds the mode bit: opaque is
// 5-5-4, translucent is 4-4-3.
PvrtcColour unpackColourA(std::uint32_t word) {
  const std::uint32_t c = word & 0xFFFFu;  // bit 0 is the mode bit
  if (c & 0x8000u) {
    const int blue4 = int((c >> 1) & 15);
    return PvrtcColour{int((c >> 10) & 31), int((c >> 5) & 31), widen4to5(blue4), 15};
  }
  const int blue3 = int((c >> 1) & 7);
  // The 3-bit blue is widened by repeating its top two bits: 7 becomes 28|3 = 31, and 4 becomes
  // 16|2 = 18.
  return PvrtcColour{widen4to5(int((c >> 8) & 15)), widen4to5(int((c >> 4) & 15)), (blue3 << 2) | (blue3 >> 1),
                     int((c >> 12) & 7) * 2};
}

// Interleaves the low bits of y (even positions) and x (odd positions) for as many bits as
// the smaller count needs; the rest of the larger coordinate goes above.
std::uint32_t twiddledBlockIndex(std::uint32_t x, std::uint32_t y, std::uint32_t countX, std::uint32_t countY) {
  std::uint32_t smaller = countX < countY ? countX : countY;
  std::uint32_t bits = 0;
  while ((2u << bits) <= smaller) ++bits;
  std::uint32_t index = 0;
  for (std::uint32_t k = 0; k < bits; ++k) {
    index |= ((y >> k) & 1u) << (2 * k);
    index |= ((x >> k) & 1u) << (2 * k + 1);
  }
  // Example: 4 by 2 blocks, block (3, 1). y gives bit 0 and x gives bit 1, so the index is 3. The
  // rest of x, which is 1, goes above to give 7, the last of 8 blocks.
  const std::uint32_t rest = countX > countY ? x >> bits : y >> bits;
  return index | rest << (2 * bits);
}

class PvrtcDecoder {
 public:
  PvrtcDecoder(const std::uint8_t* data, bool twoBit, int blocksX, int blocksY)
      : data_(data), twoBit_(twoBit), blocksX_(blocksX), blocksY_(blocksY) {
    blockW_ = twoBit ? 8 : 4;
  }

  PvrtcBlock block(int bx, int by) const {
    std::uint32_t index =
        twiddledBlockIndex(std::uint32_t(bx), std::uint32_t(by), std::uint32_t(blocksX_), std::uint32_t(blocksY_));
    // Grids that are not powers of two can give indices past the end: stay inside the data.
    index %= std::uint32_t(blocksX_ * blocksY_);
    // Each block is 8 bytes: the modulation word first, then the colour word at offset 4.
    const std::uint8_t* p = data_ + std::size_t(index) * 8;
    const std::uint32_t colour = loadWord(p + 4);
    return PvrtcBlock{unpackColourA(colour), unpackColourB(colour), loadWord(p), (colour & 1u) != 0};
  }

  // The modulation weight (0..8) of pixel (px, py) of the padded image, and whether it is
  // a punch-through pixel (alpha 0).
  int weight(int px, int py, bool& punchThrough) const {
    punchThrough = false;
    const int bx = px / blockW_, by = py / 4;
    const int x = px % blockW_, y = py % 4;
    const PvrtcBlock b = block(bx, by);
    static const int kWeights[4] = {0, 3, 5, 8};
    if (!twoBit_) {
      // 4-bit mode stores two bits per pixel, row by row over the 4x4 block.
      const int value = int((b.modulation >> (2 * (y * 4 + x))) & 3u);
      if (b.modeBit) {
        // With the mode bit set, both middle values mean half-way, and value 2 also makes the
        // pixel transparent.
        static const int kPunch[4] = {0, 4, 4, 8};
        punchThrough = value == 2;
        return kPunch[value];
      }
      return kWeights[value];
    }
    // 2-bit blocks are 8x4. Without the mode bit, each pixel has one bit that picks colour A or B
    // outright.
    if (!b.modeBit) return (b.modulation >> (y * 8 + x)) & 1u ? 8 : 0;
    // With the mode bit set, pixels where x+y is even are stored (16 of them, two bits each), and
    // the others are rebuilt from their neighbours.
    if (((x + y) & 1) == 0) return storedWeight(b, x, y);
    // Interpolated pixel: its neighbours are stored pixels (possibly of other blocks).
    const int mode = interpolationMode(b);
    const int w = blocksX_ * blockW_, h = blocksY_ * 4;
    auto at = [&](int nx, int ny) {
      // Neighbours wrap around the padded image, so edge pixels take stored values from the
      // opposite side.
      nx = (nx + w) % w;
      ny = (ny + h) % h;
      const PvrtcBlock nb = block(nx / blockW_, ny / 4);
      const int lx = nx % blockW_, ly = ny % 4;
      if (!nb.modeBit) return (nb.modulation >> (ly * 8 + lx)) & 1u ? 8 : 0;
      return storedWeight(nb, lx, ly);
    };
    // Example: neighbours weighing 0, 3, 5 and 8 give (16 + 2) / 4 = 4, the rounded mean.
    if (mode == 1) return (at(px - 1, py) + at(px + 1, py) + at(px, py - 1) + at(px, py + 1) + 2) / 4;
    if (mode == 2) return (at(px - 1, py) + at(px + 1, py) + 1) / 2;
    return (at(px, py - 1) + at(px, py + 1) + 1) / 2;
  }

 private:
  // In the interpolated 2-bit mode, bits 0 and 20 are flags; the values there use their
  // high bit twice.
  static std::uint32_t storedBits(const PvrtcBlock& b) {
    std::uint32_t bits = b.modulation;
    // When bit 0 is set, bit 20 is a flag, so slot 10 takes bit 21 for both its bits. Bit 0 is
    // replaced in every mode, so slot 0 reads only 00 or 11 (weight 0 or 8).
    if (bits & 1u) bits = (bits & ~(1u << 20)) | ((bits >> 21) & 1u) << 20;
    bits = (bits & ~1u) | ((bits >> 1) & 1u);
    return bits;
  }
  // 1: both neighbour pairs, 2: horizontal pair, 3: vertical pair.
  static int interpolationMode(const PvrtcBlock& b) {
    if ((b.modulation & 1u) == 0) return 1;
    return (b.modulation & (1u << 20)) ? 3 : 2;
  }
  static int storedWeight(const PvrtcBlock& b, int x, int y) {
    static const int kWeights[4] = {0, 3, 5, 8};
    // Example: (2, 0) is slot 1 and (1, 1) is slot 4, with four slots per row.
    const int slot = (y * 8 + x) / 2;  // the checkerboard's stored pixels in row order
    return kWeights[(storedBits(b) >> (2 * slot)) & 3u];
  }

  const std::uint8_t* data_;
  bool twoBit_;
  int blocksX_, blocksY_;
  int blockW_;
};

// Example in 4-bit mode: the corner weights sum to 16, so a full channel of 31 gives 496, and 248
// + 7 = 255. In 2-bit mode they sum to 32, so 992 also gives 248 + 7.
int widenInterpolated(int value, bool twoBit) {
  // value is a 5-bit channel times 16 (4-bit) or 32 (2-bit): back to 8 bits by copying
  // the top bits below.
  return twoBit ? (value >> 2) + (value >> 7) : (value >> 1) + (value >> 6);
}

// ---- ETC1 ----

const int kEtc1Modifiers[8][4] = {{2, 8, -2, -8},     {5, 17, -5, -17},   {9, 29, -9, -29},     {13, 42, -13, -42},
                                  {18, 60, -18, -60}, {24, 80, -24, -80}, {33, 106, -33, -106}, {47, 183, -47, -183}};

int clamp255(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

void storePixel(std::uint8_t* out, std::uint32_t argb) {
  // The decoded word is 0xAARRGGBB; memory order is R, G, B, A.
  out[0] = std::uint8_t(argb >> 16);
  out[1] = std::uint8_t(argb >> 8);
  out[2] = std::uint8_t(argb);
  out[3] = std::uint8_t(argb >> 24);
}

// Widens 5 bits to 8 by repeating the top three: 31 becomes 255, and 16 becomes 132.
int widen5(int v) { return (v << 3) | (v >> 2); }

void decodeEtc1Block(const std::uint8_t* block, std::uint8_t* out, int rowPixels) {
  // The first word is loaded little-endian, so its top byte is block[3]: flip is in bit 0,
  // differential in bit 1, and the two table numbers sit above them. The pixel indices are read
  // big-endian from bytes 4..7.
  const std::uint32_t first = loadWord(block);
  const std::uint32_t indices = std::uint32_t(block[4]) << 24 | std::uint32_t(block[5]) << 16 |
                                std::uint32_t(block[6]) << 8 | std::uint32_t(block[7]);
  const bool flip = (first >> 24) & 1u;
  const bool differential = (first >> 25) & 1u;
  const int table1 = int((first >> 29) & 7u), table2 = int((first >> 26) & 7u);
  int base[2][3];
  for (int c = 0; c < 3; ++c) {
    const int byte = block[c];
    if (differential) {
      const int value = byte >> 3;
      // Example in differential mode: byte 0xAE gives value 21 and delta 6, which reads as -2, so
      // the second subblock's channel is 19.
      int delta = byte & 7;
      if (delta >= 4) delta -= 8;
      // A sum outside 0..31 is not valid ETC1; keep it in range instead of reading garbage.
      const int second = (value + delta) & 31;
      base[0][c] = widen5(value);
      base[1][c] = widen5(second);
    } else {
      // Individual mode gives each subblock its own 4-bit channel; multiplying by 17 maps 15 to
      // 255.
      base[0][c] = (byte >> 4) * 17;
      base[1][c] = (byte & 15) * 17;
    }
  }
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      // Flip splits the block into top and bottom halves, otherwise into left and right. Subblock
      // 0 uses table1 and subblock 1 uses table2.
      const int sub = flip ? (y >= 2) : (x >= 2);
      const std::uint32_t pixel =
          etc1Pixel(base[sub][0], base[sub][1], base[sub][2], x, y, indices, sub ? table2 : table1);
      storePixel(out + (std::size_t(y) * rowPixels + x) * 4, pixel);
    }
  }
}

}  // namespace

bool isPowerOfTwo(std::uint32_t value) { return value != 0 && (value & (value - 1)) == 0; }

std::size_t pvrtcDataSize(int width, int height, bool twoBit) {
  if (width <= 0 || height <= 0) return 0;
  const int blockW = twoBit ? 8 : 4;
  // The grid is at least 2x2 blocks of 8 bytes each, so a 4x4 image in 4-bit mode still takes 32
  // bytes.
  const std::size_t bx = std::size_t(width / blockW < 2 ? 2 : width / blockW);
  const std::size_t by = std::size_t(height / 4 < 2 ? 2 : height / 4);
  return bx * by * 8;
}

void decompressPVRTC(const void* compressed, bool twoBit, int width, int height, std::uint8_t* outRgba) {
  if (width <= 0 || height <= 0) return;
  const int blockW = twoBit ? 8 : 4;
  const int blocksX = width / blockW < 2 ? 2 : width / blockW;
  const int blocksY = height / 4 < 2 ? 2 : height / 4;
  const PvrtcDecoder decoder(static_cast<const std::uint8_t*>(compressed), twoBit, blocksX, blocksY);
  const int paddedW = blocksX * blockW, paddedH = blocksY * 4;

  int cachedX = -1, cachedY = -1;
  PvrtcBlock corners[4] = {};  // filled from the first pixel on: no cached block matches yet
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Each block's colours sit at its centre; the four blocks around the pixel blend.
      const int gx = (x - blockW / 2 + paddedW) % paddedW;
      const int gy = (y - 2 + paddedH) % paddedH;
      const int bx0 = gx / blockW, by0 = gy / 4;
      const int u = gx % blockW, v = gy % 4;
      // Neighbouring pixels mostly share the same four corners, so the blocks are decoded again
      // only when bx0 or by0 changes.
      if (bx0 != cachedX || by0 != cachedY) {
        const int bx1 = (bx0 + 1) % blocksX, by1 = (by0 + 1) % blocksY;
        corners[0] = decoder.block(bx0, by0);
        corners[1] = decoder.block(bx1, by0);
        corners[2] = decoder.block(bx0, by1);
        corners[3] = decoder.block(bx1, by1);
        cachedX = bx0;
        cachedY = by0;
      }
      auto blend = [&](int PvrtcColour::*channel, bool useB, bool alpha) {
        int c[4];
        for (int k = 0; k < 4; ++k) {
          const PvrtcColour& colour = useB ? corners[k].colourB : corners[k].colourA;
          // Alpha is widened from 4 to 5 bits first, so it goes through the same 5-bit blending
          // and widening as the colours.
          c[k] = alpha ? widen4to5(colour.*channel) : colour.*channel;
        }
        const int value = (c[0] * (blockW - u) + c[1] * u) * (4 - v) + (c[2] * (blockW - u) + c[3] * u) * v;
        return widenInterpolated(value, twoBit);
      };
      int a[4], b[4];
      a[0] = blend(&PvrtcColour::r, false, false);
      a[1] = blend(&PvrtcColour::g, false, false);
      a[2] = blend(&PvrtcColour::b, false, false);
      a[3] = blend(&PvrtcColour::a, false, true);
      b[0] = blend(&PvrtcColour::r, true, false);
      b[1] = blend(&PvrtcColour::g, true, false);
      b[2] = blend(&PvrtcColour::b, true, false);
      b[3] = blend(&PvrtcColour::a, true, true);
      bool punchThrough = false;
      // The weight is looked up at the pixel's own position, wrapped to the padded size, not at
      // the shifted gx, gy.
      const int w = decoder.weight((x + paddedW) % paddedW, y % paddedH, punchThrough);
      std::uint8_t* out = outRgba + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
      // w runs from 0 (colour A) to 8 (colour B). With a = 100, b = 200 and w = 3, the channel is
      // (800 + 300) >> 3 = 137.
      for (int k = 0; k < 4; ++k) out[k] = std::uint8_t((8 * a[k] + (b[k] - a[k]) * w) >> 3);
      if (punchThrough) out[3] = 0;
    }
  }
}

std::uint32_t etc1Pixel(int red, int green, int blue, int x, int y, std::uint32_t pixelIndices, int table) {
  const int bit = x * 4 + y;  // pixel indices run down the columns
  // Each pixel's index has its high bit 16 places above its low bit. Indices 0 and 1 add the small
  // and large modifier; 2 and 3 subtract them.
  const int index = int((pixelIndices >> (bit + 16)) & 1u) << 1 | int((pixelIndices >> bit) & 1u);
  const int modifier = kEtc1Modifiers[table & 7][index];
  return 0xFF000000u | std::uint32_t(clamp255(red + modifier)) << 16 | std::uint32_t(clamp255(green + modifier)) << 8 |
         std::uint32_t(clamp255(blue + modifier));
}

std::size_t decodeETC1Blocks(const void* compressed, int width, int height, std::uint8_t* outRgba) {
  const auto* src = static_cast<const std::uint8_t*>(compressed);
  for (int by = 0; by < height / 4; ++by) {
    for (int bx = 0; bx < width / 4; ++bx) {
      decodeEtc1Block(src, outRgba + (std::size_t(by) * 4 * std::size_t(width) + std::size_t(bx) * 4) * 4, width);
      src += 8;
    }
  }
  // Returns the bytes read: 8 per 4x4 block, which is half a byte per pixel, so an 8x8 image gives
  // 32. Only whole blocks are decoded and counted.
  return std::size_t(width / 4 * 4) * std::size_t(height / 4 * 4) / 2;
}

std::size_t decompressETC1(const void* compressed, int width, int height, std::uint8_t* outRgba) {
  if (width <= 0 || height <= 0) return 0;
  // Example: 6x5 pads to 8x8. All four blocks decode into the scratch image, 5 rows of 6 pixels
  // are copied out, and the result is still 32 bytes read.
  const int paddedW = (width + 3) / 4 * 4, paddedH = (height + 3) / 4 * 4;
  if (paddedW == width && paddedH == height) return decodeETC1Blocks(compressed, width, height, outRgba);
  // Partial blocks decode whole into a scratch image; only the visible part is copied out.
  std::vector<std::uint8_t> scratch(std::size_t(paddedW) * std::size_t(paddedH) * 4);
  const std::size_t used = decodeETC1Blocks(compressed, paddedW, paddedH, scratch.data());
  for (int y = 0; y < height; ++y)
    std::memcpy(outRgba + std::size_t(y) * std::size_t(width) * 4, scratch.data() + std::size_t(y) * paddedW * 4,
                std::size_t(width) * 4);
  return used;
}
