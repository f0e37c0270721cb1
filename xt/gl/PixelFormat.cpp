/*
 * Describes each PixelFormat and converts pixels between formats. One table, indexed by the
 * format's code, gives every format its name, bits per pixel, compressed flag and upload format;
 * pixelFormatInfo, uploadFormat and imageSize read it through row. PixelConverter unpacks a block
 * of source pixels into RGBA8 in its scratch buffer and packs that block into the destination
 * format, so any readable format converts to any writable one. pixelFormatToGL maps a format to
 * its GL enums.
 */
#include "xt/gl/PixelFormat.h"

#include <algorithm>
#include <cstring>

#include "xt/gl/GLFunctions.h"

namespace xt {

namespace {

// One table entry: the description that pixelFormatInfo returns and the format that uploadFormat
// returns.
struct FormatRow {
  PixelFormatInfo info;
  PixelFormat upload;
};

// Entries must stay in the order of the PixelFormat codes, because row indexes this table by code
// directly.
const FormatRow kFormats[] = {
    {{"L8", 8, false}, PF_L8},
    {{"A8", 8, false}, PF_A8},
    {{"L8A8", 16, false}, PF_L8A8},
    {{"R5G6B5", 16, false}, PF_R5G6B5},
    {{"R4G4B4A4", 16, false}, PF_R4G4B4A4},
    {{"R5G5B5A1", 16, false}, PF_R5G5B5A1},
    {{"R8G8B8", 24, false}, PF_R8G8B8},
    {{"A8R8G8B8", 32, false}, PF_R8G8B8A8},
    {{"R8G8B8X8", 32, false}, PF_R8G8B8},
    {{"R8G8B8A8", 32, false}, PF_R8G8B8A8},
    {{"B8G8R8A8", 32, false}, PF_R8G8B8A8},
    {{"Depth16", 16, false}, PF_Depth16},
    {{"PVRTC2_RGB", 2, true}, PF_PVRTC2_RGB},
    {{"PVRTC2_RGBA", 2, true}, PF_PVRTC2_RGBA},
    {{"PVRTC4_RGB", 4, true}, PF_PVRTC4_RGB},
    {{"PVRTC4_RGBA", 4, true}, PF_PVRTC4_RGBA},
    {{"ETC1_RGB", 4, true}, PF_ETC1_RGB},
};

const FormatRow* row(PixelFormat format) {
  int32_t code = int32_t(format);
  // Codes outside the table, negative ones included, give null. The public lookups turn that into
  // an empty info, PF_None or a size of 0.
  if (code < 0 || code >= int32_t(sizeof kFormats / sizeof kFormats[0])) return nullptr;
  return &kFormats[code];
}

// Widens an n-bit channel to 8 bits by repeating its top bits, so full scale stays 255.
inline uint8_t widen(uint32_t value, int bits) {
  // A 5-bit 31 becomes 248 | 7 = 255, and a 5-bit 16 becomes 128 | 4 = 132.
  uint32_t v = value << (8 - bits);
  return uint8_t(v | (v >> bits));
}

// Two-byte values are little-endian.
inline uint16_t readU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline void writeU16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

// The formats unpack can read into RGBA8; Depth16 and the compressed formats are not among them.
bool canUnpack(PixelFormat f) {
  switch (f) {
    case PF_L8:
    case PF_A8:
    case PF_L8A8:
    case PF_R5G6B5:
    case PF_R4G4B4A4:
    case PF_R5G5B5A1:
    case PF_R8G8B8:
    case PF_A8R8G8B8:
    case PF_R8G8B8X8:
    case PF_R8G8B8A8:
    case PF_B8G8R8A8:
      return true;
    default:
      return false;
  }
}

// The formats pack can write. Unlike canUnpack, this list lacks B8G8R8A8, so that format can be a
// conversion's source but not its destination.
bool canPack(PixelFormat f) {
  switch (f) {
    case PF_L8:
    case PF_A8:
    case PF_L8A8:
    case PF_R5G6B5:
    case PF_R4G4B4A4:
    case PF_R5G5B5A1:
    case PF_R8G8B8:
    case PF_A8R8G8B8:
    case PF_R8G8B8X8:
    case PF_R8G8B8A8:
      return true;
    default:
      return false;
  }
}

// Expands n pixels of s into n RGBA8 pixels at d, reading 1, 2, 3 or 4 bytes per source pixel
// depending on the format.
void unpack(PixelFormat f, const uint8_t* s, int32_t n, uint8_t* d) {
  for (int32_t i = 0; i < n; ++i, d += 4) {
    switch (f) {
      case PF_L8:
        d[0] = d[1] = d[2] = s[i];
        d[3] = 255;
        break;
      case PF_A8:
        // Alpha-only pixels read as white with that alpha.
        d[0] = d[1] = d[2] = 255;
        d[3] = s[i];
        break;
      case PF_L8A8:
        d[0] = d[1] = d[2] = s[2 * i];
        d[3] = s[2 * i + 1];
        break;
      case PF_R5G6B5: {
        uint32_t v = readU16(s + 2 * i);
        d[0] = widen(v >> 11, 5);
        d[1] = widen((v >> 5) & 63, 6);
        d[2] = widen(v & 31, 5);
        d[3] = 255;
        break;
      }
      case PF_R4G4B4A4: {
        uint32_t v = readU16(s + 2 * i);
        d[0] = widen(v >> 12, 4);
        d[1] = widen((v >> 8) & 15, 4);
        d[2] = widen((v >> 4) & 15, 4);
        d[3] = widen(v & 15, 4);
        break;
      }
      case PF_R5G5B5A1: {
        // Red lies in the top five bits, then green, then blue. The lowest bit is alpha, which
        // becomes 0 or 255.
        uint32_t v = readU16(s + 2 * i);
        d[0] = widen(v >> 11, 5);
        d[1] = widen((v >> 6) & 31, 5);
        d[2] = widen((v >> 1) & 31, 5);
        d[3] = (v & 1) ? 255 : 0;
        break;
      }
      case PF_R8G8B8:
        d[0] = s[3 * i];
        d[1] = s[3 * i + 1];
        d[2] = s[3 * i + 2];
        d[3] = 255;
        break;
      case PF_A8R8G8B8:
        // The source holds alpha first, so each colour channel moves one byte down.
        d[0] = s[4 * i + 1];
        d[1] = s[4 * i + 2];
        d[2] = s[4 * i + 3];
        d[3] = s[4 * i];
        break;
      case PF_R8G8B8X8:
        d[0] = s[4 * i];
        d[1] = s[4 * i + 1];
        d[2] = s[4 * i + 2];
        d[3] = 255;
        break;
      case PF_R8G8B8A8:
        std::memcpy(d, s + 4 * i, 4);
        break;
      case PF_B8G8R8A8:
        d[0] = s[4 * i + 2];
        d[1] = s[4 * i + 1];
        d[2] = s[4 * i];
        d[3] = s[4 * i + 3];
        break;
      default:
        return;  // not readable: the scratch keeps what it held
    }
  }
}

// The reverse of unpack: takes n RGBA8 pixels from s and writes them at d in the format, dropping
// low bits when a channel narrows.
void pack(PixelFormat f, const uint8_t* s, int32_t n, uint8_t* d) {
  for (int32_t i = 0; i < n; ++i, s += 4) {
    const uint32_t r = s[0], g = s[1], b = s[2], a = s[3];
    switch (f) {
      case PF_L8:
        // Luminance is the mean of the three channels rounded to nearest: 10, 10 and 11 give (31 +
        // 2) / 3 = 11.
        d[i] = uint8_t((r + g + b + 2) / 3);
        break;
      case PF_A8:
        d[i] = uint8_t(a);
        break;
      case PF_L8A8:
        d[2 * i] = uint8_t((r + g + b + 2) / 3);
        d[2 * i + 1] = uint8_t(a);
        break;
      case PF_R5G6B5:
        writeU16(d + 2 * i, (r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
        break;
      case PF_R4G4B4A4:
        writeU16(d + 2 * i, (r >> 4) << 12 | (g >> 4) << 8 | (b >> 4) << 4 | a >> 4);
        break;
      case PF_R5G5B5A1:
        // Alpha keeps only its top bit, so 128 and above is opaque.
        writeU16(d + 2 * i, (r >> 3) << 11 | (g >> 3) << 6 | (b >> 3) << 1 | a >> 7);
        break;
      case PF_R8G8B8:
        d[3 * i] = uint8_t(r);
        d[3 * i + 1] = uint8_t(g);
        d[3 * i + 2] = uint8_t(b);
        break;
      case PF_A8R8G8B8:
        d[4 * i] = uint8_t(a);
        d[4 * i + 1] = uint8_t(r);
        d[4 * i + 2] = uint8_t(g);
        d[4 * i + 3] = uint8_t(b);
        break;
      case PF_R8G8B8X8:
        d[4 * i] = uint8_t(r);
        d[4 * i + 1] = uint8_t(g);
        d[4 * i + 2] = uint8_t(b);
        // The padding byte is always written as 255.
        d[4 * i + 3] = 255;
        break;
      case PF_R8G8B8A8:
        std::memcpy(d + 4 * i, s, 4);
        break;
      default:
        return;  // not writable: the destination is left alone
    }
  }
}

}  // namespace

PixelFormatInfo pixelFormatInfo(PixelFormat format) {
  const FormatRow* r = row(format);
  return r ? r->info : PixelFormatInfo{};
}

PixelFormat uploadFormat(PixelFormat format) {
  const FormatRow* r = row(format);
  return r ? r->upload : PF_None;
}

// Formats absent from this switch, A8R8G8B8, R8G8B8X8 and the compressed ones among them, give a
// value-initialised result.
GLPixelFormat pixelFormatToGL(PixelFormat format) {
  switch (format) {
    case PF_L8:
      return {GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE};
    case PF_A8:
      return {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE};
    case PF_L8A8:
      return {GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE};
    case PF_R5G6B5:
      return {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
    case PF_R4G4B4A4:
      return {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4};
    case PF_R5G5B5A1:
      return {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1};
    case PF_R8G8B8:
      return {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE};
    case PF_R8G8B8A8:
      return {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE};
    case PF_B8G8R8A8:
      return {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE};
    case PF_Depth16:
      return {GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT};
    default:
      return {};
  }
}

// Bytes in one image level, rounded up to whole bytes. An unknown format gives 0, and negative
// sides count as 0.
int64_t imageSize(int32_t width, int32_t height, PixelFormat format) {
  const FormatRow* r = row(format);
  if (!r) return 0;
  const int64_t w = std::max(width, 0);
  const int64_t h = std::max(height, 0);
  switch (format) {
    // Compressed sides are padded up to a minimum: 16x8 for PVRTC2, 8x8 for PVRTC4 and 4x4 for
    // ETC1. A 4x4 PVRTC4 image therefore takes (8 * 4 * 8 + 7) / 8 = 32 bytes.
    case PF_PVRTC2_RGB:
    case PF_PVRTC2_RGBA:
      return (std::max<int64_t>(w, 16) * 2 * std::max<int64_t>(h, 8) + 7) / 8;
    case PF_PVRTC4_RGB:
    case PF_PVRTC4_RGBA:
      return (std::max<int64_t>(w, 8) * 4 * std::max<int64_t>(h, 8) + 7) / 8;
    case PF_ETC1_RGB:
      return (std::max<int64_t>(w, 4) * 4 * std::max<int64_t>(h, 4) + 7) / 8;
    default:
      // For an uncompressed format, a 3x3 R5G6B5 image takes (9 * 16 + 7) / 8 = 18 bytes.
      return r->info.compressed ? 0 : (w * h * r->info.bitsPerPixel + 7) / 8;
  }
}

PixelConverter::PixelConverter(PixelFormat source, PixelFormat destination)
    : srcFormat(source), dstFormat(destination) {
  // For a source format that unpack cannot read, these 0xFF bytes are what gets packed.
  std::memset(scratch_, 0xFF, sizeof scratch_);
}

bool PixelConverter::canConvert(PixelFormat source, PixelFormat destination) {
  // Converting a format to itself is a plain copy, so any format in the table qualifies,
  // compressed ones included.
  if (source == destination) return row(source) != nullptr;
  return canUnpack(source) && canPack(destination);
}

void PixelConverter::convert(int32_t count, const void* source, void* destination) {
  if (count <= 0) return;
  const auto* s = static_cast<const uint8_t*>(source);
  auto* d = static_cast<uint8_t*>(destination);
  if (srcFormat == dstFormat) {
    // The byte count is count times bits per pixel over 8, computed in 64 bits. Copying a buffer
    // onto itself is skipped.
    if (s != d) std::memcpy(d, s, size_t(int64_t(count) * pixelFormatInfo(srcFormat).bitsPerPixel / 8));
    return;
  }
  const int64_t srcBits = pixelFormatInfo(srcFormat).bitsPerPixel;
  const int64_t dstBits = pixelFormatInfo(dstFormat).bitsPerPixel;
  // Works through the pixels a block at a time, so the RGBA8 scratch never holds more than
  // kBlockPixels pixels; the last block takes the remainder.
  for (int32_t done = 0; done < count; done += kBlockPixels) {
    const int32_t n = std::min(kBlockPixels, count - done);
    unpack(srcFormat, s, n, scratch_);
    pack(dstFormat, scratch_, n, d);
    // Each pointer advances by the bytes the block used on its side: 100 pixels are 200 bytes of
    // R5G6B5 and 400 bytes of R8G8B8A8.
    s += n * srcBits / 8;
    d += n * dstBits / 8;
  }
}

}  // namespace xt
