// Feeds arbitrary bytes to the response head parser, whole and in pieces whose sizes the
// first byte chooses. Both ways must agree; a head it accepts has a status of 100 or more
// and no more fields than the bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "net/HttpHead.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t step = 1 + data[0] % 17;
  ++data;
  --size;
  net::ResponseHeadParser whole;
  const std::size_t usedWhole = whole.feed(data, size);
  net::ResponseHeadParser pieces;
  std::size_t used = 0;
  while (used < size && pieces.state() == net::ResponseHeadParser::State::NeedMore) {
    const std::size_t n = step < size - used ? step : size - used;
    const std::size_t took = pieces.feed(data + used, n);
    used += took;
    if (took < n) break;
  }
  if (whole.state() != pieces.state()) std::abort();
  if (whole.state() == net::ResponseHeadParser::State::Done) {
    if (usedWhole != used || whole.head().status < 100) std::abort();
    if (whole.head().headers.size() > net::kMaxResponseHeaderFields) std::abort();
    if (whole.head().status_line != pieces.head().status_line) std::abort();
  }
  return 0;
}
