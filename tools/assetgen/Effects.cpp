/*
 * Loads every ".xtfx" file in a folder as raw bytes under an "Effects/" name, sorted by name;
 * unreadable or empty files, or a folder without any, throw.
 */
#include "tools/assetgen/Effects.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "tools/assetgen/Output.h"

namespace assetgen {

std::vector<EffectFile> effectFiles(const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<EffectFile> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".xtfx") continue;
    std::vector<std::uint8_t> bytes = readFile(entry.path().string());
    // An empty file reads as zero bytes and is reported the same way as a read failure.
    if (bytes.empty()) throw std::runtime_error("cannot read " + entry.path().string());
    files.push_back({"Effects/" + entry.path().filename().string(), std::move(bytes)});
  }
  if (files.empty()) throw std::runtime_error("no effect files in " + folder);
  // The directory lists in no fixed order; the generator's output must not depend on it.
  std::sort(files.begin(), files.end(), [](const EffectFile& a, const EffectFile& b) { return a.name < b.name; });
  return files;
}

}  // namespace assetgen
