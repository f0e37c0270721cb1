#pragma once
// Whole-file reading for the model toolkit, a registry of in-memory files, the bounded
// byte stream the POD reader consumes, and the toolkit's one diagnostic channel.
#include <cstdint>

#include "scene/ToolString.h"

// printf-style output to stderr, cut at 1023 characters, nothing added.
void debugOutput(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A file loaded whole into memory, found under the global read path or, failing that,
// in the memory-file registry. A memory file wraps bytes it does not own.
class CToolResourceFile {
 public:
  explicit CToolResourceFile(const char* fileName);
  CToolResourceFile(const void* data, std::uint32_t size);
  virtual ~CToolResourceFile();
  CToolResourceFile(const CToolResourceFile&) = delete;
  CToolResourceFile& operator=(const CToolResourceFile&) = delete;

  static void setReadPath(const char* path);
  static CToolString getReadPath();

  bool isOpen() const { return is_open; }
  bool isMemoryFile() const { return is_memory_file; }
  std::uint32_t size() const { return file_size; }
  const void* dataPtr() const { return file_data; }
  const std::uint8_t* bytePtr() const { return static_cast<const std::uint8_t*>(file_data); }
  void close();

 private:
  bool is_open = false;
  bool is_memory_file = false;
  std::uint32_t file_size = 0;
  const void* file_data = nullptr;
};

// Named blocks of memory that stand in for files that are not on disk. Lookups go in
// registration order, so the first registration of a name wins.
class MemoryFileRegistry {
 public:
  // With copy, the registry keeps its own copies of the name and the bytes until exit;
  // without, the caller keeps both alive.
  static void registerMemoryFile(const char* name, const void* buffer, std::uint32_t size, bool copy);
  static std::uint32_t count();
  static const char* nameAt(int i);
  static bool find(const char* name, const void** buffer, std::uint32_t* size);
};

// A byte source read front to back.
class CSource {
 public:
  virtual ~CSource() = default;
  virtual bool read(void* buffer, std::uint32_t n) = 0;
  virtual bool skip(std::uint32_t n) = 0;
};

// Sequential reading over a resource file or a caller's memory block. Every read and
// skip is checked against the end first: one that would pass it fails and changes nothing.
class CSourceStream : public CSource {
 public:
  CSourceStream() = default;
  ~CSourceStream() override;
  CSourceStream(const CSourceStream&) = delete;
  CSourceStream& operator=(const CSourceStream&) = delete;

  bool openFile(const char* name);
  bool openMemory(const void* data, std::uint32_t size);
  bool read(void* buffer, std::uint32_t n) override;
  bool skip(std::uint32_t n) override;

  std::uint32_t tell() const { return position; }
  // Bytes not yet consumed: readers size their allocations by it, so a lying length
  // in a file can never make them allocate more than the file holds.
  std::uint32_t remaining() const;

 private:
  // Starts over on a newly opened file; false (and closed) when it did not open.
  bool attach(CToolResourceFile* opened);

  CToolResourceFile* file = nullptr;
  std::uint32_t position = 0;
};
