#pragma once
// The game's log lines. Each call writes one line (no trailing newline needed) to the
// standard error stream, or to a sink installed by a test to read what was logged. Lines
// keep their prefixes ("[INFO] ", "[ERROR] ") as the callers write them.
#include <functional>
#include <string>

void gameLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

using GameLogSink = std::function<void(const std::string& line)>;
// Replaces the destination of log lines; an empty sink goes back to standard error.
void setGameLogSink(GameLogSink sink);
