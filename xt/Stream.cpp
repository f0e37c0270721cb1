/*
 * Carries out the buffered streams declared in Stream.h. InStream keeps a window of up to
 * kBufferSize bytes fetched by readAt: bufferStart_ is that window's offset, bufferPos_ the next
 * byte in it, and nextReadPos_ where the next refill starts, so tell() is bufferStart_ +
 * bufferPos_. OutStream gathers bytes in its own buffer starting at bufferStart_ and hands them to
 * writeAt on flush, keeping in end_ the furthest offset flushed and in failed_ whether any writeAt
 * refused. Typed reads and writes go byte by byte through readByte and putByte, which fixes their
 * little-endian order.
 */
#include "xt/Stream.h"

#include <cstring>

#include "xt/Exception.h"

namespace xt {

namespace {

// target of a seek, or -1 when the sum does not fit.
int64_t addOffset(int64_t base, int64_t offset) {
  // __builtin_add_overflow catches a sum outside int64_t; the -1 answered then is refused by both
  // seeks as a negative target, e.g. base INT64_MAX with offset 1.
  int64_t target;
  if (__builtin_add_overflow(base, offset, &target)) return -1;
  return target;
}

}  // namespace

// ---- input ----

bool InStream::refill() {
  // The window is placed where the last one ended before reading, so tell() stays continuous
  // across refills.
  bufferStart_ = nextReadPos_;
  int32_t n = readAt(buffer_, nextReadPos_, kBufferSize);
  // Clamping keeps bufferLength_ within 0..kBufferSize whatever readAt answers, so a negative
  // count reads as the end and no copy runs past buffer_.
  if (n < 0) n = 0;
  if (n > kBufferSize) n = kBufferSize;
  bufferLength_ = n;
  bufferPos_ = 0;
  nextReadPos_ += n;
  return n > 0;
}

bool InStream::seek(int64_t offset, int origin) {
  int64_t target;
  // kSeekCurrent counts from tell(), not nextReadPos_, because fetched bytes not yet handed out
  // still lie ahead; e.g. size 100 with kSeekEnd and -10 gives 90.
  switch (origin) {
    case kSeekStart:
      target = offset;
      break;
    case kSeekCurrent:
      target = addOffset(tell(), offset);
      break;
    case kSeekEnd:
      target = addOffset(size(), offset);
      break;
    default:
      return false;
  }
  // A refused seek leaves the stream where it was, so tell() keeps matching what the
  // next read returns.
  if (target < 0 || target > size()) return false;
  // Emptying the window and pointing both starts at the target makes tell() answer the target and
  // the next read refill from there.
  bufferPos_ = 0;
  bufferLength_ = 0;
  bufferStart_ = target;
  nextReadPos_ = target;
  return true;
}

int InStream::readByte() {
  // -1 only when the window is used up and refill fetched nothing.
  if (bufferPos_ == bufferLength_ && !refill()) return -1;
  return buffer_[bufferPos_++];
}

int32_t InStream::read(void* destination, int32_t count) {
  // Zero and negative counts come back unchanged without touching the stream.
  if (count < 1) return count;
  uint8_t* out = static_cast<uint8_t*>(destination);
  int32_t done = 0;
  while (done < count) {
    // Each pass copies what the window holds, up to what is still wanted, and refills only once it
    // is drained; the end stops the loop, so the answer can be below count.
    if (bufferPos_ == bufferLength_ && !refill()) break;
    int32_t n = bufferLength_ - bufferPos_;
    if (n > count - done) n = count - done;
    std::memcpy(out + done, buffer_ + bufferPos_, size_t(n));
    bufferPos_ += n;
    done += n;
  }
  return done;
}

uint64_t InStream::readLittleEndian(int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) {
    // A missing byte is -1: it fills its own byte and every higher bit.
    int64_t b = readByte();
    // Byte i lands at bits 8i upward; e.g. readU16 over 0x34 followed by the end gives 0xFF34
    // after the cast.
    v |= uint64_t(b) << (8 * i);
  }
  return v;
}

