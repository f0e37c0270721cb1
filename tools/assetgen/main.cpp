// assetgen: writes the game's generated resource tree. Run by the build with the
// resource folder as its argument ("<build>/app/Resources"), optionally "--cache <folder>"
// where slow encodings are kept between runs, and optionally "--icons <folder>" where the
// desktop icon goes, one "rallyvane-<size>.png" per size the install puts in the icon
// theme; the same
// sources always give the same bytes, and files whose bytes did not change are left
// untouched.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "tools/assetgen/AppIcon.h"
#include "tools/assetgen/Atlases.h"
#include "tools/assetgen/Effects.h"
#include "tools/assetgen/Fonts.h"
#include "tools/assetgen/LevelObjects.h"
#include "tools/assetgen/Output.h"
#include "tools/assetgen/RootModels.h"
#include "tools/assetgen/SoundFiles.h"
#include "tools/assetgen/Sounds.h"
#include "tools/assetgen/Textures.h"

int main(int argc, char** argv) {
  std::string cacheDir, iconDir;
  // With the folder plus whole option pairs, argc is even, so an odd count means an option has no
  // value.
  bool usage = argc < 2 || argc % 2 != 0;
  // Options are read in pairs after the folder. A repeated option keeps its last value, and an
  // unknown one is a usage error.
  for (int i = 2; !usage && i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--cache")
      cacheDir = argv[i + 1];
    else if (option == "--icons")
      iconDir = argv[i + 1];
    else
      usage = true;
  }
  if (usage) {
    std::fprintf(stderr, "usage: assetgen <resource folder> [--cache <folder>] [--icons <folder>]\n");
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
    // writeIfChanged and the other writers return true when they wrote bytes and false when the
    // file already matched.
    auto count = [&](bool changed) { changed ? ++written : ++unchanged; };

    std::vector<std::string> textureNames;
    // Textures come first, and their names are kept so each model's parts can be checked against
    // them.
    const std::vector<assetgen::Texture> textures = assetgen::paintTextures();
    for (const assetgen::Texture& t : textures) {
      count(assetgen::writeIfChanged((data / t.name).string(), t.png));
      textureNames.push_back(t.name);
    }
    // A model naming a texture that is not generated stops the run before it is written. Any error
    // gets the model's first file name in front of it.
    for (const assetgen::ModelFile& file : assetgen::levelObjectModels()) try {
        for (const assetgen::Part& p : file.model.parts)
          if (std::find(textureNames.begin(), textureNames.end(), p.texture) == textureNames.end())
            throw std::runtime_error(file.names.front() + " names a texture that is not generated: " + p.texture);
        // The same model is written once under each of its names.
        for (const std::string& name : file.names) count(assetgen::writeModel(file.model, (models / name).string()));
      } catch (const std::exception& e) {
        throw std::runtime_error(file.names.front() + ": " + e.what());
      }
    fs::create_directories(data / "Fonts");
    for (const assetgen::FontFile& f : assetgen::makeFonts())
      count(assetgen::writeIfChanged((data / f.name).string(), f.bytes));
    fs::create_directories(data / "Effects");
    for (const assetgen::EffectFile& f : assetgen::effectFiles(RV_ASSETS_DIR "/effects"))
      count(assetgen::writeIfChanged((data / f.name).string(), f.bytes));
    // The game's own pages, which the settings panel's link buttons open.
    fs::create_directories(root / "pages");
    // Only regular files are copied, flat; subfolders of the pages folder are skipped.
    for (const fs::directory_entry& page : fs::directory_iterator(RV_ASSETS_DIR "/pages"))
      if (page.is_regular_file())
        count(assetgen::writeIfChanged((root / "pages" / page.path().filename()).string(),
                                       assetgen::readFile(page.path().string())));
    // The timing covers only sound effects, voices and music.
    const auto soundStart = std::chrono::steady_clock::now();
    fs::create_directories(data / "sfx");
    fs::create_directories(data / "mus");
    // Both makers return clips written as CAF; music goes through writeMp3 below.
    for (auto* make : {assetgen::soundEffects, assetgen::voiceClips})
      for (const assetgen::Clip& clip : make()) count(assetgen::writeCaf((data / clip.path).string(), clip.samples));
    for (const assetgen::Clip& clip : assetgen::musicTracks()) {
      // Any NaN or infinity aborts the run before an MP3 is encoded. cacheDir is empty when
      // --cache was not given.
      for (float v : clip.samples)
        if (!std::isfinite(v)) throw std::runtime_error(clip.path + ": the music has samples that are not numbers");
      count(assetgen::writeMp3((data / clip.path).string(), clip.samples, clip.channels, cacheDir));
    }
    const double soundSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - soundStart).count();
    // Root textures join the list only after the level objects were checked, so they are available
    // to root models but not to level object models.
    for (const assetgen::Texture& t : assetgen::rootTextures()) {
      count(assetgen::writeIfChanged((data / t.name).string(), t.png));
      textureNames.push_back(t.name);
    }
    for (const assetgen::RootModel& file : assetgen::rootModels()) try {
        for (const assetgen::Part& p : file.model.parts)
          if (std::find(textureNames.begin(), textureNames.end(), p.texture) == textureNames.end())
            throw std::runtime_error("names a texture that is not generated: " + p.texture);
        count(assetgen::writeModel(file.model, (data / file.file).string()));
      } catch (const std::exception& e) {
        throw std::runtime_error(file.file + ": " + e.what());
      }
    // Icons are written only when --icons names a folder, one file per size in kAppIconSizes.
    if (!iconDir.empty())
      for (const int size : assetgen::kAppIconSizes) {
        fs::create_directories(iconDir);
        count(assetgen::writeIfChanged((fs::path(iconDir) / ("rallyvane-" + std::to_string(size) + ".png")).string(),
                                       assetgen::paintAppIcon(size).png()));
      }
    // Last: the atlases carry the textures of every model written above.
    assetgen::writeAtlases(root, textures, count);
    // The counts cover every writer that went through count, the atlases included.
    std::printf("assetgen: %d files written, %d unchanged (sounds took %.1f s)\n", written, unchanged, soundSeconds);
    return 0;
  } catch (const std::exception& e) {
    // Any failure, including a model's texture check, ends with status 1 and the message.
    std::fprintf(stderr, "assetgen: %s\n", e.what());
    return 1;
  }
}
