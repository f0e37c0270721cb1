// The system's URL opener on a desktop without an opener: SDL starts xdg-open in a process
// of its own and answers success before it knows whether it ran, so a missing xdg-open
// would take every address without a word. The opener looks for it on PATH first.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "platform/SystemShell.h"
#include "tests/TempFolder.h"

namespace {

void writeFile(const std::string& path, const char* text, mode_t mode) {
  std::ofstream(path) << text;
  ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

TEST(SystemUrlOpener, SaysSoWhenTheDesktopHasNoOpener) {
  TempFolder empty("no-opener"), plain("plain-opener"), folder("folder-opener"), opener("opener");
  writeFile(plain.file("xdg-open"), "not a program\n", 0644);
  ASSERT_EQ(::mkdir(folder.file("xdg-open").c_str(), 0755), 0);
  // An opener that takes the address and does nothing with it.
  writeFile(opener.file("xdg-open"), "#!/bin/sh\nexit 0\n", 0755);

  const struct {
    const char* what;
    std::string path;
    bool opened;
  } cases[] = {
      {"no xdg-open anywhere", empty.path(), false},
      {"an xdg-open that is no program", plain.path(), false},
      {"an xdg-open that is a folder", folder.path(), false},
      {"an xdg-open on PATH", opener.path(), true},
      {"an xdg-open in a later folder of PATH", empty.path() + ":" + plain.path() + ":" + opener.path(), true},
  };
  platform::SystemUrlOpener system;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedEnv path("PATH", c.path.c_str());
    testing::internal::CaptureStderr();
    const bool opened = system.openUrl("file:///nowhere/readme.html");
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(opened, c.opened);
    EXPECT_EQ(said.find("[ERROR] Could not open file:///nowhere/readme.html") != std::string::npos, !c.opened) << said;
  }
}

}  // namespace
