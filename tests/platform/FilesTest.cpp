#include "platform/Files.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/rv_files_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string dir;
};

std::string slurp(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  EXPECT_TRUE(platform::readFile(path, bytes));
  return std::string(bytes.begin(), bytes.end());
}

TEST_F(FilesTest, AtomicWriteReplacesWholeFileAndLeavesNoTemporaries) {
  const std::string path = dir + "/prefs.dat";
  ASSERT_TRUE(platform::writeFileAtomic(path, "first version", 13));
  ASSERT_TRUE(platform::writeFileAtomic(path, "2nd", 3));
  EXPECT_EQ(slurp(path), "2nd");
  EXPECT_EQ(platform::listDirectory(dir), std::vector<std::string>{"prefs.dat"});
  ASSERT_TRUE(platform::writeFileAtomic(path, nullptr, 0));
  EXPECT_EQ(slurp(path), "");
}

TEST_F(FilesTest, FailedAtomicWriteKeepsTheOldFile) {
  const std::string path = dir + "/keep.dat";
  ASSERT_TRUE(platform::writeFileAtomic(path, "old", 3));
  // A missing folder, a folder in the way and a read-only folder all fail without harm.
  EXPECT_FALSE(platform::writeFileAtomic(dir + "/missing/x.dat", "new", 3));
  ASSERT_TRUE(platform::makeDirectories(dir + "/sub"));
  EXPECT_FALSE(platform::writeFileAtomic(dir + "/sub", "new", 3));
  if (geteuid() != 0) {  // root ignores folder permissions
    chmod(dir.c_str(), 0555);
    EXPECT_FALSE(platform::writeFileAtomic(path, "new", 3));
    chmod(dir.c_str(), 0755);
  }
  EXPECT_EQ(slurp(path), "old");
}

TEST_F(FilesTest, DirectoriesCopyAndRemove) {
  const std::string deep = dir + "/a/b/c";
  EXPECT_TRUE(platform::makeDirectories(deep));
  EXPECT_TRUE(platform::directoryExists(deep));
  EXPECT_FALSE(platform::fileExists(deep));
  ASSERT_TRUE(platform::writeFileAtomic(deep + "/f", "abc", 3));
  EXPECT_TRUE(platform::copyFile(deep + "/f", dir + "/g"));
  EXPECT_EQ(slurp(dir + "/g"), "abc");
  EXPECT_FALSE(platform::copyFile(dir + "/nothing", dir + "/h"));
  EXPECT_FALSE(platform::pathExists(dir + "/h"));
  EXPECT_FALSE(platform::removePath(dir + "/a"));  // not empty
  EXPECT_TRUE(platform::removeAll(dir + "/a"));
  EXPECT_FALSE(platform::pathExists(dir + "/a"));
  std::vector<std::uint8_t> out{1, 2};
  EXPECT_FALSE(platform::readFile(dir + "/nothing", out));
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(platform::readFile(dir, out));
}

TEST(PathsTest, FoldersFollowXdgAndOverrides) {
  const char* old = std::getenv("XDG_DATA_HOME");
  std::string saved = old ? old : "";
  setenv("XDG_DATA_HOME", "/srv/data/", 1);
  EXPECT_EQ(platform::applicationSupportDir(), "/srv/data");
  EXPECT_EQ(platform::documentsDir(), "/srv/data/qd.games.mac.Rallyvane/Documents");
  setenv("XDG_DATA_HOME", "relative/ignored", 1);
  setenv("HOME", "/home/rider", 1);
  EXPECT_EQ(platform::applicationSupportDir(), "/home/rider/.local/share");
  platform::setApplicationSupportDirOverride("/tmp/x/");
  platform::setDocumentsDirOverride("/tmp/docs");
  platform::setResourcesDirOverride("/tmp/res");
  EXPECT_EQ(platform::applicationSupportDir(), "/tmp/x");
  EXPECT_EQ(platform::documentsDir(), "/tmp/docs");
  EXPECT_EQ(platform::resourcesDir(), "/tmp/res");
  platform::setApplicationSupportDirOverride("");
  platform::setDocumentsDirOverride("");
  platform::setResourcesDirOverride("");
  EXPECT_EQ(platform::resourcesDir(), platform::executableDir() + "/Resources");
  if (old) setenv("XDG_DATA_HOME", saved.c_str(), 1); else unsetenv("XDG_DATA_HOME");
}

}  // namespace
