// The built-in level hashes: the hash itself, the table text the build compiles in, and
// which level files the loader compares at all.
#include "game/world/LevelHashes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "game/world/LevelHashText.h"
#include "game/world/WorldResources.h"
#include "tests/game/state/TestSupport.h"

namespace {

TEST(LevelHashesTest, HashIsCrcContinuedFromTheLevelSeed) {
  // Nothing hashed leaves the seed; "123456789" against a bitwise CRC from that seed.
  EXPECT_EQ(levelFileHashOfBytes(nullptr, 0), 0x3D7B92E4u);
  const std::string text = "123456789";
  std::uint32_t reg = ~0x3D7B92E4u;
  for (unsigned char c : text) {
    reg ^= c;
    for (int k = 0; k < 8; ++k) reg = (reg >> 1) ^ (0xEDB88320u & (0u - (reg & 1u)));
  }
  EXPECT_EQ(levelFileHashOfBytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), ~reg);
}

TEST(LevelHashesTest, TableEntriesOfTheBuiltInLuids) {
  const struct {
    std::int32_t luid;
    int entry;
    const char* file;
  } cases[] = {{1, 1, "easy_01.dat"},        {48, 48, "easy_48.dat"},     {101, 49, "medium_01.dat"},
               {145, 93, "medium_45.dat"},   {201, 94, "hard_01.dat"},    {236, 129, "hard_36.dat"},
               {301, 130, "extreme_01.dat"}, {310, 139, "extreme_10.dat"}};
  for (const auto& c : cases) {
    EXPECT_EQ(builtInLevelHashEntry(c.luid), c.entry) << c.luid;
    EXPECT_EQ(builtInLevelFileName(c.entry - 1), c.file) << c.luid;
  }
  for (std::int32_t luid : {0, 49, 100, 146, 200, 237, 300, 311, 399, 400, -1}) {
    EXPECT_EQ(builtInLevelHashEntry(luid), 0) << luid;
  }
  EXPECT_EQ(builtInLevelFileName(139), "");
  EXPECT_EQ(builtInLevelHash(0), builtInLevelHash(140));
  EXPECT_GT(builtInLevelHash(0), 0xFFFFFFFFull);  // no 32-bit hash matches it
}

class LevelFolder : public ::testing::Test {
 protected:
  void SetUp() override { resources.setDataPath(folders.root + "/data/"); }
  std::string levels() const { return folders.root + "/data/Levels/"; }
  TempFolders folders;
  WorldResources resources;
};

TEST_F(LevelFolder, TableTextHasOneLinePerBuiltInLevelInOrder) {
  const std::vector<std::uint8_t> easy2 = {1, 2, 3};
  const std::vector<std::uint8_t> extreme10 = {9};
  writeBytes(levels() + "easy_02.dat", easy2);
  writeBytes(levels() + "extreme_10.dat", extreme10);
  int missing = -1;
  const std::string text = levelHashTableText(levels(), &missing);
  EXPECT_EQ(missing, 137);
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 139u);
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(lines[0], "kMissingLevelHash,");
  EXPECT_EQ(lines[1], std::to_string(levelFileHashOfBytes(easy2.data(), easy2.size())) + ",");
  EXPECT_EQ(lines[138], std::to_string(levelFileHashOfFile(levels() + "extreme_10.dat")) + ",");

  // The game's own writer: the same text in Documents, and its line on standard output.
  testing::internal::CaptureStdout();
  ASSERT_TRUE(writeLevelHashes(resources.dataPath()));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Wrote level_hashes.txt.\n");
  const std::vector<std::uint8_t> written = readBytes(folders.root + "/Documents/level_hashes.txt");
  EXPECT_EQ(std::string(written.begin(), written.end()), text);
}

TEST_F(LevelFolder, OnlyBuiltInLuidsInTheGamesOwnFolderAreChecked) {
  const std::vector<std::uint8_t> bytes = {7, 7, 7};
  writeBytes(levels() + "easy_05.dat", bytes);
  writeBytes(folders.root + "/Documents/downloaded_5.dat", bytes);
  const std::uint32_t h = levelFileHashOfFile(levels() + "easy_05.dat");

  EXPECT_TRUE(isBuiltInLevelFile(5, levels() + "easy_05.dat", resources.dataPath()));
  EXPECT_TRUE(isBuiltInLevelFile(5, folders.root + "/data//Levels/./easy_05.dat", resources.dataPath()));
  EXPECT_FALSE(isBuiltInLevelFile(5, folders.root + "/Documents/downloaded_5.dat", resources.dataPath()));
  EXPECT_FALSE(isBuiltInLevelFile(60, levels() + "easy_05.dat", resources.dataPath()));  // no built-in level 60

  // A downloaded level carrying a built-in luid, and a luid between the difficulties,
  // are never compared with a built-in entry.
  EXPECT_TRUE(builtInLevelHashMatches(5, folders.root + "/Documents/downloaded_5.dat", h ^ 1, resources.dataPath()));
  EXPECT_TRUE(builtInLevelHashMatches(60, levels() + "easy_05.dat", h ^ 1, resources.dataPath()));
  // The compiled table of this build has no easy_05 (no built-in levels are generated
  // yet), so the game's own copy can never match, whatever its bytes.
  if (builtInLevelHash(5) > 0xFFFFFFFFull) {
    EXPECT_FALSE(builtInLevelHashMatches(5, levels() + "easy_05.dat", h, resources.dataPath()));
  } else {
    EXPECT_EQ(builtInLevelHashMatches(5, levels() + "easy_05.dat", h, resources.dataPath()), builtInLevelHash(5) == h);
  }
}

}  // namespace
