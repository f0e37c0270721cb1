/*
 * Resolves resource names to whole blocks of bytes and serves them as bounded streams. A
 * CToolResourceFile first tries the read path joined with the name on disk. Only when that fails
 * does it look up the bare name in the process-wide memory-file table that MemoryFileRegistry
 * fills. CSourceStream owns one such file at a time and moves a position through it, refusing any
 * read or skip that would pass the file's size. Disk data is heap memory freed on close, while
 * memory-file bytes belong to the registry or the caller and are never freed here.
 */
#include "scene/ToolResource.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Formats into a fixed stack buffer; vsnprintf cuts longer output and still terminates it, so
// fputs gets at most 1023 characters.
void debugOutput(const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  std::fputs(buffer, stderr);
}

namespace {

// A function-local static exists before its first use, even during static initialisation, and
// every resource file shares it.
CToolString& readPath() {
  static CToolString path;
  return path;
}

struct MemoryFileEntry {
  char* name;
  const void* buffer;
  std::uint32_t size;
  bool owned;
};

// The table lives for the whole program and frees the copies it owns at exit.
struct MemoryFileTable {
  MemoryFileEntry* entries = nullptr;
  std::uint32_t capacity = 0;
  std::uint32_t count = 0;

  ~MemoryFileTable() {
    for (std::uint32_t i = 0; i < count; ++i) {
      if (entries[i].owned) {
        std::free(entries[i].name);
        std::free(const_cast<void*>(entries[i].buffer));
      }
    }
    std::free(entries);
  }
};

MemoryFileTable& memoryFiles() {
  static MemoryFileTable table;
  return table;
}

// Reads a whole file into a NUL-terminated buffer; null when it cannot be read whole.
std::uint8_t* loadWholeFile(const char* path, std::uint32_t& size) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return nullptr;
  std::uint8_t* data = nullptr;
  long end = -1;
  // Seeking to the end and asking ftell gives the byte count; a failed seek leaves end at -1, and
  // the file is then reported as missing.
  if (std::fseek(f, 0, SEEK_END) == 0) end = std::ftell(f);
  // Sizes are 32-bit here; anything larger (or a stream that cannot tell its size,
  // such as a folder) is treated as missing.
  if (end >= 0 && static_cast<unsigned long>(end) < 0xFFFFFFFFul && std::fseek(f, 0, SEEK_SET) == 0) {
    const std::uint32_t n = static_cast<std::uint32_t>(end);
    // One extra byte holds the terminator; the size_t cast makes the addition in the wider type.
    data = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(n) + 1));
    if (data) {
      data[n] = 0;  // text files come out NUL-terminated
      // A short read frees the buffer, so callers never see a partly filled one; size is written
      // only on success.
      if (std::fread(data, 1, n, f) == n) {
        size = n;
      } else {
        std::free(data);
        data = nullptr;
      }
    }
  }
  std::fclose(f);
  return data;
}

}  // namespace

CToolResourceFile::CToolResourceFile(const char* fileName) {
  if (!fileName) return;
  // The read path is joined by plain concatenation, so it must carry its own trailing separator:
  // "models/" and "a.pod" open "models/a.pod".
  const CToolString fullName = readPath() + fileName;
  std::uint32_t n = 0;
  if (std::uint8_t* data = loadWholeFile(fullName.c_str(), n)) {
    file_data = data;
    file_size = n;
    is_open = true;
    return;
  }
  const void* buffer = nullptr;
  std::uint32_t registered = 0;
  // The registry is searched with the bare name and only after the disk read failed, so a file on
  // disk hides a registered one of the same name.
  if (MemoryFileRegistry::find(fileName, &buffer, &registered)) {
    file_data = buffer;
    file_size = registered;
    is_open = true;
    is_memory_file = true;
  }
}

// Wraps the caller's bytes without copying them; marking the object as a memory file keeps close
// from freeing them.
CToolResourceFile::CToolResourceFile(const void* data, std::uint32_t size)
    : is_open(true), is_memory_file(true), file_size(size), file_data(data) {}

CToolResourceFile::~CToolResourceFile() { close(); }

void CToolResourceFile::setReadPath(const char* path) { readPath().assign(path ? path : ""); }

