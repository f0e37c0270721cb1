#pragma once
// The gzip codec: `DataCompressor` deflates request bodies into gzip, `DataDecompressor`
// inflates answers (gzip or zlib framed) chunk by chunk as they arrive, in one piece, or
// from a file into another file. Each object wraps one zlib stream and is used for one
// stream only. Every failure is an empty result (or false) with an optional error of code
// 11 in "HTTPRequestErrorDomain"; nothing throws.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/HTTPRequestError.h"

namespace net {

using Bytes = std::vector<std::uint8_t>;

// Files are processed in pieces of this size through one buffer, never whole.
inline constexpr std::size_t kGzipFileChunkSize = 262144;

class DataCompressor {
 public:
  DataCompressor();
  ~DataCompressor();
  DataCompressor(const DataCompressor&) = delete;
  DataCompressor& operator=(const DataCompressor&) = delete;

  ErrorPtr setupStream();
  ErrorPtr closeStream();
  bool streamReady() const { return stream_ready_; }

  // Deflates `length` bytes; `shouldFinish` ends the gzip stream. An empty input gives
  // nullopt with no error; a zlib failure gives nullopt and, when `error` is given, the error.
  std::optional<Bytes> compressBytes(const std::uint8_t* bytes, std::size_t length, ErrorPtr* error, bool shouldFinish);

  // The whole gzip stream of `data`; nullopt for empty data (no error) or on failure.
  static std::optional<Bytes> compressData(const Bytes& data, ErrorPtr* error);
  // Source file to destination file. The destination always ends up a complete gzip stream
  // (an empty source gives an empty destination); false with the error on failure.
  static bool compressDataFromFile(const std::string& source, const std::string& destination, ErrorPtr* error);
  static ErrorPtr deflateErrorWithCode(int code);

 private:
  friend struct GzipFiles;
  std::optional<Bytes> run(const std::uint8_t* bytes, std::size_t length, ErrorPtr* error, bool shouldFinish,
                           bool allowEmpty);

  bool stream_ready_ = false;
  z_stream z_stream_{};
};

class DataDecompressor {
 public:
  DataDecompressor();
  ~DataDecompressor();
  DataDecompressor(const DataDecompressor&) = delete;
  DataDecompressor& operator=(const DataDecompressor&) = delete;

  ErrorPtr setupStream();
  ErrorPtr closeStream();
  bool streamReady() const { return stream_ready_; }

  // Inflates the next chunk of one answer; chunks are fed in arrival order. Once the end of
  // the gzip stream is reached, the call returns what came before it and later calls give
  // no bytes. An empty input gives nullopt with no error.
  std::optional<Bytes> uncompressBytes(const std::uint8_t* bytes, std::size_t length, ErrorPtr* error);

  // The whole stream may inflate to no more than this many bytes (the default bounds
  // nothing): a chunk that would pass it gives nullopt and the error of code 11 saying so,
  // without the output past the bound ever being held. A few kilobytes of gzip can stand
  // for gigabytes of zeros, so callers bound what they take in inflated bytes.
  void setOutputLimit(std::uint64_t maxBytes) { output_limit_ = maxBytes; }
  std::uint64_t outputLimit() const { return output_limit_; }
  // Bytes inflated so far.
  std::uint64_t totalOut() const { return z_stream_.total_out; }

  static std::optional<Bytes> uncompressData(const Bytes& data, ErrorPtr* error, std::uint64_t maxBytes = kNoLimit);
  static bool uncompressDataFromFile(const std::string& source, const std::string& destination, ErrorPtr* error,
                                     std::uint64_t maxBytes = kNoLimit);
  static ErrorPtr inflateErrorWithCode(int code);
  static ErrorPtr outputLimitError(std::uint64_t maxBytes);

  static constexpr std::uint64_t kNoLimit = ~std::uint64_t{0};

  // Whether the end of the gzip stream has been reached.
  bool streamEnded() const { return stream_ended_; }

 private:
  bool stream_ready_ = false;
  bool stream_ended_ = false;
  std::uint64_t output_limit_ = kNoLimit;
  z_stream z_stream_{};
};

}  // namespace net
