// The editor saves after every edit, so the process may die in the middle of any save.
// A child process saves 200 times in a row and is killed (SIGKILL) at a random save, at a
// random moment of it; whatever moment that was, the level file and the archive read back
// whole. Most of its saves are the editor's per-edit ones, whose level file the background
// writer is still writing when the next comes: the kill finds it anywhere in its write.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>

#include "editor/LevelSave.h"
#include "game/world/LevelFile.h"
#include "levelpack/LevelPassword.h"
#include "levelpack/ZipArchive.h"
#include "platform/PlistFile.h"
#include "tests/editor/EditorTestSupport.h"

namespace {

constexpr int kSaves = 200;

// 20 to 69 placed objects, so that consecutive files differ in length and a torn one
// cannot pass for whole.
void buildLevel(GameData& gd, int extra) {
  clearElements(gd);
  place(gd, 7, 0.0f, 100.0f);
  place(gd, 8, 30000.0f, 100.0f);
  for (int i = 0; i < 18 + extra; ++i) place(gd, 40 + i % 12, 100.0f * i, 37.5f * (i % 9), 15.0f * i, i % 5, i % 2);
}

TEST(LevelSaveCrash, KilledAtAnyMomentLeavesAReadableLevel) {
  OwnWorldServices own;
  TempFolders folders;
  auto gd = editorStore();
  openSlot(*gd, 0);
  buildLevel(*gd, 0);
  ASSERT_TRUE(editor::saveLevel(*gd, own.services, false, true).ok());
  // Nothing of the parent's is left waiting when the child is made.
  ASSERT_TRUE(own.services.finishLevelWrites());
  const std::string dat = editor::levelSavePath(0, "dat");
  const std::string zip = editor::levelSavePath(0, "zip");

  std::mt19937 random(49);
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int progress[2];
    ASSERT_EQ(pipe(progress), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(progress[0]);
      // The child's per-edit saves go through a writer of its own, as the game's do.
      LevelFileWriter writer;
      WorldServices world = own.services;
      world.levelFileWriter = &writer;
      for (int i = 0; i < kSaves; ++i) {
        buildLevel(*gd, (i * 7 + round) % 50);
        // What reached the disk is for the parent to judge, after the kill.
        static_cast<void>(editor::saveLevel(*gd, world, false, i % 4 == 0));
        const char done = 1;
        if (write(progress[1], &done, 1) != 1) break;
      }
      _exit(0);
    }
    close(progress[1]);
    // Let it finish k saves, then kill it somewhere in the next one (or after the last).
    const int k = std::uniform_int_distribution<int>(0, kSaves - 1)(random);
    char done = 0;
    for (int i = 0; i < k && read(progress[0], &done, 1) == 1; ++i) {
    }
    usleep(std::uniform_int_distribution<useconds_t>(0, 30000)(random));
    kill(child, SIGKILL);
    close(progress[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);

    platform::PlistValue level;
    ASSERT_EQ(platform::readPlistFile(dat, level), platform::PlistReadStatus::Ok);
    const std::int64_t count = level.objectForKey("elements_count").integerValue();
    EXPECT_GE(count, 20);
    EXPECT_LT(count, 70);
    auto back = editorStore();
    ASSERT_EQ(loadLevelFile(*back, own.services, dat), 0);
    EXPECT_EQ(back->propCount(), count);

    ZipArchive reader;
    ASSERT_TRUE(reader.UnzipOpenFile(zip, levelpack::kLevelZipPassword));
    TempFolder out("crash");
    EXPECT_TRUE(reader.UnzipFileTo(out.path(), true));
    platform::PlistValue zipped;
    EXPECT_EQ(platform::readPlistFile(out.file("level_save_0.dat"), zipped), platform::PlistReadStatus::Ok);
  }
}

}  // namespace
