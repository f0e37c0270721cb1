#include "net/GzipCodec.h"
#include "xt/base/FixedString.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>

namespace net {

namespace {

// Output buffers grow by half the input length, as the stream's output demands; a highly
// compressed chunk would otherwise grow its buffer by a few bytes at a time, so the step
// is never less than half of what is already there either.
std::size_t growthStep(std::size_t half, std::size_t current) { return std::max<std::size_t>({half, current / 2, 1}); }

ErrorPtr posixError(int code) { return makeError(kPOSIXErrorDomain, code, std::strerror(code)); }

// Reads until `size` bytes or the end of the file; -1 with errno on a read error.
ssize_t readFully(int fd, std::uint8_t* buffer, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, buffer + got, size - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

bool writeFully(int fd, const std::uint8_t* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

// The file-to-file loop both codecs share. `block` runs the codec on one piece (`last` is
// true when the source has ended); `finish` closes the codec's stream.
struct GzipFiles {
  using Block = std::function<std::optional<Bytes>(const std::uint8_t*, std::size_t, bool last, ErrorPtr*)>;

  static bool run(const char* verb, const std::string& source, const std::string& destination, ErrorPtr* error,
                  const Block& block, const std::function<ErrorPtr()>& finish) {
    const std::string prefix = std::string(verb) + " of " + source + " failed ";
    auto fail = [&](ErrorPtr e) {
      if (error) *error = std::move(e);
      finish();
      return false;
    };
    // The destination exists (empty) from the start, whatever happens later.
    {
      Fd out{::open(destination.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
      if (out.fd < 0) {
        return fail(requestError(kCompressionError, prefix + "because we were to create a file at " + destination));
      }
    }
    struct stat st {};
    if (::stat(source.c_str(), &st) != 0) {
      return fail(requestError(kCompressionError, prefix + "the file does not exist"));
    }
    Fd in{::open(source.c_str(), O_RDONLY | O_CLOEXEC)};
    if (in.fd < 0) {
      return fail(requestError(kCompressionError, prefix + "because we were unable to read from the source data file",
                               posixError(errno)));
    }
    // The result is written beside the destination and moved over it when complete, so a
    // failure never leaves half a file where the caller expects a whole one.
    std::string temp = destination + ".partXXXXXX";
    Fd out{::mkostemp(temp.data(), O_CLOEXEC)};
    if (out.fd < 0) {
      return fail(requestError(kCompressionError, prefix + "because we were to create a file at " + destination));
    }
    auto writeFailure = [&](int code) {
      ::unlink(temp.c_str());
      return fail(requestError(
          kCompressionError, prefix + "because we were unable to write to the destination data file at " + destination,
          posixError(code)));
    };
    std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[kGzipFileChunkSize]);
    std::uint64_t total = 0;
    bool ended = false;
    while (!ended) {
      const ssize_t n = readFully(in.fd, buffer.get(), kGzipFileChunkSize);
      if (n < 0) {
        const int code = errno;
        ::unlink(temp.c_str());
        return fail(requestError(kCompressionError, prefix + "because we were unable to read from the source data file",
                                 posixError(code)));
      }
      ended = static_cast<std::size_t>(n) < kGzipFileChunkSize;
      if (n == 0 && total == 0) break;  // an empty source gives an empty destination
      total += static_cast<std::uint64_t>(n);
      ErrorPtr blockError;
      std::optional<Bytes> produced = block(buffer.get(), static_cast<std::size_t>(n), ended, &blockError);
      if (blockError) {
        ::unlink(temp.c_str());
        return fail(blockError);
      }
      if (produced && !writeFully(out.fd, produced->data(), produced->size())) return writeFailure(errno);
    }
    if (::fsync(out.fd) != 0) return writeFailure(errno);
    ::close(out.fd);
    out.fd = -1;
    if (::rename(temp.c_str(), destination.c_str()) != 0) return writeFailure(errno);
    if (ErrorPtr closing = finish()) {
      if (error) *error = closing;
      return false;
    }
    return true;
  }
};

// zlib's own allocator and no input: the state both codecs start a stream from.
static void clearStream(z_stream& stream) {
  stream.zalloc = Z_NULL;
  stream.zfree = Z_NULL;
  stream.opaque = Z_NULL;
  stream.avail_in = 0;
  stream.next_in = Z_NULL;
}

// ---- compressor ----

DataCompressor::DataCompressor() { setupStream(); }

DataCompressor::~DataCompressor() { closeStream(); }

ErrorPtr DataCompressor::setupStream() {
  if (stream_ready_) return nullptr;
  clearStream(z_stream_);
  // Window bits 15 + 16: a gzip header and trailer around the deflate data.
  const int status = deflateInit2(&z_stream_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
  if (status != Z_OK) return deflateErrorWithCode(status);
  stream_ready_ = true;
  return nullptr;
}

ErrorPtr DataCompressor::closeStream() {
  if (!stream_ready_) return nullptr;
  stream_ready_ = false;
  const int status = deflateEnd(&z_stream_);
  // Ending a stream before its finish reports Z_DATA_ERROR; that is no failure of the close.
  if (status != Z_OK && status != Z_DATA_ERROR) return deflateErrorWithCode(status);
  return nullptr;
}

ErrorPtr DataCompressor::deflateErrorWithCode(int code) {
  return requestError(kCompressionError, formatted("Compression of data failed with code %i", code));
}

std::optional<Bytes> DataCompressor::compressBytes(const std::uint8_t* bytes, std::size_t length, ErrorPtr* error,
                                                   bool shouldFinish) {
  return run(bytes, length, error, shouldFinish, false);
}

std::optional<Bytes> DataCompressor::run(const std::uint8_t* bytes, std::size_t length, ErrorPtr* error,
                                         bool shouldFinish, bool allowEmpty) {
  if (length == 0 && !allowEmpty) return std::nullopt;
  if (!stream_ready_) {
    if (error) *error = deflateErrorWithCode(Z_STREAM_ERROR);
    return std::nullopt;
  }
  const std::size_t half = length / 2;
  Bytes out(std::max<std::size_t>(half, 64));
  z_stream_.next_in = const_cast<Bytef*>(bytes);
  z_stream_.avail_in = static_cast<uInt>(length);
  const uLong start = z_stream_.total_out;
  for (;;) {
    const std::size_t produced = z_stream_.total_out - start;
    if (produced >= out.size()) out.resize(out.size() + growthStep(half, out.size()));
    z_stream_.next_out = out.data() + produced;
    z_stream_.avail_out = static_cast<uInt>(out.size() - produced);
    const int status = deflate(&z_stream_, shouldFinish ? Z_FINISH : Z_NO_FLUSH);
    if (status == Z_STREAM_END) break;
    if (status == Z_OK) {
      if (z_stream_.avail_out == 0) continue;
      break;
    }
    // Z_BUF_ERROR only means no progress was possible with no input and no finish.
    if (status == Z_BUF_ERROR && z_stream_.avail_in == 0 && !shouldFinish) break;
    if (error) *error = deflateErrorWithCode(status);
    return std::nullopt;
  }
  out.resize(z_stream_.total_out - start);
  return out;
}

std::optional<Bytes> DataCompressor::compressData(const Bytes& data, ErrorPtr* error) {
  DataCompressor codec;
  ErrorPtr e;
  std::optional<Bytes> out = codec.compressBytes(data.data(), data.size(), &e, true);
  if (e) {
    if (error) *error = e;
    return std::nullopt;
  }
  return out;
}

bool DataCompressor::compressDataFromFile(const std::string& source, const std::string& destination, ErrorPtr* error) {
  DataCompressor codec;
  return GzipFiles::run(
      "Compression", source, destination, error,
      [&](const std::uint8_t* bytes, std::size_t n, bool last, ErrorPtr* e) {
        return codec.run(bytes, n, e, last, /*allowEmpty=*/last);
      },
      [&] { return codec.closeStream(); });
}

// ---- decompressor ----

DataDecompressor::DataDecompressor() { setupStream(); }

DataDecompressor::~DataDecompressor() { closeStream(); }

ErrorPtr DataDecompressor::setupStream() {
  if (stream_ready_) return nullptr;
  clearStream(z_stream_);
  // Window bits 15 + 32: a gzip or a zlib header is recognised by itself.
  const int status = inflateInit2(&z_stream_, 47);
  if (status != Z_OK) return inflateErrorWithCode(status);
  stream_ready_ = true;
  return nullptr;
}

ErrorPtr DataDecompressor::closeStream() {
  if (!stream_ready_) return nullptr;
  stream_ready_ = false;
  const int status = inflateEnd(&z_stream_);
  if (status != Z_OK) return inflateErrorWithCode(status);
  return nullptr;
}

ErrorPtr DataDecompressor::inflateErrorWithCode(int code) {
  return requestError(kCompressionError, formatted("Decompression of data failed with code %d", code));
}

std::optional<Bytes> DataDecompressor::uncompressBytes(const std::uint8_t* bytes, std::size_t length, ErrorPtr* error) {
  if (length == 0) return std::nullopt;
  if (!stream_ready_) {
    if (error) *error = inflateErrorWithCode(Z_STREAM_ERROR);
    return std::nullopt;
  }
  if (stream_ended_) return Bytes{};
  const std::uint64_t start = z_stream_.total_out;
  // What this call may still add; the buffer never grows more than one byte past it, which
  // is how a passing of the bound shows.
  const std::uint64_t room = output_limit_ > start ? output_limit_ - start : 0;
  const std::size_t cap = room >= std::numeric_limits<std::size_t>::max() ? room : static_cast<std::size_t>(room + 1);
  const std::size_t half = length / 2;
  Bytes out(std::min(length + half, cap));
  z_stream_.next_in = const_cast<Bytef*>(bytes);
  z_stream_.avail_in = static_cast<uInt>(length);
  // Inflating goes on while input remains, and also while the last call filled the buffer:
  // zlib may still hold output for input it has already taken, which would otherwise come
  // out only with the next chunk, or never after the last one.
  for (;;) {
    const std::size_t produced = z_stream_.total_out - start;
    if (produced > room) {
      if (error) *error = outputLimitError(output_limit_);
      return std::nullopt;
    }
    if (produced >= out.size()) out.resize(std::min(out.size() + growthStep(half, out.size()), cap));
    z_stream_.next_out = out.data() + produced;
    z_stream_.avail_out = static_cast<uInt>(out.size() - produced);
    const int status = inflate(&z_stream_, Z_NO_FLUSH);
    if (status == Z_STREAM_END) {
      stream_ended_ = true;
      break;
    }
    if (status == Z_BUF_ERROR && z_stream_.avail_in == 0) break;  // nothing more until more input
    if (status != Z_OK) {
      if (error) *error = inflateErrorWithCode(status);
      return std::nullopt;
    }
    if (z_stream_.avail_in == 0 && z_stream_.avail_out != 0) break;
  }
  if (z_stream_.total_out - start > room) {
    if (error) *error = outputLimitError(output_limit_);
    return std::nullopt;
  }
  out.resize(z_stream_.total_out - start);
  return out;
}

ErrorPtr DataDecompressor::outputLimitError(std::uint64_t maxBytes) {
  return requestError(kCompressionError, "Decompression stopped: the data inflates past the " +
                                             std::to_string(maxBytes) + " bytes allowed");
}

std::optional<Bytes> DataDecompressor::uncompressData(const Bytes& data, ErrorPtr* error, std::uint64_t maxBytes) {
  DataDecompressor codec;
  codec.setOutputLimit(maxBytes);
  ErrorPtr e;
  std::optional<Bytes> out = codec.uncompressBytes(data.data(), data.size(), &e);
  if (e) {
    if (error) *error = e;
    return std::nullopt;
  }
  return out;
}

bool DataDecompressor::uncompressDataFromFile(const std::string& source, const std::string& destination,
                                              ErrorPtr* error, std::uint64_t maxBytes) {
  DataDecompressor codec;
  codec.setOutputLimit(maxBytes);
  bool sawInput = false;
  return GzipFiles::run(
      "Decompression", source, destination, error,
      [&](const std::uint8_t* bytes, std::size_t n, bool last, ErrorPtr* e) -> std::optional<Bytes> {
        sawInput = sawInput || n > 0;
        std::optional<Bytes> out = codec.uncompressBytes(bytes, n, e);
        // A file that stops before the end of its gzip stream is damaged, not done: its
        // inflated part would otherwise pass for the whole.
        if (!*e && last && sawInput && !codec.streamEnded()) *e = inflateErrorWithCode(Z_BUF_ERROR);
        return out;
      },
      [&] { return codec.closeStream(); });
}

}  // namespace net
