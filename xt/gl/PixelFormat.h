#pragma once
// Pixel formats: what each takes in memory, what it is turned into before upload, which GL
// formats carry it, how many bytes a level of it holds, and the converter that moves rows
// between formats through RGBA8.
#include <cstdint>

namespace xt {

// Pixel formats by code; 18 (the file's own format) and 19 (none) are markers. Bytes in a
// pixel follow the name from the lowest address (R8G8B8A8 is R, G, B, A); a 16-bit format
// is one little-endian u16 with the first-named channel in the highest bits.
enum PixelFormat : int32_t {
  PF_L8 = 0,
  PF_A8 = 1,
  PF_L8A8 = 2,
  PF_R5G6B5 = 3,
  PF_R4G4B4A4 = 4,
  PF_R5G5B5A1 = 5,
  PF_R8G8B8 = 6,
  PF_A8R8G8B8 = 7,
  PF_R8G8B8X8 = 8,
  PF_R8G8B8A8 = 9,
  PF_B8G8R8A8 = 10,
  PF_Depth16 = 11,
  PF_PVRTC2_RGB = 12,
  PF_PVRTC2_RGBA = 13,
  PF_PVRTC4_RGB = 14,
  PF_PVRTC4_RGBA = 15,
  PF_ETC1_RGB = 16,
  PF_FromFile = 18,
  PF_None = 19,
};

struct PixelFormatInfo {
  const char* name = "";
  int32_t bitsPerPixel = 0;
  bool compressed = false;
};

// The name, bits per pixel and compressed flag; an empty record for markers and unknown codes.
PixelFormatInfo pixelFormatInfo(PixelFormat format);

// The format the data is turned into before it reaches GL (A8R8G8B8 and B8G8R8A8 become
// R8G8B8A8, R8G8B8X8 becomes R8G8B8); PF_None for markers and unknown codes.
PixelFormat uploadFormat(PixelFormat format);

// The GL internal format, format and type that carry a pixel format; all 0 when this GL
// has none for it. Desktop GL has no PVRTC or ETC1 formats, so those are all 0.
struct GLPixelFormat {
  uint32_t internalFormat = 0;
  uint32_t format = 0;
  uint32_t type = 0;
};
GLPixelFormat pixelFormatToGL(PixelFormat format);

// Bytes of one level of w x h pixels. Block-compressed levels never drop below their block
// minimum (PVRTC2 16 x 8, PVRTC4 8 x 8, ETC1 4 x 4). 0 for markers and unknown codes.
int64_t imageSize(int32_t width, int32_t height, PixelFormat format);

// Moves pixels between formats, 256 at a time through RGBA8. Formats it cannot read
// (Depth16, the compressed ones) leave the scratch block as it was; formats it cannot
// write leave the destination untouched. Loaders ask canConvert first.
class PixelConverter {
 public:
  static constexpr int32_t kBlockPixels = 256;

  PixelConverter(PixelFormat source, PixelFormat destination);

  // True when the source can be read and the destination written (or both are the same).
  static bool canConvert(PixelFormat source, PixelFormat destination);

  void convert(int32_t count, const void* source, void* destination);

  PixelFormat srcFormat;
  PixelFormat dstFormat;

 private:
  uint8_t scratch_[kBlockPixels * 4];
};

}  // namespace xt
