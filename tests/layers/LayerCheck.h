#pragma once
// Reads every source file below the folders of the layer table and reports each #include
// that reaches a folder or an outside library its folder may not use.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/layers/LayerTable.h"

struct LayerViolation {
  std::string file;  // from the top of the tree
  int line = 0;
  std::string include;
  std::string reason;
};

namespace layercheck {

inline bool under(const std::string& path, const std::string& folder) {
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// The layer a path belongs to: the longest folder of the table it lies under, or null.
inline const Layer* layerOf(const std::string& path) {
  const Layer* best = nullptr;
  for (const Layer& l : layerTable()) {
    if (under(path, l.folder) && (!best || l.folder.size() > best->folder.size())) best = &l;
  }
  return best;
}

// Of a folder's own sub-layers, a folder may include the folder above it (tools/assetgen
// is part of tools) only through the table; a layer includes its own files freely.
inline bool allowedFolder(const Layer& from, const Layer& to) {
  if (&from == &to) return true;
  return std::find(from.may.begin(), from.may.end(), to.folder) != from.may.end();
}

inline const Library* libraryOf(const std::string& include) {
  for (const Library& lib : libraryTable()) {
    for (const std::string& p : lib.prefixes) {
      if (include.compare(0, p.size(), p) == 0) return &lib;
    }
  }
  return nullptr;
}

inline void checkFile(const std::filesystem::path& root, const std::string& rel, std::vector<LayerViolation>& out) {
  const Layer* layer = layerOf(rel);
  if (!layer) return;
  std::ifstream in(root / rel);
  static const std::regex includeLine(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::string text;
  for (int number = 1; std::getline(in, text); ++number) {
    std::smatch m;
    if (!std::regex_search(text, m, includeLine)) continue;
    const std::string name = m[2];
    if (const Library* lib = libraryOf(name)) {
      if (std::find(layer->libraries.begin(), layer->libraries.end(), lib->name) == layer->libraries.end()) {
        out.push_back({rel, number, name, layer->folder + " may not use " + lib->name});
      }
      continue;
    }
    // A quoted path from the top of the tree names the layer it lies in; anything else is
    // a standard header or a file beside the includer.
    const Layer* target = layerOf(name);
    if (m[1] != "\"" || !target) continue;
    if (!allowedFolder(*layer, *target)) {
      out.push_back({rel, number, name, layer->folder + " may not include " + target->folder});
    }
  }
}

}  // namespace layercheck

// Every violation below `root`, in file order.
inline std::vector<LayerViolation> checkLayers(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  for (const Layer& l : layerTable()) {
    std::error_code ec;
    if (!fs::is_directory(root / l.folder, ec)) continue;
    for (fs::recursive_directory_iterator it(root / l.folder, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string ext = it->path().extension().string();
      if (it->is_regular_file() && (ext == ".cpp" || ext == ".h" || ext == ".inc" || ext == ".c")) {
        files.push_back(fs::relative(it->path(), root).generic_string());
      }
    }
  }
  std::sort(files.begin(), files.end());
  files.erase(std::unique(files.begin(), files.end()), files.end());
  std::vector<LayerViolation> out;
  for (const std::string& f : files) layercheck::checkFile(root, f, out);
  return out;
}
