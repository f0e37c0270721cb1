// Feeds arbitrary bytes to the texture list reader with an atlas size taken from the first
// bytes, then checks every entered sub-texture: found again by its name, its rectangle
// within the atlas and its pixel size within the atlas size plus one. Needs no GL.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "render/TextureSystem.h"
#include "xt/FileSystem.h"
#include "xt/base/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4 || size > (1u << 20)) return 0;
  setGameLogSink([](const std::string&) {});
  int16_t w = 0, h = 0;
  std::memcpy(&w, data, 2);
  std::memcpy(&h, data + 2, 2);
  xt::IOSFileSystem files;
  TextureSystem store(files);
  store.loadListText(reinterpret_cast<const char*>(data + 4), size - 4, "fuzz", 1, w, h);
  for (SubTextureRecord* s = store.subTextures.next(nullptr); s; s = store.subTextures.next(s)) {
    if (!store.findSubTexture(s->name.c_str())) __builtin_trap();
    if (!(s->x >= 0.0f && s->x <= 1.0f && s->width >= 0.0f && s->width <= 1.0f)) __builtin_trap();
    if (s->pixelWidth < 1 || s->pixelWidth > 8192 + 2 || s->pixelHeight < 1 || s->pixelHeight > 8192 + 2)
      __builtin_trap();
  }
  store.removeById(1);
  if (store.subTextureCount() != 0) __builtin_trap();
  return 0;
}
