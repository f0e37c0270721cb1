#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xt/base/Log.h"

namespace {

// Every layer logs through these two calls, and players' logs and the whole-game tests read
// the lines as they stand: one line per gameLog call (its own newline not doubled) and the
// engine's text unchanged.
TEST(Log, GameLogLinesReachTheSinkOneByOneAndStandardErrorWithout) {
  const struct {
    const char* format;
    const char* argument;
    std::string line;
  } cases[] = {
      {"[INFO] Loaded %s", "level_1.dat", "[INFO] Loaded level_1.dat"},
      {"[ERROR] Missing resource file %s\n", "bike.pod", "[ERROR] Missing resource file bike.pod"},
      {"%s", "", ""},
  };
  std::vector<std::string> lines;
  setGameLogSink([&lines](const std::string& line) { lines.push_back(line); });
  for (const auto& c : cases) gameLog(c.format, c.argument);
  setGameLogSink(nullptr);
  ASSERT_EQ(lines.size(), std::size(cases));
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], cases[i].line) << i;

  testing::internal::CaptureStderr();
  gameLog("[INFO] Music volume %d", 7);
  gameLog("[INFO] done\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[INFO] Music volume 7\n[INFO] done\n");
}

TEST(Log, EngineTextGoesToStandardOutputAsWrittenEvenWithASinkInstalled) {
  std::vector<std::string> lines;
  setGameLogSink([&lines](const std::string& line) { lines.push_back(line); });
  testing::internal::CaptureStdout();
  xt::debugPrintf("Unable to link program:\n%s\n", "x");
  xt::debugPrintf("%s", "no newline");
  const std::string out = testing::internal::GetCapturedStdout();
  setGameLogSink(nullptr);
  EXPECT_EQ(out, "Unable to link program:\nx\nno newline");
  EXPECT_TRUE(lines.empty());
}

}  // namespace
