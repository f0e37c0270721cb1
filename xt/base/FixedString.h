#pragma once
// Fixed-capacity texts of the game layer, the bounded C-string functions under them, and
// two small owned buffers used by the level loader.
//
// A FixedStringN<N> holds at most N characters plus the terminating NUL, and its `length`.
// The game's default form is `FixedString` (128 characters); 256 and 512 hold screen texts
// and paths; 60, 25 and 10 are the short fields of the preferences file.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// strlcpy contract: copies at most size-1 characters and terminates when size > 0;
// returns the length of src.
std::size_t copyTruncating(char* dst, const char* src, std::size_t size);
// strlcat contract: appends while the whole stays below size bytes and terminates; returns
// the length the whole would have had.
std::size_t appendTruncating(char* dst, const char* src, std::size_t size);
// Length of text; 0 for null.
std::size_t safeStrlen(const char* text);
// Copies src when 0 < srcLength <= n (dst holds n+1 bytes) and returns srcLength; otherwise
// returns 0 and leaves dst untouched.
std::size_t assignBounded(const char* src, std::size_t srcLength, char* dst, std::size_t n);
// Appends src when 0 < srcLength <= n, cut where dst fills; returns the length the whole
// would have had. Otherwise returns dst's current length (0 for a null dst or n = 0).
std::size_t appendBounded(const char* src, std::size_t srcLength, char* dst, std::size_t n);
// Writes value with "%d" when the buffer holds at least 17 bytes and answers 1; else 0.
int intToString(int value, char* buffer, std::size_t size);
// format with its one integer filled in ("level_%d.zip", 7): the keys and file names that
// carry an id or an index. Texts longer than 127 characters are cut.
std::string formatted(const char* format, std::int32_t value);
// Null-safe equality: two nulls are equal, a null and a text are not.
bool stringsEqual(const char* a, const char* b);
// ASCII case-insensitive comparison; the difference of the first differing pair of
// lower-cased characters. The terminator takes part, so a text sorts before its extensions.
int compareNoCase(const char* a, const char* b);
bool stringsEqualNoCase(const char* a, const char* b);
// First occurrence of part in text, or null.
const char* findSubstring(const char* text, const char* part);

template <int N>
struct FixedStringN {
  static_assert(N > 0, "a fixed string holds at least one character");
  static constexpr int kCapacity = N;

  char text[N + 1];
  std::int32_t length;

  FixedStringN() : length(0) { text[0] = '\0'; }
  explicit FixedStringN(const char* source) : length(0) {
    text[0] = '\0';
    assign(source);
  }

  // Copies source whole, or leaves the text empty when it is null, empty or too long:
  // a name is never silently cut. Returns the new length.
  int assign(const char* source) {
    length = static_cast<std::int32_t>(assignBounded(source, safeStrlen(source), text, N));
    if (length == 0) text[0] = '\0';
    return length;
  }

  // Appends source, cut where the text fills up. A source longer than the whole capacity is
  // refused and the text left as it was. Returns the new length.
  int append(const char* source) {
    appendBounded(source, safeStrlen(source), text, N);
    length = static_cast<std::int32_t>(std::strlen(text));
    return length;
  }

  // Replaces the first occurrence of `from` by `to`; false (and unchanged) when either is
  // empty, `from` does not occur, or the result would not fit.
  bool replace(const char* from, const char* to) {
    if (!from || !to || !*from || !*to) return false;
    char* at = std::strstr(text, from);
    if (!at) return false;
    const int fromLen = static_cast<int>(std::strlen(from));
    const int toLen = static_cast<int>(std::strlen(to));
    const int d = toLen - fromLen;
    if (length + d > N) return false;
    char* tail = at + fromLen;
    const int tailBytes = static_cast<int>(text + length - tail) + 1;  // with the NUL
    std::memmove(tail + d, tail, static_cast<std::size_t>(tailBytes));
    std::memcpy(at, to, static_cast<std::size_t>(toLen));
    length += d;
    return true;
  }

  const char* c_str() const { return text; }
  bool empty() const { return length == 0; }
};

using FixedString = FixedStringN<128>;

// A run of owned bytes.
struct ByteArray {
  std::uint8_t* data = nullptr;
  std::uint32_t size = 0;

  ByteArray() = default;
  ByteArray(const ByteArray&) = delete;
  ByteArray& operator=(const ByteArray&) = delete;
  ~ByteArray();

  // Drops the old bytes and holds n new, uninitialised ones (none for n = 0). False, with
  // nothing held, when the memory cannot be had.
  bool reallocate(std::uint32_t n);
  // Keeps the first min(size, n) bytes; on allocation failure nothing changes (false).
  bool resize(std::uint32_t n);
};

// One point of a Vec2Array: 8 bytes.
struct Vec2Point {
  float x;
  float y;
};

// A run of owned 2D points.
struct Vec2Array {
  Vec2Point* data = nullptr;
  std::uint32_t count = 0;

  Vec2Array() = default;
  Vec2Array(const Vec2Array&) = delete;
  Vec2Array& operator=(const Vec2Array&) = delete;
  ~Vec2Array();

  // Drops the old points and holds n new, uninitialised ones (none for n = 0). A count
  // whose byte size does not fit 32 bits, or memory that cannot be had, is refused: false,
  // and the old points are kept.
  bool reallocate(std::uint32_t n);
};
