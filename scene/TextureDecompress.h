#pragma once
// Software decoders for the two compressed texture formats of older model files, for GL
// contexts that cannot take the compressed data themselves: PVRTC version 1 at 2 and 4 bits
// per pixel, and ETC1. Both write 32-bit RGBA pixels, bytes R, G, B, A, rows top to bottom.
#include <cstddef>
#include <cstdint>

// Bytes of PVRTC data one level of width x height takes: 8-byte blocks of 8 x 4 (2-bit) or
// 4 x 4 (4-bit) pixels, at least 2 blocks each way. 0 for an empty level.
std::size_t pvrtcDataSize(int width, int height, bool twoBit);

// Decodes a whole level of pvrtcDataSize(width, height, twoBit) bytes into width x height
// pixels the caller allocated. Block counts need not be powers of two: the neighbours of
// the edge blocks wrap around the block grid.
void decompressPVRTC(const void* compressed, bool twoBit, int width, int height, std::uint8_t* outRgba);

// Decodes an ETC1 image of width x height pixels (padded up to whole 4 x 4 blocks in the
// data) into width x height RGBA pixels; returns the compressed bytes used.
std::size_t decompressETC1(const void* compressed, int width, int height, std::uint8_t* outRgba);
// The block loop for sizes that are multiples of 4; returns width x height / 2.
std::size_t decodeETC1Blocks(const void* compressed, int width, int height, std::uint8_t* outRgba);
// One decoded pixel of a sub-block with the given 8-bit base colour: x, y in the block,
// pixelIndices the block's last four bytes as a big-endian word (most significant index
// bits in the upper half), table the modifier table number. 0xFF000000 | r << 16 | g << 8 | b.
std::uint32_t etc1Pixel(int red, int green, int blue, int x, int y, std::uint32_t pixelIndices, int table);

bool isPowerOfTwo(std::uint32_t value);
