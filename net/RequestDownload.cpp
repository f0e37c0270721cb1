// Downloads to a file: the temporary file an answer is written to as it arrives (appended to
// when a resumed download is answered with the rest only), the disk's writeback started on
// the way, and the finished file moved over the destination (inflated first when it came
// gzip-encoded), with every temporary file removed however the request ends.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "net/HTTPRequest.h"
#include "net/RequestShared.h"

namespace net {

using namespace request_internal;

namespace {

// Moves a file, copying it when the two paths are on different file systems.
ErrorPtr moveFile(const std::string& from, const std::string& to) {
  const std::string what = "Failed to move file from '" + from + "' to '" + to + "'";
  if (::rename(from.c_str(), to.c_str()) == 0) return nullptr;
  if (errno != EXDEV) return posixFileError(what, errno);
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return posixFileError(what, errno);
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) {
    const int code = errno;
    ::close(in);
    return posixFileError(what, code);
  }
  std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[kGzipFileChunkSize]);
  int code = 0;
  for (;;) {
    const ssize_t n = ::read(in, buffer.get(), kGzipFileChunkSize);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) code = errno;
    if (n <= 0) break;
    for (ssize_t done = 0; done < n && code == 0;) {
      const ssize_t w = ::write(out, buffer.get() + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) code = errno ? errno : EIO;
      if (w > 0) done += w;
    }
    if (code) break;
  }
  ::close(in);
  if (::close(out) != 0 && code == 0) code = errno;
  if (code) {
    ::unlink(to.c_str());
    return posixFileError(what, code);
  }
  ::unlink(from.c_str());
  return nullptr;
}

}  // namespace

void HTTPRequest::updatePartialDownloadSize() {
  if (!allowResumeForFileDownloads || downloadDestinationPath.empty() || temporaryFileDownloadPath.empty()) return;
  struct stat st {};
  if (::stat(temporaryFileDownloadPath.c_str(), &st) == 0) {
    partial_download_size_ = static_cast<std::uint64_t>(st.st_size);
  } else if (errno != ENOENT) {
    failWithError(
        posixFileError("Failed to get attributes for file at path '" + temporaryFileDownloadPath + "'", errno));
  }
}

bool HTTPRequest::openDownloadFiles() {
  const bool inflateNow = isResponseCompressed() && !shouldWaitToInflateCompressedResponses;
  if (temporaryFileDownloadPath.empty()) {
    temporaryFileDownloadPath = makeTemporaryFile("rv-download", &download_fd_);
  } else {
    // A resumed download goes on where it stopped when the server sent only the rest.
    bool append = false;
    if (allowResumeForFileDownloads && request_headers_.has("Range")) {
      append = response_headers_.has("Content-Range");
      if (!append) partial_download_size_ = 0;
    }
    download_fd_ =
        ::open(temporaryFileDownloadPath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC), 0644);
  }
  download_temp_path_ = temporaryFileDownloadPath;
  if (download_fd_ < 0) {
    const int code = errno;
    failWithError(posixFileError("Failed to create file at path '" + download_temp_path_ + "'", code));
    return false;
  }
  if (inflateNow) {
    inflated_temp_path_ = makeTemporaryFile("rv-inflated", &inflated_fd_);
    if (inflated_fd_ < 0) {
      const int code = errno;
      failWithError(posixFileError("Failed to create file at path '" + temporaryFolder() + "'", code));
      return false;
    }
  }
  return true;
}

bool HTTPRequest::writeDownload(int fd, const std::string& path, const std::uint8_t* bytes, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int code = n < 0 ? errno : EIO;
      failWithError(posixFileError("Failed to write to file at path '" + path + "'", code));
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  // The disk starts on a large download while it arrives, so the fsync that ends it waits
  // for the last few MiB only, not the whole file.
  unsynced_download_bytes_ += size;
  if (unsynced_download_bytes_ >= kDownloadWritebackStep) {
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    unsynced_download_bytes_ = 0;
  }
  return true;
}

void HTTPRequest::closeDownloadFiles() {
  for (int* fd : {&download_fd_, &inflated_fd_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

void HTTPRequest::removeTemporaryDownloadFiles() {
  closeDownloadFiles();
  if (!download_temp_path_.empty() && !allowResumeForFileDownloads) {
    removeFileAtPath(download_temp_path_, nullptr);
    if (temporaryFileDownloadPath == download_temp_path_) temporaryFileDownloadPath.clear();
  }
  download_temp_path_.clear();
  if (!inflated_temp_path_.empty()) removeFileAtPath(inflated_temp_path_, nullptr);
  inflated_temp_path_.clear();
}

ErrorPtr HTTPRequest::finishDownloadFile() {
  const std::string temp = download_temp_path_;
  const std::string inflatedTemp = inflated_temp_path_;
  const bool synced = download_fd_ < 0 || ::fsync(download_fd_) == 0;
  const int syncCode = errno;
  closeDownloadFiles();
  download_temp_path_.clear();
  inflated_temp_path_.clear();
  if (temporaryFileDownloadPath == temp) temporaryFileDownloadPath.clear();
  if (!synced) {
    removeFileAtPath(temp, nullptr);
    removeFileAtPath(inflatedTemp, nullptr);
    return posixFileError("Failed to write to file at path '" + temp + "'", syncCode);
  }
  if (isResponseCompressed() && shouldWaitToInflateCompressedResponses) {
    ErrorPtr e;
    const bool ok = DataDecompressor::uncompressDataFromFile(
        temp, downloadDestinationPath, &e,
        maxResponseBytesInFile > 0 ? maxResponseBytesInFile : DataDecompressor::kNoLimit);
    removeFileAtPath(temp, nullptr);
    // The codec leaves an empty destination behind a failure: no download is left there.
    if (!ok) removeFileAtPath(downloadDestinationPath, nullptr);
    return ok ? nullptr : e;
  }
  if (!inflatedTemp.empty()) {
    ErrorPtr e = moveFile(inflatedTemp, downloadDestinationPath);
    removeFileAtPath(inflatedTemp, nullptr);
    removeFileAtPath(temp, nullptr);
    return e;
  }
  // The finished file replaces the destination.
  ErrorPtr e = moveFile(temp, downloadDestinationPath);
  removeFileAtPath(temp, nullptr);
  return e;
}

bool HTTPRequest::removeFileAtPath(const std::string& path, ErrorPtr* error) {
  if (path.empty()) return true;
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
  if (error) *error = posixFileError("Failed to delete file at path '" + path + "'", errno);
  return false;
}

}  // namespace net
