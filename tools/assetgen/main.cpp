// assetgen: writes the game's generated resource tree. Run by the build with the
// resource folder as its one argument ("<build>/app/Resources"); the same sources always
// give the same bytes, and files whose bytes did not change are left untouched.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "tools/assetgen/Atlases.h"
#include "tools/assetgen/LevelObjects.h"
#include "tools/assetgen/Output.h"
#include "tools/assetgen/Textures.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: assetgen <resource folder>\n");
    return 2;
  }
  try {
    namespace fs = std::filesystem;
    const fs::path root = argv[1];
    const fs::path data = root / "myResources";
    const fs::path models = data / "Constant";
    fs::create_directories(models);
    fs::create_directories(root / "myResourcesMAC");

    int written = 0, unchanged = 0;
    auto count = [&](bool changed) { changed ? ++written : ++unchanged; };

    std::vector<std::string> textureNames;
    const std::vector<assetgen::Texture> textures = assetgen::paintTextures();
    for (const assetgen::Texture& t : textures) {
      count(assetgen::writeIfChanged((data / t.name).string(), t.png));
      textureNames.push_back(t.name);
    }
    for (const assetgen::ModelFile& file : assetgen::levelObjectModels()) try {
      for (const assetgen::Part& p : file.model.parts)
        if (std::find(textureNames.begin(), textureNames.end(), p.texture) == textureNames.end())
          throw std::runtime_error(file.names.front() + " names a texture that is not generated: " + p.texture);
      for (const std::string& name : file.names) count(assetgen::writeModel(file.model, (models / name).string()));
    } catch (const std::exception& e) {
      throw std::runtime_error(file.names.front() + ": " + e.what());
    }
    // Last: the atlases carry the textures of every model written above.
    assetgen::writeAtlases(root, textures, count);
    std::printf("assetgen: %d files written, %d unchanged\n", written, unchanged);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "assetgen: %s\n", e.what());
    return 1;
  }
}
