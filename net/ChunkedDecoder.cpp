/*
 * Runs a state machine over whatever bytes arrive: a size line, that many data bytes, an empty
 * line, and again, until a zero size leads to trailer lines closed by an empty one. line_,
 * remaining_ and trailer_bytes_ carry partial progress from one feed call to the next, so input
 * may be split at any byte. Done and Invalid are final; feed then takes nothing.
 */
#include "net/ChunkedDecoder.h"

#include <algorithm>

namespace net {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // Any other character ends the run of size digits.
  return -1;
}

}  // namespace

// Collects one line into `line`; `complete` tells whether its end was reached. False when
// the line is longer than a size line or trailer may be.
bool ChunkedDecoder::endLine(std::string& line, const std::uint8_t*& p, const std::uint8_t* end, bool& complete) {
  complete = false;
  while (p < end) {
    const char c = static_cast<char>(*p++);
    if (c == '\n') {
      // Only a carriage return right before the line feed is dropped; a bare line feed also ends a
      // line.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      complete = true;
      return true;
    }
    line += c;
    // Reaching the limit without a line feed fails, even in the middle of a feed.
    if (line.size() > kMaxChunkLineBytes) return false;
  }
  return true;
}

std::size_t ChunkedDecoder::feed(const std::uint8_t* bytes, std::size_t size, const Sink& sink) {
  const std::uint8_t* p = bytes;
  const std::uint8_t* end = bytes + size;
  auto fail = [&]() {
    state_ = State::Invalid;
    // The count returned on failure includes every byte consumed up to the bad one.
    return static_cast<std::size_t>(p - bytes);
  };
  while (p < end && state_ != State::Done && state_ != State::Invalid) {
    bool complete = false;
    switch (state_) {
      case State::SizeLine: {
        if (!endLine(line_, p, end, complete)) return fail();
        if (!complete) break;
        std::uint64_t value = 0;
        std::size_t i = 0;
        int digit = 0;
        while (i < line_.size() && (digit = hexValue(line_[i])) >= 0) {
          // Above this value the shift would push set bits out of 64 bits, so seventeen hex digits
          // without leading zeros fail.
          if (value > (UINT64_MAX >> 4)) return fail();
          value = (value << 4) | static_cast<std::uint64_t>(digit);
          ++i;
        }
        // At least one digit; after them only white space or an extension.
        if (i == 0) return fail();
        while (i < line_.size() && (line_[i] == ' ' || line_[i] == '\t')) ++i;
        // A semicolon starts an extension, whose text is ignored.
        if (i < line_.size() && line_[i] != ';') return fail();
        line_.clear();
        remaining_ = value;
        // A zero-size chunk is the last one; no data follows it, only the trailer.
        state_ = value == 0 ? State::Trailer : State::Data;
        break;
      }
      case State::Data: {
        // Takes what is left of the chunk or what arrived, whichever is less; with no sink the
        // data is skipped.
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, end - p));
        if (sink) sink(p, n);
        p += n;
        remaining_ -= n;
        if (remaining_ == 0) state_ = State::DataEnd;
        break;
      }
      case State::DataEnd: {
        if (!endLine(line_, p, end, complete)) return fail();
        if (!complete) break;
        if (!line_.empty()) return fail();  // data longer than its size line said
        state_ = State::SizeLine;
        break;
      }
      case State::Trailer: {
        const std::uint8_t* start = p;
        if (!endLine(line_, p, end, complete)) return fail();
        // Counts raw bytes, line ends included, over all trailer lines together.
        trailer_bytes_ += static_cast<std::size_t>(p - start);
        if (trailer_bytes_ > kMaxTrailerBytes) return fail();
        if (!complete) break;
        if (line_.empty()) {
          state_ = State::Done;
          break;
        }
        const std::size_t colon = line_.find(':');
        if (colon == std::string::npos || colon == 0) return fail();
        std::string value = line_.substr(colon + 1);
        const std::size_t a = value.find_first_not_of(" \t");
        // Trims spaces and tabs at both ends; a value of only white space becomes empty.
        value = a == std::string::npos ? "" : value.substr(a, value.find_last_not_of(" \t") - a + 1);
        trailers_.add(line_.substr(0, colon), value);
        line_.clear();
        break;
      }
      case State::Done:
      case State::Invalid:
        break;
    }
  }
  // On Done the loop stops right after the trailer's final line, so later bytes are not counted.
  return static_cast<std::size_t>(p - bytes);
}

}  // namespace net
