// The generated pictures of a rider show the rider the game rides in 3D: Zadodiz's card on
// the character panel and his progress-bar icon once showed a man in a brown coat and hat,
// while the rider on the bike is a green alien in black with yellow chevrons on a yellow
// bike. The sprites are read back from the generated atlases.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kAtlases = fs::path(RV_RESOURCES_DIR) / "myResources" / "20";

struct Colour {
  int r, g, b;
};

// How many opaque pixels of sprite `name` (in `atlas`.png, placed by `atlas`.atlas) lie
// within 30 of each colour.
std::vector<int> pixelsNear(const std::string& atlas, const std::string& name, const std::vector<Colour>& colours) {
  std::ifstream list(kAtlases / (atlas + ".atlas"));
  std::string line;
  int x = -1, y = -1, w = 0, h = 0;
  char found[512];
  while (std::getline(list, line)) {
    int sx, sy, sw, sh;
    if (std::sscanf(line.c_str(), "  name=%511s x=%d y=%d w=%d h=%d", found, &sx, &sy, &sw, &sh) == 5 &&
        name == found) {
      x = sx, y = sy, w = sw, h = sh;
    }
  }
  std::vector<int> counts(colours.size(), 0);
  EXPECT_GE(x, 0) << name << " is not in " << atlas;
  if (x < 0) return counts;
  int width = 0, height = 0, channels = 0;
  unsigned char* pixels = stbi_load((kAtlases / (atlas + ".png")).c_str(), &width, &height, &channels, 4);
  EXPECT_NE(pixels, nullptr) << atlas;
  if (!pixels) return counts;
  for (int j = y; j < y + h && j < height; ++j) {
    for (int i = x; i < x + w && i < width; ++i) {
      const unsigned char* p = pixels + 4 * (static_cast<std::size_t>(j) * width + i);
      if (p[3] < 250) continue;
      for (std::size_t c = 0; c < colours.size(); ++c) {
        const Colour& k = colours[c];
        if (std::abs(p[0] - k.r) + std::abs(p[1] - k.g) + std::abs(p[2] - k.b) < 30) ++counts[c];
      }
    }
  }
  stbi_image_free(pixels);
  return counts;
}

TEST(GeneratedArt, ZadodizsCardAndIconShowTheAlienHeRidesAs) {
  // The 3D rider's colours (tools/assetgen/Characters.cpp): the green skin, the black suit,
  // the yellow of the bike and the chevrons; and the brown coat of the old pictures.
  const Colour skin{120, 200, 70}, suit{40, 40, 46}, yellow{250, 204, 20}, coat{122, 78, 45};
  const struct {
    const char* atlas;
    const char* sprite;
    int least;  // pixels each of the rider's colours covers at least
  } pictures[] = {
      {"ButtonsAndUIAtlas3", "Store-Selector-Character-Zadodiz", 200},
      {"ElementsAndSpritesAtlas2", "Minimap-Character-Zadodiz", 20},
      {"ElementsAndSpritesAtlasLow", "Minimap-Character-Zadodiz", 20},
  };
  for (const auto& p : pictures) {
    SCOPED_TRACE(std::string(p.atlas) + " " + p.sprite);
    const std::vector<int> n = pixelsNear(p.atlas, p.sprite, {skin, suit, yellow, coat});
    EXPECT_GE(n[0], p.least) << "green skin";
    EXPECT_GE(n[1], p.least) << "black suit";
    EXPECT_GE(n[2], p.least) << "yellow";
    EXPECT_EQ(n[3], 0) << "brown coat";
  }
}

}  // namespace
