// The resource loaders over the generated resource tree on a real Mesa context: the full
// start-up load, the start and finish models, the menu, card, tutorial and editor atlases,
// then every theme with every character, and the sound bank's start-up load and every voice
// set beside them: the generated tree must load whole, with no error logged.
#include <gtest/gtest.h>

#include <filesystem>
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

TEST_F(ResourceTree, TheWholeTreeLoadsWithoutAnError) {
  const TreeRun run = loadEverything();
  EXPECT_EQ(run.queueInit, 0) << "effects or fonts of the tree do not load";
  EXPECT_TRUE(run.failed.empty()) << "resources that did not load:\n" << joined(run.failed);
  EXPECT_TRUE(run.missingSprites.empty()) << "sprites no atlas holds:\n" << joined(run.missingSprites);
  EXPECT_TRUE(run.loaded);
  EXPECT_TRUE(run.errors.empty()) << joined(run.errors);
}

}  // namespace
