// The developer's level hash command: run without arguments, `levelhash` writes the hashes
// of the build's built-in levels into the game's documents folder, one "<hash>," line per
// level in the game's level order, each the hash the level loader checks that file by.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "game/world/LevelFile.h"
#include "game/world/LevelHashText.h"
#include "platform/Paths.h"
#include "tests/TempFolder.h"

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the tool with no arguments in a data home of its own; its exit status and output.
struct ToolRun {
  int status;
  std::string out;
};
ToolRun runTool(const TempFolder& home) {
  const std::string out = home.file("stdout.txt");
  const std::string command = std::string("\"") + RV_LEVELHASH + "\" > \"" + out + "\"";
  return {std::system(command.c_str()), slurp(out)};
}

TEST(LevelHashTool, WithoutArgumentsItWritesEveryBuiltInLevelsHashIntoTheDocumentsFolder) {
  TempFolder home("levelhash");
  ScopedEnv data("XDG_DATA_HOME", home.path().c_str());
  const ToolRun run = runTool(home);
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "Wrote level_hashes.txt.\n");

  std::vector<std::string> lines;
  // The game's documents folder in that data home (the tool is a process of its own: no
  // override of this one reaches it).
  std::istringstream table(slurp(home.path() + "/" + platform::kBundleFolder + "/Documents/level_hashes.txt"));
  for (std::string line; std::getline(table, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kBuiltInLevelFiles));
  const std::string levels = std::string(RV_RESOURCES_DIR) + "/myResources/Levels/";
  for (int i = 0; i < kBuiltInLevelFiles; ++i) {
    const std::string name = builtInLevelFileName(i);
    EXPECT_EQ(lines[static_cast<std::size_t>(i)], std::to_string(getLevelFileHash(levels + name)) + ",") << name;
  }
}

TEST(LevelHashTool, ADocumentsFolderThatCannotBeMadeFailsTheRunWithoutItsLine) {
  TempFolder home("levelhash");
  ScopedEnv data("XDG_DATA_HOME", home.path().c_str());
  // A file where the game's own folder would go.
  std::ofstream(home.file(platform::kBundleFolder)) << "not a folder";
  const ToolRun run = runTool(home);
  EXPECT_NE(run.status, 0);
  EXPECT_EQ(run.out, "");
}

}  // namespace
