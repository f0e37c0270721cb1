#pragma once
// Texture atlases: sprites packed with stb_rect_pack into one power-of-two texture of at
// most 2048 x 2048, written as a PNG beside its ".atlas" list in the format the engine's
// reader takes ("atlas name=… w=… h=… texeloffset=…" and one "  name=… x=… y=… w=… h=…"
// line per sprite).
#include <cstdint>
#include <string>
#include <vector>

#include "tools/assetgen/Art.h"

namespace assetgen {

inline constexpr int kMaxAtlasSize = 2048;
// Every sprite gets this many pixels of its own edge around it, and the list insets the
// texture coordinates by half a texel, so that filtering never reaches a neighbour.
inline constexpr int kAtlasPadding = 2;

// The key the resource manager enters a sprite under: the name with the first ".pvr",
// ".jpg", ".png", ".bmp", ".tga" and ".psd" taken out, as its lookups take them out.
std::string spriteKey(const std::string& name);

struct PackedAtlas {
  std::string name;
  int width = 0, height = 0;
  struct Place {
    std::string key;
    int x, y, w, h;
  };
  std::vector<Place> places;
  Canvas image;
  std::string list() const;  // the ".atlas" text
};

// Packs all the sprites into the smallest power-of-two texture they fit; throws when they
// do not fit into kMaxAtlasSize on both sides. An empty list gives a 4 x 4 transparent
// texture and a list of the header alone.
PackedAtlas packAtlas(const std::string& name, const std::vector<const SpriteArt*>& sprites);

// Spreads the sprites, in their order, over `count` atlases in shares of about equal
// area; packAtlas then refuses a share that does not fit.
std::vector<std::vector<const SpriteArt*>> spreadOver(int count, const std::vector<const SpriteArt*>& sprites);

// Reads a PNG (or any image stb_image decodes) into a canvas; an empty canvas when the
// file is missing or undecodable.
Canvas readImage(const std::string& path);
Canvas decodeImage(const std::vector<std::uint8_t>& bytes);

}  // namespace assetgen
