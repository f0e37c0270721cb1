#pragma once
// The engine's buffered, random-access byte streams. Every multi-byte value is
// little-endian whatever the machine. Files and memory implement readAt / writeAt;
// everything else works byte by byte on a 1024-byte buffer.

#include <cstdint>

#include "xt/String.h"

namespace xt {

enum SeekOrigin : int { kSeekStart = 0, kSeekCurrent = 1, kSeekEnd = 2 };

class InStream {
 public:
  static constexpr int32_t kBufferSize = 1024;
  // readCString stops after this many bytes without a NUL.
  static constexpr int32_t kMaxCStringLength = 512;

  InStream() = default;
  InStream(const InStream&) = delete;
  InStream& operator=(const InStream&) = delete;
  virtual ~InStream() = default;

  virtual const String& name() const = 0;
  virtual bool ok() const { return true; }
  virtual int64_t size() const = 0;
  virtual void close() = 0;
  // Reads up to count bytes at offset; answers the number read.
  virtual int32_t readAt(void* destination, int64_t offset, int32_t count) = 0;

  int64_t tell() const { return bufferStart_ + bufferPos_; }
  // False for another origin, a negative target or one beyond size(); the buffer is
  // emptied either way.
  bool seek(int64_t offset, int origin);

  int readByte();  // 0-255, or -1 at the end
  int32_t read(void* destination, int32_t count);

  // Typed reads do not fail at the end: each missing byte counts as -1 at its place,
  // so readU32 with nothing left gives 0xFFFFFFFF and readBool gives true.
  bool readBool();
  int8_t readI8();
  uint8_t readU8();
  int16_t readI16();
  uint16_t readU16();
  int32_t readI32();
  uint32_t readU32();
  int64_t readI64();
  uint64_t readU64();
  float readF32();
  void readVec2(float* out);  // 2 floats
  void readVec3(float* out);  // 3 floats
  void readVec4(float* out);  // 4 floats

  // A 32-bit length, then that many bytes. The length is bounded by the bytes left,
  // so a damaged file cannot ask for a huge block; a negative length reads nothing.
  String readString();
  // Bytes up to a NUL (consumed, not kept), at most kMaxCStringLength of them.
  // Throws IOException "end-of-file when reading string" when the stream ends first.
  String readCString();
  // The whole stream from offset 0, leaving the position where it was. Only bytes
  // actually read are handed out.
  String readAllText();

 private:
  uint64_t readLittleEndian(int bytes);
  bool refill();

  uint8_t buffer_[kBufferSize];
  int32_t bufferPos_ = 0;
  int32_t bufferLength_ = 0;
  int64_t bufferStart_ = 0;
  int64_t nextReadPos_ = 0;
};

// Output streams remember the first failed write: write(), flush(), close() and ok()
// then answer false, so a full disk is not taken for success.
class OutStream {
 public:
  static constexpr int32_t kBufferSize = 1024;

  OutStream() = default;
  OutStream(const OutStream&) = delete;
  OutStream& operator=(const OutStream&) = delete;
  // Derived classes write the buffer in their own destructors (writeAt is theirs).
  virtual ~OutStream() = default;

  virtual const String& name() const = 0;
  // False once a write has failed.
  virtual bool ok() const { return !failed_; }
  // Writes the buffer and finishes the stream; false when anything failed.
  virtual bool close() = 0;
  // Writes count bytes at offset; true when all were written.
  virtual bool writeAt(const void* source, int64_t offset, int32_t count) = 0;

  int64_t tell() const { return bufferStart_ + bufferLength_; }
  int64_t size() const;
  // Writes the buffer first; false for another origin, a negative target or one beyond
  // the furthest offset written.
  bool seek(int64_t offset, int origin);
  // Hands the waiting bytes to writeAt; false when this or an earlier write failed.
  bool flush();

  bool write(const void* source, int32_t count);
  bool writeBool(bool v);
  bool writeI8(int8_t v);
  bool writeU8(uint8_t v);
  bool writeI16(int16_t v);
  bool writeU16(uint16_t v);
  bool writeI32(int32_t v);
  bool writeU32(uint32_t v);
  bool writeI64(int64_t v);
  bool writeU64(uint64_t v);
  bool writeF32(float v);
  bool writeVec2(const float* v);
  bool writeVec3(const float* v);
  bool writeVec4(const float* v);
  bool writeString(const String& s);    // 32-bit length, then the characters
  bool writeCString(const char* text);  // the characters and the NUL

 protected:
  // For derived classes whose own finishing step (fclose) fails.
  void markFailed() { failed_ = true; }

 private:
  bool writeLittleEndian(uint64_t v, int bytes);
  void putByte(uint8_t b);

  uint8_t buffer_[kBufferSize];
  int32_t bufferLength_ = 0;
  int64_t bufferStart_ = 0;
  int64_t end_ = 0;
  bool failed_ = false;
};

// Reads one line at a time: up to a line feed (consumed, not stored), dropping carriage
// returns, at most size-1 characters (a longer line goes on as the next one). True only
// when at least one character was stored, so an empty line and the end both give false.
class LineReader {
 public:
  explicit LineReader(InStream* stream) : stream_(stream) {}
  bool readLine(char* buffer, int32_t size);

 private:
  InStream* stream_;
};

// Moves the rest of in to out in 1024-byte blocks; false when a write failed.
bool copyStream(InStream& in, OutStream& out);

}  // namespace xt
