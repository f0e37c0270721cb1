// Playing a shared level that is already on disk, whole or as an archive not yet unpacked:
// no request goes out, the level is registered and ridden (or copied for editing), and an
// archive that cannot be unpacked goes with its folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "editor/LevelSave.h"
#include "editor/SaveSlots.h"
#include "game/state/LevelCode.h"
#include "game/world/LevelFile.h"
#include "sharing/LevelDownload.h"
#include "sharing/OnlineLevelPlay.h"
#include "tests/sharing/DownloadTestSupport.h"

namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kId = 1158;

void writeFile(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  ASSERT_TRUE(writeFileAtomic(path, bytes.data(), bytes.size()));
}

void expectRidden(const DownloadPlayer& p, const std::string& name) {
  const GameData& gd = *p.gd;
  EXPECT_FALSE(p.logged("Downloading")) << "no request for a level on disk";
  EXPECT_TRUE(fs::exists(p.levelFolder(kId) + "1158.dat"));
  EXPECT_EQ(gd.fade_function(), 2);
  EXPECT_EQ(gd.online_level(), 1);
  EXPECT_EQ(gd.online_level_id(), kId);
  EXPECT_EQ(gd.actual_luid(), downloadedLevelLuid(kId));
  EXPECT_EQ(gd.actual_level_name(), name);
  EXPECT_EQ(gd.le_reshare_code(), "ABCD");
  EXPECT_EQ(gd.loadlevel_a_file_path(), p.levelFolder(kId) + "1158.dat");
  ASSERT_EQ(gd.downloaded_levels_size(), 1);
  EXPECT_EQ(gd.downloaded_levels_at(0)->objectForKey("name").stringValue(), name);
  EXPECT_EQ(gd.downloaded_levels_at(0)->objectForKey("ids").stringValue(), "abcd");
  EXPECT_EQ(gd.downloaded_levels_at(0)->objectForKey("difficulty").intValue(), 4);
}

TEST(OnlineLevelPlay, ALevelAlreadyUnpackedPlaysWithoutARequest) {
  DownloadPlayer p;
  writeFile(p.levelFolder(kId) + "1158.dat", downloadLevelXml("Cliffs", "MAKER"));
  p.askFor(kId, "abcd");
  playOnlineLevel(*p.gd, p.world, kId, false);
  expectRidden(p, "Cliffs");
  EXPECT_EQ(p.gd->editlevel_creator(), "MAKER");
  EXPECT_TRUE(p.logged("Level already downloaded and unzipped"));
}

TEST(OnlineLevelPlay, AnArchiveOnDiskIsUnpackedWithoutARequest) {
  DownloadPlayer p;
  writeFile(p.levelFolder(kId) + "1158.zip",
            levelArchiveBytes({{"level_save_3.dat", downloadLevelXml("Dunes")}, {"notes.txt", "kept"}}));
  p.askFor(kId, "abcd");
  playOnlineLevel(*p.gd, p.world, kId, false);
  expectRidden(p, "Dunes");
  // No creator in the file: the code names it.
  EXPECT_EQ(p.gd->editlevel_creator(), "ABCD");
  EXPECT_FALSE(fs::exists(p.levelFolder(kId) + "1158.zip"));
  EXPECT_FALSE(fs::exists(p.levelFolder(kId) + "level_save_3.dat"));
  // Only the level file is unpacked: whatever else the archive carries never reaches the disk.
  EXPECT_FALSE(fs::exists(p.levelFolder(kId) + "notes.txt"));
}

