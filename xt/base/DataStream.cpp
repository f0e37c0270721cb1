/*
 * Serialises values into a growable byte buffer and parses them back, low byte first, with each
 * byte optionally XORed with a key stream that advances once per byte, so writer and reader stay
 * in step only when they handle the same bytes in the same order. The envelope functions write
 * magic, version and seed plainly, scramble the body, and close with four plain CRC-32 values that
 * openSaveFile checks before it turns descrambling on.
 */
#include "xt/base/DataStream.h"

#include "xt/base/FileIO.h"
#include "xt/base/LcgRandom.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

// One scrambling step: the same in both directions.
inline std::uint8_t scrambleByte(std::uint32_t* state, std::uint8_t b) {
  *state = *state * 22695477u + 1u;
  // The key depends only on the state, never on b, so the same step undoes itself. With state 1
  // the step leaves 22695478, whose bits from 16 up are 346, so a 0 byte becomes 346 ^ 26 cut to 8
  // bits, 0x40.
  return static_cast<std::uint8_t>(b ^ (*state >> 16) ^ 26u);
}

// Grows a buffer to hold `needed` bytes: max(2 x capacity, needed).
void growBuffer(std::uint8_t*& data, std::int32_t size, std::int32_t& capacity, std::int32_t needed) {
  if (needed <= capacity) return;
  // Summed in 64 bits so doubling a large capacity cannot overflow: capacity 0 and needed 1 gives
  // 1; capacity 10 and needed 11 gives 20.
  std::int64_t cap = static_cast<std::int64_t>(capacity) * 2;
  if (cap < needed) cap = needed;
  if (cap > 0x7fffffff) cap = 0x7fffffff;
  auto* fresh = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(cap)));
  if (!fresh) throw std::bad_alloc();
  if (size > 0) std::memcpy(fresh, data, static_cast<std::size_t>(size));
  std::free(data);
  data = fresh;
  capacity = static_cast<std::int32_t>(cap);
}

}  // namespace

DataWriter::~DataWriter() {
  scramble = false;
  std::free(data);
}

void DataWriter::grow(std::int32_t needed) { growBuffer(data, size, capacity, needed); }

void DataWriter::writeByte(std::uint8_t b) {
  // Every wider write passes through here, so the state advances once per byte emitted.
  if (scramble) b = scrambleByte(&state, b);
  grow(size + 1);
  data[size++] = b;
}

void DataWriter::writeI16(std::uint16_t v) {
  writeByte(static_cast<std::uint8_t>(v));
  writeByte(static_cast<std::uint8_t>(v >> 8));
}

void DataWriter::writeI32(std::uint32_t v) {
  for (int i = 0; i < 4; ++i) writeByte(static_cast<std::uint8_t>(v >> (8 * i)));
}

void DataWriter::writeFloat(float v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, 4);
  writeI32(bits);
}

void DataWriter::writeString(const char* text, std::uint32_t limit) {
  std::uint32_t i = 0;
  if (text)
    for (; i < limit && text[i] != '\0'; ++i) writeByte(static_cast<std::uint8_t>(text[i]));
  // The terminator always goes out, so a null text stores a single 0 byte and at most limit + 1
  // bytes are written.
  writeByte(0);
}

std::uint32_t DataWriter::crc32(std::uint32_t initial, std::uint32_t n) const {
  if (n > static_cast<std::uint32_t>(size)) n = static_cast<std::uint32_t>(size);
  std::uint32_t crc = initial;
  return crc32Update(data, n, &crc);
}

bool DataWriter::saveFile(const char* path) const {
  if (!path) return false;
  return writeFileAtomic(path, data, static_cast<std::size_t>(size));
}

DataReader::DataReader(const std::uint8_t* bytes, std::int32_t n) {
  if (bytes && n > 0) append(bytes, n);
  ok = true;
}

// `ok` tells the caller whether the file was read.
DataReader::DataReader(const char* path) { static_cast<void>(loadFile(path)); }

DataReader::~DataReader() { std::free(data); }

void DataReader::clear() {
  std::free(data);
  data = nullptr;
  size = capacity = 0;
  position = 0;
  // Resets the key stream so a reused reader does not descramble a new file with the old one; ok
  // stays false until a load succeeds.
  state = 1;
  scramble = false;
  ok = false;
}

void DataReader::append(const std::uint8_t* bytes, std::int32_t n) {
  growBuffer(data, size, capacity, size + n);
  std::memcpy(data + size, bytes, static_cast<std::size_t>(n));
  size += n;
}

