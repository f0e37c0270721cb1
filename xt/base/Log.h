#pragma once
// The tree's one logger. Every log line of the game, the engine, the sound, the drawing and
// the shell goes through here, under one mutex, so lines from several threads never
// interleave, whichever part wrote them, and no layer reaches into the game's state to log.
//
// Two forms, as their callers have always written them:
// - `gameLog`: one line (no trailing newline needed) to the standard error stream, or to a
//   sink installed by a test to read what was logged. Lines keep their prefixes
//   ("[INFO] ", "[ERROR] ") as the callers write them.
// - `xt::debugPrintf`: the engine's text, formatted through a 512-byte buffer (longer text
//   is cut at 511 characters) and written as it stands to standard output, then flushed.
#include <functional>
#include <string>

void gameLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

using GameLogSink = std::function<void(const std::string& line)>;
// Replaces the destination of gameLog's lines; an empty sink goes back to standard error.
void setGameLogSink(GameLogSink sink);

namespace xt {

// debugPrintf formats through a buffer of this many bytes (longer lines are cut at 511).
constexpr int kDebugPrintfBufferSize = 512;

void debugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace xt
