#pragma once
// Level files a hostile player shares: property lists nested far past what the reader takes.
#include <string>

// A level file whose property list opens `depth` arrays, closed again when `closed` (the
// open form packs a million levels into 7 MB, under the level file's size bound).
inline std::string nestedLevelXml(int depth, bool closed) {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
  text.reserve(text.size() + static_cast<std::size_t>(depth) * 15 + 16);
  for (int i = 0; i < depth; ++i) text += "<array>";
  for (int i = 0; closed && i < depth; ++i) text += "</array>";
  return text + (closed ? "</plist>" : "");
}
