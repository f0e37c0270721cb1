#pragma once
// The toolkit's loader for PVR texture files with the older 44- and 52-byte headers, and
// the texture helpers beside it. GL calls go through `toolGL` (scene/ToolGL.h).
//
// Every file is treated as hostile: the loader is told how many bytes it has and checks
// the header and every level against them before a byte is read or uploaded.
#include <cstddef>
#include <cstdint>

// Thirteen little-endian words; the older form stops after `alphaMask` (44 bytes).
struct PvrLegacyHeader {
  std::uint32_t headerSize;  // 52 or 44; the pixels follow at this offset
  std::uint32_t height;
  std::uint32_t width;
  std::uint32_t mipMapCount;  // levels after the first (with kPvrLegacyHasMipMaps)
  std::uint32_t flags;        // low byte: pixel type
  std::uint32_t dataSize;     // bytes of one surface
  std::uint32_t bitsPerPixel;
  std::uint32_t redMask, greenMask, blueMask, alphaMask;
  std::uint32_t tag;           // kPvrLegacyTag
  std::uint32_t surfaceCount;  // 0: one, or six for a cube map
};

inline constexpr std::uint32_t kPvrLegacyHasMipMaps = 0x100;
inline constexpr std::uint32_t kPvrLegacyTwiddled = 0x200;
inline constexpr std::uint32_t kPvrLegacyCubeMap = 0x1000;
inline constexpr std::uint32_t kPvrLegacyTag = 0x21525650;  // "PVR!"

// Uploads a PVR file held in memory (`fileSize` bytes, header first) into a new GL
// texture. With `pixelData` the pixels come from there (`pixelSize` bytes) instead of
// after the header. Levels below `levelsToSkip` are stepped over. 0 on success (the name
// and, when asked for, the header with tag and surface count filled in are handed out),
// 1 on failure (a message is written, and a texture name made for the load is deleted).
std::uint32_t ToolTextureLoadPartialFromPointer(const void* fileData, std::size_t fileSize, std::uint32_t* textureName,
                                                PvrLegacyHeader* headerOut, bool allowDecompression,
                                                std::uint32_t levelsToSkip, const void* pixelData = nullptr,
                                                std::size_t pixelSize = 0);
// The same over a file read through CToolResourceFile; 1 when it cannot be opened.
std::uint32_t loadPvrTextureFile(const char* fileName, std::uint32_t* textureName, PvrLegacyHeader* headerOut,
                                 bool allowDecompression, std::uint32_t levelsToSkip);

// True when `name` is a whole word of the GL extension list.
bool hasGLExtension(const char* name);

// Bit k of b goes to bit 2k, bit k of a to bit 2k + 1 (k = 0..15); the inverse splits them.
void twiddleIndex(std::uint32_t* index, std::uint32_t a, std::uint32_t b);
void untwiddleIndex(std::uint32_t* a, std::uint32_t* b, std::uint32_t index);

// One malloc'd block: a 52-byte header followed by room for the pixels of every level
// (levels halve down to where both sides are below 2; only level 0 without mip-maps).
// Null when it cannot be allocated or the size does not fit 32 bits. Free with free().
PvrLegacyHeader* createTextureBuffer(std::uint32_t width, std::uint32_t height, std::uint32_t blockWidth,
                                     std::uint32_t blockHeight, std::uint32_t bitsPerPixel, bool mipMapped);

// A square texture of side source width x repeat count, the source's blocks repeated, for
// pixel types 17, 18, 24 and 25. The result (*out, malloc'd, null on failure) belongs to
// the caller. The source must hold the pixels its header describes.
void tileTexture(PvrLegacyHeader** out, const PvrLegacyHeader* source, std::uint32_t repeatCount);
void tileBlocks(std::uint8_t* destination, std::uint32_t destinationAcross, std::uint32_t destinationDown,
                const std::uint8_t* source, std::uint32_t sourceAcross, std::uint32_t sourceDown,
                std::uint32_t bytesPerBlock, bool twiddled);

// 32 for unsigned bytes as RGBA or BGRA, 16 for RGBA 5551, 4 or 2 for the PVRTC formats,
// -1 otherwise.
std::int32_t bitsPerPixelForGLType(std::uint32_t type, std::uint32_t format);
