#pragma once
// The engine's own string: short texts (up to 15 characters) live inline, longer
// ones in an owned heap block. Plus the plain C-string predicates the engine uses.

#include <cstdarg>
#include <cstdint>

#include "xt/Array.h"

namespace xt {

class String {
 public:
  // Texts shorter than this live inside the object.
  static constexpr int32_t kInlineSize = 16;
  // String::format works through a buffer of this many bytes.
  static constexpr int32_t kFormatBufferSize = 1024;

  String();
  String(const char* text);                       // null gives the empty string
  String(const char* first, const char* second);  // concatenation
  String(const char* chars, int32_t count);       // count bytes, then a NUL
  String(const String& other);
  String(String&& other) noexcept;
  String& operator=(const String& other);
  String& operator=(String&& other) noexcept;
  String& operator=(const char* text);
  ~String();

  int32_t length() const { return length_; }
  bool empty() const { return length_ == 0; }
  bool onHeap() const { return length_ >= kInlineSize; }
  const char* c_str() const { return onHeap() ? storage_.heap : storage_.chars; }
  const char* data() const { return c_str(); }
  char* data() { return onHeap() ? storage_.heap : storage_.chars; }
  char operator[](int32_t i) const { return c_str()[i]; }
  char& operator[](int32_t i) { return data()[i]; }

  // Makes room for n characters and terminates at n; the first min(old, n)
  // characters are kept, any new ones are zero.
  void resize(int32_t n);

  bool startsWith(const char* prefix) const;
  bool endsWith(const char* suffix) const;
  int32_t find(const char* needle) const;   // -1 when absent
  int32_t rfind(const char* needle) const;  // last occurrence, overlaps count; -1 when absent
  bool contains(const char* needle) const;
  void replace(const char* from, const char* to);     // first occurrence only
  void replaceAll(const char* from, const char* to);  // one forward pass
  Array<String> split(const char* delimiters) const;

  // Becomes the formatted text (at most kFormatBufferSize - 1 characters).
  void format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  void formatV(const char* fmt, va_list args);
  // The same, as a new string.
  static String formatted(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

  bool operator==(const String& other) const;
  bool operator==(const char* text) const;

 private:
  void assign(const char* chars, int32_t count);
  void freeHeap();

  int32_t length_ = 0;
  union {
    char chars[kInlineSize];
    char* heap;
  } storage_;
};

// Frees a block of strings made with new[] and nulls the pointer.
void deleteStringArray(String*& strings);

// C-string predicates.
bool stringEquals(const char* a, const char* b);  // strcmp == 0
bool startsWith(const char* text, const char* prefix);
bool endsWith(const char* text, const char* suffix);
bool containsText(const char* text, const char* part);
bool charInSet(const char* set, char c);  // the NUL is never in the set

// CRC-32 of a text's characters: the standard CRC-32 ("abc" -> 0x352441C2).
uint32_t crc32String(const char* text);

}  // namespace xt
