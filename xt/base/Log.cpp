/*
 * Formats log text with vsnprintf and writes it under one mutex shared by both entry points.
 * gameLog sizes the text first, formats it into an exact buffer, drops one trailing newline, and
 * hands the line to the sink, or prints it to standard error with a newline when no sink is set.
 * debugPrintf formats into a fixed buffer and writes to standard output, flushing each time.
 */
#include "xt/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

namespace {

std::mutex& logMutex() {
  static std::mutex m;
  return m;
}

GameLogSink& logSink() {
  static GameLogSink sink;
  return sink;
}

}  // namespace

void gameLog(const char* format, ...) {
  if (!format) return;
  va_list args;
  va_start(args, format);
  va_list copy;
  // A va_list is used up by one vsnprintf, so the sizing pass reads a copy and the real pass the
  // original.
  va_copy(copy, args);
  const int needed = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string line;
  if (needed > 0) {
    std::vector<char> buffer(static_cast<std::size_t>(needed) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    line.assign(buffer.data(), static_cast<std::size_t>(needed));
  }
  va_end(args);
  // A line that already ends in a newline is not given a second one.
  if (!line.empty() && line.back() == '\n') line.pop_back();

  std::lock_guard<std::mutex> lock(logMutex());
  if (logSink()) {
    logSink()(line);
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

void setGameLogSink(GameLogSink sink) {
  std::lock_guard<std::mutex> lock(logMutex());
  logSink() = std::move(sink);
}

namespace xt {

void debugPrintf(const char* format, ...) {
  if (!format) return;  // nothing to print
  char buffer[kDebugPrintfBufferSize];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) buffer[0] = '\0';
  std::lock_guard<std::mutex> lock(logMutex());
  std::printf("%s", buffer);
  std::fflush(stdout);
}

}  // namespace xt
