// The level file of an editor slot: its exact keys and types, the round trip through the
// level reader for every kind of object, the archive beside it, and failures that reach
// the caller instead of being dropped.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "editor/LevelSave.h"
#include "editor/SaveSlots.h"
#include "game/world/LevelFile.h"
#include "levelpack/LevelPassword.h"
#include "levelpack/ZipArchive.h"
#include "platform/PlistFile.h"
#include "tests/TempFolder.h"
#include "tests/editor/EditorTestSupport.h"
#include "tests/levelpack/ZipTestSupport.h"
#include "xt/base/FileIO.h"
#include "xt/gl/GLFunctions.h"

namespace {

using platform::PlistValue;
using Type = PlistValue::Type;

// A failed read is recorded as a test failure naming the path rather than ending the test, so the
// caller still gets a value back and its own checks then report which keys are missing.
PlistValue readLevel(const std::string& path) {
  PlistValue level;
  EXPECT_EQ(platform::readPlistFile(path, level), platform::PlistReadStatus::Ok) << path;
  return level;
}

// A level with only its start and finish, and its level fields set.
std::unique_ptr<GameData> startAndFinish() {
  auto gd = editorStore();
  // Types 7 and 8 are the start gate and the finish. Element positions are in level units and the
  // level fields below are in hundredths of them: 150, 220 gives the start 1.5, 2.2, and 4200.5,
  // 180.25 gives the finish 42.005, 1.8025.
  place(*gd, 7, 150.0f, 220.0f, 5.0f);
  place(*gd, 8, 4200.5f, 180.25f);
  gd->setLevel_start({1.5f, 2.2f});
  gd->setLevel_start_angle(5.0f);
  gd->setLevel_finish({42.005f, 1.8025f});
  gd->setLevel_finish_angle(33.0f);  // not part of the file
  gd->setLevel_theme(3);
  gd->setLevelDifficulty(2);
  gd->setLevelWeather(1);
  gd->setLevelName("Hill climb");
  gd->setEditlevel_creator("Mara");
  gd->setEditlevel_editor("Jo");
  // The slot opened here is the number in every path these tests check: level_save_4.dat, .jpg and
  // .zip.
  openSlot(*gd, 4);
  return gd;
}

TEST(LevelSave, StartAndFinishGiveExactlyTheKeysOfALevelFile) {
  TempFolders folders;
  OwnWorldServices own;
  // This direction is written into the file as light_dir_x, _y and _z. It is checked twice: once
  // by reading the file, and once by loading it into a reader that never saw these resources.
  own.resources.setShadowLightDir({0.25f, -0.5f, -0.75f});
  auto gd = startAndFinish();
  LogCapture log;
  // The two flags ask for a thumbnail and an archive, in that order, as the failure cases below
  // pass them. With both false, only the level file is written.
  const SaveLevelResult result = editor::saveLevel(*gd, own.services, false, false);
  EXPECT_TRUE(result.ok());
  EXPECT_TRUE(log.contains("[INFO] Saving level"));
  // TempFolders gives the test its own root, so the Documents folder is fresh for every test.
  const std::string path = folders.root + "/Documents/level_save_4.dat";
  EXPECT_EQ(editor::levelSavePath(4, "dat"), path);
  // Neither a thumbnail nor an archive was asked for.
  EXPECT_FALSE(platform::pathExists(folders.root + "/Documents/level_save_4.jpg"));
  EXPECT_FALSE(platform::pathExists(folders.root + "/Documents/level_save_4.zip"));

  const PlistValue level = readLevel(path);
  // The whole key set is compared at once, so any extra key, missing key or changed value type
  // fails the test. Each element writes six keys under its index prefix. Nothing is written for
  // the finish angle.
  const std::map<std::string, Type> expected = {{"0_type", Type::Integer},
                                                {"0_x", Type::Real},
                                                {"0_y", Type::Real},
                                                {"0_a", Type::Real},
                                                {"0_t", Type::Integer},
                                                {"0_m", Type::Integer},
                                                {"1_type", Type::Integer},
                                                {"1_x", Type::Real},
                                                {"1_y", Type::Real},
                                                {"1_a", Type::Real},
                                                {"1_t", Type::Integer},
                                                {"1_m", Type::Integer},
                                                {"elements_count", Type::Integer},
                                                {"level_start_x", Type::Real},
                                                {"level_start_y", Type::Real},
                                                {"level_start_angle", Type::Real},
                                                {"level_finish_x", Type::Real},
                                                {"level_finish_y", Type::Real},
                                                {"best_time", Type::Real},
                                                {"level_theme", Type::Integer},
                                                {"levelDifficulty", Type::Integer},
                                                {"levelWeather", Type::Integer},
                                                {"levelName", Type::String},
                                                {"levelCreator", Type::String},
                                                {"levelEditor", Type::String},
                                                {"light_dir_x", Type::Real},
                                                {"light_dir_y", Type::Real},
                                                {"light_dir_z", Type::Real},
                                                {"level_editor_version", Type::Integer}};
  // The key-to-type map is built from what was actually read, so it can be compared with the
  // expected map as a single value.
  std::map<std::string, Type> actual;
  for (const auto& [key, value] : level.dictionaryItems()) actual[key] = value.type();
  EXPECT_EQ(actual, expected);

  EXPECT_EQ(level.objectForKey("elements_count").integerValue(), 2);
  EXPECT_EQ(level.objectForKey("0_type").integerValue(), 7);
  EXPECT_EQ(level.objectForKey("1_type").integerValue(), 8);
  // A float coordinate is written as a Real. Comparing it against the same float widened to double
  // checks that no precision was lost on the way.
  EXPECT_EQ(level.objectForKey("1_x").doubleValue(), static_cast<double>(4200.5f));
  EXPECT_EQ(level.objectForKey("0_a").doubleValue(), 5.0);
  EXPECT_EQ(level.objectForKey("level_finish_x").doubleValue(), static_cast<double>(42.005f));
  // Never test-ridden: the time that stands for none.
  EXPECT_EQ(level.objectForKey("best_time").doubleValue(), 2147483648.0);
  EXPECT_EQ(level.objectForKey("level_editor_version").integerValue(), 6);
  EXPECT_EQ(level.objectForKey("levelEditor").stringValue(), "Jo");
  EXPECT_EQ(level.objectForKey("light_dir_z").doubleValue(), -0.75);

  // Read back through the level reader, into a store that had another level.
  auto back = editorStore();
  // A leftover finish angle from another level. The load must reset it to 0, as checked below,
  // because the file never carries one.
  back->setLevel_finish_angle(77.0f);
  OwnWorldServices reader;  // the light comes back from the file, not from the writer's resources
  // loadLevelFile returns 0 when it succeeds.
  ASSERT_EQ(loadLevelFile(*back, reader.services, path), 0);
  ASSERT_EQ(back->propCount(), 2);
  EXPECT_EQ(back->level_start().x, 1.5f);
  EXPECT_EQ(back->level_start().y, 2.2f);
  EXPECT_EQ(back->level_start_angle(), 5.0f);
  EXPECT_EQ(back->level_finish().x, 42.005f);
  EXPECT_EQ(back->level_finish().y, 1.8025f);
  EXPECT_EQ(back->level_finish_angle(), 0.0f);
  EXPECT_EQ(back->level_theme(), 3);
  EXPECT_EQ(back->levelDifficulty(), 2);
  EXPECT_EQ(back->levelWeather(), 1);
  EXPECT_EQ(back->levelName(), "Hill climb");
  EXPECT_EQ(back->editlevel_creator(), "Mara");
  EXPECT_EQ(reader.resources.shadowLightDir().y, -0.5f);
  // Unlike the start and finish, element positions come back in level units, unchanged.
  EXPECT_EQ(getElement(*back, 1)->translation.x, 4200.5f);
  EXPECT_EQ(getElement(*back, 1)->translation.y, 180.25f);
}

TEST(LevelSave, EveryPaletteKindRoundTripsElementForElement) {
  OwnWorldServices own;
  TempFolders folders;
  auto gd = editorStore();
  std::vector<std::shared_ptr<myElement>> placed;
  float x = -3000.25f;
  int n = 0;
  for (std::int32_t kind : kPaletteKinds) {
    // Each element gets a different position, angle, texture (index mod 5) and mirror flag (on for
    // odd indices). This way a swapped or shifted element shows up as a mismatch.
    placed.push_back(place(*gd, kind, x, 100.0f + 7.125f * n, -45.5f + 13.0f * n, n % 5, n % 2 == 1));
    x += 333.3f;
    // Objects the game builds itself sit between them and leave no gap in the numbering.
    if (n % 4 == 0) {
      // Elements the game builds itself are added to the store but must not be saved.
      // elements_count must still equal the number of palette elements, and no key may exist at
      // the next index.
      auto own = makeElement(40, x, 0.0f);
      own->name = "sky_layer";
      addElement(*gd, own);
    }
    ++n;
  }
  gd->setLevel_start({-30.0f, 1.0f});
  gd->setLevel_finish({50.0f, 1.0f});
  openSlot(*gd, 0);
  ASSERT_TRUE(editor::saveLevel(*gd, own.services, false, false).ok());

  const std::string path = editor::levelSavePath(0, "dat");
  const PlistValue level = readLevel(path);
  EXPECT_EQ(level.objectForKey("elements_count").integerValue(), static_cast<std::int64_t>(placed.size()));
  EXPECT_FALSE(level.hasKey(std::to_string(placed.size()) + "_type"));

  auto back = editorStore();
  ASSERT_EQ(loadLevelFile(*back, own.services, path), 0);
  ASSERT_EQ(back->propCount(), static_cast<std::int32_t>(placed.size()));
  // Element i read back must match element i placed. The game-built elements are dropped, and the
  // order of the rest is kept.
  for (std::size_t i = 0; i < placed.size(); ++i) {
    SCOPED_TRACE("kind " + std::to_string(placed[i]->type));
    const auto e = getElement(*back, static_cast<std::int32_t>(i));
    EXPECT_EQ(e->type, placed[i]->type);
    EXPECT_EQ(e->translation.x, placed[i]->translation.x);
    EXPECT_EQ(e->translation.y, placed[i]->translation.y);
    EXPECT_EQ(e->angle, placed[i]->angle);
    EXPECT_EQ(e->texture_id, placed[i]->texture_id);
    EXPECT_EQ(e->mirrored, placed[i]->mirrored);
  }
  // Saving what was read gives the same file again.
  back->setLevel_start({-30.0f, 1.0f});
  // The second save goes to slot 1, so the slot 0 file it is compared with is not overwritten.
  openSlot(*back, 1);
  ASSERT_TRUE(editor::saveLevel(*back, own.services, false, false).ok());
  PlistValue again = readLevel(editor::levelSavePath(1, "dat"));
  // The two plists are compared in full, so loading a file and saving it again must reproduce
  // every key and value.
  EXPECT_EQ(again, level);
}

TEST(LevelSave, ArchiveHoldsTheLevelFileUnderThePassword) {
  OwnWorldServices own;
  TempFolders folders;
  auto gd = startAndFinish();
  LogCapture log;
  // The last flag asks for the archive. It is made after the level file, from that file.
  ASSERT_TRUE(editor::saveLevel(*gd, own.services, false, true).ok());
  const std::string zip = editor::levelSavePath(4, "zip");
  EXPECT_TRUE(log.contains("[INFO] saveLevel: zip file created " + zip));

  ZipArchive reader;
  // The archive opens only with the level password. It must hold exactly one entry, named after
  // the bare file name without any folder.
  ASSERT_TRUE(reader.UnzipOpenFile(zip, levelpack::kLevelZipPassword));
  EXPECT_EQ(reader.getZipFileContents(), std::vector<std::string>{"level_save_4.dat"});
  TempFolder out("unzipped");
  ASSERT_TRUE(reader.UnzipFileTo(out.path(), true));
  EXPECT_EQ(readText(out.file("level_save_4.dat")), readText(editor::levelSavePath(4, "dat")));
  // The standard unzip tool tests the archive with the same password and must exit with 0. This
  // checks that the archive is readable by a tool other than the project's own reader.
  EXPECT_EQ(runCommand(std::string("unzip -t -P ") + levelpack::kLevelZipPassword + " '" + zip + "'"), 0);
}

TEST(LevelSave, NamesAreCutAtACharacterBoundary) {
  OwnWorldServices own;
  struct Case {
    const char* what;
    std::string name;
    std::string slotName;  // what the slot keeps (25 bytes at most)
    std::string fileName;  // what the level file keeps
  };
  // In "a character across byte 25", the 24 c's plus the first of these two-byte characters would
  // need bytes 25 and 26. The slot name therefore stops at the 24 c's, while the level file keeps
  // the full name.
  const std::string umlauts = "\xC3\xA4\xC3\xB6\xC3\xBC";  // three 2-byte characters
  const Case cases[] = {
      {"plain", "Hill climb", "Hill climb", "Hill climb"},
      {"markup characters", "R&D <1> \"x\" ]]>", "R&D <1> \"x\" ]]>", "R&D <1> \"x\" ]]>"},
      {"exactly 25 bytes", std::string(25, 'a'), std::string(25, 'a'), std::string(25, 'a')},
      {"longer", std::string(40, 'b'), std::string(25, 'b'), std::string(40, 'b')},
      {"a character across byte 25", std::string(24, 'c') + umlauts, std::string(24, 'c'),
       std::string(24, 'c') + umlauts},
      {"invalid byte",
       "abc\xFF"
       "def",
       "abc", "abc"},
      {"cut character at the end", "abc\xE2\x82", "abc", "abc"},
      {"overlong form", "ab\xC0\xAF", "ab", "ab"},
      {"control character",
       std::string("ab\x01"
                   "cd"),
       "ab", "ab"},
      {"emoji", "\xF0\x9F\x8F\x8D bike", "\xF0\x9F\x8F\x8D bike", "\xF0\x9F\x8F\x8D bike"},
  };
  // The slot name is cut to 25 bytes, and only between whole characters. An invalid byte, a
  // truncated or overlong sequence, or a control character ends the name at that point in both the
  // slot and the file. Markup characters and the emoji pass through unchanged.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolders folders;
    auto gd = startAndFinish();
    gd->setLevelName(c.name);
    gd->setEditlevel_creator(c.name);
    ASSERT_TRUE(editor::saveLevel(*gd, own.services, false, false).ok());
    // Save slot entry 0 is the entry this level's save updates. Marking it unused is one of the
    // failure cases below.
    EXPECT_EQ(editor::getSaveSlotLevelName(*gd, 0), c.slotName);
    const PlistValue level = readLevel(editor::levelSavePath(4, "dat"));
    EXPECT_EQ(level.objectForKey("levelName").stringValue(), c.fileName);
    EXPECT_EQ(level.objectForKey("levelCreator").stringValue(), c.fileName);
  }
}

