#pragma once
// The game's own byte files (preferences, replays) are built whole in memory by a
// DataWriter and parsed from memory by a DataReader: little-endian integers, IEEE floats and
// NUL-terminated strings, optionally scrambled byte by byte with the save-file generator.
//
// Both kinds of file share one envelope: "RVRS", a version, a seed, the scrambled body and a
// trailer of four CRC-32 values (see writeSaveHeader / writeSaveTrailer / openSaveFile).
#include <cstdint>

class DataWriter {
 public:
  DataWriter() = default;
  DataWriter(const DataWriter&) = delete;
  DataWriter& operator=(const DataWriter&) = delete;
  ~DataWriter();

  void setSeed(std::uint32_t seed) { state = seed & 0x7fffu; }  // does not switch scrambling on
  void setScramble(bool on) { scramble = on; }

  void writeByte(std::uint8_t b);
  void writeU8(std::uint8_t v) { writeByte(v); }
  void writeI8(std::int8_t v) { writeByte(static_cast<std::uint8_t>(v)); }
  void writeBool(std::uint8_t v) { writeByte(v); }
  void writeI16(std::uint16_t v);
  void writeU16(std::uint16_t v) { writeI16(v); }
  void writeI32(std::uint32_t v);
  void writeU32(std::uint32_t v) { writeI32(v); }
  void writeFloat(float v);
  // The text up to its NUL or `limit` bytes, whichever comes first, then a 0 byte.
  void writeString(const char* text, std::uint32_t limit);

  // CRC-32 of the first n bytes as stored (after scrambling), continued from `initial`.
  std::uint32_t crc32(std::uint32_t initial, std::uint32_t n) const;

  // Writes the whole buffer to path atomically: the file is either left as it was or holds
  // every byte. True only when every write, the flush to disk and the rename succeeded.
  [[nodiscard]] bool saveFile(const char* path) const;

  const std::uint8_t* bytes() const { return data; }

  bool scramble = false;
  std::uint32_t state = 1;
  std::uint8_t* data = nullptr;
  std::int32_t size = 0;
  std::int32_t capacity = 0;

 private:
  void grow(std::int32_t needed);
};

class DataReader {
 public:
  DataReader(const std::uint8_t* bytes, std::int32_t n);
  // Reads the whole file; `ok` is false when it cannot be opened or read.
  explicit DataReader(const char* path);
  DataReader(const DataReader&) = delete;
  DataReader& operator=(const DataReader&) = delete;
  ~DataReader();

  // Replaces the contents with the file at path; false (empty, `ok` false) when unreadable.
  [[nodiscard]] bool loadFile(const char* path);

  void setScramble(bool on) { scramble = on; }
  void setSeed(std::uint32_t seed) {  // switches descrambling on
    state = seed & 0x7fffu;
    scramble = true;
  }

  // The byte at `position`, or 0 past the end; `position` always advances by one.
  std::uint8_t readByte();
  bool readBool() { return readByte() != 0; }
  std::uint8_t readU8() { return readByte(); }
  std::int8_t readI8() { return static_cast<std::int8_t>(readByte()); }
  std::uint16_t readU16();
  std::int16_t readI16() { return static_cast<std::int16_t>(readU16()); }
  std::uint32_t readU32();
  std::int32_t readI32() { return static_cast<std::int32_t>(readU32()); }
  float readFloat();
  // Reads up to `limit` bytes into dest (which holds limit + 1) until a 0 byte or the end of
  // the data, always terminates dest when limit > 0, and answers the characters stored.
  std::uint32_t readString(char* dest, std::uint32_t limit);

  // CRC-32 of the first n bytes as stored (still scrambled), continued from `initial`.
  // n is clamped to the bytes held.
  std::uint32_t crc32(std::uint32_t initial, std::uint32_t n) const;

  bool ok = false;
  bool scramble = false;
  std::uint32_t state = 1;
  std::int32_t position = 0;
  std::uint8_t* data = nullptr;
  std::int32_t size = 0;
  std::int32_t capacity = 0;

 private:
  void append(const std::uint8_t* bytes, std::int32_t n);
  void clear();
};

// The save-file envelope shared by the preferences and replay files.
inline constexpr char kSaveMagic[4] = {'R', 'V', 'R', 'S'};
inline constexpr std::uint32_t kSaveCrcSeeds[4] = {0x5A1C3E77u, 0x2B94D0C6u, 0x71E8A53Fu, 0x0C6F19B2u};
inline constexpr std::int32_t kSaveTrailerBytes = 16;

// Magic, version and seed; then scrambling starts with that seed.
void writeSaveHeader(DataWriter& w, std::int32_t version, std::uint32_t seed);
// Stops scrambling and appends the four checksums over everything written so far.
void writeSaveTrailer(DataWriter& w);

enum class [[nodiscard]] SaveFileCheck{
    Ok,           // magic, version and checksums fine; the reader stands at the body, descrambling
    BadMagic,     // not one of our files
    TooNew,       // version newer than maxVersion; the body was not looked at
    TooShort,     // not even room for the header and the trailer
    BadChecksum,  // a byte changed somewhere
};

// Checks the envelope of a loaded file. On Ok, `version` holds the file's version and the
// reader is positioned at the first body byte with descrambling on.
[[nodiscard]] SaveFileCheck openSaveFile(DataReader& r, std::int32_t maxVersion, std::int32_t* version);
