// The resource audit: every atlas and sprite name the game looks up (from the one shared
// name table) is loaded from the generated tree through the engine's own resource manager,
// and the atlases are checked for what the drawing code relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "FakeDevice.h"
#include "render/ResourceNames.h"
#include "scene/PodScene.h"
#include "xt/FileSystem.h"
#include "xt/gl/ResourceManager.h"

namespace {

namespace fs = std::filesystem;
namespace names = rv::names;

const fs::path kRoot = RV_RESOURCES_DIR;
const fs::path kAuditData = kRoot / "myResources";
const fs::path kMac = kRoot / "myResourcesMAC";

const xt::TextureLoadOptions kGameOptions{xt::PF_FromFile, 0, 1};

struct Rect {
  std::string name;
  int x, y, w, h;
};
struct AtlasList {
  std::string name;
  int w = 0, h = 0;
  std::vector<Rect> rects;
};

AtlasList readList(const fs::path& path) {
  std::ifstream in(path);
  AtlasList list;
  std::string line;
  char name[512];
  float offset = 0;
  if (std::getline(in, line) &&
      std::sscanf(line.c_str(), "atlas name=%511s w=%d h=%d texeloffset=%f", name, &list.w, &list.h, &offset) == 4)
    list.name = name;
  while (std::getline(in, line) && !line.empty()) {
    Rect r;
    if (std::sscanf(line.c_str(), "  name=%511s x=%d y=%d w=%d h=%d", name, &r.x, &r.y, &r.w, &r.h) == 5) {
      r.name = name;
      list.rects.push_back(r);
    }
  }
  return list;
}

// Width and height from a PNG's header.
std::pair<int, int> pngSize(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char b[24] = {};
  in.read(reinterpret_cast<char*>(b), sizeof b);
  auto be = [&](int at) { return (b[at] << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3]; };
  return {be(16), be(20)};
}

std::vector<fs::path> filesEnding(const fs::path& root, const std::string& extension) {
  std::vector<fs::path> out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file() && e.path().extension() == extension) out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

// The key a lookup of the name finds, as the resource manager forms it.
std::string key(std::string name) {
  for (const char* extension : {".pvr", ".jpg", ".png", ".bmp", ".tga", ".psd"}) {
    const std::size_t at = name.find(extension);
    if (at != std::string::npos) name.erase(at, std::strlen(extension));
  }
  return name;
}

// Every atlas the loaders load, with its folder.
std::vector<std::pair<names::Folder, std::string>> everyAtlas() {
  std::vector<std::pair<names::Folder, std::string>> out;
  auto add = [&](names::Folder f, const char* n) {
    if (std::find(out.begin(), out.end(), std::pair{f, std::string(n)}) == out.end()) out.emplace_back(f, n);
  };
  for (const names::AtlasGroup& g : names::kSpriteGroups)
    for (const char* a : g.atlases) add(g.folder, a);
  for (const names::Theme& t : names::kThemes) add(names::Folder::Data, t.atlas);
  for (const names::Character& c : names::kCharacters) add(names::Folder::Data, c.atlas);
  for (const names::ModelAtlas& m : names::kFigureAtlases) add(names::Folder::Data, m.atlas);
  add(names::Folder::Data, names::kBikeWheelAtlas);
  add(names::Folder::Data, names::kMainMenuCharactersAtlas);
  add(names::Folder::Data, names::kMainMenuSceneAtlas);
  return out;
}

fs::path folderOf(names::Folder f) { return f == names::Folder::Mac ? kMac : kAuditData; }

class ResourceAudit : public FakeDevice {
 protected:
  xt::IOSFileSystem files;
  xt::ResourceManager data{&files, xt::String((kAuditData.string() + "/").c_str())};
  xt::ResourceManager mac{&files, xt::String((kMac.string() + "/").c_str())};
  xt::ResourceManager& manager(names::Folder f) { return f == names::Folder::Mac ? mac : data; }
};

TEST_F(ResourceAudit, EverySpriteTheGameLooksUpLoadsWithoutWarnings) {
  testing::internal::CaptureStdout();
  for (const auto& [folder, atlas] : everyAtlas()) {
    EXPECT_NO_THROW(manager(folder).loadAtlas(atlas.c_str(), kGameOptions)) << atlas;
    EXPECT_NE(manager(folder).getTexture(atlas.c_str()), nullptr) << atlas;
  }
  std::vector<std::pair<names::Folder, const char*>> lookups;
  for (const names::AtlasGroup& g : names::kSpriteGroups)
    for (const char* s : g.sprites) lookups.emplace_back(g.folder, s);
  for (const names::Theme& t : names::kThemes) lookups.emplace_back(names::Folder::Data, t.sky);
  for (const auto& [folder, name] : lookups) {
    const xt::Sprite* s = manager(folder).findSprite(name);
    EXPECT_NE(s->texture, nullptr) << name;
    EXPECT_GT(s->width, 0) << name;
    EXPECT_GT(s->height, 0) << name;
  }
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_EQ(log.find("WARNING: Texture not found"), std::string::npos) << log;
  EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
}

TEST_F(ResourceAudit, EachSpriteIsFoundInTheAtlasOfItsGroup) {
  // A sprite must come from the atlases its loader loads, not from one loaded elsewhere.
  for (const names::AtlasGroup& g : names::kSpriteGroups) {
    std::set<std::string> listed;
    for (const char* a : g.atlases)
      for (const Rect& r : readList(folderOf(g.folder) / (std::string(a) + ".atlas")).rects) listed.insert(r.name);
    for (const char* s : g.sprites) EXPECT_TRUE(listed.count(key(s))) << s << " in " << g.atlases[0];
  }
  for (const names::Theme& t : names::kThemes) {
    std::set<std::string> listed;
    for (const Rect& r : readList(kAuditData / (std::string(t.atlas) + ".atlas")).rects) listed.insert(r.name);
    EXPECT_TRUE(listed.count(key(t.sky))) << t.sky;
  }
}

TEST(ResourceAtlases, PackWithoutOverlapWithinTheTextureLimit) {
  const std::vector<fs::path> lists = filesEnding(kRoot, ".atlas");
  ASSERT_GE(lists.size(), everyAtlas().size());
  for (const fs::path& path : lists) {
    SCOPED_TRACE(path.string());
    const AtlasList list = readList(path);
    fs::path image = path;
    image.replace_extension(".png");
    ASSERT_TRUE(fs::exists(image));
    EXPECT_EQ(pngSize(image), std::make_pair(list.w, list.h));
    EXPECT_LE(list.w, 2048);
    EXPECT_LE(list.h, 2048);
    std::set<std::string> seen;
    for (std::size_t i = 0; i < list.rects.size(); ++i) {
      const Rect& a = list.rects[i];
      EXPECT_TRUE(seen.insert(a.name).second) << "listed twice: " << a.name;
      EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.w > 0 && a.h > 0 && a.x + a.w <= list.w && a.y + a.h <= list.h) << a.name;
      for (std::size_t j = i + 1; j < list.rects.size(); ++j) {
        const Rect& b = list.rects[j];
        const bool apart = a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
        EXPECT_TRUE(apart) << a.name << " overlaps " << b.name;
      }
    }
  }
}

