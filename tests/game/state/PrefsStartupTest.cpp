/*
 * Tests loading the preferences at start-up. On a first run the game starts fresh and writes the
 * main file and its backup; a good main file is loaded and a missing backup copied from it; a main
 * file that is damaged, too new, foreign or gone is replaced by an unchanged backup; when both
 * files fail the game starts fresh. SetUp and TearDown reset the QXSecureUserDefaults
 * configuration, so that no secret survives from one test into the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "game/state/SecureDefaults.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "xt/base/FileIO.h"

namespace {

// Start-up against a private save folder.
class PrefsStartup : public ::testing::Test {
 protected:
  void SetUp() override { QXSecureUserDefaults::resetConfigurationForTests(); }
  void TearDown() override { QXSecureUserDefaults::resetConfigurationForTests(); }

  // Saves a game with some progress: level 5 unlocked, three stars won in mode 1 on level
  // 1, seven stars in the bank and debug switched on.
  void saveProgress() {
    // The store is first brought to a first-run state through the init calls and the reset, then
    // given the progress that expectSavedProgress checks, and saveUserPrefs writes both files.
    auto gd = newStore();
    gd->initAchievements();
    gd->initGoldenPellinos();
    gd->init_user_prefs();
    gd->resetGameProgress(false);
    gd->setFirst_time_run(false);
    gd->unlockLevel(5);
    level_info info = gd->getLevelInfo(1);
    for (bool& won : info.goal_unlocked[1]) won = true;
    gd->setLevelInfo(1, info);
    gd->setStars_bank(7);
    gd->setDebug_on(true);
    gd->saveUserPrefs();
  }

  // initUserPrefs does the whole start-up: it picks the file to load, falls back to the backup or
  // to first-run values, and rewrites the files.
  std::unique_ptr<GameData> start() {
    auto gd = newStore();
    gd->initUserPrefs();
    return gd;
  }

  static void expectSavedProgress(GameData& gd) {
    EXPECT_FALSE(gd.first_time_run());
    EXPECT_EQ(gd.stars_bank(), 7);
    EXPECT_TRUE(gd.getLevelInfo(5).unlocked);
  }

  TempFolders folders;
  const std::string main = GameData::userPrefsPath();
  const std::string backup = GameData::userPrefsBackupPath();
};

TEST_F(PrefsStartup, FirstRunStartsFreshAndWritesBothFiles) {
  LogCapture log;
  auto gd = start();
  EXPECT_TRUE(log.contains("user_prefs_file: " + main));
  EXPECT_TRUE(log.contains("[INFO] No user_prefs.dat file found! Must be first run!"));
  EXPECT_TRUE(gd->first_time_run());
  // A first run records every built-in level, each with its goals.
  EXPECT_EQ(gd->levels_count, kBuiltInLevelCount);  // every built-in level with its goals
  EXPECT_NE(gd->getLevelInfo(5).goal_type[1][0], 0);
  EXPECT_EQ(gd->achievements_count(), 5);
  EXPECT_EQ(gd->goldenpellinos[1].luid, 28);
  EXPECT_TRUE(QXSecureUserDefaults::hasSecret());
  ASSERT_TRUE(gd->prefs());
  EXPECT_EQ(gd->prefs()->path(), platform::UserDefaults::defaultPath());
  EXPECT_TRUE(platform::fileExists(main));
  EXPECT_TRUE(platform::fileExists(backup));
}

TEST_F(PrefsStartup, AGoodMainFileIsLoadedAndAMissingBackupRecreated) {
  saveProgress();
  ASSERT_TRUE(platform::removePath(backup));
  auto gd = start();
  expectSavedProgress(*gd);
  ASSERT_TRUE(platform::fileExists(backup));
  EXPECT_EQ(readBytes(backup), readBytes(main));

  // Debug is never carried over; goals and star counts are rebuilt from what was loaded.
  EXPECT_FALSE(gd->debug_on());
  EXPECT_NE(gd->getLevelInfo(1).goal_type[1][0], 0);
  // player_checkpoints is 1 after loading, although saveProgress never set it.
  EXPECT_EQ(gd->player_checkpoints(), 1);
  // Three stars: the three mode-1 goals won on level 1, recounted from the loaded records.
  EXPECT_EQ(gd->stars_unlocked(), 3);
}

TEST_F(PrefsStartup, ADamagedMainFileIsReplacedByItsUntouchedBackup) {
  saveProgress();
  const std::vector<std::uint8_t> good = readBytes(backup);
  struct Damage {
    const char* what;
    std::vector<std::uint8_t> bytes;  // empty: the main file is deleted
  };
  std::vector<std::uint8_t> flipped = good;
  // Changes only the last byte of a good file, so that everything else still reads.
  flipped.at(flipped.size() - 1) ^= 0x5a;
  std::vector<std::uint8_t> tooNew = good;
  // Byte 4 of the file holds its version; 37 is higher than the loader accepts.
  tooNew[4] = 37;  // a version from a later game
  const Damage cases[] = {
      {"last byte changed", flipped},
      {"version 37", tooNew},
      {"not our file", {'J', 'U', 'N', 'K', 1, 2, 3}},
      {"main file gone", {}},
  };
  // Each round damages the main file, then starts; the saved progress must come from the backup,
  // the backup must stay byte for byte as it was, and the main file must end up equal to it.
  for (const Damage& d : cases) {
    if (d.bytes.empty()) {
      ASSERT_TRUE(platform::removePath(main));
    } else {
      ASSERT_TRUE(writeFileAtomic(main, d.bytes.data(), d.bytes.size()));
    }
    // Resets the secure-defaults configuration between rounds, as SetUp does between tests.
    QXSecureUserDefaults::resetConfigurationForTests();
    auto gd = start();
    expectSavedProgress(*gd);
    EXPECT_EQ(readBytes(backup), good) << d.what;  // never rewritten with reset progress
    EXPECT_EQ(readBytes(main), good) << d.what;    // the backup stands in the main file's place
  }
}

TEST_F(PrefsStartup, AnAchievementNameThatIsNotTextFallsBackToTheBackup) {
  saveProgress();
  const std::vector<std::uint8_t> good = readBytes(backup);
  {
    auto gd = newStore();
    gd->initAchievements();
    (*gd->achievements_at(0)).identifier = "\xff\xfe";
    // Both files now hold the bad identifier.
    gd->saveUserPrefs();  // writes both files
  }
  // Restores the backup, so that only the main file holds the bad identifier.
  ASSERT_TRUE(writeFileAtomic(backup, good.data(), good.size()));
  auto gd = start();
  expectSavedProgress(*gd);
  // The identifier is the backup's, so the whole main file was rejected rather than one field.
  EXPECT_EQ(gd->getAchievement(0).identifier, "achievement.mac.all_stars");
  EXPECT_EQ(readBytes(main), good);
}

TEST_F(PrefsStartup, WhenBothFilesFailTheGameStartsFresh) {
  saveProgress();
  const std::uint8_t junk[] = {'n', 'o', 'p', 'e'};
  // Both files are replaced with four bytes that are no preferences file.
  ASSERT_TRUE(writeFileAtomic(main, junk, sizeof junk));
  ASSERT_TRUE(writeFileAtomic(backup, junk, sizeof junk));
  auto gd = start();
  EXPECT_TRUE(gd->first_time_run());
  EXPECT_FALSE(gd->getLevelInfo(5).unlocked);
  EXPECT_EQ(gd->stars_bank(), 0);

  // What is on disk now loads.
  auto again = newStore();
  // loadUserPrefs returns 0 on success; the fresh start rewrote both files with its own state.
  EXPECT_EQ(again->loadUserPrefs(main, false), 0);
  EXPECT_EQ(again->loadUserPrefs(backup, false), 0);
}

}  // namespace
