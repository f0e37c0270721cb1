#pragma once
// The few GL entry points the toolkit's texture loader needs, as a table of plain function
// pointers. The toolkit links no GL and includes no GL header: whoever owns the GL context
// fills the table (the game connects it to the engine's dispatch table, see
// render/ToolGLBridge.h; a fuzzer or tool may fill it with stubs). Entries left null make
// the loader refuse every texture.
#include <cstdint>

struct ToolGLFunctions {
  const unsigned char* (*getString)(std::uint32_t name);
  std::uint32_t (*getError)();
  void (*pixelStorei)(std::uint32_t parameter, std::int32_t value);
  void (*genTextures)(std::int32_t n, std::uint32_t* names);
  void (*deleteTextures)(std::int32_t n, const std::uint32_t* names);
  void (*bindTexture)(std::uint32_t target, std::uint32_t name);
  void (*texImage2D)(std::uint32_t target, std::int32_t level, std::int32_t internalFormat, std::int32_t width,
                     std::int32_t height, std::int32_t border, std::uint32_t format, std::uint32_t type,
                     const void* pixels);
  void (*compressedTexImage2D)(std::uint32_t target, std::int32_t level, std::uint32_t internalFormat,
                               std::int32_t width, std::int32_t height, std::int32_t border, std::int32_t imageSize,
                               const void* data);
};

// The table the loader calls through.
extern ToolGLFunctions toolGL;

// GL enum values the loader uses (the same numbers as in the GL headers).
namespace toolgl {
inline constexpr std::uint32_t kNoError = 0;
inline constexpr std::uint32_t kExtensions = 0x1F03;
inline constexpr std::uint32_t kUnpackAlignment = 0x0CF5;
inline constexpr std::uint32_t kTexture2D = 0x0DE1;
inline constexpr std::uint32_t kUnsignedByte = 0x1401;
inline constexpr std::uint32_t kRgb = 0x1907;
inline constexpr std::uint32_t kRgba = 0x1908;
inline constexpr std::uint32_t kLuminance = 0x1909;
inline constexpr std::uint32_t kLuminanceAlpha = 0x190A;
inline constexpr std::uint32_t kBgra = 0x80E1;
inline constexpr std::uint32_t kUnsignedShort4444 = 0x8033;
inline constexpr std::uint32_t kUnsignedShort5551 = 0x8034;
inline constexpr std::uint32_t kUnsignedShort565 = 0x8363;
inline constexpr std::uint32_t kCompressedRgbPvrtc4 = 0x8C00;
inline constexpr std::uint32_t kCompressedRgbPvrtc2 = 0x8C01;
inline constexpr std::uint32_t kCompressedRgbaPvrtc4 = 0x8C02;
inline constexpr std::uint32_t kCompressedRgbaPvrtc2 = 0x8C03;
}  // namespace toolgl
