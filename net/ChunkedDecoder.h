#pragma once
// The chunked transfer coding of HTTP/1.1, decoded as bytes arrive: size lines (with
// extensions ignored), data, and the trailer fields after the last chunk. Size lines and
// trailers are bounded; a size that overflows 64 bits or a missing line end is an error.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "net/HttpHead.h"

namespace net {

inline constexpr std::size_t kMaxChunkLineBytes = 4096;
inline constexpr std::size_t kMaxTrailerBytes = 16384;

class ChunkedDecoder {
 public:
  enum class State { SizeLine, Data, DataEnd, Trailer, Done, Invalid };
  using Sink = std::function<void(const std::uint8_t*, std::size_t)>;

  // Decodes bytes, passing the body to `sink`; answers how many were taken (decoding stops
  // at the end of the trailer, so bytes of a following message stay with the caller).
  std::size_t feed(const std::uint8_t* bytes, std::size_t size, const Sink& sink);
  State state() const { return state_; }
  bool done() const { return state_ == State::Done; }
  bool invalid() const { return state_ == State::Invalid; }
  const HeaderList& trailers() const { return trailers_; }

 private:
  bool endLine(std::string& line, const std::uint8_t*& p, const std::uint8_t* end, bool& complete);

  State state_ = State::SizeLine;
  std::uint64_t remaining_ = 0;
  std::string line_;
  std::size_t trailer_bytes_ = 0;
  HeaderList trailers_;
};

}  // namespace net
