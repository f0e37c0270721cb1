// The generated pictures of a rider show the rider the game rides in 3D: his card on the
// character panel and his progress-bar icons once showed other people (Zadodiz a man in a
// brown coat and hat where he rides as a green alien in black and yellow, Vazivadu a bearded
// figure in a green suit and a Christmas cap where he rides as a horned purple devil, the
// others in the wrong suits, helmets and bikes). The sprites are read back from the
// generated atlases and their pixels counted by colour.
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

// How many opaque pixels of sprite `name` lie within 30 of each colour; the sprite is looked
// for in each atlas of the group (`atlas`.png, placed by `atlas`.atlas). -1 when no atlas
// of the group holds it.
std::vector<int> pixelsNear(const std::vector<std::string>& group, const std::string& name,
                            const std::vector<Colour>& colours) {
  std::vector<int> counts(colours.size(), -1);
  for (const std::string& atlas : group) {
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
    if (x < 0) continue;
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = stbi_load((kAtlases / (atlas + ".png")).c_str(), &width, &height, &channels, 4);
    EXPECT_NE(pixels, nullptr) << atlas;
    if (!pixels) return counts;
    counts.assign(colours.size(), 0);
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
  return counts;
}

TEST(GeneratedArt, EachRidersCardAndIconsShowTheRiderHeRidesAs) {
  // What each 3D rider wears (his entry in tools/assetgen/Characters.cpp), with the least
  // pixels of it his card shows and each of his two icons shows (0: not asked there; the
  // icons show head and shoulders on a white-rimmed badge of the bike's colour); and what
  // the old pictures put on him that his 3D self does not wear.
  struct Piece {
    const char* what;
    Colour colour;
    int card, icon;
  };
  struct Worn {
    const char* what;
    Colour colour;
  };
  struct Rider {
    const char* name;
    std::vector<Piece> wears;
    std::vector<Worn> never;
  };
  const Rider riders[] = {
      {"YoungTolvar",
       {{"orange hoodie", {232, 120, 30}, 1000, 100},
        {"light blue helmet", {90, 170, 230}, 300, 30},
        {"jeans", {54, 84, 150}, 500, 0},
        {"navy bike", {28, 52, 132}, 800, 600},
        {"skin", {240, 196, 160}, 200, 50}},
       {{"red helmet", {216, 50, 46}}}},
      {"Rallyvane",
       {{"red suit and bike", {200, 26, 30}, 2000, 700},
        {"white helmet", {250, 250, 250}, 800, 0},
        {"black trousers and boots", {36, 36, 42}, 4000, 0},
        {"visor", {24, 36, 60}, 60, 30}},
       {{"blue suit", {36, 76, 143}}}},
      {"Zadodiz",
       {{"green skin", {120, 200, 70}, 500, 90},
        {"black suit", {40, 40, 46}, 2500, 90},
        {"yellow bike and chevrons", {250, 204, 20}, 1400, 600}},
       {{"brown coat", {122, 78, 45}}}},
      {"Santa",
       {{"red coat and cap", {196, 24, 32}, 2000, 80},
        {"white fur, beard and bike", {248, 248, 244}, 2000, 0},
        {"skin", {244, 200, 172}, 100, 40},
        {"gold rims", {222, 176, 60}, 300, 0}},
       {}},
      {"Vazivadu",
       {{"purple skin", {120, 70, 150}, 500, 100},
        {"black suit and bike", {30, 28, 34}, 5000, 600},
        {"purple rims and studs", {130, 40, 200}, 500, 10},
        {"bone horns", {240, 230, 200}, 0, 10}},
       {{"green suit", {46, 125, 70}}}},
      {"MrCool",
       {{"teal bike", {20, 170, 170}, 800, 600},
        {"black jacket and quiff", {24, 24, 28}, 4000, 100},
        {"jeans", {60, 90, 150}, 500, 0},
        {"skin", {222, 176, 138}, 300, 60},
        {"brown boots", {120, 70, 40}, 300, 0},
        {"white T-shirt", {246, 246, 246}, 300, 0}},
       {{"cyan bike", {39, 196, 217}}}},
  };
  const std::vector<std::string> cardAtlases = {"ButtonsAndUIAtlas", "ButtonsAndUIAtlas2", "ButtonsAndUIAtlas3"};
  const std::vector<std::vector<std::string>> iconAtlases = {{"ElementsAndSpritesAtlas", "ElementsAndSpritesAtlas2"},
                                                             {"ElementsAndSpritesAtlasLow"}};
  for (const Rider& r : riders) {
    std::vector<Colour> colours;
    for (const Piece& p : r.wears) colours.push_back(p.colour);
    for (const Worn& p : r.never) colours.push_back(p.colour);
    auto check = [&](const std::vector<std::string>& group, const std::string& sprite, bool icon) {
      SCOPED_TRACE(group.front() + " " + sprite);
      const std::vector<int> n = pixelsNear(group, sprite, colours);
      ASSERT_GE(n[0], 0) << sprite << " is in no atlas of its group";
      for (std::size_t i = 0; i < r.wears.size(); ++i)
        EXPECT_GE(n[i], icon ? r.wears[i].icon : r.wears[i].card) << r.wears[i].what;
      for (std::size_t i = 0; i < r.never.size(); ++i) EXPECT_EQ(n[r.wears.size() + i], 0) << r.never[i].what;
    };
    check(cardAtlases, std::string("Store-Selector-Character-") + r.name, false);
    for (const auto& group : iconAtlases) check(group, std::string("Minimap-Character-") + r.name, true);
  }
}

}  // namespace