TEST(ResourceAtlases, EveryModelTextureIsAnAtlasSprite) {
  std::set<std::string> sprites;
  for (const fs::path& path : filesEnding(kRoot, ".atlas"))
    for (const Rect& r : readList(path).rects) sprites.insert(r.name);
  const std::vector<fs::path> models = filesEnding(kAuditData, ".pod");
  ASSERT_FALSE(models.empty());
  for (const fs::path& model : models) {
    PodScene scene;
    ASSERT_EQ(scene.readFromFile(model.string().c_str()), 0u) << model;
    for (std::uint32_t m = 0; m < scene.materialCount; ++m) {
      const std::int32_t t = scene.materials[m].textureIndex;
      if (t < 0) continue;
      ASSERT_LT(static_cast<std::uint32_t>(t), scene.textureCount) << model;
      EXPECT_TRUE(sprites.count(key(scene.textures[t].name))) << model << " uses " << scene.textures[t].name;
    }
  }
}

// Sizes the screens' layouts rely on, in pixels of a 768-pixel-high screen.
TEST(ResourceAtlases, SpritesKeepTheSizesTheLayoutsNeed) {
  std::map<std::string, std::pair<int, int>> size;
  for (const fs::path& path : filesEnding(kRoot, ".atlas"))
    for (const Rect& r : readList(path).rects) size[r.name] = {r.w, r.h};
  auto w = [&](const char* n) { return size.at(key(n)).first; };
  auto h = [&](const char* n) { return size.at(key(n)).second; };
  constexpr double kH = 768, kNarrowW = 1024;  // the narrowest screen: 4:3

  // Level cards are drawn 0.69 as wide as high, whatever their pixels.
  for (const char* card : names::kCardSprites) {
    if (std::strncmp(card, "Card-0", 6) == 0 || std::strncmp(card, "Card-Locked", 11) == 0 ||
        std::strncmp(card, "Card-10", 7) == 0) {
      EXPECT_NEAR(double(w(card)) / h(card), 0.69, 0.01) << card;
    }
  }
  // Three-part bars: each end cap is a third of the picture and half the bar's height.
  for (const char* bar : {"Button-Blue-Thick.png", "Button-Blue-Thick-Pressed.png", "Button-Blue-Thin.png",
                          "Button-Blue-Thin-Pressed.png"})
    EXPECT_EQ(w(bar) * 2, h(bar) * 3) << bar;
  // Nine-patch plates take 0.3 of their width as the corner: it must leave a middle.
  for (const char* plate : {"Level-Editor-Pause-Background.png", "Store-Selector-Title.tga",
                            "Store-Selector-BackgroundBrown.tga", "Store-Selector-Description.tga"})
    EXPECT_LT(0.3 * w(plate) * 2, std::min(w(plate), h(plate))) << plate;
  // The difficulty strip: four cards and the editor card stand on the bottom bar, which
  // fits the narrowest screen at the cards' scale 1.065.
  const int card = w("Menu-Item-Easy.tga"), bar = w("Menu-Item-Bottom-Bar.tga");
  EXPECT_GE(bar, 4 * card + w("Menu-Item-Editor.tga") - 8);
  EXPECT_LE(bar * 1.065, kNarrowW);
  for (const char* c :
       {"Menu-Item-Easy-Blue.tga", "Menu-Item-Medium.tga", "Menu-Item-Hard.tga", "Menu-Item-Extreme.tga"})
    EXPECT_EQ(w(c), card) << c;
  // The checkpoint setting sits between the screen's middle and the cards.
  EXPECT_LE(0.33 * kH - 1.2 * h("Menu-Item-Checkpoints-02-Some.tga"), 0.33 * kH);
  EXPECT_GE(0.33 * kH - 1.2 * h("Menu-Item-Checkpoints-02-Some.tga"), 1.065 * h("Menu-Item-Easy.tga"));
  // Finish and pause buttons: three side by side 0.35 screen heights apart, with a key
  // frame under them above the bottom edge.
  for (const char* b : {"Menu-Item-NextLevel.tga", "Menu-Item-UnlockNext.tga", "Menu-Item-PlayAgain.tga",
                        "Menu-Item-LevelList.tga", "Menu-Item-Resume.tga", "Menu-Item-EditLevel.tga"}) {
    EXPECT_LT(w(b) * 1.13, 0.35 * kH) << b;
    EXPECT_LT(h(b) * 1.13 + 1.02 * 0.22 * h("Tutorial-ButtonFrame-Mac.tga"), 0.2 * kH) << b;
  }
  // The tutorial pictures hang side by side within the screen.
  EXPECT_LE(1.05 * w("Tutorial-Screen-01.tga"), kNarrowW / 2);
  EXPECT_LE(1.05 * w("Tutorial-Screen-02.tga"), kNarrowW / 2);
  // The editor's help pictures stand at 0.1 and 0.6 of the width.
  EXPECT_LE(1.13 * w("Tutorial-Screen-03.tga"), 0.5 * kNarrowW);
  EXPECT_LE(1.13 * w("Tutorial-Screen-04.tga"), 0.4 * kNarrowW);
  // Six theme icons at 0.957 of their size fill the level page's 1.15-screen-high row.
  int row = 0;
  for (const names::Theme& t : names::kThemes) row += w(t.editorIcon);
  EXPECT_NEAR(row * 0.957, 1.15 * kH, 0.05 * kH);
  // The riding HUD's key frames: two pairs along the bottom edge that do not meet.
  EXPECT_LT(3 * 0.5 * w("Tutorial-ButtonFrame-Mac.tga"), kNarrowW / 2);
  // The loading picture stands on 58 % of the screen height, under the top edge.
  EXPECT_LE(h("Loading-01.tga"), 0.42 * kH);
  // The splash fits a 720-pixel-high window at its own size.
  EXPECT_LE(h("SplashScreen.png"), 720);
}

TEST(ResourceAtlases, FontsAndEffectsTheRendererLoads) {
  for (const char* font : names::kFonts)
    EXPECT_TRUE(fs::exists(kAuditData / "Fonts" / (std::string(font) + ".fnt"))) << font;
  std::set<std::string> pages;
  for (const Rect& r : readList(kAuditData / (std::string(names::kFontAtlas) + ".atlas")).rects) pages.insert(r.name);
  for (const char* font : names::kFonts) EXPECT_TRUE(pages.count(font)) << font;
  for (const char* effect : names::kEffects)
    EXPECT_TRUE(fs::exists(kAuditData / (std::string(effect) + ".xtfx"))) << effect;
}

}  // namespace
