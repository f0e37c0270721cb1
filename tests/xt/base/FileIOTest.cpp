#include "xt/base/FileIO.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/TempFolder.h"

namespace {

class FileIO : public ::testing::Test {
 protected:
  std::string slurp(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(readWholeFile(path, bytes)) << path;
    return std::string(bytes.begin(), bytes.end());
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(temp.path())) out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
  }
  TempFolder temp{"fileio"};
};

TEST_F(FileIO, AtomicWriteReplacesTheWholeFileAndLeavesNoTemporaries) {
  const std::string path = temp.file("prefs.dat");
  ASSERT_TRUE(writeFileAtomic(path, "first version", 13));
  ASSERT_TRUE(writeFileAtomic(path, "2nd", 3));
  EXPECT_EQ(slurp(path), "2nd");
  EXPECT_EQ(names(), std::vector<std::string>{"prefs.dat"});
  ASSERT_TRUE(writeFileAtomic(path, nullptr, 0));
  EXPECT_EQ(slurp(path), "");
  // Larger than one read chunk comes back whole.
  const std::string big(100000, 'z');
  ASSERT_TRUE(writeFileAtomic(path, big.data(), big.size()));
  EXPECT_EQ(slurp(path), big);
}

TEST_F(FileIO, RefusedWritesKeepTheOldFile) {
  const std::string path = temp.file("keep.dat");
  ASSERT_TRUE(writeFileAtomic(path, "old", 3));
  std::filesystem::create_directory(temp.file("sub"));
  EXPECT_FALSE(writeFileAtomic(temp.file("missing/x.dat"), "new", 3));  // no such folder
  EXPECT_FALSE(writeFileAtomic(temp.file("sub"), "new", 3));            // a folder in the way
  EXPECT_FALSE(writeFileAtomic("", "new", 3));
  EXPECT_FALSE(writeFileAtomic(path, nullptr, 3));
  EXPECT_EQ(slurp(path), "old");
  EXPECT_EQ(names(), (std::vector<std::string>{"keep.dat", "sub"}));
}

// A disk that fills up half way through the write, made real with a file-size limit in a
// child process (root is bound by it too, unlike folder permissions): the old file stays
// and no temporary file is left behind.
TEST_F(FileIO, AWriteCutShortByTheFileSizeLimitKeepsTheOldFile) {
  const std::string path = temp.file("user_prefs.dat");
  ASSERT_TRUE(writeFileAtomic(path, "old contents", 12));
  const std::string fresh(8192, 'n');
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Past the limit a write fails with EFBIG instead of killing the process.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1000, 1000};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
    _exit(writeFileAtomic(path, fresh.data(), fresh.size()) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the write claimed success, 2: no limit could be set";
  EXPECT_EQ(slurp(path), "old contents");
  EXPECT_EQ(names(), std::vector<std::string>{"user_prefs.dat"});
}

TEST_F(FileIO, ReadingRefusesWhatIsNoReadableFile) {
  std::vector<std::uint8_t> out{1, 2};
  EXPECT_FALSE(readWholeFile(temp.file("nothing"), out));
  EXPECT_TRUE(out.empty());
  out = {1, 2};
  EXPECT_FALSE(readWholeFile(temp.path(), out));  // a folder
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(readWholeFile("", out));
  if (geteuid() != 0) {  // root reads whatever the mode says
    const std::string locked = temp.file("locked");
    ASSERT_TRUE(writeFileAtomic(locked, "x", 1));
    chmod(locked.c_str(), 0);
    EXPECT_FALSE(readWholeFile(locked, out));
  }
}

// A file beyond the bound is refused whole, never taken in part: the game's own bound (a
// sparse file, so nothing of it is written to disk), and bounds a caller asks for.
TEST_F(FileIO, ReadingRefusesAFileBeyondItsBound) {
  struct Case {
    std::size_t size;
    std::size_t maxBytes;
    bool read;
  };
  const Case cases[] = {
      {0, 0, true},
      {10, 10, true},
      {11, 10, false},
      {40000, 39999, false},
      {40000, 40000, true},
      {1, 0, false},
      {kWholeFileLimit + 1, kWholeFileLimit, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.size << " bytes, at most " << c.maxBytes);
    const std::string path = temp.file("sized.dat");
    ASSERT_TRUE(writeFileAtomic(path, nullptr, 0));
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(c.size)), 0);
    std::vector<std::uint8_t> out{7};
    EXPECT_EQ(readWholeFile(path, out, c.maxBytes), c.read);
    EXPECT_EQ(out.size(), c.read ? c.size : 0u);
  }
  // The default bound is the game's.
  std::vector<std::uint8_t> out;
  EXPECT_FALSE(readWholeFile(temp.file("sized.dat"), out));
  EXPECT_TRUE(out.empty());
}

}  // namespace
