#pragma once
// Helpers shared by the game-state tests: a fresh store on the heap, captured log lines,
// a scripted random source and throw-away save and Documents folders.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/state/GameData.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "tests/TempFolder.h"
#include "xt/base/FileIO.h"
#include "xt/base/Log.h"

// Collects every log line while it lives.
class LogCapture {
 public:
  LogCapture() {
    setGameLogSink([this](const std::string& line) { lines.push_back(line); });
  }
  ~LogCapture() { setGameLogSink(nullptr); }
  bool contains(const std::string& line) const {
    for (const auto& l : lines) {
      if (l == line) return true;
    }
    return false;
  }
  std::vector<std::string> lines;
};

inline std::unique_ptr<GameData> newStore() { return std::make_unique<GameData>(); }

// A random source that hands out the given draws in turn, then repeats the last one.
inline GameData::RandomSource scriptedDraws(std::vector<std::uint32_t> draws) {
  auto index = std::make_shared<std::size_t>(0);
  return [draws, index]() {
    const std::uint32_t v = draws[std::min(*index, draws.size() - 1)];
    ++*index;
    return v;
  };
}

// Points application support and Documents into a new folder under /tmp for as long as it
// lives.
class TempFolders {
 public:
  TempFolders() : folder("state"), root(folder.path()) {
    platform::setApplicationSupportDirOverride(root + "/support");
    platform::setDocumentsDirOverride(root + "/Documents");
  }
  ~TempFolders() {
    platform::setApplicationSupportDirOverride("");
    platform::setDocumentsDirOverride("");
  }
  TempFolders(const TempFolders&) = delete;
  TempFolders& operator=(const TempFolders&) = delete;

  TempFolder folder;
  std::string root;
};

inline std::vector<std::uint8_t> readBytes(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  // A file that is not there reads as nothing, which is what the tests compare against.
  static_cast<void>(readWholeFile(path, bytes));
  return bytes;
}

inline void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  EXPECT_TRUE(platform::makeDirectories(std::filesystem::path(path).parent_path().string()));
  ASSERT_TRUE(writeFileAtomic(path, bytes.data(), bytes.size()));
}
