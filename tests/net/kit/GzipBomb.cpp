/*
 * Makes a gzip stream of zeros from one compressed 1 MiB run. deflatePiece feeds the run through a
 * single raw deflate stream. gzipBomb puts the fixed ten-byte header first, then the first piece,
 * then the repeated block as many times as needed, then the final piece. It builds the trailer's
 * CRC-32 by combining one run's checksum, so it never reads the inflated bytes.
 */
#include "tests/net/kit/GzipBomb.h"

#include <zlib.h>

#include <stdexcept>
#include <vector>

namespace nettest {

namespace {

constexpr std::size_t kRun = 1u << 20;

// One raw deflate piece of kRun zeros ending in a full flush, so the next starts afresh.
std::string deflatePiece(z_stream& z, const std::vector<unsigned char>& zeros, int flush) {
  std::string out;
  unsigned char buffer[65536];
  z.next_in = const_cast<unsigned char*>(zeros.data());
  z.avail_in = static_cast<uInt>(zeros.size());
  // Repeats while deflate fills the whole 64 KiB buffer, because a full buffer means more output
  // may still be pending.
  do {
    z.next_out = buffer;
    z.avail_out = sizeof buffer;
    if (deflate(&z, flush) == Z_STREAM_ERROR) throw std::runtime_error("deflate failed");
    out.append(reinterpret_cast<char*>(buffer), sizeof buffer - z.avail_out);
  } while (z.avail_out == 0);
  return out;
}

void appendLittleEndian(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

}  // namespace

std::string gzipBomb(std::uint64_t inflatedBytes) {
  // Rounds up to whole runs: 2.5 MiB gives 3 runs, and 0 still gives 1 run, so the stream then
  // inflates to 1 MiB.
  const std::uint64_t runs = inflatedBytes == 0 ? 1 : (inflatedBytes + kRun - 1) / kRun;
  const std::vector<unsigned char> zeros(kRun, 0);
  z_stream z{};
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2 failed");
  }
  std::string first = deflatePiece(z, zeros, Z_FULL_FLUSH);
  // The first piece is kept apart. The second and third must match byte for byte before that block
  // is copied runs − 1 times after the first.
  const std::string repeated = deflatePiece(z, zeros, Z_FULL_FLUSH);
  const std::string again = deflatePiece(z, zeros, Z_FULL_FLUSH);
  if (repeated != again) throw std::runtime_error("deflate's blocks of zeros differ");
  const std::string last = deflatePiece(z, {}, Z_FINISH);
  deflateEnd(&z);

  std::string out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03", 10);
  out.reserve(out.size() + first.size() + repeated.size() * runs + last.size() + 8);
  out += first;
  for (std::uint64_t i = 1; i < runs; ++i) out += repeated;
  out += last;
  const uLong runCrc = crc32(0L, zeros.data(), static_cast<uInt>(zeros.size()));
  uLong crc = crc32(0L, Z_NULL, 0);
  // Each pass appends one run's CRC to the running value, so the checksum covers runs × kRun zeros
  // without computing over them.
  for (std::uint64_t i = 0; i < runs; ++i) crc = crc32_combine(crc, runCrc, static_cast<z_off_t>(kRun));
  appendLittleEndian(out, static_cast<std::uint32_t>(crc));
  // The cast keeps the total modulo 2^32, as the trailer's length field holds, so 4 GiB of zeros
  // writes 0 here.
  appendLittleEndian(out, static_cast<std::uint32_t>(runs * kRun));
  return out;
}

}  // namespace nettest