CToolString CToolResourceFile::getReadPath() { return readPath(); }

// A second call returns at once because is_open is already false; only buffers loaded from disk
// are freed.
void CToolResourceFile::close() {
  if (!is_open) return;
  if (!is_memory_file) std::free(const_cast<void*>(file_data));
  is_open = false;
  is_memory_file = false;
  file_data = nullptr;
  file_size = 0;
}

void MemoryFileRegistry::registerMemoryFile(const char* name, const void* buffer, std::uint32_t size, bool copy) {
  if (!name) return;
  MemoryFileTable& table = memoryFiles();
  // The table grows ten entries at a time; if realloc fails, the old table stays as it was and
  // this registration is dropped without notice.
  if (table.count == table.capacity) {
    const std::uint32_t grown = table.capacity + 10;
    auto* entries = static_cast<MemoryFileEntry*>(std::realloc(table.entries, grown * sizeof(MemoryFileEntry)));
    if (!entries) return;
    table.entries = entries;
    table.capacity = grown;
  }
  // Without copy, the entry stores the caller's name and buffer pointers, which must outlive every
  // lookup.
  MemoryFileEntry entry{const_cast<char*>(name), buffer, size, copy};
  if (copy) {
    const std::size_t nameBytes = std::strlen(name) + 1;
    entry.name = static_cast<char*>(std::malloc(nameBytes));
    // At least one byte is requested, so a zero-size file is not reported as a failed allocation
    // when malloc(0) returns null.
    void* bytes = std::malloc(size ? size : 1);
    if (!entry.name || !bytes) {
      std::free(entry.name);
      std::free(bytes);
      return;
    }
    std::memcpy(entry.name, name, nameBytes);
    if (size) std::memcpy(bytes, buffer, size);
    entry.buffer = bytes;
  }
  // A duplicate name is appended rather than replacing the earlier entry; find stops at the
  // earliest one.
  table.entries[table.count++] = entry;
}

std::uint32_t MemoryFileRegistry::count() { return memoryFiles().count; }

const char* MemoryFileRegistry::nameAt(int i) {
  const MemoryFileTable& table = memoryFiles();
  // Negative or out-of-range indexes give null instead of reading past count.
  if (i < 0 || static_cast<std::uint32_t>(i) >= table.count) return nullptr;
  return table.entries[i].name;
}

bool MemoryFileRegistry::find(const char* name, const void** buffer, std::uint32_t* size) {
  if (!name) return false;
  const MemoryFileTable& table = memoryFiles();
  for (std::uint32_t i = 0; i < table.count; ++i) {
    if (std::strcmp(table.entries[i].name, name) != 0) continue;
    if (buffer) *buffer = table.entries[i].buffer;
    if (size) *size = table.entries[i].size;
    return true;
  }
  return false;
}

CSourceStream::~CSourceStream() { delete file; }

bool CSourceStream::openFile(const char* name) { return attach(new CToolResourceFile(name)); }

bool CSourceStream::openMemory(const void* data, std::uint32_t size) {
  return attach(new CToolResourceFile(data, size));
}

// Takes ownership of opened in every case. The position is reset and any previous file is deleted
// before the new one is checked, so a failed open also leaves the stream closed.
bool CSourceStream::attach(CToolResourceFile* opened) {
  position = 0;
  delete file;
  file = opened;
  if (!file->isOpen()) {
    delete file;
    file = nullptr;
    return false;
  }
  return true;
}

std::uint32_t CSourceStream::remaining() const { return file ? file->size() - position : 0; }

bool CSourceStream::read(void* buffer, std::uint32_t n) {
  // The sum is taken in 64 bits so it cannot wrap: with position 10 and n 0xFFFFFFF8, a 32-bit sum
  // would be 2 and would pass the check.
  if (!file || static_cast<std::uint64_t>(position) + n > file->size()) return false;
  // An empty read skips memcpy, so buffer may be null when n is 0.
  if (n) std::memcpy(buffer, file->bytePtr() + position, n);
  position += n;
  return true;
}

bool CSourceStream::skip(std::uint32_t n) {
  if (!file || static_cast<std::uint64_t>(position) + n > file->size()) return false;
  position += n;
  return true;
}
