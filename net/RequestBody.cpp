/*
 * Collects a request body through setPostBody and appendPostData, which grows post_body_ in memory
 * or, when shouldStreamPostDataFromDisk is set, writes to a temporary file opened on the first
 * non-empty append. appendPostDataFromFile feeds another file through appendPostData in
 * kGzipFileChunkSize chunks. buildPostBody then closes the write descriptor, measures the body,
 * may compress it, and sets Content-Length. removeTemporaryUploadFile undoes the files it created.
 * Every failure goes to failDuringSetUp.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>

#include "net/RequestShared.h"

// A request's body: in memory or written to a temporary file, files copied into it in
// pieces, compressed when asked, and made final (its length, and the method a body needs)
// once, before the first attempt.
namespace net {

using namespace request_internal;

void HTTPRequest::setPostBody(Bytes body) { post_body_ = std::move(body); }

void HTTPRequest::appendPostData(const Bytes& data) { appendPostData(data.data(), data.size()); }

void HTTPRequest::appendPostData(const std::uint8_t* bytes, std::size_t size) {
  // An empty append returns here, so it never creates a temporary file.
  if (size == 0) return;
  if (!shouldStreamPostDataFromDisk) {
    post_body_.insert(post_body_.end(), bytes, bytes + size);
    return;
  }
  // The file is made once and its descriptor reused. mkostemp overwrites the XXXXXX in `temp` in
  // place, so `temp` then holds the real path.
  if (post_body_write_fd_ < 0) {
    const char* folder = std::getenv("TMPDIR");
    std::string temp = std::string(folder && *folder ? folder : "/tmp") + "/rv-upload-XXXXXX";
    post_body_write_fd_ = ::mkostemp(temp.data(), O_CLOEXEC);
    if (post_body_write_fd_ < 0) {
      const int code = errno;
      failDuringSetUp(requestError(kInternalErrorWhileBuildingRequestType, "Unable to start HTTP connection",
                                   makeError(kPOSIXErrorDomain, code, std::strerror(code))));
      return;
    }
    // The temp path marks the file as one to unlink. The file path is what buildPostBody reads the
    // body from.
    post_body_temp_path_ = temp;
    post_body_file_path_ = temp;
  }
  // A short write moves `bytes` past what went out and loops for the rest. An EINTR retries the
  // same write.
  while (size > 0) {
    const ssize_t n = ::write(post_body_write_fd_, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int code = errno;
      failDuringSetUp(requestError(kFileManagementError,
                                   "Failed to write to file at path '" + post_body_temp_path_ + "'",
                                   makeError(kPOSIXErrorDomain, code, std::strerror(code))));
      return;
    }
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
}

bool HTTPRequest::appendPostDataFromFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    failDuringSetUp(requestError(kInternalErrorWhileBuildingRequestType, "No file exists at " + path));
    return false;
  }
  // Each chunk goes through appendPostData, so it lands in memory or in the upload file according
  // to shouldStreamPostDataFromDisk.
  std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[kGzipFileChunkSize]);
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(fd, buffer.get(), kGzipFileChunkSize);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int code = errno;
      failDuringSetUp(requestError(kFileManagementError, "Failed to read file at path '" + path + "'",
                                   makeError(kPOSIXErrorDomain, code, std::strerror(code))));
      ok = false;
      break;
    }
    if (n == 0) break;
    appendPostData(buffer.get(), static_cast<std::size_t>(n));
  }
  ::close(fd);
  return ok;
}

std::string HTTPRequest::mimeTypeForFileAtPath(const std::string& path) {
  static const std::map<std::string, std::string> types = {
      {"zip", "application/zip"},   {"jpg", "image/jpeg"},      {"jpeg", "image/jpeg"},       {"png", "image/png"},
      {"txt", "text/plain"},        {"xml", "text/xml"},        {"plist", "application/xml"}, {"html", "text/html"},
      {"json", "application/json"}, {"gz", "application/gzip"}, {"caf", "audio/x-caf"},       {"mp3", "audio/mpeg"},
  };
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  // A dot before the last slash is part of a folder name. For example, "/a.d/file" gives
  // octet-stream, "photo.JPG" gives image/jpeg, and "x.tar.gz" gives application/gzip.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "application/octet-stream";
  std::string ext = path.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const auto it = types.find(ext);
  return it == types.end() ? "application/octet-stream" : it->second;
}

void HTTPRequest::buildPostBody() {
  // This runs once. Later calls keep the length and headers set the first time.
  if (haveBuiltPostBody) return;
  // The write descriptor is closed before the file is probed, so the measured length covers every
  // appended byte.
  if (post_body_write_fd_ >= 0) {
    ::close(post_body_write_fd_);
    post_body_write_fd_ = -1;
  }
  if (!post_body_file_path_.empty()) {
    FileBody probe(post_body_file_path_);
    if (!probe.isOpen()) {
      failDuringSetUp(
          requestError(kInternalErrorWhileBuildingRequestType, "No file exists at " + post_body_file_path_));
      return;
    }
    // This is the raw file size. With compression on, it is replaced by the size of the compressed
    // copy.
    postLength = probe.length().value_or(0);
    if (shouldCompressRequestBody) {
      int fd = -1;
      compressed_post_body_file_path_ = makeTemporaryFile("rv-upload-gz", &fd);
      if (fd >= 0) ::close(fd);
      ErrorPtr e;
      if (compressed_post_body_file_path_.empty() ||
          !DataCompressor::compressDataFromFile(post_body_file_path_, compressed_post_body_file_path_, &e)) {
        // When the compressor reports no error of its own, the error is built from errno.
        failDuringSetUp(e ? e : posixFileError("Failed to create file at path '" + temporaryFolder() + "'", errno));
        return;
      }
      postLength = FileBody(compressed_post_body_file_path_).length().value_or(0);
    }
  } else {
    postLength = post_body_.size();
    // An empty body is not compressed, so postLength stays 0.
    if (shouldCompressRequestBody && !post_body_.empty()) {
      ErrorPtr e;
      std::optional<Bytes> compressed = DataCompressor::compressData(post_body_, &e);
      if (!compressed) {
        failDuringSetUp(e);
        return;
      }
      compressed_post_body_ = std::move(*compressed);
      postLength = compressed_post_body_.size();
    }
  }
  // A zero length adds no Content-Length and leaves the method as it is.
  if (postLength > 0) {
    // A body makes the request a POST, unless its method already carries one.
    if (request_method_ == "GET" || request_method_ == "HEAD" || request_method_ == "DELETE") {
      setRequestMethod("POST");
    }
    addRequestHeader("Content-Length", std::to_string(postLength));
  }
  haveBuiltPostBody = true;
}

void HTTPRequest::removeTemporaryUploadFile() {
  if (post_body_write_fd_ >= 0) {
    ::close(post_body_write_fd_);
    post_body_write_fd_ = -1;
  }
  if (!post_body_temp_path_.empty()) {
    ::unlink(post_body_temp_path_.c_str());
    // A caller-given file path stays. It is cleared only when it names the temporary file that was
    // just unlinked.
    if (post_body_file_path_ == post_body_temp_path_) post_body_file_path_.clear();
    post_body_temp_path_.clear();
  }
  // An empty path, or a file already gone, counts as removed.
  removeFileAtPath(compressed_post_body_file_path_, nullptr);
  compressed_post_body_file_path_.clear();
}

}  // namespace net
