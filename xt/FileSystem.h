#pragma once
// The engine's access to files: existence, size, and opening files as streams. The game's
// shell owns one IOSFileSystem and hands it to its resource managers, texture store and sound
// bank; tests and tools make their own (it holds no state) or serve files from memory.
#include <cstdint>

#include "xt/String.h"

namespace xt {

class InStream;
class OutStream;

// Told about changes below a watched directory.
class DirectoryListener {
 public:
  virtual ~DirectoryListener() = default;
  virtual void onFileAdded(const char* path) = 0;
  virtual void onFileRemoved(const char* path) = 0;
  virtual void onFileModified(const char* path) = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual void watchDirectory(const String& path, DirectoryListener* listener) = 0;
  virtual void unwatch(const String& path, DirectoryListener* listener) = 0;
  virtual bool exists(const String& path) = 0;
  virtual int64_t fileSize(const String& path) = 0;
  // The caller owns and deletes the stream; IOException when the file cannot be opened.
  virtual InStream* openRead(const String& path) = 0;
  virtual OutStream* openWrite(const String& path) = 0;
};

// Files through stdio; paths go to the C library unchanged.
class IOSFileSystem : public FileSystem {
 public:
  // Nothing watches the disk: these do nothing.
  void watchDirectory(const String& path, DirectoryListener* listener) override;
  void unwatch(const String& path, DirectoryListener* listener) override;
  // A readable file; false for a folder.
  bool exists(const String& path) override;
  // -1 when the file cannot be opened (or is a folder).
  int64_t fileSize(const String& path) override;
  InStream* openRead(const String& path) override;    // mode "rb"
  OutStream* openWrite(const String& path) override;  // mode "wb"
};

}  // namespace xt
