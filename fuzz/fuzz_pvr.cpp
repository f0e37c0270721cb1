// Feeds arbitrary bytes to the texture loader as a ".pvr" file: as a 2D texture in the
// file's own format and forced into two others, and as a cube. Whatever the reader lets
// through must reach the upload with every level whole.
#include <cstddef>
#include <cstdint>

#include "texture_support.h"
#include "xt/gl/TextureLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  fuzzsupport::MemoryFileSystem files;
  files.files["t.pvr"] = {data, size};
  xt::TextureLoader loader(&files);

  const xt::PixelFormat wishes[] = {xt::PF_FromFile, xt::PF_R5G6B5, xt::PF_A8R8G8B8};
  for (xt::PixelFormat wish : wishes) {
    xt::TextureLoadOptions options;
    options.format = wish;
    fuzzsupport::TouchingTexture2D texture;
    try {
      loader.load2D(texture, "t", options);
    } catch (const xt::Exception&) {
    }
  }
  fuzzsupport::TouchingTextureCube cube;
  try {
    loader.loadCube(cube, "t", xt::TextureLoadOptions{});
  } catch (const xt::Exception&) {
  }
  return 0;
}
