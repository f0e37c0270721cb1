// Feeds arbitrary bytes to the chunked decoder, whole and in pieces whose sizes the first
// byte chooses. Both ways must give the same body and the same end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "net/ChunkedDecoder.h"

namespace {

std::string decode(const std::uint8_t* data, std::size_t size, std::size_t step, net::ChunkedDecoder& decoder) {
  std::string out;
  std::size_t at = 0;
  while (at < size && !decoder.done() && !decoder.invalid()) {
    const std::size_t n = step < size - at ? step : size - at;
    const std::size_t took = decoder.feed(
        data + at, n, [&](const std::uint8_t* p, std::size_t k) { out.append(reinterpret_cast<const char*>(p), k); });
    if (took > n) std::abort();
    at += took;
    if (took < n && !decoder.done() && !decoder.invalid()) std::abort();  // it stops only at an end
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t step = 1 + data[0] % 13;
  net::ChunkedDecoder whole;
  net::ChunkedDecoder pieces;
  const std::string a = decode(data + 1, size - 1, size, whole);
  const std::string b = decode(data + 1, size - 1, step, pieces);
  if (whole.state() != pieces.state()) std::abort();
  if (!whole.invalid() && a != b) std::abort();
  return 0;
}
