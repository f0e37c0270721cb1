// The level world's resources as the shell hands them down: the pictures from the resource
// context, the sounds from the sound bank, in the order a race start needs them, and nothing
// played while there is no context.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FakeDevice.h"
#include "app/ShellServices.h"
#include "app/ShellWorldResources.h"
#include "render/RenderServices.h"
#include "render/ResourceContext.h"
#include "sound/SoundBank.h"
#include "sound/SoundNames.h"
#include "tests/sound/RecordingLoader.h"
#include "xt/base/Log.h"

namespace {

constexpr const char* kData = "/res/myResources/";

class ShellWorldResourcesTest : public FakeDevice {
 protected:
  // After the bank loads voices, sounds and menu music, the loader's record is cleared, so each
  // test sees only the calls its own actions make. The log sink discards every line.
  void SetUp() override {
    FakeDevice::SetUp();
    setGameLogSink([](const std::string&) {});
    context = std::make_unique<ResourceContext>(files);
    context->setDirectories({"/support", "/support/Data/", kData, "/res/myResourcesMAC/"});
    sounds.loadCharacterVoices(0, kData);
    sounds.loadSounds(kData);
    sounds.loadMenuMusic(kData);
    loader.calls.clear();
  }
  void TearDown() override {
    context.reset();
    setGameLogSink(nullptr);
    FakeDevice::TearDown();
  }
  // Until this is called, render.resourceContext keeps its RenderServices default, and the
  // resources answer without a context.
  void useContext() { render.resourceContext = context.get(); }

  soundtest::ListedFiles files{kData};
  soundtest::RecordingLoader loader{kData};
  SoundBank sounds{files, loader};
  std::unique_ptr<ResourceContext> context;
  RenderServices render;
  ShellWorldResources resources{render, sounds};
};

TEST_F(ShellWorldResourcesTest, ARaceStartStopsTheMusicLoadsThePicturesAndVoicesThenStartsTheThemesTrack) {
  useContext();
  const auto human = sounds.handles().humanVoices;
  // Loading theme 1 first stops all music with the queue and unloads each human voice handle. It
  // then loads every kZadodizVoiceFiles file, plays theme 1's track with stop and rewind, and sets
  // the volume to zero. Unloading sets loadedTheme back to -1, and startMenuMusic stops the music
  // and plays the tavern track with stop but no rewind.
  ASSERT_TRUE(resources.loadThemeResources(1, 2));
  EXPECT_EQ(context->loadedTheme(), 1);
  std::vector<std::string> expected = {"stop queue"};
  for (int32_t v : human) expected.push_back("unload " + std::to_string(v));
  for (const char* f : kZadodizVoiceFiles) expected.push_back(std::string("sound ") + f);
  expected.push_back("play " + std::to_string(sounds.handles().themeMusic[1]) + " stop rewind");
  expected.push_back("volume 0.000000");
  EXPECT_EQ(loader.calls, expected);

  loader.calls.clear();
  EXPECT_TRUE(resources.unloadThemeResources(1));
  resources.startMenuMusic();
  EXPECT_EQ(context->loadedTheme(), -1);
  EXPECT_EQ(loader.calls,
            (std::vector<std::string>{"stop queue", "play " + std::to_string(sounds.handles().tavernMusic) + " stop"}));
}

TEST_F(ShellWorldResourcesTest, ARefusedThemeKeepsTheMusicAndTheUnloadStopsItFirst) {
  useContext();
  ASSERT_TRUE(resources.loadThemeResources(0, 0));
  // Themes 6 and -1 are refused: loading returns false with no sound call and theme 0 stays
  // loaded. Unloading the same theme also returns false, yet it still stops the music with the
  // queue first.
  for (int theme : {6, -1}) {
    SCOPED_TRACE(theme);
    loader.calls.clear();
    EXPECT_FALSE(resources.loadThemeResources(theme, 2));
    EXPECT_TRUE(loader.calls.empty());
    EXPECT_EQ(context->loadedTheme(), 0);
    EXPECT_FALSE(resources.unloadThemeResources(theme));
    EXPECT_EQ(loader.calls, std::vector<std::string>{"stop queue"});
    EXPECT_EQ(context->loadedTheme(), 0);
  }
}

TEST_F(ShellWorldResourcesTest, WithoutAContextTheStandInAnswersAndNothingPlays) {
  // With no context, theme 1 loads and unloads as true, theme 7 is refused, nothing reaches the
  // loader, and the light direction is kDefaultShadowLightDir.
  EXPECT_TRUE(resources.loadThemeResources(1, 2));
  EXPECT_FALSE(resources.loadThemeResources(7, 2));
  EXPECT_TRUE(resources.unloadThemeResources(1));
  resources.startMenuMusic();
  EXPECT_TRUE(loader.calls.empty());
  EXPECT_EQ(resources.defaultShadowLightDir(), kDefaultShadowLightDir);

  // Once start-up has made a context, its folders and light are the world's.
  useContext();
  // dataPath is the third directory given to the context in SetUp.
  EXPECT_EQ(resources.dataPath(), kData);
  const GameVec3 light{0.5f, -1.0f, 0.25f};
  resources.setShadowLightDir(light);
  EXPECT_EQ(context->shadowLightDir(), light);
}

TEST_F(ShellWorldResourcesTest, TheShellsWorldServicesAreTheseResourcesAndTheContextsShadowLink) {
  useContext();
  ShellServices shell;
  // When shell.world.worldResources is unset, the world gets these resources and the context's
  // shadow link.
  const WorldServices world = shellWorldServices(shell, resources, context.get());
  EXPECT_EQ(world.worldResources, &resources);
  EXPECT_EQ(world.shadowLink(), &context->shadowLink());
  // A caller's own resources stand as they are, without the context's link.
  WorldResources own;
  shell.world.worldResources = &own;
  const WorldServices given = shellWorldServices(shell, resources, context.get());
  EXPECT_EQ(given.worldResources, &own);
  // A caller's own worldResources is kept, and the shadow link is then null.
  EXPECT_EQ(given.shadowLink(), nullptr);
}

}  // namespace
