/*
 * Bounded copy, append, compare and search helpers over C strings, built on the strlcpy-style
 * truncation that FixedStringN relies on, plus two malloc-owned buffers whose reallocation reports
 * failure instead of throwing.
 */
#include "xt/base/FixedString.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <new>

std::size_t copyTruncating(char* dst, const char* src, std::size_t size) {
  const std::size_t srcLen = std::strlen(src);
  if (size > 0) {
    // With size 4 and "hello", "hel" is stored and 5 returned; a result of size or more tells the
    // caller the text was cut.
    const std::size_t n = srcLen < size - 1 ? srcLen : size - 1;
    std::memcpy(dst, src, n);
    dst[n] = '\0';
  }
  return srcLen;
}

std::size_t appendTruncating(char* dst, const char* src, std::size_t size) {
  const std::size_t srcLen = std::strlen(src);
  std::size_t dstLen = 0;
  while (dstLen < size && dst[dstLen] != '\0') ++dstLen;
  if (dstLen == size) return size + srcLen;  // no NUL within size: nothing to append to
  // With dst "ab", size 5 and src "cdef", room is 2: "abcd" is stored and 6 returned.
  const std::size_t room = size - dstLen - 1;
  const std::size_t n = srcLen < room ? srcLen : room;
  std::memcpy(dst + dstLen, src, n);
  dst[dstLen + n] = '\0';
  return dstLen + srcLen;
}

std::size_t safeStrlen(const char* text) { return text ? std::strlen(text) : 0; }

std::size_t assignBounded(const char* src, std::size_t srcLength, char* dst, std::size_t n) {
  if (!src || !dst || srcLength == 0 || srcLength > n) return 0;
  // dst holds n + 1 bytes and srcLength is at most n, so this copy is never cut.
  copyTruncating(dst, src, n + 1);
  return srcLength;
}

std::size_t appendBounded(const char* src, std::size_t srcLength, char* dst, std::size_t n) {
  if (!dst || n == 0) return 0;
  if (src && srcLength > 0 && srcLength <= n) return appendTruncating(dst, src, n + 1);
  // A refused source leaves dst as it was, and dst must already be terminated for this length.
  return std::strlen(dst);
}

int intToString(int value, char* buffer, std::size_t size) {
  // 17 bytes hold any int with room to spare; smaller buffers are refused outright.
  if (!buffer || size < 17) return 0;
  std::snprintf(buffer, size, "%d", value);
  return 1;
}

bool stringsEqual(const char* a, const char* b) {
  if (!a || !b) return a == b;
  return std::strcmp(a, b) == 0;
}

int compareNoCase(const char* a, const char* b) {
  // Comparing through the terminator keeps "level" and "level2" apart: a prefix is not
  // the same name.
  for (;; ++a, ++b) {
    const int ca = std::tolower(static_cast<unsigned char>(*a));
    const int cb = std::tolower(static_cast<unsigned char>(*b));
    // "Level" against "level2" matches until 0 meets '2' and returns -50.
    if (ca != cb) return ca - cb;
    if (ca == 0) return 0;
  }
}

bool stringsEqualNoCase(const char* a, const char* b) {
  if (!a || !b) return a == b;
  return compareNoCase(a, b) == 0;
}

const char* findSubstring(const char* text, const char* part) {
  if (!text || !part) return nullptr;
  return std::strstr(text, part);
}

ByteArray::~ByteArray() { std::free(data); }

bool ByteArray::reallocate(std::uint32_t n) {
  // The old bytes go first, so a failed allocation leaves nothing held.
  std::free(data);
  data = nullptr;
  size = 0;
  if (n == 0) return true;
  data = static_cast<std::uint8_t*>(std::malloc(n));
  if (!data) return false;
  size = n;
  return true;
}

bool ByteArray::resize(std::uint32_t n) {
  // The new block is had before the old one is freed, so failure changes nothing; for n = 0 a
  // 1-byte block is taken and then freed.
  auto* fresh = static_cast<std::uint8_t*>(std::malloc(n ? n : 1));
  if (!fresh) return false;
  const std::uint32_t keep = size < n ? size : n;
  if (keep) std::memcpy(fresh, data, keep);
  std::free(data);
  data = n ? fresh : nullptr;
  if (!n) std::free(fresh);
  size = n;
  return true;
}

Vec2Array::~Vec2Array() { std::free(data); }

bool Vec2Array::reallocate(std::uint32_t n) {
  if (n == 0) {
    std::free(data);
    data = nullptr;
    count = 0;
    return true;
  }
  const std::uint64_t bytes = static_cast<std::uint64_t>(n) * sizeof(Vec2Point);
  // Refuses counts from 0x20000000 up, whose byte size reaches 2^32.
  if (bytes > 0xffffffffu) return false;
  auto* fresh = static_cast<Vec2Point*>(std::malloc(static_cast<std::size_t>(bytes)));
  if (!fresh) return false;
  std::free(data);
  data = fresh;
  count = n;
  return true;
}

std::string formatted(const char* format, std::int32_t value) {
  char text[128];
  // The format must take exactly one int conversion.
  std::snprintf(text, sizeof text, format, static_cast<int>(value));
  return text;
}
