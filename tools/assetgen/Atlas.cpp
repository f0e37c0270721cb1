/*
 * Packs sprites into one texture with stb_rect_pack, trying ever larger power-of-two sizes until
 * every sprite fits. Each sprite is copied with its edge pixels repeated into the padding, and
 * list() renders the ".atlas" text of where each one landed. spreadOver splits a list into shares
 * of about equal area before packAtlas runs on each share. readImage and decodeImage turn image
 * bytes into canvases with premultiplied alpha.
 */
#include "tools/assetgen/Atlas.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include <stb/stb_image.h>
#include <stb/stb_rect_pack.h>

namespace assetgen {

// Each extension's first occurrence is erased wherever it sits in the name, not only at the end:
// "a.png.pvr" loses ".pvr" and then ".png", leaving "a".
std::string spriteKey(const std::string& name) {
  std::string key = name;
  for (const char* extension : {".pvr", ".jpg", ".png", ".bmp", ".tga", ".psd"}) {
    const std::size_t at = key.find(extension);
    if (at != std::string::npos) key.erase(at, std::string(extension).size());
  }
  return key;
}

std::string PackedAtlas::list() const {
  std::string out =
      "atlas name=" + name + " w=" + std::to_string(width) + " h=" + std::to_string(height) + " texeloffset=0.5\n";
  for (const Place& p : places)
    out += "  name=" + p.key + " x=" + std::to_string(p.x) + " y=" + std::to_string(p.y) + " w=" + std::to_string(p.w) +
           " h=" + std::to_string(p.h) + "\n";
  return out;
}

namespace {

// Packs into a w x h texture; the answer says which sprites were placed and where.
std::vector<stbrp_rect> tryPack(const std::vector<const SpriteArt*>& sprites, int w, int h) {
  std::vector<stbrp_rect> rects(sprites.size());
  for (std::size_t i = 0; i < sprites.size(); ++i) {
    rects[i].id = static_cast<int>(i);
    // The packer's rectangle includes the padding on both sides, so a 10 x 6 sprite asks for 14 x
    // 10.
    rects[i].w = sprites[i]->image.width() + 2 * kAtlasPadding;
    rects[i].h = sprites[i]->image.height() + 2 * kAtlasPadding;
  }
  // One node per texel column, the count stb_rect_pack needs to pack exactly rather than
  // approximately.
  std::vector<stbrp_node> nodes(static_cast<std::size_t>(w));
  stbrp_context context;
  stbrp_init_target(&context, w, h, nodes.data(), static_cast<int>(nodes.size()));
  stbrp_pack_rects(&context, rects.data(), static_cast<int>(rects.size()));
  return rects;
}

bool allPacked(const std::vector<stbrp_rect>& rects) {
  return std::all_of(rects.begin(), rects.end(), [](const stbrp_rect& r) { return r.was_packed != 0; });
}

// Copies the sprite and repeats its outermost pixels into the padding around it.
void blit(Canvas& atlas, const Canvas& sprite, int x, int y) {
  auto& dst = atlas.pixels();
  const int w = sprite.width(), h = sprite.height(), aw = atlas.width();
  for (int j = -kAtlasPadding; j < h + kAtlasPadding; ++j)
    for (int i = -kAtlasPadding; i < w + kAtlasPadding; ++i) {
      // Clamping maps the padding onto the sprite's border: with padding 2, i = -2 and i = -1 read
      // column 0, and i = w + 1 reads column w - 1.
      const int si = std::clamp(i, 0, w - 1), sj = std::clamp(j, 0, h - 1);
      dst[static_cast<std::size_t>(y + j) * aw + (x + i)] = sprite.at(si, sj);
    }
}

}  // namespace

PackedAtlas packAtlas(const std::string& name, const std::vector<const SpriteArt*>& sprites) {
  PackedAtlas out;
  out.name = name;
  if (sprites.empty()) {
    out.width = out.height = 4;
    out.image = Canvas(4, 4);
    return out;
  }
  // Sizes are tried in the order 64x64, 128x64, 128x128, 256x128 and so on up to 2048x2048; the
  // first shape that holds every sprite wins.
  for (int size = 64; size <= kMaxAtlasSize; size *= 2)
    for (int w : {size, size * 2}) {
      const int h = size;
      // At size 2048 this skips the 4096-wide attempt, so 2048x2048 is the last one tried.
      if (w > kMaxAtlasSize) continue;
      std::vector<stbrp_rect> rects = tryPack(sprites, w, h);
      if (!allPacked(rects)) continue;
      out.width = w;
      out.height = h;
      out.image = Canvas(w, h);
      for (const stbrp_rect& r : rects) {
        const SpriteArt& s = *sprites[static_cast<std::size_t>(r.id)];
        // The packer places the padded rectangle, so the sprite itself starts kAtlasPadding
        // further in; its recorded place excludes the padding.
        const int x = r.x + kAtlasPadding, y = r.y + kAtlasPadding;
        blit(out.image, s.image, x, y);
        out.places.push_back({spriteKey(s.name), x, y, s.image.width(), s.image.height()});
      }
      // The list follows the order the sprites were given in, not the packing order.
      std::vector<PackedAtlas::Place> ordered;
      for (const SpriteArt* s : sprites)
        for (const PackedAtlas::Place& p : out.places)
          if (p.key == spriteKey(s->name)) {
            ordered.push_back(p);
            break;
          }
      out.places = std::move(ordered);
      return out;
    }
  throw std::runtime_error("atlas " + name + ": the sprites do not fit into " + std::to_string(kMaxAtlasSize) + " x " +
                           std::to_string(kMaxAtlasSize));
}

std::vector<std::vector<const SpriteArt*>> spreadOver(int count, const std::vector<const SpriteArt*>& sprites) {
  // Even shares by area, in the given order, so that pictures listed together stay
  // together and no atlas grows much larger than the others.
  std::vector<std::vector<const SpriteArt*>> out(static_cast<std::size_t>(count));
  auto area = [](const SpriteArt* s) {
    return double(s->image.width() + 2 * kAtlasPadding) * (s->image.height() + 2 * kAtlasPadding);
  };
  double total = 0;
  for (const SpriteArt* s : sprites) total += area(s);
  double filled = 0;
  for (const SpriteArt* s : sprites) {
    // The share is chosen by the area filled before this sprite. With count 3 and a total of 300,
    // a sprite starting at 150 gives 1.5 and goes to bin 1; min keeps the result below count.
    const int bin = std::min(count - 1, static_cast<int>(filled / total * count));
    out[static_cast<std::size_t>(bin)].push_back(s);
    filled += area(s);
  }
  return out;
}

Canvas decodeImage(const std::vector<std::uint8_t>& bytes) {
  int w = 0, h = 0, n = 0;
  if (bytes.empty()) return {};
  // Asking for 4 channels makes stb expand any source format to RGBA, so the loop below can always
  // step by four bytes.
  stbi_uc* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 4);
  if (!data) return {};
  Canvas c(w, h);
  auto& px = c.pixels();
  for (std::size_t i = 0; i < px.size(); ++i) {
    // Colour is multiplied by alpha on the way in, so fully transparent pixels come out black.
    const float a = data[4 * i + 3] / 255.0f;
    px[i] = {data[4 * i] / 255.0f * a, data[4 * i + 1] / 255.0f * a, data[4 * i + 2] / 255.0f * a, a};
  }
  stbi_image_free(data);
  return c;
}

Canvas readImage(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return {};
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(f);
  return decodeImage(bytes);
}

}  // namespace assetgen
