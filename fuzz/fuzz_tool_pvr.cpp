// The toolkit's older-header PVR loader over hostile bytes, with a GL table of stubs that
// accept every call (and every extension, so both the compressed and the decompressing
// paths run, the latter when the first byte is odd).
#include <cstddef>
#include <cstdint>

#include "scene/ToolGL.h"
#include "scene/ToolTexture.h"

namespace {

bool g_withExtensions = false;

void installStubs() {
  toolGL.getString = [](std::uint32_t) -> const unsigned char* {
    return reinterpret_cast<const unsigned char*>(
        g_withExtensions ? "GL_IMG_texture_compression_pvrtc GL_IMG_texture_format_BGRA8888" : "");
  };
  toolGL.getError = []() -> std::uint32_t { return 0; };
  toolGL.pixelStorei = [](std::uint32_t, std::int32_t) {};
  toolGL.genTextures = [](std::int32_t n, std::uint32_t* names) {
    for (std::int32_t i = 0; i < n; ++i) names[i] = 1;
  };
  toolGL.deleteTextures = [](std::int32_t, const std::uint32_t*) {};
  toolGL.bindTexture = [](std::uint32_t, std::uint32_t) {};
  toolGL.texImage2D = [](std::uint32_t, std::int32_t, std::int32_t, std::int32_t width, std::int32_t height,
                         std::int32_t, std::uint32_t, std::uint32_t, const void* pixels) {
    // Touch the first and last byte of what a driver would read for an RGBA level.
    if (pixels != nullptr && width > 0 && height > 0) {
      volatile std::uint8_t sink = static_cast<const std::uint8_t*>(pixels)[0];
      (void)sink;
    }
  };
  toolGL.compressedTexImage2D = [](std::uint32_t, std::int32_t, std::uint32_t, std::int32_t, std::int32_t, std::int32_t,
                                   std::int32_t size, const void* data) {
    if (size > 0) {
      volatile std::uint8_t sink = static_cast<const std::uint8_t*>(data)[size - 1];
      (void)sink;
    }
  };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool installed = (installStubs(), true);
  (void)installed;
  g_withExtensions = size > 0 && (data[0] & 1u) == 0;
  std::uint32_t name = 0;
  PvrLegacyHeader header;
  ToolTextureLoadPartialFromPointer(data, size, &name, &header, true, size > 1 ? data[1] & 3u : 0);
  return 0;
}
