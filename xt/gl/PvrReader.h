#pragma once
// Texture readers: a header that says the size, format and levels, then the levels read
// into caller memory, converted on the way. TextureReaderPVR reads PVR version 3 files.
#include <cstdint>

#include "xt/gl/PixelFormat.h"

namespace xt {

class InStream;

class TextureReader {
 public:
  virtual ~TextureReader() = default;
  virtual int32_t width() const = 0;
  virtual int32_t height() const = 0;
  virtual PixelFormat format() const = 0;
  virtual int32_t mipCount() const = 0;
  // levels holds 6 faces x 13 level pointers, face-major (face f, level l at f x 13 + l).
  // Each level of each face is read into its pointer, converted from format() to the
  // converter's destination; a null pointer skips that face's data.
  virtual void readLevel(void* const* levels, PixelConverter& converter) = 0;
};

// PVR version 3: a 52-byte little-endian header (flags, pixel format, channel type, height,
// width, face count, mip count, metadata size ...), the metadata, then for each level
// from the largest and each face that level's imageSize() bytes.
//
// The header is checked before anything is believed: unknown formats, compressed formats
// this GL cannot draw, face counts other than 1 and 6, more than 13 levels, sides of 0 or
// above kMaxSize, and files shorter than their levels are refused with xt::IOException.
class TextureReaderPVR : public TextureReader {
 public:
  static constexpr int32_t kHeaderSize = 52;
  static constexpr int32_t kMaxLevels = 13;
  static constexpr int32_t kMaxFaces = 6;
  static constexpr int32_t kMaxSize = 8192;

  // Reads and checks the header at the stream's current position. The stream is not
  // owned and must outlive the reader.
  explicit TextureReaderPVR(InStream& stream);

  int32_t width() const override { return width_; }
  int32_t height() const override { return height_; }
  PixelFormat format() const override { return format_; }
  int32_t mipCount() const override { return mipCount_; }
  // Throws xt::IOException when the data ends early, and xt::Exception when the
  // converter does not read this file's format or cannot write its destination.
  void readLevel(void* const* levels, PixelConverter& converter) override;

  int32_t faceCount() const { return faceCount_; }
  uint32_t flags() const { return flags_; }
  int64_t dataOffset() const { return dataOffset_; }
  // Bytes of one face's levels, were they in the given format.
  int64_t faceBytes(PixelFormat levelFormat) const;

  // The engine format of a PVR pixel format and channel type; PF_None when unknown.
  static PixelFormat mapFormat(uint64_t pixelFormat, uint32_t channelType);

 private:
  InStream& stream_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  PixelFormat format_ = PF_None;
  int32_t mipCount_ = 1;
  int64_t dataOffset_ = 0;
  uint32_t flags_ = 0;
  int32_t faceCount_ = 1;
};

}  // namespace xt
