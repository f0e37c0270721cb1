#include "tools/assetgen/Atlases.h"

#include <algorithm>
#include <cstdio>
#include <future>
#include <map>
#include <set>
#include <stdexcept>
#include <string>

#include "render/ResourceNames.h"
#include "scene/PodScene.h"
#include "tools/assetgen/Atlas.h"
#include "tools/assetgen/Output.h"
#include "tools/assetgen/Sprites.h"

namespace assetgen {

namespace {

namespace fs = std::filesystem;
namespace names = rv::names;

// All painted sprites by name. Painting runs on several threads; each group is its own
// function of fixed inputs, so the pixels do not depend on the order the threads run in.
std::map<std::string, SpriteArt> paintAll() {
  std::vector<std::future<std::vector<SpriteArt>>> jobs;
  for (auto painter : {paintInterfaceSprites, paintDesktopSprites, paintSplash, paintElementSprites, paintSkySprites,
                       paintCardSprites, paintEditorSprites, paintTutorialSprites})
    jobs.push_back(std::async(std::launch::async, painter));
  std::map<std::string, SpriteArt> all;
  for (auto& job : jobs)
    for (SpriteArt& s : job.get()) {
      const std::string name = s.name;
      if (!all.emplace(name, std::move(s)).second) throw std::runtime_error("sprite painted twice: " + name);
    }
  return all;
}

// The charred look of a prop sheet, for barrels and bombs that have gone off: the burnt
// model keeps its texture coordinates, so the sheet keeps its layout.
Canvas charred(const Canvas& sheet) {
  Canvas c = sheet;
  auto& px = c.pixels();
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) {
      Rgba& p = px[static_cast<std::size_t>(y) * c.width() + x];
      const float soot = 0.18f + 0.22f * valueNoise(static_cast<float>(x), static_cast<float>(y), 9, 77);
      const float l = 0.3f * p.r + 0.59f * p.g + 0.11f * p.b;
      p = {(l * 0.5f + p.r * 0.5f) * soot + 0.03f * p.a, (l * 0.5f + p.g * 0.5f) * soot * 0.9f,
           (l * 0.5f + p.b * 0.5f) * soot * 0.8f, p.a};
    }
  return c;
}

std::string psdToPng(std::string name) {
  const std::size_t at = name.find(".psd");
  if (at != std::string::npos) name.replace(at, 4, ".png");
  return name;
}

// The texture names a POD model's materials use, in material order.
std::vector<std::string> modelTextureNames(const fs::path& path) {
  PodScene scene;
  if (scene.readFromFile(path.string().c_str()) != 0)
    throw std::runtime_error("cannot read the model " + path.string());
  std::vector<std::string> out;
  for (std::uint32_t m = 0; m < scene.materialCount; ++m) {
    const std::int32_t t = scene.materials[m].textureIndex;
    if (t < 0 || static_cast<std::uint32_t>(t) >= scene.textureCount || !scene.textures[t].name) continue;
    const std::string name = psdToPng(scene.textures[t].name);
    if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
  }
  return out;
}

bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

struct Plan {
  fs::path folder;
  std::string name;
  std::vector<const SpriteArt*> sprites;
};

}  // namespace