bool InStream::readBool() { return readByte() != 0; }
int8_t InStream::readI8() { return int8_t(uint8_t(readLittleEndian(1))); }
uint8_t InStream::readU8() { return uint8_t(readLittleEndian(1)); }
int16_t InStream::readI16() { return int16_t(uint16_t(readLittleEndian(2))); }
uint16_t InStream::readU16() { return uint16_t(readLittleEndian(2)); }
int32_t InStream::readI32() { return int32_t(uint32_t(readLittleEndian(4))); }
uint32_t InStream::readU32() { return uint32_t(readLittleEndian(4)); }
int64_t InStream::readI64() { return int64_t(readLittleEndian(8)); }
uint64_t InStream::readU64() { return readLittleEndian(8); }

float InStream::readF32() {
  // The bits are copied, not converted, so negative zero and NaN payloads come through as stored.
  uint32_t bits = readU32();
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

void InStream::readVec2(float* out) {
  for (int i = 0; i < 2; ++i) out[i] = readF32();
}
void InStream::readVec3(float* out) {
  for (int i = 0; i < 3; ++i) out[i] = readF32();
}
void InStream::readVec4(float* out) {
  for (int i = 0; i < 4; ++i) out[i] = readF32();
}

String InStream::readString() {
  int32_t length = readI32();
  // A zero or negative length returns at once, consuming only the four length bytes.
  if (length <= 0) return String();
  int64_t left = size() - tell();
  if (left < 0) left = 0;
  // Example: length 100 with 40 bytes left reads 40, leaving the stream at its end.
  int32_t n = int64_t(length) < left ? length : int32_t(left);
  String s;
  s.resize(n);
  int32_t got = read(s.data(), n);
  // read may deliver fewer bytes than size() promised, so the string is cut to what arrived.
  if (got < n) s.resize(got < 0 ? 0 : got);
  return s;
}

String InStream::readCString() {
  char chars[kMaxCStringLength];
  int32_t n = 0;
  // Without a NUL within kMaxCStringLength bytes, those bytes are returned and the stream stays
  // just after them, so the rest of that text comes with the next call.
  while (n < kMaxCStringLength) {
    int b = readByte();
    // Bytes already gathered are dropped when the end comes first.
    if (b < 0) throw IOException(String("end-of-file when reading string"));
    if (b == 0) return String(chars, n);
    chars[n++] = char(b);
  }
  return String(chars, n);
}

String InStream::readAllText() {
  int64_t position = tell();
  int64_t total = size();
  if (total < 0) total = 0;
  // The limit keeps total and the resize count within int32_t.
  if (total >= INT32_MAX) throw IOException(String::formatted("file too large to read as text '%s'", name().c_str()));
  // Resetting the window to offset 0 rewinds directly; nextReadPos_ 0 makes the first refill read
  // from the start.
  bufferPos_ = 0;
  bufferLength_ = 0;
  bufferStart_ = 0;
  nextReadPos_ = 0;
  String text;
  text.resize(int32_t(total));
  int32_t got = read(text.data(), int32_t(total));
  if (got < total) text.resize(got < 0 ? 0 : got);
  // A position outside 0..total is not restored, leaving the stream where reading stopped.
  if (position >= 0 && position <= total) seek(position, kSeekStart);
  return text;
}

// ---- output ----

int64_t OutStream::size() const {
  // Unflushed bytes can reach past end_; e.g. end_ 100 with bufferStart_ 90 and 20 buffered bytes
  // gives 110.
  int64_t t = tell();
  return end_ > t ? end_ : t;
}

bool OutStream::flush() {
  if (bufferLength_ > 0) {
    // A refused writeAt still discards the bytes and advances the offset, so later writes keep
    // their places; only failed_ records the loss, and nothing clears it.
    if (!writeAt(buffer_, bufferStart_, bufferLength_)) failed_ = true;
    bufferStart_ += bufferLength_;
    bufferLength_ = 0;
    if (bufferStart_ > end_) end_ = bufferStart_;
  }
  return !failed_;
}

bool OutStream::seek(int64_t offset, int origin) {
  // After this flush bufferLength_ is 0, so bufferStart_ equals tell() and size() equals end_;
  // that is why kSeekCurrent adds to bufferStart_.
  flush();
  int64_t target;
  switch (origin) {
    case kSeekStart:
      target = offset;
      break;
    case kSeekCurrent:
      target = addOffset(bufferStart_, offset);
      break;
    case kSeekEnd:
      target = addOffset(size(), offset);
      break;
    default:
      return false;
  }
  // A refused target leaves bufferStart_ where the flush put it; accepted targets stay at or
  // before end_.
  if (target < 0 || target > end_) return false;
  bufferStart_ = target;
  return true;
}

void OutStream::putByte(uint8_t b) {
  // A full buffer is flushed even if that write fails, which empties it, so the byte always finds
  // room.
  if (bufferLength_ == kBufferSize) flush();
  buffer_[bufferLength_++] = b;
}

bool OutStream::write(const void* source, int32_t count) {
  const uint8_t* in = static_cast<const uint8_t*>(source);
  int32_t done = 0;
  // A negative count skips the loop and only reports earlier failures.
  while (done < count) {
    if (bufferLength_ == kBufferSize) flush();
    int32_t n = kBufferSize - bufferLength_;
    if (n > count - done) n = count - done;
    std::memcpy(buffer_ + bufferLength_, in + done, size_t(n));
    bufferLength_ += n;
    done += n;
  }
  // The answer covers earlier writes too, as failed_ stays set; bytes still buffered have not been
  // tried yet.
  return !failed_;
}

bool OutStream::writeLittleEndian(uint64_t v, int bytes) {
  // Low byte first; e.g. writeU16(0x1234) puts 0x34 then 0x12.
  for (int i = 0; i < bytes; ++i) putByte(uint8_t(v >> (8 * i)));
  return !failed_;
}

bool OutStream::writeBool(bool v) { return writeLittleEndian(v ? 1 : 0, 1); }
bool OutStream::writeI8(int8_t v) { return writeLittleEndian(uint8_t(v), 1); }
bool OutStream::writeU8(uint8_t v) { return writeLittleEndian(v, 1); }
bool OutStream::writeI16(int16_t v) { return writeLittleEndian(uint16_t(v), 2); }
bool OutStream::writeU16(uint16_t v) { return writeLittleEndian(v, 2); }
bool OutStream::writeI32(int32_t v) { return writeLittleEndian(uint32_t(v), 4); }
bool OutStream::writeU32(uint32_t v) { return writeLittleEndian(v, 4); }
bool OutStream::writeI64(int64_t v) { return writeLittleEndian(uint64_t(v), 8); }
bool OutStream::writeU64(uint64_t v) { return writeLittleEndian(v, 8); }

bool OutStream::writeF32(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return writeU32(bits);
}

bool OutStream::writeVec2(const float* v) {
  for (int i = 0; i < 2; ++i) writeF32(v[i]);
  return !failed_;
}
bool OutStream::writeVec3(const float* v) {
  for (int i = 0; i < 3; ++i) writeF32(v[i]);
  return !failed_;
}
bool OutStream::writeVec4(const float* v) {
  for (int i = 0; i < 4; ++i) writeF32(v[i]);
  return !failed_;
}

bool OutStream::writeString(const String& s) {
  // The length goes first and no NUL follows the characters, matching what readString expects.
  writeI32(s.length());
  return write(s.c_str(), s.length());
}

bool OutStream::writeCString(const char* text) {
  if (!text) text = "";
  // The +1 writes the terminator that readCString consumes; a null text writes just that one zero
  // byte.
  return write(text, int32_t(std::strlen(text)) + 1);
}

// ---- helpers ----

bool LineReader::readLine(char* buffer, int32_t size) {
  // One byte is kept for the terminator; e.g. size 4 over "abcdef\n" stores "abc" and leaves "def"
  // for the next call.
  if (!buffer || size < 1) return false;
  int32_t n = 0;
  while (n < size - 1) {
    int b = stream_->readByte();
    if (b < 0 || b == '\n') break;
    // Carriage returns are skipped wherever they appear and take no room, so "ab\r\n" gives "ab".
    if (b == '\r') continue;
    buffer[n++] = char(b);
  }
  buffer[n] = '\0';
  return n > 0;
}

bool copyStream(InStream& in, OutStream& out) {
  uint8_t block[1024];
  int32_t n;
  while ((n = in.read(block, sizeof block)) > 0) out.write(block, n);
  return out.ok();
}

}  // namespace xt
