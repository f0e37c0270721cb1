/*
 * Reads a PVR version 3 texture header, refuses what cannot be used, and later streams its levels
 * into caller memory. The constructor decodes the little-endian header fields, maps the pixel
 * format through mapFormat, and checks faces, levels, size and file length, so readLevel can trust
 * every size it computes. readLevel seeks to the data and goes level by level, each level's faces
 * in turn. It reads straight into the destination when no conversion is needed, and otherwise
 * through a scratch buffer and the converter.
 */
#include "xt/gl/PvrReader.h"

#include <memory>

#include "xt/Exception.h"
#include "xt/Stream.h"
#include "xt/gl/Texture.h"

namespace xt {

namespace {

// Little-endian, whatever the host byte order.
inline uint32_t u32At(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Channel letters and bit counts, first channel in the lowest byte.
constexpr uint32_t letters(const char* s) {
  uint32_t v = 0;
  for (int i = 0; s[i]; ++i) v |= uint32_t(uint8_t(s[i])) << (8 * i);
  return v;
}
// Packs one bit count per byte, first channel lowest: bits(5, 6, 5) is 0x050605.
constexpr uint32_t bits(uint32_t a, uint32_t b = 0, uint32_t c = 0, uint32_t d = 0) {
  return a | b << 8 | c << 16 | d << 24;
}

struct ChannelFormat {
  uint32_t channelType;
  uint32_t letters;
  uint32_t bits;
  PixelFormat format;
};

constexpr uint32_t kUnsignedShortNormalised = 4;
constexpr uint32_t kUnsignedByteNormalised = 0;

const ChannelFormat kChannelFormats[] = {
    {kUnsignedShortNormalised, letters("rgb"), bits(5, 6, 5), PF_R5G6B5},
    {kUnsignedShortNormalised, letters("rgba"), bits(5, 5, 5, 1), PF_R5G5B5A1},
    {kUnsignedShortNormalised, letters("rgba"), bits(4, 4, 4, 4), PF_R4G4B4A4},
    {kUnsignedByteNormalised, letters("rgba"), bits(8, 8, 8, 8), PF_R8G8B8A8},
    {kUnsignedByteNormalised, letters("rgb"), bits(8, 8, 8), PF_R8G8B8},
    {kUnsignedByteNormalised, letters("a"), bits(8), PF_A8},
    {kUnsignedByteNormalised, letters("l"), bits(8), PF_L8},
    {kUnsignedByteNormalised, letters("la"), bits(8, 8), PF_L8A8},
};

[[noreturn]] void refuse(const InStream& stream, const String& reason) {
  throw IOException(String::formatted("%s: unusable PVR texture (%s)", stream.name().c_str(), reason.c_str()));
}

}  // namespace

PixelFormat TextureReaderPVR::mapFormat(uint64_t pixelFormat, uint32_t channelType) {
  const uint32_t low = uint32_t(pixelFormat);
  const uint32_t high = uint32_t(pixelFormat >> 32);
  // A zero high word means the low word is a compressed-format code, and only these five codes are
  // taken; otherwise low holds the channel letters and high their bit counts.
  if (high == 0) {
    switch (low) {
      case 0:
        return PF_PVRTC2_RGB;
      case 1:
        return PF_PVRTC2_RGBA;
      case 2:
        return PF_PVRTC4_RGB;
      case 3:
        return PF_PVRTC4_RGBA;
      case 6:
        return PF_ETC1_RGB;
      default:
        return PF_None;
    }
  }
  // The channel type must match too, so 8-bit RGBA stored as unsigned short is refused.
  for (const ChannelFormat& f : kChannelFormats) {
    if (f.channelType == channelType && f.letters == low && f.bits == high) return f.format;
  }
  return PF_None;
}

TextureReaderPVR::TextureReaderPVR(InStream& stream) : stream_(stream) {
  // dataOffset_ is counted from here, so the header need not be at the start of the stream.
  const int64_t start = stream.tell();
  uint8_t h[kHeaderSize];
  if (stream.read(h, kHeaderSize) != kHeaderSize) refuse(stream, "header cut short");

  flags_ = u32At(h + 4);
  const uint64_t pixelFormat = uint64_t(u32At(h + 8)) | uint64_t(u32At(h + 12)) << 32;
  const uint32_t channelType = u32At(h + 20);
  const uint32_t fileHeight = u32At(h + 24);
  const uint32_t fileWidth = u32At(h + 28);
  const uint32_t faces = u32At(h + 40);
  const uint32_t mips = u32At(h + 44);
  const uint32_t metadataSize = u32At(h + 48);

  format_ = mapFormat(pixelFormat, channelType);
  if (format_ == PF_None) refuse(stream, "unknown pixel format");
  // Formats this GL cannot carry, such as PVRTC and ETC1 on desktop GL, are refused now rather
  // than at upload.
  if (pixelFormatToGL(format_).internalFormat == 0) {
    refuse(stream, String::formatted("no GL format for %s", pixelFormatInfo(format_).name));
  }
  if (faces != 1 && faces != 6) refuse(stream, String::formatted("%u faces", unsigned(faces)));
  if (mips > uint32_t(kMaxLevels)) refuse(stream, String::formatted("%u mip levels", unsigned(mips)));
  if (fileWidth < 1 || fileHeight < 1 || fileWidth > uint32_t(kMaxSize) || fileHeight > uint32_t(kMaxSize)) {
    refuse(stream, String::formatted("size %u x %u", unsigned(fileWidth), unsigned(fileHeight)));
  }
  width_ = int32_t(fileWidth);
  height_ = int32_t(fileHeight);
  faceCount_ = int32_t(faces);
  // A mip count of 0 reads as one level.
  mipCount_ = mips < 1 ? 1 : int32_t(mips);
  dataOffset_ = start + kHeaderSize + int64_t(metadataSize);

  // Every level must be in the file before anything is allocated for it.
  const int64_t size = stream.size();
  // The offset is checked first so that size - dataOffset_ is never negative, and the product is
  // compared against that difference instead of being added to the offset.
  if (dataOffset_ > size || int64_t(faceCount_) * faceBytes(format_) > size - dataOffset_) {
    refuse(stream, "data shorter than its levels");
  }
}

int64_t TextureReaderPVR::faceBytes(PixelFormat levelFormat) const {
  int64_t total = 0;
  // Sums imageSize over every level, each at mipExtent of the full size.
  for (int32_t i = 0; i < mipCount_; ++i) total += imageSize(mipExtent(width_, i), mipExtent(height_, i), levelFormat);
  return total;
}

void TextureReaderPVR::readLevel(void* const* levels, PixelConverter& converter) {
  // The converter must read exactly this file's format; any other source format would misread the
  // bytes.
  if (converter.srcFormat != format_ || !PixelConverter::canConvert(converter.srcFormat, converter.dstFormat)) {
    throw Exception(String::formatted("TextureReaderPVR::readLevel: cannot convert %s to %s",
                                      pixelFormatInfo(converter.srcFormat).name,
                                      pixelFormatInfo(converter.dstFormat).name));
  }
  if (!stream_.seek(dataOffset_, kSeekStart)) refuse(stream_, "data shorter than its levels");
  const bool direct = converter.srcFormat == converter.dstFormat;
  std::unique_ptr<uint8_t[]> scratch;
  // One scratch buffer, sized for the full width and height in the file's format, serves every
  // level.
  if (!direct) scratch = std::make_unique_for_overwrite<uint8_t[]>(size_t(imageSize(width_, height_, format_)));

  for (int32_t i = 0; i < mipCount_; ++i) {
    const int32_t w = mipExtent(width_, i);
    const int32_t h = mipExtent(height_, i);
    const int64_t size = imageSize(w, h, format_);
    for (int32_t f = 0; f < faceCount_; ++f) {
      // Face-major with 13 slots per face: face 2, level 1 is slot 27.
      void* destination = levels[f * kMaxLevels + i];
      if (!destination) {
        // Skipped data is seeked over so the stream stays on the next level's bytes.
        if (!stream_.seek(stream_.tell() + size, kSeekStart)) refuse(stream_, "data shorter than its levels");
        continue;
      }
      void* target = direct ? destination : scratch.get();
      // The size fits int32: the constructor's limits cap one level of 8192 x 8192 at 32 bits per
      // pixel at 268435456 bytes.
      if (stream_.read(target, int32_t(size)) != int32_t(size)) refuse(stream_, "data shorter than its levels");
      if (!direct) converter.convert(w * h, scratch.get(), destination);
    }
  }
}

}  // namespace xt
