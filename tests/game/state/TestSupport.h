#pragma once
// Helpers shared by the game-state tests: a fresh store on the heap, captured log lines
// and a scripted random source.
#include <memory>
#include <string>
#include <vector>

#include "game/state/GameData.h"
#include "game/state/GameLog.h"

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
