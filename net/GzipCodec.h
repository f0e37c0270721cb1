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

  static std::optional<Bytes> uncompressData(const Bytes& data, ErrorPtr* error);
  static bool uncompressDataFromFile(const std::string& source, const std::string& destination, ErrorPtr* error);
  static ErrorPtr inflateErrorWithCode(int code);

  // Whether the end of the gzip stream has been reached.
  bool streamEnded() const { return stream_ended_; }

 private:
  bool stream_ready_ = false;
  bool stream_ended_ = false;
  z_stream z_stream_{};
};

}  // namespace net
