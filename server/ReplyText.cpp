/*
 * Text helpers for replies and log lines: one-line log text, a UTC timestamp, reading a client's
 * Accept-Encoding, and gzip compression through zlib.
 */
#include "server/ReplyText.h"

#include <zlib.h>

#include <cctype>
#include <ctime>

namespace levelserver {

std::string printable(std::string text, std::size_t limit) {
  // The text is cut before the scan, so only the bytes that are kept get checked.
  if (text.size() > limit) text.resize(limit);
  for (char& c : text) {
    // Control bytes and DEL become '?', so what a client sent cannot break a log line with a
    // newline or move the terminal; bytes from 0x80 up pass unchanged, so UTF-8 survives.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return text;
}

std::string timestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  // gmtime_r fills the caller's own struct, so concurrent callers do not share a buffer.
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// The game takes gzip; a reply of text goes out compressed to a client that says so.
bool acceptsGzip(const char* acceptEncoding) {
  if (acceptEncoding == nullptr) return false;
  std::string text = acceptEncoding;
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::size_t at = text.find("gzip");
  // Lowercasing first lets "GZIP" match; only the first "gzip" is checked, so "deflate, gzip;q=0"
  // gives false.
  return at != std::string::npos && text.compare(at, 8, "gzip;q=0") != 0;
}

std::optional<std::string> gzipped(const std::string& text) {
  z_stream z{};
  // Window bits 15 + 16 ask zlib for a gzip header and trailer rather than a zlib one.
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return std::nullopt;
  // deflateBound gives room for the worst case, so one Z_FINISH call can finish the stream;
  // without Z_STREAM_END the result is dropped.
  std::string out(deflateBound(&z, text.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  if (result != Z_STREAM_END) return std::nullopt;
  return out;
}

}  // namespace levelserver
