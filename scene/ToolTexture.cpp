/*
 * Loads legacy PVR textures (a 44- or 52-byte header followed by pixel levels) from memory into GL
 * through the function table toolGL, and builds and tiles such textures in memory. The loader
 * reads the header word by word and maps the pixel type to an upload format. When the PVRTC
 * extension is missing and decompression is allowed, it decompresses PVRTC to RGBA8888 on the host
 * instead. It then walks each surface's levels, measuring each level against the byte count before
 * uploading it. createTextureBuffer allocates the header-plus-pixels block that tileTexture fills
 * level by level through tileBlocks, which wraps block positions with twiddleIndex and
 * untwiddleIndex.
 */
#include "scene/ToolTexture.h"

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "scene/TextureDecompress.h"
#include "scene/ToolGL.h"
#include "scene/ToolResource.h"

// Zero-initialised, so every entry stays null until it is filled in; glTableComplete refuses a
// load while any entry the loader calls is still null.
ToolGLFunctions toolGL = {};

namespace {

// The 52-byte header as 4-byte words; the 44-byte form fills only the first 11, so tag and
// surfaceCount read as zero.
constexpr std::uint32_t kHeaderWords = 13;
// Larger than any GL context takes; keeps every size computation far from overflow.
constexpr std::uint32_t kMaxSide = 32768;

// Builds a little-endian word byte by byte, so the hex bytes 34 00 00 00 give 52 whatever the
// host's byte order is.
std::uint32_t loadHeaderWord(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// The value 1 stored in two bytes has a zero first byte only on a big-endian host; the answer is
// worked out once and kept in the function-local static.
bool hostIsBigEndian() {
  static const bool bigEndian = [] {
    const std::uint16_t probe = 1;
    std::uint8_t first;
    std::memcpy(&first, &probe, 1);
    return first == 0;
  }();
  return bigEndian;
}

// One null entry among those the loader calls refuses the whole load before any texture is made.
bool glTableComplete() {
  return toolGL.getString && toolGL.getError && toolGL.pixelStorei && toolGL.genTextures && toolGL.deleteTextures &&
         toolGL.bindTexture && toolGL.texImage2D && toolGL.compressedTexImage2D;
}

// Upload parameters chosen from the pixel type: the GL formats and type, the bits per pixel used
// to size each level, and whether the data is PVRTC, 2-bit PVRTC, or PVRTC to be decompressed on
// the host.
struct Upload {
  std::uint32_t internalFormat = 0;
  std::uint32_t format = 0;
  std::uint32_t type = 0;
  std::uint32_t bitsPerPixel = 0;
  bool pvrtc = false;
  bool twoBit = false;
  bool decompress = false;
};

// Fails with the message (the load then returns 1); a texture name already made is deleted.
std::uint32_t fail(const char* message, std::uint32_t name) {
  debugOutput("%s", message);
  if (name != 0 && toolGL.deleteTextures != nullptr) toolGL.deleteTextures(1, &name);
  return 1;
}

const char* const kInvalid = "ToolTextureLoadPartialFromPointer failed: not a valid pvr.\n";

}  // namespace

// A name that is empty or holds a space can never be a single word of the space-separated list, so
// it is refused before GL is asked.
bool hasGLExtension(const char* name) {
  if (name == nullptr || *name == '\0' || std::strchr(name, ' ') != nullptr) return false;
  if (toolGL.getString == nullptr) return false;
  const char* list = reinterpret_cast<const char*>(toolGL.getString(toolgl::kExtensions));
  if (list == nullptr) return false;
  const std::size_t length = std::strlen(name);
  // strstr can hit a longer name that contains this one, so each hit is checked for a space or a
  // list end on both sides; GL_X searched in "GL_XY GL_X" skips the first hit and accepts the
  // second.
  for (const char* at = std::strstr(list, name); at != nullptr; at = std::strstr(at + 1, name)) {
    const bool startsWord = at == list || at[-1] == ' ';
    const bool endsWord = at[length] == ' ' || at[length] == '\0';
    if (startsWord && endsWord) return true;
  }
  return false;
}

// Interleaves the low 16 bits of the two coordinates, b on even bits and a on odd bits: a = 3, b =
// 1 gives 0b1011 = 11. Higher bits of a and b are dropped.
void twiddleIndex(std::uint32_t* index, std::uint32_t a, std::uint32_t b) {
  std::uint32_t out = 0;
  for (int k = 0; k < 16; ++k) {
    out |= ((b >> k) & 1u) << (2 * k);
    out |= ((a >> k) & 1u) << (2 * k + 1);
  }
  *index = out;
}

// Inverse of twiddleIndex: index 11 (0b1011) splits into a = 3 from the odd bits and b = 1 from
// the even bits.
void untwiddleIndex(std::uint32_t* a, std::uint32_t* b, std::uint32_t index) {
  std::uint32_t outA = 0, outB = 0;
  for (int k = 0; k < 16; ++k) {
    outB |= ((index >> (2 * k)) & 1u) << k;
    outA |= ((index >> (2 * k + 1)) & 1u) << k;
  }
  *a = outA;
  *b = outB;
}

// The PVRTC formats are matched on format alone, without looking at type.
std::int32_t bitsPerPixelForGLType(std::uint32_t type, std::uint32_t format) {
  if (format == toolgl::kCompressedRgbPvrtc4 || format == toolgl::kCompressedRgbaPvrtc4) return 4;
  if (format == toolgl::kCompressedRgbPvrtc2 || format == toolgl::kCompressedRgbaPvrtc2) return 2;
  if (type == toolgl::kUnsignedByte && (format == toolgl::kRgba || format == toolgl::kBgra)) return 32;
  if (type == toolgl::kUnsignedShort5551 && format == toolgl::kRgba) return 16;
  return -1;
}

// After genTextures, every failure goes through fail with the new name, so no texture is left
// behind.
std::uint32_t ToolTextureLoadPartialFromPointer(const void* fileData, std::size_t fileSize, std::uint32_t* textureName,
                                                PvrLegacyHeader* headerOut, bool allowDecompression,
                                                std::uint32_t levelsToSkip, const void* pixelData,
                                                std::size_t pixelSize) {
  const auto* file = static_cast<const std::uint8_t*>(fileData);
  if (textureName != nullptr) *textureName = 0;  // never a stale name after a failure
  if (file == nullptr || fileSize < 4) return fail(kInvalid, 0);
  // Only the two known header sizes pass, and the file must hold the whole header, so the word
  // copy below never reads past fileSize.
  const std::uint32_t headerSize = loadHeaderWord(file);
  if ((headerSize != 52 && headerSize != 44) || fileSize < headerSize) return fail(kInvalid, 0);

  // Words are assembled from bytes, so the header reads the same on either byte order.
  std::uint32_t words[kHeaderWords] = {};
  // Copies headerSize/4 words (13 or 11); words beyond a 44-byte header stay zero from the
  // initializer.
  for (std::uint32_t i = 0; i < headerSize / 4; ++i) words[i] = loadHeaderWord(file + 4 * i);
  PvrLegacyHeader header;
  // Relies on PvrLegacyHeader being exactly the 13 words in file order.
  std::memcpy(&header, words, sizeof header);
  const bool cubeMap = (header.flags & kPvrLegacyCubeMap) != 0;
  std::uint32_t surfaces;
  if (headerSize == 52) {
    // A zero surface count in the 52-byte form means one surface, or six when the cube-map flag is
    // set.
    surfaces = header.surfaceCount != 0 ? header.surfaceCount : (cubeMap ? 6 : 1);
  } else {
    debugOutput(
        "ToolTextureLoadPartialFromPointer warning: this is an old pvr - you can use a texture tool to update its "
        "header.\n");
    surfaces = cubeMap ? 6 : 1;
  }

  // Extensions are queried before the table check; hasGLExtension returns false by itself when
  // getString is null.
  const bool hasPvrtc = hasGLExtension("GL_IMG_texture_compression_pvrtc");
  const bool hasBgra = hasGLExtension("GL_IMG_texture_format_BGRA8888");
  if (!glTableComplete()) return fail("ToolTextureLoadPartialFromPointer failed: no GL functions.\n", 0);

  // The pixel type is the low byte of flags; only types 24 and 25 may arrive twiddled, and
  // twiddled data of any other type is refused.
  const std::uint32_t pixelType = header.flags & 0xFFu;
  if ((header.flags & kPvrLegacyTwiddled) != 0 && pixelType != 24 && pixelType != 25)
    return fail("ToolTextureLoadPartialFromPointer failed: texture should be untwiddled.\n", 0);

  Upload up;
  switch (pixelType) {
    case 12:
    case 24:
    case 13:
    case 25: {
      up.pvrtc = true;
      // 12 and 24 are the 2-bit forms and 13 and 25 the 4-bit ones; a zero alpha mask picks the
      // RGB variant of the GL format.
      up.twoBit = pixelType == 12 || pixelType == 24;
      up.bitsPerPixel = up.twoBit ? 2 : 4;
      const bool alpha = header.alphaMask != 0;
      if (hasPvrtc) {
        up.internalFormat = up.twoBit ? (alpha ? toolgl::kCompressedRgbaPvrtc2 : toolgl::kCompressedRgbPvrtc2)
                                      : (alpha ? toolgl::kCompressedRgbaPvrtc4 : toolgl::kCompressedRgbPvrtc4);
      } else if (!allowDecompression) {
        return fail(up.twoBit ? "ToolTextureLoadPartialFromPointer error: PVRTC2 not supported.\n"
                              : "ToolTextureLoadPartialFromPointer error: PVRTC4 not supported.\n",
                    0);
      } else {
        debugOutput(up.twoBit
                        ? "ToolTextureLoadPartialFromPointer warning: PVRTC2 not supported. Converting to RGBA8888 "
                          "instead.\n"
                        : "ToolTextureLoadPartialFromPointer warning: PVRTC4 not supported. Converting to RGBA8888 "
                          "instead.\n");
        // pvrtc stays true, so level sizes are still measured as PVRTC while the upload uses
        // RGBA8888 built on the host.
        up.decompress = true;
        up.internalFormat = up.format = toolgl::kRgba;
        up.type = toolgl::kUnsignedByte;
      }
      break;
    }
    case 16:
      // The aggregate fills internalFormat, format, type and bitsPerPixel in that order; the three
      // flags stay false.
      up = Upload{toolgl::kRgba, toolgl::kRgba, toolgl::kUnsignedShort4444, 16};
      break;
    case 17:
      up = Upload{toolgl::kRgba, toolgl::kRgba, toolgl::kUnsignedShort5551, 16};
      break;
    case 18:
      up = Upload{toolgl::kRgba, toolgl::kRgba, toolgl::kUnsignedByte, 32};
      break;
    case 19:
      up = Upload{toolgl::kRgb, toolgl::kRgb, toolgl::kUnsignedShort565, 16};
      break;
    case 20:
      return fail("ToolTextureLoadPartialFromPointer failed: pixel type OGL_RGB_555 not supported.\n", 0);
    case 21:
      up = Upload{toolgl::kRgb, toolgl::kRgb, toolgl::kUnsignedByte, 24};
      break;
    case 22:
      up = Upload{toolgl::kLuminance, toolgl::kLuminance, toolgl::kUnsignedByte, 8};
      break;
    case 23:
      up = Upload{toolgl::kLuminanceAlpha, toolgl::kLuminanceAlpha, toolgl::kUnsignedByte, 16};
      break;
    case 26:
      if (!hasBgra)
        return fail(
            "ToolTextureLoadPartialFromPointer failed: Unable to load GL_BGRA texture as extension "
            "GL_IMG_texture_format_BGRA8888 is unsupported.\n",
            0);
      up = Upload{toolgl::kBgra, toolgl::kBgra, toolgl::kUnsignedByte, 32};
      break;
    default:
      return fail("ToolTextureLoadPartialFromPointer failed: pixel type not supported.\n", 0);
  }

  // Sizes the levels are measured by: a header lying about them must not reach GL.
  if (header.width == 0 || header.height == 0 || header.width > kMaxSide || header.height > kMaxSide)
    return fail(kInvalid, 0);
  // Pixels come from pixelData when given, otherwise from just after the header. fileSize >=
  // headerSize was checked earlier, so available cannot wrap.
  const std::uint8_t* pixels = pixelData != nullptr ? static_cast<const std::uint8_t*>(pixelData) : file + headerSize;
  const std::size_t available = pixelData != nullptr ? pixelSize : fileSize - headerSize;

  // 16-bit pixels are stored little-endian; a big-endian host uploads a swapped copy.
  std::vector<std::uint8_t> swapped;
  // Only the packed 16-bit types 16, 17 and 19 are swapped, two bytes at a time, and a trailing
  // odd byte stays as it is. The swap works on a copy, so the caller's buffer is left unchanged.
  if (hostIsBigEndian() && (pixelType == 16 || pixelType == 17 || pixelType == 19)) {
    swapped.assign(pixels, pixels + available);
    for (std::size_t i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
    pixels = swapped.data();
  }

  // Alignment 1 lets rows of any byte length be tightly packed, as the level sizes below assume;
  // for example, a 5-pixel RGB row is 15 bytes.
  toolGL.pixelStorei(toolgl::kUnpackAlignment, 1);
  std::uint32_t name = 0;
  toolGL.genTextures(1, &name);
  // The name already exists at this point, so fail deletes it.
  if (cubeMap)
    return fail("ToolTextureLoadPartialFromPointer failed: cube map textures are not available in OGLES1.x.\n", name);
  toolGL.bindTexture(toolgl::kTexture2D, name);
  if (toolGL.getError() != toolgl::kNoError)
    return fail("ToolTextureLoadPartialFromPointer failed: glBindTexture() failed.\n", name);

  // Without the mip-map flag only level 0 is read. A large count is still bounded, because once w
  // and h reach 1 every further level needs at least one byte and the size check ends the loop.
  const std::int64_t lastLevel =
      (header.flags & kPvrLegacyHasMipMaps) != 0 ? std::int64_t(std::int32_t(header.mipMapCount)) : 0;
  std::vector<std::uint8_t> rgba;
  for (std::uint32_t s = 0; s < surfaces; ++s) {
    // Surface s begins s × dataSize bytes in. A start at or past the end is refused, which also
    // keeps offset ≤ available, so available - offset cannot wrap.
    const std::uint64_t surfaceStart = std::uint64_t(s) * header.dataSize;
    if (surfaceStart >= available) return fail(kInvalid, name);
    std::size_t offset = std::size_t(surfaceStart);
    std::uint32_t w = header.width, h = header.height;
    for (std::int64_t level = 0; level <= lastLevel; ++level) {
      std::size_t levelSize;
      if (up.pvrtc) {
        // PVRTC levels are sized as at least 16×8 pixels (2-bit) or 8×8 pixels (4-bit): a 4×4
        // level of 4-bit PVRTC still takes 8×8×4/8 = 32 bytes.
        const std::uint64_t minW = up.twoBit ? 16 : 8;
        levelSize = std::size_t(((w > minW ? w : minW) * std::uint64_t(h > 8 ? h : 8) * up.bitsPerPixel + 7) / 8);
      } else {
        // Uncompressed levels are tightly packed and rounded up to a whole byte; for example, 5×3
        // RGB at 24 bits is 45 bytes.
        levelSize = std::size_t((std::uint64_t(w) * h * up.bitsPerPixel + 7) / 8);
      }
      // Every level lies inside the bytes we were given, or the file is refused.
      if (levelSize > available - offset) return fail(kInvalid, name);
      const std::uint8_t* data = pixels + offset;
      // Skipped levels are still measured and stepped over, and the first kept level becomes GL
      // level 0. Skipping 2 levels of a 256×256 texture uploads the 64×64 level as level 0.
      if (level >= std::int64_t(levelsToSkip)) {
        const std::int32_t glLevel = std::int32_t(level - levelsToSkip);
        if (up.pvrtc && !up.decompress) {
          toolGL.compressedTexImage2D(toolgl::kTexture2D, glLevel, up.internalFormat, std::int32_t(w), std::int32_t(h),
                                      0, std::int32_t(levelSize), data);
        } else if (up.decompress) {
          // Room for w×h RGBA8888 pixels, zeroed, for decompressPVRTC to fill.
          rgba.assign(std::size_t(w) * h * 4, 0);
          decompressPVRTC(data, up.twoBit, std::int32_t(w), std::int32_t(h), rgba.data());
          toolGL.texImage2D(toolgl::kTexture2D, glLevel, std::int32_t(toolgl::kRgba), std::int32_t(w), std::int32_t(h),
                            0, toolgl::kRgba, toolgl::kUnsignedByte, rgba.data());
          // The buffer is emptied and asked to give back its memory after each level, so the
          // largest level's buffer is not held to the end.
          rgba.clear();
          rgba.shrink_to_fit();
        } else {
          toolGL.texImage2D(toolgl::kTexture2D, glLevel, std::int32_t(up.internalFormat), std::int32_t(w),
                            std::int32_t(h), 0, up.format, up.type, data);
        }
        // Checked after every uploaded level; a failure deletes the texture.
        if (toolGL.getError() != toolgl::kNoError)
          return fail("ToolTextureLoadPartialFromPointer failed: glTexImage2D() failed.\n", name);
      }
      offset += levelSize;
      // Each side halves and stops at 1: 5 → 2 → 1 → 1.
      w = w / 2 > 1 ? w / 2 : 1;
      h = h / 2 > 1 ? h / 2 : 1;
    }
  }

  // The name is handed out only on success; every earlier return left *textureName at 0.
  if (textureName != nullptr) *textureName = name;
  if (headerOut != nullptr) {
    *headerOut = header;
    // Tag and surface count are set here, so a 44-byte header, which was read with both as zero,
    // comes out filled in as well.
    headerOut->tag = kPvrLegacyTag;
    headerOut->surfaceCount = surfaces;
  }
  return 0;
}

std::uint32_t loadPvrTextureFile(const char* fileName, std::uint32_t* textureName, PvrLegacyHeader* headerOut,
                                 bool allowDecompression, std::uint32_t levelsToSkip) {
  // The file's bytes are passed along with their size, so the loader's checks bound every read;
  // the pixels here always come from after the header.
  CToolResourceFile file(fileName);
  if (!file.isOpen()) return 1;
  const std::uint32_t result = ToolTextureLoadPartialFromPointer(file.dataPtr(), file.size(), textureName, headerOut,
                                                                 allowDecompression, levelsToSkip);
  file.close();
  return result;
}

PvrLegacyHeader* createTextureBuffer(std::uint32_t width, std::uint32_t height, std::uint32_t blockWidth,
                                     std::uint32_t blockHeight, std::uint32_t bitsPerPixel, bool mipMapped) {
  // Sums each level's bits with each side raised to at least one block. With mip-maps, 8×8 at 4
  // bits with 4×4 blocks gives 256 + 64 + 64 + 64 = 448 bits, or 56 bytes, for levels 8, 4, 2 and
  // 1.
  std::uint64_t bits = 0;
  std::uint64_t w = width, h = height;
  for (;;) {
    bits += (w > blockWidth ? w : blockWidth) * (h > blockHeight ? h : blockHeight) * bitsPerPixel;
    // Checked after each level, so the result is refused as soon as the byte total would not fit
    // the 32-bit dataSize.
    if (bits / 8 > 0xFFFFFFFFull) return nullptr;
    if (!mipMapped || (w < 2 && h < 2)) break;
    w = w / 2 > 1 ? w / 2 : 1;
    h = h / 2 > 1 ? h / 2 : 1;
  }
  const std::uint64_t dataSize = bits / 8;
  // calloc zeroes the whole block, so flags, mipMapCount and the masks start at 0 and any level
  // left unfilled reads as zero; the pixels begin at header + 1.
  auto* header = static_cast<PvrLegacyHeader*>(std::calloc(1, sizeof(PvrLegacyHeader) + std::size_t(dataSize)));
  if (header == nullptr) return nullptr;
  header->headerSize = 52;
  header->height = height;
  header->width = width;
  header->dataSize = std::uint32_t(dataSize);
  header->bitsPerPixel = bitsPerPixel;
  header->surfaceCount = 1;
  return header;
}

void tileBlocks(std::uint8_t* destination, std::uint32_t destinationAcross, std::uint32_t destinationDown,
                const std::uint8_t* source, std::uint32_t sourceAcross, std::uint32_t sourceDown,
                std::uint32_t bytesPerBlock, bool twiddled) {
  // An empty source grid would make the modulo below divide by zero, so nothing is written.
  if (sourceAcross == 0 || sourceDown == 0) return;
  const std::uint64_t count = std::uint64_t(destinationAcross) * destinationDown;
  for (std::uint64_t i = 0; i < count; ++i) {
    std::uint64_t from;
    // Destination block i is split into its two coordinates, each is wrapped by the source grid's
    // size, and the pair is twiddled back. For i = 6 over a 2×2 source, untwiddling gives a = 1, b
    // = 2, wrapping gives 1 and 0, and the result is source block 2.
    if (twiddled) {
      std::uint32_t a, b, index;
      untwiddleIndex(&a, &b, std::uint32_t(i));
      twiddleIndex(&index, a % sourceAcross, b % sourceDown);
      // A source grid that is not square and a power of two can twiddle past its end.
      from = index % (std::uint64_t(sourceAcross) * sourceDown);
    } else {
      // Rows and columns wrap separately: in a 4-wide destination over a 2×2 source, block 5 (row
      // 1, column 1) copies source block 3.
      const std::uint64_t row = i / destinationAcross, column = i % destinationAcross;
      from = (row % sourceDown) * sourceAcross + column % sourceAcross;
    }
    std::memcpy(destination + i * bytesPerBlock, source + from * bytesPerBlock, bytesPerBlock);
  }
}

// Any pixel type other than the four handled leaves *out null.
void tileTexture(PvrLegacyHeader** out, const PvrLegacyHeader* source, std::uint32_t repeatCount) {
  *out = nullptr;
  std::uint32_t blockW, blockH, bpp;
  // One-pixel blocks are used for the 16- and 32-bit types, 8×4 blocks for type 24 and 4×4 blocks
  // for type 25; a block of either PVRTC type is 8 bytes.
  switch (source->flags & 0xFFu) {
    case 17:
      blockW = blockH = 1, bpp = 16;
      break;
    case 18:
      blockW = blockH = 1, bpp = 32;
      break;
    case 24:
      blockW = 8, blockH = 4, bpp = 2;
      break;
    case 25:
      blockW = blockH = 4, bpp = 4;
      break;
    default:
      return;
  }
  // The side is computed in 64 bits and capped at kMaxSide, so width × repeatCount cannot wrap; a
  // zero width, repeat count or height yields no texture.
  const std::uint64_t side64 = std::uint64_t(source->width) * repeatCount;
  if (side64 == 0 || side64 > kMaxSide || source->height == 0) return;
  const std::uint32_t side = std::uint32_t(side64);
  PvrLegacyHeader* result = createTextureBuffer(side, side, blockW, blockH, bpp, true);
  if (result == nullptr) return;
  const std::uint32_t dataSize = result->dataSize;
  *result = *source;
  result->width = result->height = side;
  result->dataSize = dataSize;

  // PVRTC blocks are always addressed as twiddled, whatever the flag says.
  const bool twiddled = (source->flags & kPvrLegacyTwiddled) != 0 || blockW > 1;
  const std::uint32_t bytesPerBlock = blockW * blockH * bpp / 8;
  const auto* sourceData = reinterpret_cast<const std::uint8_t*>(source + 1);
  auto* destinationData = reinterpret_cast<std::uint8_t*>(result + 1);
  const std::uint32_t sourceLevels =
      (source->flags & kPvrLegacyHasMipMaps) != 0 ? source->mipMapCount + 1 : 1;  // levels the source holds
  std::uint64_t sourceOffset = 0, destinationOffset = 0;
  std::uint32_t filled = 0;
  // Tiles a level while the destination side at that level exceeds 2 and the source still holds
  // that level: a side of 16 gives levels of 16, 8 and 4.
  for (std::uint32_t level = 0; level < 32 && (2ull << level) < side && level < sourceLevels; ++level) {
    const std::uint32_t dw = side >> level, dh = side >> level;
    const std::uint32_t sw = source->width >> level > 0 ? source->width >> level : 1;
    const std::uint32_t sh = source->height >> level > 0 ? source->height >> level : 1;
    // Block counts round each side up to one block, so a 4-pixel side over 8×4 blocks still counts
    // one block across.
    const std::uint32_t destAcross = (dw > blockW ? dw : blockW) / blockW,
                        destDown = (dh > blockH ? dh : blockH) / blockH;
    const std::uint32_t srcAcross = (sw > blockW ? sw : blockW) / blockW,
                        srcDown = (sh > blockH ? sh : blockH) / blockH;
    const std::uint64_t srcBytes = std::uint64_t(srcAcross) * srcDown * bytesPerBlock;
    const std::uint64_t destBytes = std::uint64_t(destAcross) * destDown * bytesPerBlock;
    // Only levels the source really holds are tiled.
    if (sourceOffset + srcBytes > source->dataSize || destinationOffset + destBytes > dataSize) break;
    tileBlocks(destinationData + destinationOffset, destAcross, destDown, sourceData + sourceOffset, srcAcross, srcDown,
               bytesPerBlock, twiddled);
    // Each level's blocks follow the previous level's in both buffers.
    sourceOffset += srcBytes;
    destinationOffset += destBytes;
    ++filled;
  }
  // Levels the loop did not reach stay zero from calloc.
  result->mipMapCount = filled;
  *out = result;
}
