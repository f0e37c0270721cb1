#include "xt/FileStream.h"

#include <sys/stat.h>

#include "xt/Exception.h"

namespace xt {

namespace {

[[noreturn]] void throwOpenFailure(const String& path) {
  throw IOException(String::formatted("unable to open file '%s'", path.c_str()));
}

}  // namespace

FileInStream::FileInStream(const String& path) : path_(path) {
  file_ = std::fopen(path_.c_str(), "rb");
  if (!file_) throwOpenFailure(path_);
  // A directory opens under stdio but cannot be read; treat it as not there.
  struct stat info;
  if (fstat(fileno(file_), &info) != 0 || S_ISDIR(info.st_mode) || fseeko(file_, 0, SEEK_END) != 0) {
    std::fclose(file_);
    file_ = nullptr;
    throwOpenFailure(path_);
  }
  off_t end = ftello(file_);
  fileSize_ = end < 0 ? 0 : int64_t(end);
  fseeko(file_, 0, SEEK_SET);
}

FileInStream::~FileInStream() { close(); }

void FileInStream::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

int32_t FileInStream::readAt(void* destination, int64_t offset, int32_t count) {
  if (!file_ || offset < 0 || count <= 0) return 0;
  if (fseeko(file_, off_t(offset), SEEK_SET) != 0) return 0;
  return int32_t(std::fread(destination, 1, size_t(count), file_));
}

FileOutStream::FileOutStream(const String& path) : path_(path) {
  file_ = std::fopen(path_.c_str(), "wb");
  if (!file_) throwOpenFailure(path_);
}

FileOutStream::~FileOutStream() { close(); }

bool FileOutStream::close() {
  if (!file_) return ok();
  flush();
  // Data still in stdio's own buffer reaches the disk here, so this is where a full
  // disk usually shows.
  if (std::fclose(file_) != 0) markFailed();
  file_ = nullptr;
  return ok();
}

bool FileOutStream::writeAt(const void* source, int64_t offset, int32_t count) {
  if (!file_ || offset < 0) return false;
  if (count <= 0) return true;
  if (fseeko(file_, off_t(offset), SEEK_SET) != 0) return false;
  return std::fwrite(source, 1, size_t(count), file_) == size_t(count);
}

}  // namespace xt
