/*
 * Exercises the filesystem helpers and the lookup of the support, documents and resources folders.
 * FilesTest gives each test its own temporary folder, and slurp reads a file back through
 * readWholeFile. The paths test sets HOME and XDG_DATA_HOME through ScopedEnv, then sets folder
 * overrides. It clears the overrides with empty strings at its end, after which resourcesDir falls
 * back to the executable's folder.
 */
#include "platform/Files.h"
#include "platform/Paths.h"
#include "tests/TempFolder.h"
#include "xt/base/FileIO.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

class FilesTest : public ::testing::Test {
 protected:
  TempFolder temp{"files"};
  // dir is filled from temp at construction. This works because temp is declared first and so is
  // built before dir reads its path.
  std::string dir = temp.path();
};

std::string slurp(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  // A failed read is reported through EXPECT_TRUE and comes back as an empty string.
  EXPECT_TRUE(readWholeFile(path, bytes));
  return std::string(bytes.begin(), bytes.end());
}

TEST_F(FilesTest, DirectoriesCopyAndRemove) {
  const std::string deep = dir + "/a/b/c";
  EXPECT_TRUE(platform::makeDirectories(deep));
  EXPECT_TRUE(platform::directoryExists(deep));
  EXPECT_FALSE(platform::fileExists(deep));
  ASSERT_TRUE(writeFileAtomic(deep + "/f", "abc", 3));
  EXPECT_TRUE(platform::copyFile(deep + "/f", dir + "/g"));
  EXPECT_EQ(slurp(dir + "/g"), "abc");
  // A copy from a missing source fails and must leave no destination file behind.
  EXPECT_FALSE(platform::copyFile(dir + "/nothing", dir + "/h"));
  EXPECT_FALSE(platform::pathExists(dir + "/h"));
  // removePath refuses a directory that still holds entries, while removeAll deletes the whole
  // tree.
  EXPECT_FALSE(platform::removePath(dir + "/a"));  // not empty
  EXPECT_TRUE(platform::removeAll(dir + "/a"));
  EXPECT_FALSE(platform::pathExists(dir + "/a"));
  // out starts non-empty to show that a failed read clears it. Reading a directory as a file fails
  // as well.
  std::vector<std::uint8_t> out{1, 2};
  EXPECT_FALSE(readWholeFile(dir + "/nothing", out));
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(readWholeFile(dir, out));
}

TEST(PathsTest, FoldersFollowXdgAndOverrides) {
  ScopedEnv home("HOME", "/home/rider");
  {
    ScopedEnv xdg("XDG_DATA_HOME", "/srv/data/");
    // The trailing slash of XDG_DATA_HOME is dropped, and the documents folder is built under it.
    EXPECT_EQ(platform::applicationSupportDir(), "/srv/data");
    EXPECT_EQ(platform::documentsDir(), "/srv/data/qd.games.mac.Rallyvane/Documents");
  }
  // A relative, empty or unset XDG_DATA_HOME is ignored, and the folder falls back to HOME
  // followed by .local/share.
  for (const char* ignored : {"relative/ignored", "", static_cast<const char*>(nullptr)}) {
    ScopedEnv xdg("XDG_DATA_HOME", ignored);
    EXPECT_EQ(platform::applicationSupportDir(), "/home/rider/.local/share") << (ignored ? ignored : "unset");
  }
  platform::setApplicationSupportDirOverride("/tmp/x/");
  platform::setDocumentsDirOverride("/tmp/docs");
  platform::setResourcesDirOverride("/tmp/res");
  // Overrides win over the environment and lose their trailing slash the same way.
  EXPECT_EQ(platform::applicationSupportDir(), "/tmp/x");
  EXPECT_EQ(platform::documentsDir(), "/tmp/docs");
  EXPECT_EQ(platform::resourcesDir(), "/tmp/res");
  platform::setApplicationSupportDirOverride("");
  platform::setDocumentsDirOverride("");
  platform::setResourcesDirOverride("");
  EXPECT_EQ(platform::resourcesDir(), platform::executableDir() + "/Resources");
}

}  // namespace