TEST(LevelSave, FailuresReachTheCaller) {
  OwnWorldServices own;
  struct Case {
    const char* what;
    bool thumbnail, zip;
    std::function<void(GameData&, const std::string& documents)> spoil;
    bool level, thumbnailOk, zipOk;
  };
  // A directory placed where a file would go makes that write fail. A failed level file means no
  // archive is attempted. A part that was not requested reports true.
  const Case cases[] = {
      {"level file cannot be written: no archive made either", false, true,
       [](GameData&, const std::string& d) { EXPECT_TRUE(platform::makeDirectories(d + "/level_save_4.dat")); }, false,
       true, false},
      {"archive cannot be written", false, true,
       [](GameData&, const std::string& d) { EXPECT_TRUE(platform::makeDirectories(d + "/level_save_4.zip")); }, true,
       true, false},
      {"no frame to read", true, false, [](GameData&, const std::string&) {}, true, false, true},
      {"unused slot: no level_save_-1", false, true, [](GameData& gd, const std::string&) { gd.setActual_les(1); },
       false, true, false},
      {"slot marked unused", false, false, [](GameData& gd, const std::string&) { gd.save_slots_at(0)->used = false; },
       false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolders folders;
    const std::string documents = folders.root + "/Documents";
    auto gd = startAndFinish();
    c.spoil(*gd, documents);
    // glReadPixels is removed so the thumbnail finds no frame to read. The table is put back right
    // after the call, before any check, so later cases and tests get the real functions.
    const xt::GLFunctions saved = xt::gl;
    xt::gl.glReadPixels = nullptr;
    const SaveLevelResult result = editor::saveLevel(*gd, own.services, c.thumbnail, c.zip);
    xt::gl = saved;
    EXPECT_EQ(result.level, c.level);
    EXPECT_EQ(result.thumbnail, c.thumbnailOk);
    EXPECT_EQ(result.zip, c.zipOk);
    // The share step tells the player the cause of a failed save.
    EXPECT_EQ(result.ok(), std::string(result.cause()).empty());
    // No case may write a file for slot number -1, not even the case that points at a slot with no
    // number.
    EXPECT_FALSE(platform::pathExists(documents + "/level_save_-1.dat"));
    if (!c.level) {
      EXPECT_FALSE(platform::fileExists(documents + "/level_save_4.zip"));
    }
  }
}

// A drag saves at every step: the saves queue up behind the writer faster than it writes.
// Waiting for it leaves the last one on disk and no temporary file beside it.
TEST(LevelSave, TheWriterLeavesTheNewestOfQuickSaves) {
  OwnWorldServices own;
  TempFolders folders;
  LevelFileWriter writer;
  // With a writer attached, saveLevel queues the file instead of writing it. finishLevelWrites
  // waits for the queue and returns whether every write succeeded.
  own.services.levelFileWriter = &writer;
  const std::string documents = folders.root + "/Documents";
  auto gd = startAndFinish();
  for (int i = 0; i < 40; ++i) {
    place(*gd, 40 + i % 12, 300.0f + 50.0f * i, 100.0f);
    ASSERT_TRUE(editor::saveLevel(*gd, own.services, false, false).ok());
  }
  ASSERT_TRUE(own.services.finishLevelWrites());
  // 42 is the start and the finish plus the 40 boxes. The newest queued save is the one left on
  // disk.
  EXPECT_EQ(readLevel(documents + "/level_save_4.dat").objectForKey("elements_count").integerValue(), 42);
  for (const auto& entry : std::filesystem::directory_iterator(documents)) {
    // A name starting with a dot would be a leftover temporary file from the writer.
    EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
  }
}

// A write the writer could not make is not lost in its thread: the next wait answers false
// and the log names the file; the one after that is clean again.
TEST(LevelSave, TheWriterReportsAFailedWrite) {
  OwnWorldServices own;
  TempFolders folders;
  LevelFileWriter writer;
  own.services.levelFileWriter = &writer;
  const std::string documents = folders.root + "/Documents";
  auto gd = startAndFinish();
  // A directory at the level file's path makes the background write fail.
  ASSERT_TRUE(platform::makeDirectories(documents + "/level_save_4.dat"));
  LogCapture log;
  // The call itself reports success for the level, because the failure only happens later on the
  // writer's thread.
  EXPECT_TRUE(editor::saveLevel(*gd, own.services, false, false).level);
  EXPECT_FALSE(own.services.finishLevelWrites());
  EXPECT_TRUE(log.contains("[ERROR] saveLevel: level file " + documents + "/level_save_4.dat not written"));
  // The failure is reported once. The next wait starts clean.
  EXPECT_TRUE(own.services.finishLevelWrites());
}

// The game hands its last files over and quits at once: the writer going away still writes
// what waits, the newest of each file; without a writer a per-edit save is on disk at once.
TEST(LevelSave, WhatWaitsIsWrittenWhenTheWriterGoes) {
  TempFolder tmp("writer");
  {
    // Leaving this scope destroys the writer, and it still writes everything that is queued. Two
    // writes to the same path leave only the newer content, while a different path keeps its own.
    LevelFileWriter writer;
    writer.queue(tmp.file("a/level.dat"), "first");
    writer.queue(tmp.file("a/level.dat"), "second");
    writer.queue(tmp.file("b/level.dat"), "other");
  }
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(readWholeFile(tmp.file("a/level.dat"), bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "second");
  ASSERT_TRUE(readWholeFile(tmp.file("b/level.dat"), bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "other");

  OwnWorldServices own;  // no writer
  TempFolders folders;
  auto gd = startAndFinish();
  // Without a writer the save is synchronous, so the file exists as soon as the call returns.
  ASSERT_TRUE(editor::saveLevel(*gd, own.services, false, false).ok());
  EXPECT_TRUE(platform::fileExists(folders.root + "/Documents/level_save_4.dat"));
}

TEST(LevelSave, MissingDocumentsFolderIsCreated) {
  OwnWorldServices own;
  LevelFileWriter writer;
  own.services.levelFileWriter = &writer;
  TempFolder tmp("docs");
  // Neither this folder nor its parents exist yet, so the archive save must create the whole
  // chain.
  platform::setDocumentsDirOverride(tmp.file("deep/new/Documents"));
  auto gd = startAndFinish();
  EXPECT_TRUE(editor::saveLevel(*gd, own.services, false, true).ok());
  // The background writer makes it too, for the per-edit save.
  platform::setDocumentsDirOverride(tmp.file("deep/other/Documents"));
  // The queued per-edit save goes to a second missing folder, which the writer has to create
  // itself.
  EXPECT_TRUE(editor::saveLevel(*gd, own.services, false, false).ok());
  EXPECT_TRUE(own.services.finishLevelWrites());
  platform::setDocumentsDirOverride("");
  EXPECT_TRUE(platform::fileExists(tmp.file("deep/new/Documents/level_save_4.dat")));
  EXPECT_TRUE(platform::fileExists(tmp.file("deep/new/Documents/level_save_4.zip")));
  EXPECT_TRUE(platform::fileExists(tmp.file("deep/other/Documents/level_save_4.dat")));
}

}  // namespace