bool DataReader::loadFile(const char* path) {
  clear();
  std::vector<std::uint8_t> bytes;
  if (!path || !readWholeFile(path, bytes)) return false;
  // The count must fit the int32 size before the cast below.
  if (bytes.size() > 0x7fffffffu) return false;  // larger than any file of ours
  if (!bytes.empty()) append(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  ok = true;
  return true;
}

std::uint8_t DataReader::readByte() {
  std::uint8_t b = (position >= 0 && position < size) ? data[position] : 0;
  if (position < 0x7fffffff) ++position;
  // The step runs even on the 0 supplied past the end, so the key stream advances once per call
  // whatever the position.
  if (scramble) b = scrambleByte(&state, b);
  return b;
}

std::uint16_t DataReader::readU16() {
  const std::uint16_t lo = readByte();
  const std::uint16_t hi = readByte();
  return static_cast<std::uint16_t>(lo | (hi << 8));
}

std::uint32_t DataReader::readU32() {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(readByte()) << (8 * i);
  return v;
}

float DataReader::readFloat() {
  const std::uint32_t bits = readU32();
  float v;
  std::memcpy(&v, &bits, 4);
  return v;
}

std::uint32_t DataReader::readString(char* dest, std::uint32_t limit) {
  if (limit == 0 || !dest) return 0;
  std::uint32_t count = 0;
  // "<" rather than "!=": a reader already past the end must not walk on through memory.
  // Every byte goes through readByte so that descrambling stays in step with the writer.
  while (position < size && count < limit) {
    const std::uint8_t b = readByte();
    dest[count] = static_cast<char>(b);
    if (b == 0) return count;
    ++count;
  }
  // With limit 3 and stored "abcde" then 0, dest becomes "abc" with its terminator at index 3, 3
  // is returned and the reader stays at 'd'.
  dest[count] = '\0';
  return count;
}

std::uint32_t DataReader::crc32(std::uint32_t initial, std::uint32_t n) const {
  if (n > static_cast<std::uint32_t>(size)) n = static_cast<std::uint32_t>(size);
  std::uint32_t crc = initial;
  return crc32Update(data, n, &crc);
}

void writeSaveHeader(DataWriter& w, std::int32_t version, std::uint32_t seed) {
  for (char c : kSaveMagic) w.writeU8(static_cast<std::uint8_t>(c));
  w.writeI32(static_cast<std::uint32_t>(version));
  w.writeI32(seed);
  w.setSeed(seed);
  w.setScramble(true);
}

void writeSaveTrailer(DataWriter& w) {
  w.setScramble(false);
  // n is fixed before the loop, so all four checksums cover header and body only, never one
  // another; scrambling is off so openSaveFile can read the trailer plainly.
  const std::uint32_t n = static_cast<std::uint32_t>(w.size);
  for (std::uint32_t initial : kSaveCrcSeeds) w.writeI32(w.crc32(initial, n));
}

SaveFileCheck openSaveFile(DataReader& r, std::int32_t maxVersion, std::int32_t* version) {
  r.setScramble(false);
  r.position = 0;
  for (char c : kSaveMagic)
    if (r.readU8() != static_cast<std::uint8_t>(c)) return SaveFileCheck::BadMagic;
  const std::int32_t v = static_cast<std::int32_t>(r.readU32());
  // Handed back before the TooNew check so the caller can report the file's version.
  if (version) *version = v;
  if (v > maxVersion) return SaveFileCheck::TooNew;
  // Header (12 bytes) and trailer must both fit before the checksums can be read.
  if (r.size < 12 + kSaveTrailerBytes) return SaveFileCheck::TooShort;
  // For a 40-byte file n is 24: bytes 0 to 23 are summed and the trailer is read from 24 to 39; 28
  // bytes is the smallest file accepted.
  const std::int32_t n = r.size - kSaveTrailerBytes;
  r.position = n;
  for (std::uint32_t initial : kSaveCrcSeeds)
    if (r.crc32(initial, static_cast<std::uint32_t>(n)) != r.readU32()) return SaveFileCheck::BadChecksum;
  // Offset 8 is the seed after the magic and version; reading it leaves the position at 12, the
  // first body byte.
  r.position = 8;
  const std::uint32_t seed = r.readU32();
  r.setSeed(seed);
  r.setScramble(true);
  return SaveFileCheck::Ok;
}