void writeAtlases(const fs::path& root, const std::vector<Texture>& modelTextures,
                  const std::function<void(bool changed)>& count) {
  const fs::path data = root / "myResources", mac = root / "myResourcesMAC";
  std::map<std::string, SpriteArt> art = paintAll();

  // Textures the models name, found among the generated ones or as files in the tree.
  std::map<std::string, SpriteArt> textures;
  for (const Texture& t : modelTextures) textures[t.name] = {t.name, decodeImage(t.png)};
  auto texture = [&](const std::string& name, const fs::path& model) -> const SpriteArt* {
    auto found = textures.find(name);
    if (found == textures.end()) {
      Canvas image = readImage((data / name).string());
      if (image.empty())
        throw std::runtime_error(model.string() + " names the texture " + name +
                                 ", which is neither generated nor in the tree");
      found = textures.emplace(name, SpriteArt{name, std::move(image)}).first;
    }
    return &found->second;
  };
  if (auto sheet = textures.find(kPropSheet); sheet != textures.end()) {
    art["le_barrel_01_destroyed.png"] = {"le_barrel_01_destroyed.png", charred(sheet->second.image)};
    art["le_bomb_01_destroyed.png"] = {"le_bomb_01_destroyed.png", charred(sheet->second.image)};
  }
  // The surface materials are pictures of the element atlases under the names the code
  // looks up; they are the same textures the models use.
  for (const char* m : names::kMaterialSprites)
    if (auto t = textures.find(m); t != textures.end()) art[m] = t->second;

  auto sprite = [&](const std::string& name) -> const SpriteArt* {
    auto found = art.find(name);
    if (found == art.end()) throw std::runtime_error("no picture is painted for the sprite " + name);
    return &found->second;
  };
  auto sprites = [&](names::NameList list) {
    std::vector<const SpriteArt*> out;
    for (const char* n : list) out.push_back(sprite(n));
    return out;
  };
  auto append = [](std::vector<const SpriteArt*>& to, const std::vector<const SpriteArt*>& more) {
    for (const SpriteArt* s : more)
      if (std::find(to.begin(), to.end(), s) == to.end() && std::none_of(to.begin(), to.end(), [&](const SpriteArt* t) {
            return spriteKey(t->name) == spriteKey(s->name);
          }))
        to.push_back(s);
  };

  // Which model's textures go where. Every model of the tree lands somewhere: what no
  // table names is a level object or another start-up model, carried by the element atlases.
  std::vector<const SpriteArt*> elementTextures, menuCharacterTextures, menuSceneTextures;
  std::vector<std::vector<const SpriteArt*>> themeTextures(std::size(names::kThemes)),
      characterTextures(std::size(names::kCharacters)), figureTextures(std::size(names::kFigureAtlases));
  std::vector<const SpriteArt*> wheelTextures;
  std::vector<fs::path> models;
  for (const auto& entry : fs::recursive_directory_iterator(data))
    if (entry.is_regular_file() && entry.path().extension() == ".pod") models.push_back(entry.path());
  std::sort(models.begin(), models.end());
  for (const fs::path& model : models) {
    const std::string file = model.filename().string();
    std::vector<const SpriteArt*> used;
    for (const std::string& n : modelTextureNames(model)) used.push_back(texture(n, model));
    bool placed = false;
    for (std::size_t i = 0; i < std::size(names::kThemes); ++i)
      if (file == names::kThemes[i].baseModel || file == names::kThemes[i].elementsModel) {
        append(themeTextures[i], used);
        placed = true;
      }
    for (std::size_t i = 0; i < std::size(names::kCharacters); ++i)
      if (file == names::kCharacters[i].driverModel || file == names::kCharacters[i].bikeModel) {
        for (const SpriteArt* s : used)
          append(contains(s->name, "wheel") || contains(s->name, "tire") || contains(s->name, "tyre")
                     ? wheelTextures
                     : characterTextures[i],
                 {s});
        append(menuCharacterTextures, used);
        placed = true;
      }
    for (std::size_t i = 0; i < std::size(names::kFigureAtlases); ++i)
      if (file == names::kFigureAtlases[i].model) {
        append(figureTextures[i], used);
        placed = true;
      }
    if (file == names::kMainMenuSceneModel) {
      append(menuSceneTextures, used);
      placed = true;
    }
    if (!placed) append(elementTextures, used);
  }
  // A texture that the element atlases already carry stays theirs: they are loaded for
  // the whole run, and a second owner would take the sprite over while it is loaded.
  auto withoutElements = [&](std::vector<const SpriteArt*> list) {
    std::erase_if(list, [&](const SpriteArt* s) {
      return std::find(elementTextures.begin(), elementTextures.end(), s) != elementTextures.end();
    });
    return list;
  };
  for (auto& list : themeTextures) list = withoutElements(list);
  std::erase_if(menuSceneTextures, [&](const SpriteArt* s) {
    return std::find(menuCharacterTextures.begin(), menuCharacterTextures.end(), s) != menuCharacterTextures.end();
  });

  std::vector<Plan> plans;
  auto group = [&](const fs::path& folder, names::NameList atlases, const std::vector<const SpriteArt*>& list) {
    const auto spread = spreadOver(static_cast<int>(atlases.size()), list);
    for (std::size_t i = 0; i < atlases.size(); ++i) plans.push_back({folder, atlases[i], spread[i]});
  };
  auto one = [&](const fs::path& folder, const char* atlas, const std::vector<const SpriteArt*>& list) {
    plans.push_back({folder, atlas, list});
  };

  std::vector<const SpriteArt*> ui = sprites(names::kUiSprites);
  append(ui, sprites(names::kCharacterPanelSprites));
  group(data, names::kUiAtlases, ui);
  one(mac, names::kMacAtlas, sprites(names::kMacSprites));
  one(mac, names::kSplashAtlas, {sprite(names::kSplashSprite)});
  std::vector<const SpriteArt*> elements;
  for (names::NameList list :
       {names::NameList(names::kMaterialSprites), names::NameList(names::kSignSprites),
        names::NameList(names::kEffectSprites), names::NameList(&names::kCheckpointBeamSprite, 1),
        names::NameList(names::kMinimapSprites)})
    append(elements, sprites(list));
  append(elements, elementTextures);
  group(data, names::kElementAtlases, elements);
  one(data, names::kElementAtlasLow, elements);
  one(data, names::kTutorialAtlas, sprites(names::kTutorialSprites));
  group(data, names::kCardAtlases, sprites(names::kCardSprites));
  one(data, names::kEditorAtlas, sprites(names::kEditorSprites));
  for (std::size_t i = 0; i < std::size(names::kThemes); ++i) {
    std::vector<const SpriteArt*> list{sprite(names::kThemes[i].sky)};
    append(list, themeTextures[i]);
    one(data, names::kThemes[i].atlas, list);
  }
  for (std::size_t i = 0; i < std::size(names::kCharacters); ++i)
    one(data, names::kCharacters[i].atlas, characterTextures[i]);
  one(data, names::kBikeWheelAtlas, wheelTextures);
  for (std::size_t i = 0; i < std::size(names::kFigureAtlases); ++i)
    one(data, names::kFigureAtlases[i].atlas, figureTextures[i]);
  one(data, names::kMainMenuCharactersAtlas, menuCharacterTextures);
  one(data, names::kMainMenuSceneAtlas, menuSceneTextures);

  // What is written where on every painted picture, and the faces their borders frame, in
  // one list beside the interface atlases: for the layouts' tests, which check that a name
  // keeps inside its border where the screens draw the picture. Names as the atlas lists
  // give them. The game never reads it; it is not installed.
  std::string labels;
  auto number = [](float v) { return std::to_string(v); };
  for (const auto& [name, sprite] : art) {
    const std::string key = spriteKey(name);
    for (const Canvas::Face& f : sprite.image.faces())
      labels += "face name=" + key + " x0=" + number(f.x0) + " y0=" + number(f.y0) + " x1=" + number(f.x1) +
                " y1=" + number(f.y1) + " r=" + number(f.radius) + "\n";
    for (const Canvas::Written& t : sprite.image.written())
      labels += "text name=" + key + " x0=" + number(t.x0) + " y0=" + number(t.y0) + " x1=" + number(t.x1) +
                " y1=" + number(t.y1) + " text=" + t.text + "\n";
  }
  fs::create_directories(data / "20");
  count(writeIfChanged((data / "20" / "SpriteLabels.txt").string(),
                       std::vector<std::uint8_t>(labels.begin(), labels.end())));

  // Pack and encode in parallel; write in plan order.
  struct Files {
    fs::path png, list;
    std::vector<std::uint8_t> pngBytes;
    std::string listText;
  };
  std::vector<std::future<Files>> jobs;
  for (const Plan& p : plans)
    jobs.push_back(std::async(std::launch::async, [&p] {
      const PackedAtlas packed = packAtlas(p.name, p.sprites);
      return Files{p.folder / (p.name + ".png"), p.folder / (p.name + ".atlas"), packed.image.png(), packed.list()};
    }));
  for (auto& job : jobs) {
    const Files f = job.get();
    fs::create_directories(f.png.parent_path());
    count(writeIfChanged(f.png.string(), f.pngBytes));
    count(writeIfChanged(f.list.string(), std::vector<std::uint8_t>(f.listText.begin(), f.listText.end())));
  }
}

}  // namespace assetgen
