#pragma once
// Collects every line of the game's log while it lives, for the render tests that check
// what a failed load reports.
#include <string>
#include <vector>

#include "xt/base/Log.h"

struct LogCapture {
  std::vector<std::string> lines;
  LogCapture() {
    setGameLogSink([this](const std::string& line) { lines.push_back(line); });
  }
  ~LogCapture() { setGameLogSink(nullptr); }
  bool has(const std::string& text) const {
    for (const std::string& l : lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
};
