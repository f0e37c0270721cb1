/*
 * Carries out the String class and the C-string helpers declared in String.h. Where a String's
 * text lives is decided by length_ alone: below kInlineSize it sits in storage_.chars, from
 * kInlineSize on storage_.heap points to a malloc block of length_ + 1 bytes, so length_ and
 * storage_ must change together. assign and resize build the new text before freeHeap releases the
 * old one, and freeHeap leaves an empty inline string. Searching and replacing go through strstr,
 * and replaced texts are assembled in an Array<char> before being moved in.
 */
#include "xt/String.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "xt/base/LcgRandom.h"

namespace xt {

namespace {

// Null counts as empty; a length of INT32_MAX or more throws bad_alloc so every length plus its
// NUL fits in int32_t.
int32_t boundedLength(const char* text) {
  if (!text) return 0;
  size_t n = std::strlen(text);
  if (n >= size_t(INT32_MAX)) throw std::bad_alloc();
  return int32_t(n);
}

}  // namespace

String::String() { storage_.chars[0] = '\0'; }

String::String(const char* text) {
  // Each constructor starts from a valid empty inline string, since assign and resize read c_str()
  // and call freeHeap on the current state.
  storage_.chars[0] = '\0';
  assign(text, boundedLength(text));
}

String::String(const char* first, const char* second) {
  storage_.chars[0] = '\0';
  int32_t a = boundedLength(first);
  int32_t b = boundedLength(second);
  // The sum is taken in 64 bits so two long texts cannot wrap to a small size.
  if (int64_t(a) + b >= INT32_MAX) throw std::bad_alloc();
  // resize zero-fills and terminates, so only the two copies remain to do.
  resize(a + b);
  if (a) std::memcpy(data(), first, size_t(a));
  if (b) std::memcpy(data() + a, second, size_t(b));
}

String::String(const char* chars, int32_t count) {
  storage_.chars[0] = '\0';
  // A null pointer gives the empty string whatever count says.
  assign(chars, chars ? count : 0);
}

String::String(const String& other) {
  storage_.chars[0] = '\0';
  assign(other.c_str(), other.length_);
}

String::String(String&& other) noexcept : length_(other.length_), storage_(other.storage_) {
  // The union was copied whole, so a heap pointer changes owner; resetting the source to empty
  // inline keeps its destructor from freeing the moved block.
  other.length_ = 0;
  other.storage_.chars[0] = '\0';
}

String& String::operator=(const String& other) {
  if (this != &other) assign(other.c_str(), other.length_);
  return *this;
}

String& String::operator=(String&& other) noexcept {
  if (this != &other) {
    // The old block is released before the other's storage is taken over.
    freeHeap();
    length_ = other.length_;
    storage_ = other.storage_;
    other.length_ = 0;
    other.storage_.chars[0] = '\0';
  }
  return *this;
}

String& String::operator=(const char* text) {
  // The text may point into this string, so copy it before letting go of the storage.
  String copy(text);
  *this = std::move(copy);
  return *this;
}

String::~String() { freeHeap(); }

void String::freeHeap() {
  if (onHeap()) std::free(storage_.heap);
  // length_ is zeroed with the free because onHeap() reads it; a stale length would make c_str()
  // treat inline bytes as a pointer.
  length_ = 0;
  storage_.chars[0] = '\0';
}

void String::assign(const char* chars, int32_t count) {
  if (count < 0) count = 0;
  // The cut is count >= kInlineSize: 15 characters stay inline, 16 go to the heap.
  if (count >= kInlineSize) {
    // The new block is filled before freeHeap, so chars may point into this string's own storage.
    char* block = static_cast<char*>(std::malloc(size_t(count) + 1));
    if (!block) throw std::bad_alloc();
    std::memcpy(block, chars, size_t(count));
    block[count] = '\0';
    freeHeap();
    storage_.heap = block;
  } else {
    // Inline text passes through tmp because freeHeap overwrites storage_.chars[0], and chars may
    // lie in those bytes or in the block being freed.
    char tmp[kInlineSize];
    if (count) std::memcpy(tmp, chars, size_t(count));
    freeHeap();
    if (count) std::memcpy(storage_.chars, tmp, size_t(count));
    storage_.chars[count] = '\0';
  }
  length_ = count;
}

void String::resize(int32_t n) {
  if (n < 0) n = 0;
  if (n == length_) return;
  // keep is how many old characters survive; e.g. 20 down to 5 keeps 5 and moves the text inline.
  int32_t keep = n < length_ ? n : length_;
  if (n >= kInlineSize) {
    char* block = static_cast<char*>(std::malloc(size_t(n) + 1));
    if (!block) throw std::bad_alloc();
    std::memcpy(block, c_str(), size_t(keep));
    // Zeroing runs through index n, clearing the new characters and writing the terminator.
    std::memset(block + keep, 0, size_t(n - keep) + 1);
    freeHeap();
    storage_.heap = block;
  } else {
    char tmp[kInlineSize] = {};
    std::memcpy(tmp, c_str(), size_t(keep));
    freeHeap();
    // The whole zero-filled tmp is copied, so every byte from keep to the end of the inline area,
    // the terminator at n among them, is zero.
    std::memcpy(storage_.chars, tmp, sizeof tmp);
  }
  length_ = n;
}

bool String::startsWith(const char* prefix) const { return xt::startsWith(c_str(), prefix); }

bool String::endsWith(const char* suffix) const { return xt::endsWith(c_str(), suffix); }

int32_t String::find(const char* needle) const {
  if (!needle) return -1;
  // strstr stops at the first NUL, so text after an embedded NUL is never searched.
  const char* hit = std::strstr(c_str(), needle);
  return hit ? int32_t(hit - c_str()) : -1;
}

int32_t String::rfind(const char* needle) const {
  if (!needle) return -1;
  const char* text = c_str();
  int32_t last = -1;
  int32_t from = 0;
  // Each search restarts one past the last hit, so overlaps count: "aaa" searched for "aa" hits 0
  // then 1 and answers 1; an empty needle answers length_.
  while (from <= length_) {
    const char* hit = std::strstr(text + from, needle);
    if (!hit) break;
    last = int32_t(hit - text);
    from = last + 1;
  }
  return last;
}

bool String::contains(const char* needle) const { return find(needle) != -1; }

void String::replace(const char* from, const char* to) {
  if (!from) return;
  int32_t at = find(from);
  if (at < 0) return;
  Array<char> built;
  int32_t fromLength = boundedLength(from);
  // Room for the result and a terminator is reserved in one step, counting a null to as length 0.
  if (!built.reserve(length_ + boundedLength(to) - fromLength + 1)) throw std::bad_alloc();
  // The result is the text before the match, then to, then everything after the match.
  String prefix(c_str(), at);
  built.appendText(prefix.c_str());
  built.appendText(to);
  built.appendText(c_str() + at + fromLength);
  *this = String(built.data(), built.count());
}

void String::replaceAll(const char* from, const char* to) {
  // One pass from left to right: text put in by a replacement is never searched again,
  // so a replacement that contains the searched text still ends.
  if (!from || !*from) return;
  // An empty from is refused above because pos would advance by 0 and the same hit would repeat
  // forever.
  int32_t fromLength = boundedLength(from);
  const char* text = c_str();
  Array<char> built;
  bool changed = false;
  int32_t pos = 0;
  while (true) {
    // text stays valid through the loop because this string is not changed until the final
    // assignment.
    const char* hit = std::strstr(text + pos, from);
    if (!hit) break;
    int32_t at = int32_t(hit - text);
    String piece(text + pos, at - pos);
    if (!built.appendText(piece.c_str()) || !built.appendText(to)) throw std::bad_alloc();
    // Searching resumes after the match; e.g. "aXa" with "a" -> "aa" hits 0 and 2 and yields
    // "aaXaa".
    pos = at + fromLength;
    changed = true;
  }
  // Without a match the string keeps its storage untouched.
  if (!changed) return;
  if (!built.appendText(text + pos)) throw std::bad_alloc();
  *this = String(built.data(), built.count());
}

Array<String> String::split(const char* delimiters) const {
  Array<String> parts;
  const char* text = c_str();
  int32_t start = 0;
  // Consecutive delimiters give empty parts, a trailing delimiter adds none and an empty string
  // gives no parts: "a,,b," split on "," gives "a", "", "b".
  while (text[start] != '\0') {
    // A null delimiter set matches nothing, so the whole text becomes one part.
    int32_t end = start;
    while (text[end] != '\0' && !charInSet(delimiters, text[end])) ++end;
    if (!parts.append(String(text + start, end - start))) throw std::bad_alloc();
    if (text[end] == '\0') break;
    start = end + 1;
  }
  return parts;
}

void String::format(const char* fmt, ...) {
  va_list args;
  // The argument list is walked once by formatV, then released here.
  va_start(args, fmt);
  formatV(fmt, args);
  va_end(args);
}

void String::formatV(const char* fmt, va_list args) {
  char buffer[kFormatBufferSize];
  // vsnprintf truncates to the buffer and terminates; a null fmt gives the empty text.
  int n = std::vsnprintf(buffer, sizeof buffer, fmt ? fmt : "", args);
  // A negative answer is an output error; the string then becomes empty.
  if (n < 0) buffer[0] = '\0';
  *this = String(buffer);
}

String String::formatted(const char* fmt, ...) {
  String s;
  va_list args;
  va_start(args, fmt);
  s.formatV(fmt, args);
  va_end(args);
  return s;
}

bool String::operator==(const String& other) const {
  // Lengths are compared first and the bytes with memcmp, so embedded NULs take part.
  return length_ == other.length_ && std::memcmp(c_str(), other.c_str(), size_t(length_)) == 0;
}

// strcmp stops at the first NUL, and a null text compares as empty.
bool String::operator==(const char* text) const { return std::strcmp(c_str(), text ? text : "") == 0; }

void deleteStringArray(String*& strings) {
  delete[] strings;
  // Nulling the reference makes a second call delete null, which does nothing.
  strings = nullptr;
}

bool stringEquals(const char* a, const char* b) {
  // Two nulls are equal; one null equals nothing, not even "".
  if (!a || !b) return a == b;
  return std::strcmp(a, b) == 0;
}

bool startsWith(const char* text, const char* prefix) {
  // A null prefix, like an empty one, matches any text.
  if (!prefix) return true;
  if (!text) text = "";
  size_t n = std::strlen(prefix);
  return std::strncmp(text, prefix, n) == 0;
}

bool endsWith(const char* text, const char* suffix) {
  if (!text) text = "";
  // A null suffix counts as empty and so always matches.
  if (!suffix) suffix = "";
  size_t t = std::strlen(text);
  size_t s = std::strlen(suffix);
  if (s > t) return false;
  return std::memcmp(text + (t - s), suffix, s) == 0;
}

bool containsText(const char* text, const char* part) {
  // Either pointer null gives false, even when both are.
  if (!text || !part) return false;
  return std::strstr(text, part) != nullptr;
}

bool charInSet(const char* set, char c) {
  // Without the NUL check strchr would find the set's own terminator and report every set as
  // holding '\0'.
  if (c == '\0' || !set) return false;
  return std::strchr(set, c) != nullptr;
}

uint32_t crc32String(const char* text) {
  uint32_t crc = 0;
  // A null text is passed as zero bytes, from the same starting crc of 0.
  if (!text) return crc32Update(nullptr, 0, &crc);
  return crc32Update(reinterpret_cast<const uint8_t*>(text), uint32_t(std::strlen(text)), &crc);
}

}  // namespace xt
