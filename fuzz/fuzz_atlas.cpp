// Feeds arbitrary bytes to the ".atlas" list reader the way the resource manager uses it,
// then looks the entered sprites up again. Needs no GL: sprites only point at a texture.
#include <cstddef>
#include <cstdint>

#include "xt/FileSystem.h"
#include "xt/MemoryStream.h"
#include "xt/gl/ResourceManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  xt::MemoryInStream in(data, int32_t(size));
  xt::IOSFileSystem files;
  xt::ResourceManager manager(&files, "");
  manager.loadAtlasInfo(in, nullptr);
  for (auto pos = manager.sprites.begin(); !pos.atEnd(); pos = manager.sprites.next(pos)) {
    const xt::Sprite* sprite = manager.findSpriteOrNull(manager.sprites.keyAt(pos).c_str());
    if (!sprite) continue;  // a name holding an image extension is looked up without it
    if (sprite->texture != nullptr) __builtin_trap();
  }
  return 0;
}
