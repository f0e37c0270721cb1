#pragma once
// A gzip stream of zeros that inflates to a given size, built cheaply: deflate's block for a
// run of zeros after a full flush is the same every time, so one block is made and repeated,
// and the trailer's checksum is combined arithmetically. 16 GiB of zeros cost about 16 MiB
// and a fraction of a second, so no bomb is kept in the tree.
#include <cstdint>
#include <string>

namespace nettest {

// The whole stream (header, blocks, trailer); `inflatedBytes` is rounded up to whole MiB.
std::string gzipBomb(std::uint64_t inflatedBytes);

}  // namespace nettest
