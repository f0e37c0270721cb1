/*
 * Implements CToolString as a malloc'd, NUL-terminated character buffer tracked by a length and a
 * capacity, where the capacity counts the terminator. A string of length L therefore needs a
 * capacity of at least L + 1. Writes go through assign and append with a count; these clip the
 * count by max_size, grow the buffer to exactly the new size when it is too small, and copy with
 * memmove so the source may lie inside the string itself. Operations that take a position clamp
 * positions and counts to the text instead of failing. Searches, comparisons and the path helpers
 * only read the buffer; toLower, resize, erase and swap edit it in place.
 */
#include "scene/ToolString.h"

#include <cstdlib>
#include <cstring>

namespace {

// A null text counts as empty; the strlen result is narrowed to 32 bits.
std::uint32_t textLength(const char* text) { return text ? static_cast<std::uint32_t>(std::strlen(text)) : 0; }

// Characters available from a position, never past the end.
std::uint32_t remainingFrom(std::uint32_t length, std::uint32_t position) {
  // Length 5 with position 3 gives 2; position 7 gives 0 rather than a wrapped count.
  return position < length ? length - position : 0;
}

std::uint32_t minCount(std::uint32_t a, std::uint32_t b) { return a < b ? a : b; }

// Characters that still fit after `length` without passing max_size(), so that a length
// plus its NUL never wraps the 32-bit counters; longer requests are cut to this.
std::uint32_t roomAfter(std::uint32_t length) {
  // With max_size 0x7fffffff and a length of 0x7ffffffe, only one more character fits.
  return length < CToolString::max_size() ? CToolString::max_size() - length : 0;
}

bool inSetOf(const char* set, std::uint32_t n, char ch) {
  for (std::uint32_t i = 0; i < n; ++i)
    if (set[i] == ch) return true;
  return false;
}

// Signed byte comparison of the common part, then the shorter side sorts first.
int countedCompare(const char* a, std::uint32_t na, const char* b, std::uint32_t nb) {
  const std::uint32_t common = minCount(na, nb);
  for (std::uint32_t i = 0; i < common; ++i) {
    // Bytes are compared as signed, so a byte of 0xE9 sorts before 'a'.
    const signed char ca = static_cast<signed char>(a[i]);
    const signed char cb = static_cast<signed char>(b[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  // "ab" against "abc" has an equal common part, so the shorter "ab" gives -1.
  if (na == nb) return 0;
  return na < nb ? -1 : 1;
}

// Capacity 1 covers the terminator alone, so even an empty string owns a real buffer and c_str
// never returns null.
char* allocateEmpty() {
  char* p = static_cast<char*>(std::malloc(1));
  p[0] = '\0';
  return p;
}

}  // namespace

CToolString::CToolString() : data_(allocateEmpty()), length_(0), capacity_(1) {}

// These constructors start from the null, zero-capacity default members, so the first assign
// always allocates, and freeing the null pointer does nothing. A count of npos means measure with
// strlen; any other count is taken as given, so the text may hold NULs.
CToolString::CToolString(const char* text, std::uint32_t count) {
  assign(text, count == npos ? textLength(text) : count);
}

CToolString::CToolString(const CToolString& other, std::uint32_t position, std::uint32_t count) {
  assign(other, position, count);
}

CToolString::CToolString(std::uint32_t count, char ch) { assign(count, ch); }

CToolString::CToolString(char ch) { assign(&ch, 1); }

CToolString::~CToolString() { std::free(data_); }

CToolString& CToolString::assign(const char* chars, std::uint32_t n) {
  n = minCount(n, roomAfter(0));
  // capacity_ <= n means there is no room for n characters plus the NUL: with capacity 5 (four
  // characters), assigning five allocates 6 bytes.
  if (capacity_ <= n) {
    // The old buffer is freed only after the move, so a part of this string may be assigned.
    char* fresh = static_cast<char*>(std::malloc(static_cast<std::size_t>(n) + 1));
    if (n) std::memmove(fresh, chars, n);
    fresh[n] = '\0';
    std::free(data_);
    data_ = fresh;
    capacity_ = n + 1;
  } else {
    // memmove rather than memcpy, since chars may point into data_ itself.
    if (n) std::memmove(data_, chars, n);
    data_[n] = '\0';
  }
  length_ = n;
  return *this;
}

CToolString& CToolString::assign(const char* text) { return assign(text, textLength(text)); }

CToolString& CToolString::assign(const CToolString& other) { return assign(other.data_, other.length_); }

CToolString& CToolString::assign(const CToolString& other, std::uint32_t position, std::uint32_t count) {
  const std::uint32_t available = remainingFrom(other.length_, position);
  const std::uint32_t n = minCount(count, available);
  // A zero count passes a literal "", so no pointer beyond other's end is formed when the position
  // is out of range.
  return assign(n ? other.data_ + position : "", n);
}

CToolString& CToolString::assign(std::uint32_t n, char ch) {
  n = minCount(n, roomAfter(0));
  // Unlike the character-copy form, this frees the old buffer first, since no source lies in it;
  // the old contents are not kept.
  if (capacity_ <= n) {
    std::free(data_);
    data_ = static_cast<char*>(std::malloc(static_cast<std::size_t>(n) + 1));
    capacity_ = n + 1;
  }
  std::memset(data_, ch, n);
  data_[n] = '\0';
  length_ = n;
  return *this;
}

CToolString& CToolString::operator=(const char* text) { return assign(text); }
CToolString& CToolString::operator=(const CToolString& other) { return assign(other); }
CToolString& CToolString::operator=(char ch) { return assign(&ch, 1); }

CToolString& CToolString::append(const char* chars, std::uint32_t n) {
  // The clip keeps length_ + n within max_size, so total + 1 never wraps the 32-bit counters.
  n = minCount(n, roomAfter(length_));
  const std::uint32_t total = length_ + n;
  // Growth is exactly total + 1 bytes, so repeated one-character appends copy the whole string
  // each time the capacity runs out.
  if (capacity_ < total + 1) {
    char* fresh = static_cast<char*>(std::malloc(static_cast<std::size_t>(total) + 1));
    if (length_) std::memcpy(fresh, data_, length_);
    if (n) std::memmove(fresh + length_, chars, n);
    fresh[total] = '\0';
    std::free(data_);  // only now: the appended characters may have come from it
    data_ = fresh;
    capacity_ = total + 1;
  } else {
    if (n) std::memmove(data_ + length_, chars, n);
    data_[total] = '\0';
  }
  length_ = total;
  return *this;
}

CToolString& CToolString::append(const char* text) { return append(text, textLength(text)); }

CToolString& CToolString::append(const CToolString& other) { return append(other.data_, other.length_); }

CToolString& CToolString::append(const CToolString& other, std::uint32_t position, std::uint32_t count) {
  // A position past the end of other yields an empty append rather than an error.
  const std::uint32_t n = minCount(count, remainingFrom(other.length_, position));
  return append(n ? other.data_ + position : "", n);
}

CToolString& CToolString::append(std::uint32_t n, char ch) {
  n = minCount(n, roomAfter(length_));
  const std::uint32_t total = length_ + n;
  if (capacity_ < total + 1) {
    char* fresh = static_cast<char*>(std::malloc(static_cast<std::size_t>(total) + 1));
    if (length_) std::memcpy(fresh, data_, length_);
    // The fill character does not come from the old buffer, so that buffer can be freed as soon as
    // its text is copied.
    std::free(data_);
    data_ = fresh;
    capacity_ = total + 1;
  }
  std::memset(data_ + length_, ch, n);
  data_[total] = '\0';
  length_ = total;
  return *this;
}

CToolString& CToolString::append(char ch) { return append(&ch, 1); }
CToolString& CToolString::operator+=(const char* text) { return append(text); }
CToolString& CToolString::operator+=(const CToolString& other) { return append(other); }
CToolString& CToolString::operator+=(char ch) { return append(&ch, 1); }

std::uint32_t CToolString::copy(char* destination, std::uint32_t n, std::uint32_t position) const {
  const std::uint32_t count = minCount(n, remainingFrom(length_, position));
  if (count) std::memcpy(destination, data_ + position, count);
  // The result is the requested n, not the number copied: with "abc", copy(dst, 10, 1) copies 2
  // characters and returns 10.
  return n;
}

// Releases the buffer down to one byte, whereas erase and a shrinking resize keep the capacity.
void CToolString::clear() {
  std::free(data_);
  data_ = allocateEmpty();
  length_ = 0;
  capacity_ = 1;
}

void CToolString::reserve(std::uint32_t n) {
  n = minCount(n, roomAfter(0));
  // A capacity above n already leaves room for n characters; otherwise the text and its NUL move
  // to a buffer of n + 1 bytes.
  if (capacity_ > n) return;
  char* fresh = static_cast<char*>(std::malloc(static_cast<std::size_t>(n) + 1));
  std::memcpy(fresh, data_, static_cast<std::size_t>(length_) + 1);
  std::free(data_);
  data_ = fresh;
  capacity_ = n + 1;
}

void CToolString::resize(std::uint32_t n, char ch) {
  // Shrinking only moves the terminator and keeps the buffer; growing pads with ch through append.
  if (length_ >= n) {
    data_[n] = '\0';
    length_ = n;
  } else {
    append(n - length_, ch);
  }
}

CToolString& CToolString::erase(std::uint32_t position, std::uint32_t count) {
  if (position >= length_) return *this;  // nothing lies there
  // "abcdef" with erase(1, 2): 1 + 2 = 3 < 6, so 4 bytes ("def" and the NUL) move to index 1,
  // giving "adef". The 64-bit sum keeps a large count from wrapping into this branch.
  if (count != npos && static_cast<std::uint64_t>(position) + count < length_) {
    // The tail moves down together with its NUL.
    std::memmove(data_ + position, data_ + position + count, length_ - position - count + 1);
    length_ -= count;
  } else {
    // Counts reaching the end, npos included, cut the text at position.
    data_[position] = '\0';
    length_ = position;
  }
  return *this;
}

// Only the pointers and counters change hands; no character is copied or allocated.
void CToolString::swap(CToolString& other) {
  char* d = data_;
  data_ = other.data_;
  other.data_ = d;
  const std::uint32_t l = length_;
  length_ = other.length_;
  other.length_ = l;
  const std::uint32_t c = capacity_;
  capacity_ = other.capacity_;
  other.capacity_ = c;
}

CToolString CToolString::substr(std::uint32_t position, std::uint32_t count) const {
  return CToolString(*this, position, count);
}

// The whole-text forms use strcmp and stop at the first NUL even when length_ is larger; a null
// text compares as "".
int CToolString::compare(const CToolString& other) const { return std::strcmp(data_, other.data_); }

int CToolString::compare(const char* text) const { return std::strcmp(data_, text ? text : ""); }

int CToolString::compare(std::uint32_t position, std::uint32_t n, const CToolString& other) const {
  // The position is clamped to length_ so the pointer stays inside the buffer, and the same n
  // limits the other side: "abcdef" from 2 with n 3 against "cd" compares "cde" with "cd" and
  // gives 1.
  return countedCompare(data_ + (position < length_ ? position : length_),
                        minCount(n, remainingFrom(length_, position)), other.data_, minCount(n, other.length_));
}

int CToolString::compare(std::uint32_t position, std::uint32_t n, const CToolString& other, std::uint32_t otherPosition,
                         std::uint32_t m) const {
  // The other side starts at its own position, as the caller asked.
  const std::uint32_t from = otherPosition < other.length_ ? otherPosition : other.length_;
  // other.length_ - from cannot wrap, because from is clamped to other.length_.
  return countedCompare(data_ + (position < length_ ? position : length_),
                        minCount(n, remainingFrom(length_, position)), other.data_ + from,
                        minCount(m, other.length_ - from));
}

int CToolString::compare(std::uint32_t position, std::uint32_t n, const char* text) const {
  if (!text) text = "";
  return countedCompare(data_ + (position < length_ ? position : length_),
                        minCount(n, remainingFrom(length_, position)), text, minCount(n, textLength(text)));
}

int CToolString::compare(std::uint32_t position, std::uint32_t n, const char* text, std::uint32_t m) const {
  if (!text) text = "";
  // Here the text is bounded by its own count m rather than by n.
  return countedCompare(data_ + (position < length_ ? position : length_),
                        minCount(n, remainingFrom(length_, position)), text, minCount(textLength(text), m));
}

std::uint32_t CToolString::findForward(const char* set, std::uint32_t n, std::uint32_t position, bool inSet) const {
  // An empty set never matches, so an in-set search gives npos, while a not-in-set search returns
  // the first index from position that lies within the text.
  for (std::uint32_t i = position; i < length_; ++i)
    if (inSetOf(set, n, data_[i]) == inSet) return i;
  return npos;
}

std::uint32_t CToolString::findBackward(const char* set, std::uint32_t n, std::uint32_t position, bool inSet) const {
  if (position >= length_) return npos;
  // With length 5, position 0 scans from index 4 down to 0, and position 2 starts at index 2; a
  // position at or past the length gives npos.
  for (std::uint32_t i = length_ - position; i-- > 0;)
    if (inSetOf(set, n, data_[i]) == inSet) return i;
  return npos;
}

std::uint32_t CToolString::find_first_not_of(char ch, std::uint32_t position) const {
  // A single character is passed as a one-element set by its address, so no terminator is needed.
  return findForward(&ch, 1, position, false);
}
std::uint32_t CToolString::find_first_not_of(const char* set, std::uint32_t position) const {
  return findForward(set, textLength(set), position, false);
}
std::uint32_t CToolString::find_first_not_of(const char* set, std::uint32_t position, std::uint32_t n) const {
  return findForward(set, n, position, false);
}
std::uint32_t CToolString::find_first_not_of(const CToolString& set, std::uint32_t position) const {
  return findForward(set.data_, set.length_, position, false);
}
std::uint32_t CToolString::find_first_of(char ch, std::uint32_t position) const {
  return findForward(&ch, 1, position, true);
}
std::uint32_t CToolString::find_first_of(const char* set, std::uint32_t position) const {
  return findForward(set, textLength(set), position, true);
}
std::uint32_t CToolString::find_first_of(const char* set, std::uint32_t position, std::uint32_t n) const {
  return findForward(set, n, position, true);
}
std::uint32_t CToolString::find_first_of(const CToolString& set, std::uint32_t position) const {
  return findForward(set.data_, set.length_, position, true);
}
std::uint32_t CToolString::find_last_not_of(char ch, std::uint32_t position) const {
  return findBackward(&ch, 1, position, false);
}
std::uint32_t CToolString::find_last_not_of(const char* set, std::uint32_t position) const {
  return findBackward(set, textLength(set), position, false);
}
std::uint32_t CToolString::find_last_not_of(const char* set, std::uint32_t position, std::uint32_t n) const {
  return findBackward(set, n, position, false);
}
std::uint32_t CToolString::find_last_not_of(const CToolString& set, std::uint32_t position) const {
  return findBackward(set.data_, set.length_, position, false);
}
std::uint32_t CToolString::find_last_of(char ch, std::uint32_t position) const {
  return findBackward(&ch, 1, position, true);
}
std::uint32_t CToolString::find_last_of(const char* set, std::uint32_t position) const {
  return findBackward(set, textLength(set), position, true);
}
std::uint32_t CToolString::find_last_of(const char* set, std::uint32_t position, std::uint32_t n) const {
  return findBackward(set, n, position, true);
}
std::uint32_t CToolString::find_last_of(const CToolString& set, std::uint32_t position) const {
  return findBackward(set.data_, set.length_, position, true);
}

CToolString& CToolString::toLower() {
  for (std::uint32_t i = 0; i < length_; ++i)
    if (data_[i] >= 'A' && data_[i] <= 'Z') data_[i] = static_cast<char>(data_[i] - 'A' + 'a');
  return *this;
}

bool operator==(const CToolString& a, const CToolString& b) { return a.compare(b) == 0; }
bool operator==(const CToolString& a, const char* b) { return a.compare(b) == 0; }
bool operator!=(const CToolString& a, const CToolString& b) { return a.compare(b) != 0; }
bool operator!=(const CToolString& a, const char* b) { return a.compare(b) != 0; }
bool operator<(const CToolString& a, const CToolString& b) { return a.compare(b) < 0; }

CToolString operator+(const CToolString& a, const CToolString& b) {
  // Copies the left operand and appends the right to the copy, so neither operand changes.
  CToolString result(a);
  result.append(b);
  return result;
}
CToolString operator+(const CToolString& a, const char* b) {
  CToolString result(a);
  result.append(b);
  return result;
}
CToolString operator+(const CToolString& a, char b) {
  CToolString result(a);
  result.append(b);
  return result;
}
CToolString operator+(const char* a, const CToolString& b) {
  // A null a starts from an empty string, since the constructor measures it with textLength.
  CToolString result(a);
  result.append(b);
  return result;
}
CToolString operator+(char a, const CToolString& b) {
  CToolString result(a);
  result.append(b);
  return result;
}

namespace {

// Last '/', or the last '\\' when the path has no '/'.
std::uint32_t lastSeparator(const CToolString& path) {
  const std::uint32_t slash = path.find_last_of('/');
  // "a\\b/c" has its '/' at 3; "a\\b\\c" has no '/', so the '\\' at 3 is used; in a path with
  // both, the last '/' wins even when a '\\' follows it.
  return slash != CToolString::npos ? slash : path.find_last_of('\\');
}

}  // namespace

CToolString fileExtensionOf(const CToolString& path) {
  const std::uint32_t dot = path.find_last_of('.');
  // The extension keeps its dot: "model.pod" gives ".pod".
  return dot == CToolString::npos ? CToolString("") : path.substr(dot);
}

CToolString directoryOf(const CToolString& path) {
  const std::uint32_t sep = lastSeparator(path);
  // "a/b/c.txt" gives "a/b", without the trailing separator.
  return sep == CToolString::npos ? CToolString("") : path.substr(0, sep);
}

CToolString fileNameOf(const CToolString& path) {
  const std::uint32_t sep = lastSeparator(path);
  // "a/b/c.txt" gives "c.txt"; a name with no separator comes back whole.
  return sep == CToolString::npos ? CToolString(path) : path.substr(sep + 1);
}

CToolString trimLeadingBlanks(const CToolString& text) {
  // Skips spaces and tabs from the front: " \tx" gives "x".
  const std::uint32_t first = text.find_first_not_of(" \t\t");
  return first == CToolString::npos ? CToolString(text) : text.substr(first);
}