// Archives on disk that cannot be unpacked: each is removed with its folder, the player is
// told, nothing is registered, and nothing lands outside the level's folder.
TEST(OnlineLevelPlay, AnArchiveThatCannotBeUnpackedGoesWithItsFolder) {
  const struct {
    const char* what;
    std::string archive;
  } cases[] = {
      {"not a zip after PK", std::string("PK\x03\x04") + " this is no archive at all"},
      {"climbs out", levelArchiveBytes({{"../../escaped.dat", downloadLevelXml("Evil")}})},
      {"no level file", levelArchiveBytes({{"level.dat", "just some words"}})},
      {"a folder first", levelArchiveBytes({{"sub/", ""}, {"sub/level.dat", downloadLevelXml("Deep")}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DownloadPlayer p;
    writeFile(p.levelFolder(kId) + "1158.zip", c.archive);
    p.askFor(kId, "abcd");
    playOnlineLevel(*p.gd, p.world, kId, false);
    EXPECT_FALSE(fs::exists(p.levelFolder(kId)));
    EXPECT_TRUE(p.filesOutside(p.levelFolder(kId)).empty());
    EXPECT_TRUE(p.gd->ui_alert_on());
    EXPECT_EQ(p.gd->ui_alert_title(), "Level Download Failed");
    EXPECT_EQ(p.gd->ui_alert_message(), "Please, check the code and try again later.");
    EXPECT_EQ(p.gd->ui_alert_ok_button_title(), "OK");
    EXPECT_EQ(p.gd->ui_alert_cancel_button_title(), "");
    EXPECT_EQ(p.gd->downloaded_levels_size(), 0);
    EXPECT_EQ(p.gd->fade_function(), 0);
  }
}

TEST(OnlineLevelPlay, EditingCopiesTheLevelIntoAFreeSlotKeepingItsCreator) {
  const struct {
    const char* creator;
    const char* expected;
  } cases[] = {{"MAKER", "MAKER"}, {"", "ABCD"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    DownloadPlayer p;
    save_slot_info own;
    own.used = true;
    own.save_file_id = 0;
    p.gd->save_slots_append(own);
    writeFile(p.levelFolder(kId) + "1158.dat", downloadLevelXml("Cliffs", c.creator));
    p.askFor(kId, "abcd");
    playOnlineLevel(*p.gd, p.world, kId, true);
    ASSERT_EQ(p.gd->save_slots_size(), 2);
    const std::int32_t file = editor::getSaveSlotFileId(*p.gd, 1);
    EXPECT_EQ(file, 1);
    const std::string copy = editor::levelSavePath(file, "dat");
    EXPECT_EQ(loadLevelCreator(copy), c.expected);
    // A card of its own beside the download's, under a name of its own.
    EXPECT_EQ(loadLevelName(copy), "Cliffs copy");
    EXPECT_EQ(editor::getSaveSlotLevelName(*p.gd, 1), "Cliffs copy");
    EXPECT_EQ(p.gd->editlevel_creator(), c.expected);
    EXPECT_EQ(p.gd->editlevel_slot_id(), 2);
    EXPECT_EQ(p.gd->actual_les(), 1);
    EXPECT_EQ(p.gd->fade_function(), 3);
    // The downloaded level itself is untouched.
    EXPECT_EQ(loadLevelCreator(p.levelFolder(kId) + "1158.dat"), c.creator);
    EXPECT_EQ(loadLevelName(p.levelFolder(kId) + "1158.dat"), "Cliffs");
  }
}

TEST(OnlineLevelPlay, ACopyThatCannotBeWrittenTellsThePlayerAndTakesNoSlot) {
  DownloadPlayer p;
  writeFile(p.levelFolder(kId) + "1158.dat", downloadLevelXml("Cliffs", "MAKER"));
  // A folder with something in it stands where the copy goes: it can be neither removed
  // nor written over.
  const std::string copy = editor::levelSavePath(0, "dat");
  writeFile(copy + "/keep", "x");
  p.askFor(kId, "abcd");
  playOnlineLevel(*p.gd, p.world, kId, true);
  EXPECT_EQ(p.gd->save_slots_size(), 0);
  EXPECT_TRUE(p.gd->ui_alert_on());
  EXPECT_EQ(p.gd->ui_alert_title(), "Level Copy Failed");
  EXPECT_NE(p.gd->fade_function(), 3) << "no editor opened on a copy that is not there";
}

TEST(OnlineLevelPlay, EveryCopyForEditingGetsANameNoOtherCardHas) {
  DownloadPlayer p;
  save_slot_info own;
  own.used = true;
  own.save_file_id = 0;
  p.gd->save_slots_append(own);
  editor::setSaveSlotLevelName(*p.gd, 0, "Cliffs copy 2");  // an own level took the second name already
  writeFile(p.levelFolder(kId) + "1158.dat", downloadLevelXml("Cliffs", "MAKER"));
  for (const char* expected : {"Cliffs copy", "Cliffs copy 3", "Cliffs copy 4"}) {
    SCOPED_TRACE(expected);
    p.askFor(kId, "abcd");
    playOnlineLevel(*p.gd, p.world, kId, true);
    const std::int32_t slot = p.gd->actual_les();
    EXPECT_EQ(editor::getSaveSlotLevelName(*p.gd, slot), expected);
    EXPECT_EQ(loadLevelName(editor::levelSavePath(editor::getSaveSlotFileId(*p.gd, slot), "dat")), expected);
  }
  // The download's own card keeps its name, and no two cards share one.
  std::set<std::string> names;
  for (std::int32_t i = 0; i < p.gd->save_slots_size(); ++i) names.insert(editor::getSaveSlotLevelName(*p.gd, i));
  for (std::int32_t i = 0; i < p.gd->downloaded_levels_size(); ++i)
    names.insert(p.gd->downloaded_levels_at(i)->objectForKey("name").stringValue());
  EXPECT_EQ(names.size(), static_cast<std::size_t>(p.gd->save_slots_size() + p.gd->downloaded_levels_size()));
  ASSERT_EQ(p.gd->downloaded_levels_size(), 1);
  EXPECT_EQ(p.gd->downloaded_levels_at(0)->objectForKey("name").stringValue(), "Cliffs");
}

TEST(OnlineLevelPlay, ACopysNumberFitsWhatASlotHolds) {
  GameData gd;
  std::string wide;
  for (int i = 0; i < 15; ++i) wide += "\xc3\xa9";  // a copy name longer than a slot holds
  for (const std::string& name : {std::string("A very long level name indeed"), std::string("Short"), wide}) {
    save_slot_info slot;
    slot.used = true;
    slot.save_file_id = gd.save_slots_size();
    gd.save_slots_append(slot);
    editor::setSaveSlotLevelName(gd, gd.save_slots_size() - 1, editor::levelCopyName(name));
    const std::string next = editor::distinctLevelCopyName(gd, name, -1);
    EXPECT_NE(next, editor::levelCopyName(name));
    EXPECT_LE(next.size(), editor::kSlotNameBytes);
    EXPECT_EQ(next.substr(next.size() - 2), " 2");
  }
}

TEST(OnlineLevelPlay, ZipSignature) {
  TempFolder folder("zipsig");
  const struct {
    std::string bytes;
    bool valid;
  } cases[] = {{"PK\x03", true}, {"PK", false}, {"PX\x03\x04", false}, {"", false}};
  for (const auto& c : cases) {
    const std::string path = folder.file("a.zip");
    ASSERT_TRUE(writeFileAtomic(path, c.bytes.data(), c.bytes.size()));
    EXPECT_EQ(sharing::isZipValid(path), c.valid) << c.bytes;
  }
  EXPECT_FALSE(sharing::isZipValid(folder.file("missing.zip")));
}

}  // namespace
