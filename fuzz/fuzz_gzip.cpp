// Feeds arbitrary bytes to the gzip decoder, whole and chunk by chunk through one stream.
// When the whole input inflates, the chunked way gives the same bytes; what it gives is
// bounded by zlib's largest ratio, and recompressing it round-trips.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "net/GzipCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 65536) return 0;
  const std::size_t step = 1 + data[0] % 97;
  const net::Bytes input(data + 1, data + size);
  net::ErrorPtr error;
  const std::optional<net::Bytes> whole = net::DataDecompressor::uncompressData(input, &error);
  if (whole && error) std::abort();
  if (!whole) return 0;
  if (whole->size() > input.size() * 1100 + 1024) std::abort();

  net::DataDecompressor stream;
  net::Bytes pieces;
  for (std::size_t at = 0; at < input.size(); at += step) {
    const std::size_t n = step < input.size() - at ? step : input.size() - at;
    net::ErrorPtr e;
    const std::optional<net::Bytes> part = stream.uncompressBytes(input.data() + at, n, &e);
    if (e) std::abort();  // the whole inflated, so no piece may fail
    if (part) pieces.insert(pieces.end(), part->begin(), part->end());
  }
  if (pieces != *whole) std::abort();

  if (!whole->empty()) {
    const std::optional<net::Bytes> packed = net::DataCompressor::compressData(*whole, nullptr);
    if (!packed) std::abort();
    const std::optional<net::Bytes> back = net::DataDecompressor::uncompressData(*packed, nullptr);
    if (!back || *back != *whole) std::abort();
  }
  return 0;
}
