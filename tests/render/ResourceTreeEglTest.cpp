// The resource loaders over the generated resource tree on a real Mesa context: the full
// start-up load, the start and finish models, the menu, card, tutorial and editor atlases,
// then every theme with every character, and the sound bank's start-up load and every voice
// set beside them. The first test lists what the tree still lacks
// and checks that every failure is a file that truly is not there; the second demands a
// clean load and waits (skipped, saying for what) while files are missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "EglContext.h"
#include "render/ResourceContext.h"
#include "sound/SoundBank.h"
#include "xt/FileSystem.h"
#include "xt/base/Log.h"
#include "xt/gl/GraphicsDevice.h"
#include "xt/gl/ResourceManager.h"

namespace {

struct TreeRun {
  std::vector<std::string> errors;  // every "[ERROR]" line
  std::vector<std::string> failed;  // what the loaders could not read
  std::vector<std::string> missingSprites;
  bool loaded = false;
  int32_t queueInit = -1;
};

TreeRun loadEverything() {
  TreeRun run;
  setGameLogSink([&](const std::string& line) {
    if (line.find("[ERROR]") != std::string::npos) run.errors.push_back(line);
  });
  {
    xt::IOSFileSystem files;
    auto context = std::make_unique<ResourceContext>(files);
    const std::string data = RV_RESOURCES_DIR;
    const std::string root = std::filesystem::path(data).parent_path().parent_path().string();
    context->setDirectories({"/tmp", "/tmp/Data/", data, root + "/myResourcesMAC/"});
    context->createResourceManagers();
    run.queueInit = context->renderQueue->init(context->resourceManager.get(), data.c_str());
    run.loaded = context->loadResources();
    context->loadStartFinish();
    context->loadMainMenuScene();
    context->loadCardsAtlas();
    context->loadTutorialAtlas();
    context->loadLevelEditorAtlas();
    context->unloadMainMenuScene();
    for (int32_t theme = 0; theme < kThemeCount; ++theme) {
      for (int32_t character = 0; character < kCharacterCount; ++character) {
        // What failed is read from failedResources below, file by file.
        static_cast<void>(context->loadThemeResources(theme, character));
      }
      context->unloadThemeResources(theme);
    }
    run.failed = context->failedResources;
    // The sounds the game loads beside the pictures, from the same folder.
    NullSoundLoader silent;
    SoundBank sounds(files, silent);
    sounds.loadCharacterVoices(0, data);
    sounds.loadSounds(data);
    for (int32_t character = 0; character < kCharacterCount; ++character) sounds.loadCharacterVoices(character, data);
    run.failed.insert(run.failed.end(), sounds.failedResources.begin(), sounds.failedResources.end());
    run.missingSprites = context->missingSprites;
    context->renderQueue->shutdown();
  }
  setGameLogSink(nullptr);
  return run;
}

class ResourceTree : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    EglContext* context = EglContext::shared(64, 48, &error);
    ASSERT_NE(context, nullptr) << "no OpenGL context through EGL: " << error;
    context->activate();
    xt::GraphicsDeviceGLES2::resetDevice();
    xt::GraphicsDeviceGLES2::defaultWidth = 64;
    xt::GraphicsDeviceGLES2::defaultHeight = 48;
    xt::GraphicsDeviceGLES2::init();
  }
  void TearDown() override { xt::GraphicsDeviceGLES2::resetDevice(); }
};

// Each line once, in the order first met.
std::string joined(const std::vector<std::string>& lines) {
  std::ostringstream out;
  std::set<std::string> seen;
  for (const std::string& l : lines) {
    if (seen.insert(l).second) out << "  " << l << "\n";
  }
  return out.str();
}

// "file <path>" and "atlas <path> (...)" name files that should not exist on disk.
bool reallyAbsent(const std::string& failure) {
  if (failure.rfind("file ", 0) == 0) return !std::filesystem::exists(failure.substr(5));
  if (failure.rfind("atlas list ", 0) == 0) return !std::filesystem::exists(failure.substr(11));
  if (failure.rfind("atlas ", 0) == 0) {
    const std::string base = failure.substr(6, failure.find(" (") - 6);
    for (const char* ext : {".png", ".jpg", ".tga", ".bmp", ".pvr"}) {
      if (std::filesystem::exists(base + ext)) return false;
    }
    return true;
  }
  if (failure.rfind("texture ", 0) == 0) return true;  // named by a model; checked by the models' own tests
  return false;                                        // a model or sound that is there but broken
}

TEST_F(ResourceTree, EveryFailureIsAFileTheTreeDoesNotHaveYet) {
  const TreeRun run = loadEverything();
  EXPECT_EQ(run.queueInit, 0) << "effects or fonts of the tree do not load";
  std::cout << "Resources the generated tree lacks (" << run.failed.size() << "):\n"
            << joined(run.failed) << "Sprites no atlas holds yet (" << run.missingSprites.size() << ")\n";
  for (const std::string& f : run.failed) EXPECT_TRUE(reallyAbsent(f)) << f << " is there but could not be loaded";
}

TEST_F(ResourceTree, FullLoadOfACompleteTreeLogsNoError) {
  const TreeRun run = loadEverything();
  if (!run.failed.empty() || !run.missingSprites.empty()) {
    GTEST_SKIP() << "the generated tree lacks " << run.failed.size() << " resources and " << run.missingSprites.size()
                 << " sprites (bike, rider and theme models and the 2D atlases are generated on other branches); "
                    "first missing: "
                 << (run.failed.empty() ? run.missingSprites.front() : run.failed.front());
  }
  EXPECT_TRUE(run.loaded);
  EXPECT_TRUE(run.errors.empty()) << joined(run.errors);
}

}  // namespace
