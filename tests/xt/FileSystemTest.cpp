/*
 * Tests the disk-backed xt::IOSFileSystem and the change-debouncing xt::FileWatcher.
 * FileSystemTest gives each test a fresh temporary folder, writes files into it through the C
 * library, and checks what the file system reports about those files and how its streams read and
 * write them. FileWatcherTest runs a watcher against RecordingFileSystem, which only records watch
 * and unwatch calls. It also uses a clock the test moves by hand, so the settling of change bursts
 * is checked without real time or real files. The last test has a second thread add paths while
 * the main thread polls.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <sys/stat.h>

#include "tests/TempFolder.h"
#include "xt/Exception.h"
#include "xt/FileSystem.h"
#include "xt/FileWatcher.h"
#include "xt/Stream.h"
#include "xt/Thread.h"

namespace {

class FileSystemTest : public testing::Test {
 protected:
  // Creates or truncates name inside the temporary folder, writes exactly the given bytes and
  // returns the full path. Binary mode keeps the file's size equal to contents.size(), which the
  // size checks rely on.
  std::string file(const char* name, const std::string& contents) {
    std::string path = dir + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(contents.data(), 1, contents.size(), f);
    std::fclose(f);
    return path;
  }

  // Declared before dir: members initialise in declaration order, so the folder exists before dir
  // copies its path.
  TempFolder temp{"fs"};
  std::string dir = temp.path();
  xt::IOSFileSystem fs;
};

TEST_F(FileSystemTest, ExistenceAndSize) {
  std::string empty = file("empty.bin", "");
  std::string five = file("five.bin", "12345");
  std::string missing = dir + "/missing.bin";
  EXPECT_TRUE(fs.exists(empty.c_str()));
  EXPECT_TRUE(fs.exists(five.c_str()));
  EXPECT_FALSE(fs.exists(missing.c_str()));
  EXPECT_FALSE(fs.exists(dir.c_str()));  // a folder is not a file
  EXPECT_EQ(fs.fileSize(empty.c_str()), 0);
  EXPECT_EQ(fs.fileSize(five.c_str()), 5);
  // A missing path and a folder both give -1.
  EXPECT_EQ(fs.fileSize(missing.c_str()), -1);
  EXPECT_EQ(fs.fileSize(dir.c_str()), -1);
}

TEST_F(FileSystemTest, OpenWriteThenRead) {
  std::string path = dir + "/data.bin";
  {
    // The inner scope destroys the stream before its size is read, so the size check only runs
    // once the writer is gone.
    std::unique_ptr<xt::OutStream> out(fs.openWrite(path.c_str()));
    out->writeU32(0xA1B2C3D4u);
    out->writeCString("hi");
  }
  // The 4-byte word plus "hi" and its terminating zero: 4 + 3 = 7.
  EXPECT_EQ(fs.fileSize(path.c_str()), 7);
  std::unique_ptr<xt::InStream> in(fs.openRead(path.c_str()));
  EXPECT_EQ(in->readU32(), 0xA1B2C3D4u);
  EXPECT_EQ(in->readCString(), "hi");
}

TEST_F(FileSystemTest, OpeningWhatCannotBeOpenedThrows) {
  std::string missing = dir + "/missing.bin";
  try {
    // The delete only runs if no exception was thrown; the catch pins the exact message, including
    // the quoted path.
    delete fs.openRead(missing.c_str());
    FAIL() << "no exception";
  } catch (const xt::IOException& e) {
    EXPECT_EQ(e.message, ("unable to open file '" + missing + "'").c_str());
  }
  // A folder cannot be opened for reading, and a file cannot be created inside a folder that does
  // not exist.
  EXPECT_THROW(delete fs.openRead(dir.c_str()), xt::IOException);
  EXPECT_THROW(delete fs.openWrite((dir + "/no/such/folder.bin").c_str()), xt::IOException);
}

// Records the watch calls the watcher makes.
class RecordingFileSystem : public xt::FileSystem {
 public:
  // Keeps the last path and listener; the watcher's constructor is expected to register itself
  // here.
  void watchDirectory(const xt::String& path, xt::DirectoryListener* listener) override {
    watched = path.c_str();
    watcher = listener;
  }
  void unwatch(const xt::String& path, xt::DirectoryListener* listener) override {
    unwatched = path.c_str();
    // The listener given back on unwatch must be the one that was registered.
    EXPECT_EQ(listener, watcher);
  }
  // Stub answers: nothing exists, nothing has a size and nothing opens.
  bool exists(const xt::String&) override { return false; }
  int64_t fileSize(const xt::String&) override { return -1; }
  xt::InStream* openRead(const xt::String&) override { return nullptr; }
  xt::OutStream* openWrite(const xt::String&) override { return nullptr; }

  std::string watched, unwatched;
  xt::DirectoryListener* watcher = nullptr;
};

class FileWatcherTest : public testing::Test {
 protected:
  // Polls once and joins whatever the watcher now lists in changed with single spaces, giving ""
  // when nothing has settled.
  std::string changedPaths(xt::FileWatcher& watcher) {
    watcher.poll();
    std::string joined;
    for (const xt::String& path : watcher.changed) {
      joined += std::string(joined.empty() ? "" : " ") + path.c_str();
    }
    return joined;
  }

  // Fake time in seconds, returned by the clock lambda each watcher is given.
  double now = 100.0;
  RecordingFileSystem fs;
};

TEST_F(FileWatcherTest, WatchesWhileAlive) {
  {
    xt::FileWatcher watcher(&fs, "levels", [this] { return now; });
    EXPECT_EQ(fs.watched, "levels");
    EXPECT_EQ(fs.watcher, &watcher);
    EXPECT_EQ(fs.unwatched, "");
  }
  // Destroying the watcher unwatches the same folder.
  EXPECT_EQ(fs.unwatched, "levels");
}

TEST_F(FileWatcherTest, BurstsComeOutOnceAfterTheySettle) {
  xt::FileWatcher watcher(&fs, "levels", [this] { return now; });
  // Traced: changes come at 100.0 and 100.1. At 100.25 only 0.15 s have passed since the latest
  // one, and at 100.3 0.2 s have. So the wait runs from the last change and lasts more than 0.15 s
  // but no more than 0.2 s.
  watcher.onFileModified("levels/a.plist");
  now += 0.1;
  watcher.onFileModified("levels/a.plist");  // restarts the wait
  now += 0.15;                               // 0.25 s after the first change
  EXPECT_EQ(changedPaths(watcher), "");
  now += 0.05;  // 0.2 s after the second
  EXPECT_EQ(changedPaths(watcher), "levels/a.plist");
  EXPECT_EQ(changedPaths(watcher), "");  // reported once

  // Each path keeps its own timer: at the first poll x.png has waited 0.2 s and y.png only 0.1 s,
  // so they come out on separate polls.
  watcher.onFileAdded("x.png");
  now += 0.1;
  watcher.onFileRemoved("y.png");
  now += 0.1;
  EXPECT_EQ(changedPaths(watcher), "x.png");
  now += 0.1;
  EXPECT_EQ(changedPaths(watcher), "y.png");
}

TEST_F(FileWatcherTest, BackslashesBecomeSlashes) {
  xt::FileWatcher watcher(&fs, "levels", [this] { return now; });
  // Both spellings are stored under the slash form, so a single path comes out.
  watcher.touch("a\\b\\c");
  watcher.touch("a/b/c");  // the same path
  now += 1.0;
  EXPECT_EQ(changedPaths(watcher), "a/b/c");
}

TEST_F(FileWatcherTest, NotificationsFromAnotherThreadWhilePolling) {
  std::atomic<double> clock{0.0};
  xt::FileWatcher watcher(&fs, "levels", [&clock] { return clock.load(); });
  // The notifier touches 500 distinct paths while this thread polls 200 times.
  xt::Thread notifier(
      [](void* argument) {
        xt::FileWatcher* w = static_cast<xt::FileWatcher*>(argument);
        char name[32];
        for (int i = 0; i < 500; ++i) {
          std::snprintf(name, sizeof name, "p%d", i);
          w->touch(name);  // the map grows while the other thread walks it
        }
      },
      &watcher);
  for (int i = 0; i < 200; ++i) {
    watcher.poll();
    EXPECT_EQ(watcher.changed.count(), 0);  // the clock stands still: nothing settles
  }
  // Joining before the clock moves ensures all 500 touches are recorded before the poll that
  // counts them.
  notifier.join();
  clock.store(1.0);
  watcher.poll();
  EXPECT_EQ(watcher.changed.count(), 500);
  // changed holds only what settled during the latest poll, so a second poll reports nothing.
  watcher.poll();
  EXPECT_EQ(watcher.changed.count(), 0);
}

}  // namespace
