#include "xt/gl/TextureAtlas.h"

#include <cstdio>

#include "xt/Debug.h"

namespace xt {

namespace {

constexpr int32_t kAtlasLineSize = 1024;  // 1023 characters a line, as the line reader cuts them
constexpr int32_t kNameSize = 512;        // room for the 511 characters a name may have

// Sprites stored at twice their logical resolution carry this suffix.
bool isDoubleResolution(const char* name) { return endsWith(name, "_2x"); }

}  // namespace

int32_t readAtlasInfo(InStream& stream, Texture2D* texture, StringHashMap<Sprite*>& sprites) {
  LineReader reader(&stream);
  char line[kAtlasLineSize];
  char name[kNameSize];

  int32_t atlasWidth = 0;
  int32_t atlasHeight = 0;
  float texelOffset = 0.0f;
  bool header =
      reader.readLine(line, kAtlasLineSize) && std::sscanf(line, "atlas name=%511s w=%10d h=%10d texeloffset=%10f",
                                                           name, &atlasWidth, &atlasHeight, &texelOffset) == 4;
  // Every texture coordinate is divided by these, so a list without them is unusable.
  if (!header || atlasWidth <= 0 || atlasHeight <= 0) {
    debugPrintf("ERROR: bad atlas header in %s!\n", stream.name().c_str());
    return -1;
  }

  const float invWidth = 1.0f / float(atlasWidth);
  const float invHeight = 1.0f / float(atlasHeight);
  int32_t read = 0;
  while (reader.readLine(line, kAtlasLineSize)) {
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;
    if (std::sscanf(line, "  name=%511s x=%10d y=%10d w=%10d h=%10d", name, &x, &y, &w, &h) != 5) continue;

    int32_t k = isDoubleResolution(name) ? 2 : 1;
    Sprite* sprite = nullptr;
    if (Sprite** found = sprites.find(name)) {
      sprite = *found;
    } else {
      sprite = new Sprite();
      sprite->name = name;
      sprites.insert(name, sprite);
    }
    sprite->texture = texture;
    sprite->width = w / k;
    sprite->height = h / k;
    // The rectangle shrinks by the texel offset on every side so that filtering never
    // reaches into the neighbouring sprite.
    sprite->uvScaleX = (float(w) - 2.0f * texelOffset) * invWidth;
    sprite->uvScaleY = (float(h) - 2.0f * texelOffset) * invHeight;
    sprite->uvOffsetX = (float(x) + texelOffset) * invWidth;
    sprite->uvOffsetY = (float(y) + texelOffset) * invHeight;
    ++read;
  }
  return read;
}

}  // namespace xt
