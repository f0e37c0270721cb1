/*
 * Drives ResourceManager against files written into a temporary folder, through a file system that
 * passes calls to the disk and notes every path opened for reading. The tests cover how an atlas
 * loads a texture plus a sprite list, how sprite lookups ignore image extensions and fall back to
 * a shared empty sprite, and how textures and effects are named from the base path. They also
 * check that each effect load rereads its file and that reloadChanged updates objects that holders
 * already have. Console output is captured where the manager prints warnings and errors, so the
 * exact messages are part of what is checked.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FakeDevice.h"
#include "tests/TempFolder.h"
#include "xt/Exception.h"
#include "xt/FileSystem.h"
#include "xt/gl/ResourceManager.h"

namespace {

using xt::ResourceManager;
using xt::Sprite;

// The disk, with a note of every file opened for reading.
struct RecordingFileSystem : xt::FileSystem {
  // Paths in the order openRead was called, duplicates kept.
  std::vector<std::string> opened;

  xt::IOSFileSystem disk_;
  xt::FileSystem& disk() { return disk_; }
  void watchDirectory(const xt::String&, xt::DirectoryListener*) override {}
  void unwatch(const xt::String&, xt::DirectoryListener*) override {}
  bool exists(const xt::String& path) override { return disk().exists(path); }
  int64_t fileSize(const xt::String& path) override { return disk().fileSize(path); }
  // Only reads are noted; writes and existence and size checks pass straight through.
  xt::InStream* openRead(const xt::String& path) override {
    opened.emplace_back(path.c_str());
    return disk().openRead(path);
  }
  xt::OutStream* openWrite(const xt::String& path) override { return disk().openWrite(path); }

  int openedEnding(const std::string& suffix) const {
    int n = 0;
    // Counts instead of just finding, so a file read twice counts 2.
    for (const std::string& p : opened) n += p.size() >= suffix.size() && p.ends_with(suffix);
    return n;
  }
};

const char* const kEffect = R"(Effect Text { Technique GLES2 { Pass %s { Source = "void main() {}" } } })";

class ResourceManagerTest : public FakeDevice {
 protected:
  void SetUp() override {
    FakeDevice::SetUp();
    dir = temp.path();
    std::filesystem::create_directories(dir + "/fx");
    // The base ends in a slash, so names built as base + "/" + name come out with a double slash.
    manager = new ResourceManager(&files, xt::String((dir + "/").c_str()));
  }
  void TearDown() override {
    delete manager;
    FakeDevice::TearDown();
  }

  void write(const std::string& name, const std::string& text) {
    std::ofstream(dir + "/" + name, std::ios::binary) << text;
  }
  // An uncompressed RGBA8 PVR (version 3) of w x h white pixels.
  void writePvr(const std::string& name, uint32_t w, uint32_t h) {
    // Height comes before width in these header words; the pixels follow at once as w x h x 4
    // bytes of 0xFF.
    const uint32_t header[13] = {0x03525650u, 0, 0x61626772u, 0x08080808u, 0, 0, h, w, 1, 1, 1, 1, 0};
    std::string bytes(reinterpret_cast<const char*>(header), sizeof header);
    bytes.append(size_t(w) * h * 4, '\xFF');
    write(name, bytes);
  }
  std::string effectText(const char* pass) {
    char text[256];
    // The pass name replaces %s, and the reload test reads it back to tell one version of the
    // effect from another.
    std::snprintf(text, sizeof text, kEffect, pass);
    return text;
  }
  void loadAtlas(const char* name) { manager->loadAtlas(name, xt::TextureLoadOptions{}); }

  TempFolder temp{"resources"};
  std::string dir;
  RecordingFileSystem files;
  ResourceManager* manager = nullptr;
};

TEST_F(ResourceManagerTest, SpritesAreFoundWithoutImageExtensionsAndMissingOnesAreEmpty) {
  writePvr("ui.pvr", 64, 32);
  write("ui.atlas", "atlas name=ui w=64 h=32 texeloffset=0\nname=button x=0 y=0 w=16 h=8\n");
  loadAtlas("ui");
  xt::Texture2D* texture = manager->getTexture("ui");
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(std::string(texture->name.c_str()), dir + "/ui");  // base + name, no separator

  // "button.psd" and "button" find the same sprite, so the extension is dropped before lookup.
  const Sprite* button = manager->findSprite("button.psd");
  EXPECT_EQ(button, manager->findSprite("button"));
  EXPECT_EQ(button->texture, texture);
  EXPECT_EQ(button->width, 16);

  testing::internal::CaptureStdout();
  const Sprite* missing = manager->findSprite("nothing.png");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "WARNING: Texture not found: nothing.png\n");
  // A missing sprite gets one shared empty sprite of size -1 x -1, and the warning shows the name
  // as asked, extension included.
  EXPECT_EQ(missing, ResourceManager::emptySprite());
  EXPECT_EQ(missing->texture, nullptr);
  EXPECT_EQ(missing->width, -1);
  EXPECT_EQ(missing->height, -1);
  EXPECT_EQ(manager->findSpriteOrNull("nothing"), nullptr);

  // A later atlas that lists the name takes the sprite over.
  writePvr("menu.pvr", 32, 32);
  write("menu.atlas", "atlas name=menu w=32 h=32 texeloffset=0\nname=button x=16 y=0 w=16 h=16\n");
  loadAtlas("menu");
  // menu was loaded second, so button now points into menu's texture.
  EXPECT_EQ(manager->findSprite("button")->texture, manager->getTexture("menu"));

  // Removing by a name with an extension removes the sprite stored without one.
  manager->removeSprite("button.png");
  EXPECT_EQ(manager->findSpriteOrNull("button"), nullptr);
  manager->removeSprite("button");  // absent: nothing happens
}

TEST_F(ResourceManagerTest, AnAtlasWithoutItsListKeepsTheTextureAndEntersNoSprite) {
  writePvr("bare.pvr", 8, 8);
  testing::internal::CaptureStdout();
  loadAtlas("bare");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: unable to load bare.atlas!\n");
  EXPECT_NE(manager->getTexture("bare"), nullptr);
  // The texture record stays even though the sprite list is missing.
  EXPECT_EQ(manager->sprites.count(), 0);

  // Without its texture nothing is recorded and the failure reaches the caller.
  EXPECT_THROW(loadAtlas("none"), xt::IOException);
  EXPECT_THROW(manager->loadTexture("none", {}), xt::IOException);
  // Only bare's record remains; the two failed loads added none.
  EXPECT_EQ(manager->records.count(), 1);
}

TEST_F(ResourceManagerTest, TexturesAreNamedBelowTheBaseWithASeparatorAndUnloaded) {
  writePvr("tex.pvr", 4, 4);
  manager->loadTexture("tex", {});
  xt::Texture2D* texture = manager->getTexture("tex");
  ASSERT_NE(texture, nullptr);
  // The 2D texture's name is base + "/" + name, and the base already ends in "/".
  EXPECT_EQ(std::string(texture->name.c_str()), dir + "//tex");
  EXPECT_EQ(files.openedEnding("//tex.pvr"), 1);
  EXPECT_EQ(manager->getTextureCube("tex"), nullptr);  // a 2D record is no cube

  fake.clearCalls();
  manager->unloadTexture("tex");
  // Unloading deletes the GL texture exactly once and forgets the name.
  EXPECT_EQ(fake.count("glDeleteTextures"), 1);
  EXPECT_EQ(manager->getTexture("tex"), nullptr);
  manager->unloadTexture("tex");  // absent: nothing happens
}

TEST_F(ResourceManagerTest, EveryEffectLoadReadsTheFileAndTheNewestWins) {
  write("fx/Text.xtfx", effectText("First"));
  xt::SharedPtr<xt::Effect> first = manager->loadEffect("fx/Text");
  xt::SharedPtr<xt::Effect> second = manager->loadEffect("fx/Text");
  // Each loadEffect opens the file again: two loads, two reads.
  EXPECT_EQ(files.openedEnding("/fx/Text.xtfx"), 2);
  EXPECT_EQ(files.openedEnding("//fx/Text.xtfx"), 0);  // base + name, no separator
  // Each load makes a new Effect, and getEffect answers with the newest.
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(manager->getEffect("fx/Text"), second.get());
  EXPECT_EQ(manager->getEffect("fx/Other"), nullptr);

  // Its record goes; the effect stays with its handles.
  manager->unloadTexture("fx/Text.xtfx");
  // The two loads left two records under one key; each unloadTexture removes one, newest first, so
  // the first effect's record remains.
  EXPECT_EQ(manager->records.find("fx/Text.xtfx")->object, first.get());
  manager->unloadTexture("fx/Text.xtfx");
  EXPECT_EQ(manager->records.find("fx/Text.xtfx"), nullptr);
  // Dropping the records does not change getEffect, which still answers with the second effect.
  EXPECT_EQ(manager->getEffect("fx/Text"), second.get());

  write("fx/Broken.xtfx", "Effect {");
  // A parse failure and a missing file both throw, and neither leaves a record.
  EXPECT_THROW(manager->loadEffect("fx/Broken"), xt::ParseError);
  EXPECT_THROW(manager->loadEffect("fx/Missing"), xt::IOException);
  EXPECT_EQ(manager->getEffect("fx/Broken"), nullptr);
  EXPECT_EQ(manager->records.count(), 0);
}

TEST_F(ResourceManagerTest, ReloadingChangedFilesUpdatesWhatHoldersAlreadyHave) {
  write("fx/Text.xtfx", effectText("First"));
  xt::SharedPtr<xt::Effect> effect = manager->loadEffect("fx/Text");
  writePvr("ui.pvr", 64, 32);
  write("ui.atlas", "atlas name=ui w=64 h=32 texeloffset=0\nname=button x=0 y=0 w=16 h=8\n");
  loadAtlas("ui");
  const Sprite* button = manager->findSprite("button");
  xt::Texture2D* texture = manager->getTexture("ui");

  write("fx/Text.xtfx", effectText("Second"));
  writePvr("ui.pvr", 128, 32);
  write("ui.atlas", "atlas name=ui w=128 h=32 texeloffset=0\nname=button x=64 y=0 w=32 h=8\n");
  testing::internal::CaptureStdout();
  // An empty change list must be accepted.
  manager->reloadChanged(xt::Array<xt::String>{});
  xt::Array<xt::String> changed;
  changed.append("fx/Text.xtfx");
  changed.append("ui");
  // A name that matches no resource is skipped and never appears in the log.
  changed.append("unknown");
  manager->reloadChanged(changed);
  std::string log = testing::internal::GetCapturedStdout();
  // The texture is reloaded under its full name, double slash included, and the atlas info under
  // its short name.
  EXPECT_NE(log.find("*** re-loading resource: " + dir + "//ui\n"), std::string::npos) << log;
  EXPECT_NE(log.find("*** re-load atlas info: ui\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("unknown"), std::string::npos) << log;

  EXPECT_STREQ(effect->techniques[0]->passes[0]->name.c_str(), "Second");
  // It is the same texture object, now 128 wide, so holders see the new image without asking
  // again.
  EXPECT_EQ(manager->getTexture("ui"), texture);
  EXPECT_EQ(texture->width, 128);
  EXPECT_EQ(manager->findSprite("button"), button);
  EXPECT_EQ(button->width, 32);
  // The button moved to x = 64 in an atlas 128 wide: 64 / 128 = 0.5.
  EXPECT_FLOAT_EQ(button->uvOffsetX, 0.5f);

  // A broken file is reported and the effect keeps what it had.
  write("fx/Text.xtfx", "Effect {");
  xt::Array<xt::String> broken;
  broken.append("fx/Text.xtfx");
  testing::internal::CaptureStdout();
  // The reload fails while parsing; the error is printed, not thrown, and the effect held earlier
  // keeps its passes.
  manager->reloadChanged(broken);
  log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("ERROR: Unable to load effect file 'fx/Text.xtfx'\n"), std::string::npos) << log;
  EXPECT_STREQ(effect->techniques[0]->passes[0]->name.c_str(), "Second");
}

}  // namespace
