// The built-in levels' titles and files: both tables line up with the difficulties'
// level counts and the menu order, and nothing outside a difficulty reads past them.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/game/state/TestSupport.h"

namespace {

bool endsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(LevelNames, FirstAndLastOfEachDifficulty) {
  auto g = newStore();
  struct Case {
    std::int32_t difficulty, number;
    const char* title;
    const char* file;
  };
  const Case cases[] = {
      {0, 1, "BABY I", "easy_01.dat"},
      {0, 48, "CAN YOU EVEN FLIP?", "easy_48.dat"},
      {1, 1, "MARATHON", "medium_01.dat"},
      {1, 45, "CRAZY DAY", "medium_45.dat"},
      {2, 1, "WINTER 1901", "hard_01.dat"},
      {2, 36, "A SPACE ODYSSEY", "hard_36.dat"},
      {3, 1, "KING'S CASTLE", "extreme_01.dat"},
      {3, 10, "SPACED OUT", "extreme_10.dat"},
      {0, 17, "NIGHT OUT, RAGE IN", "easy_17.dat"},
      {1, 42, "SMOOTH FLAT TRAK", "medium_42.dat"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(g->getLocalLevelName(c.difficulty, c.number - 1), c.title) << c.difficulty << "/" << c.number;
    EXPECT_TRUE(endsWith(g->getFullLevelPath(c.difficulty, c.number), std::string("/myResources/Levels/") + c.file))
        << g->getFullLevelPath(c.difficulty, c.number);
  }
}

TEST(LevelNames, PathsLieAmongTheResources) {
  platform::setResourcesDirOverride("/opt/rallyvane/Resources");
  EXPECT_EQ(newStore()->getFullLevelPath(1, 1), "/opt/rallyvane/Resources/myResources/Levels/medium_01.dat");
  platform::setResourcesDirOverride("");
}

TEST(LevelNames, NothingOutsideADifficulty) {
  auto g = newStore();
  // (difficulty, level number); the title is asked for with number - 1 as its index.
  const std::pair<std::int32_t, std::int32_t> outside[] = {{0, 0},  {0, 49}, {1, 46}, {2, 37},        {3, 11},
                                                           {-1, 1}, {4, 1},  {3, -5}, {INT32_MIN, 1}, {0, INT32_MAX}};
  for (auto [d, n] : outside) {
    EXPECT_EQ(g->getFullLevelPath(d, n), "") << d << "/" << n;
    EXPECT_EQ(g->getLocalLevelName(d, n - 1), "") << d << "/" << n;
  }
  EXPECT_EQ(g->getFullLevelPath(0, INT32_MIN), "");
  EXPECT_EQ(g->getLocalLevelName(0, INT32_MIN), "");
}

// Every built-in level has its own title and file, and the first four easy places of the
// menu are the four baby levels.
TEST(LevelNames, EveryLevelHasItsOwnTitleAndFile) {
  auto g = newStore();
  std::set<std::string> titles, files;
  int levels = 0;
  for (int d = 0; d < 4; ++d) {
    for (int n = 1; n <= levelCountOfDifficulty(d); ++n, ++levels) {
      const std::string title = g->getLocalLevelName(d, n - 1);
      EXPECT_FALSE(title.empty()) << d << "/" << n;
      titles.insert(title);
      files.insert(g->getFullLevelPath(d, n));
    }
  }
  EXPECT_EQ(levels, kBuiltInLevelCount);
  EXPECT_EQ(titles.size(), static_cast<std::size_t>(kBuiltInLevelCount));
  EXPECT_EQ(files.size(), static_cast<std::size_t>(kBuiltInLevelCount));
  const char* babies[] = {"BABY I", "BABY II", "BABY III", "BABY IV"};
  for (int p = 0; p < 4; ++p) EXPECT_EQ(g->getLocalLevelName(0, levelMenuOrder(0)[p] - 1), babies[p]);
}

}  // namespace
