#pragma once
// The text of the level server's replies and log lines: a reply of text gzipped for a client
// that takes it, what a client sent made fit for one log line, and the time as the log
// writes it.
#include <cstddef>
#include <optional>
#include <string>

namespace levelserver {

// Text as the log may show it: one line, whatever a client sent, cut at `limit` bytes.
std::string printable(std::string text, std::size_t limit = 200);
// Now, in UTC: "2026-12-14T10:00:00Z".
std::string timestamp();
// Whether a client's Accept-Encoding takes gzip (the game's does).
bool acceptsGzip(const char* acceptEncoding);
// The text gzipped, or nothing when zlib failed.
std::optional<std::string> gzipped(const std::string& text);

}  // namespace levelserver
