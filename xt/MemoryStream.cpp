/*
 * Implements streams over memory. The input stream reads a borrowed buffer and clips each read to
 * its end; the output stream grows an owned byte array so each write fits at its offset.
 */
#include "xt/MemoryStream.h"

#include <cstring>

namespace xt {

namespace {

const String& memoryName() {
  static const String name("<memory>");
  return name;
}

}  // namespace

// A null pointer or a size of zero or less counts as empty, so every read answers 0.
MemoryInStream::MemoryInStream(const void* data, int32_t size)
    : data_(static_cast<const uint8_t*>(data)), dataSize_(data && size > 0 ? size : 0) {}

const String& MemoryInStream::name() const { return memoryName(); }

int32_t MemoryInStream::readAt(void* destination, int64_t offset, int32_t count) {
  if (offset < 0 || offset >= dataSize_ || count <= 0) return 0;
  int64_t left = dataSize_ - offset;
  // Reads are clipped at the end: size 10, offset 8, count 5 copies 2 bytes and answers 2.
  int32_t n = left < count ? int32_t(left) : count;
  std::memcpy(destination, data_ + offset, size_t(n));
  return n;
}

MemoryOutStream::MemoryOutStream(int32_t initialCapacity) {
  if (initialCapacity > 0) bytes_.reserve(initialCapacity);
}

MemoryOutStream::~MemoryOutStream() { flush(); }

const String& MemoryOutStream::name() const { return memoryName(); }

bool MemoryOutStream::writeAt(const void* source, int64_t offset, int32_t count) {
  if (count <= 0) return true;
  // The end of the write must fit in int32_t before it is narrowed on the next line.
  if (offset < 0 || offset + count > INT32_MAX) return false;
  int32_t end = int32_t(offset + count);
  // The array grows only when the write reaches past its current end; a failed resize answers
  // false with nothing copied.
  if (end > bytes_.count() && !bytes_.resize(end)) return false;
  std::memcpy(bytes_.data() + offset, source, size_t(count));
  return true;
}

const Array<uint8_t>& MemoryOutStream::bytes() {
  flush();
  return bytes_;
}

}  // namespace xt
