#pragma once
// Streams over files, through stdio.

#include <cstdio>

#include "xt/Stream.h"

namespace xt {

class FileInStream : public InStream {
 public:
  // Opens path with "rb"; throws IOException "unable to open file '<path>'".
  explicit FileInStream(const String& path);
  ~FileInStream() override;

  const String& name() const override { return path_; }
  int64_t size() const override { return fileSize_; }
  void close() override;
  int32_t readAt(void* destination, int64_t offset, int32_t count) override;

 private:
  String path_;
  FILE* file_ = nullptr;
  int64_t fileSize_ = 0;
};

class FileOutStream : public OutStream {
 public:
  // Opens path with "wb" (creating or truncating); throws IOException
  // "unable to open file '<path>'".
  explicit FileOutStream(const String& path);
  // Writes the buffer and closes the file if still open.
  ~FileOutStream() override;

  const String& name() const override { return path_; }
  bool close() override;
  bool writeAt(const void* source, int64_t offset, int32_t count) override;

 private:
  String path_;
  FILE* file_ = nullptr;
};

}  // namespace xt
