// levelgen: writes the built-in level files from their sources. Run by the build before the
// level hash tool, with the source folder (assets/levels) and the levels folder of the
// resource tree: every one of the 139 levels must have its source "<stem>.lvl", agree with
// the level catalogue (title, card kind, menu place) and name its own difficulty and
// number; then "<stem>.dat" is written as the editor saves a level. A file whose bytes did
// not change is left alone.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/PlistFile.h"
#include "tools/levels/LevelCatalogue.h"
#include "tools/levels/LevelPlist.h"
#include "tools/levels/LevelSource.h"

namespace {

bool readText(const std::filesystem::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

// True when the file was written, false when it already held these bytes.
bool writeIfChanged(const std::filesystem::path& path, const std::string& bytes, bool& failed) {
  std::string old;
  if (readText(path, old) && old == bytes) return false;
  const std::filesystem::path temp = path.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) failed = true;
  }
  std::error_code ec;
  if (!failed) std::filesystem::rename(temp, path, ec);
  if (ec) failed = true;
  return true;
}

std::string check(const levels::LevelSource& s, std::int32_t d, std::int32_t n) {
  if (s.difficulty != d || s.number != n) return "its level line names another level";
  if (s.title != levels::catalogueTitle(d, n)) return "title \"" + s.title + "\" is not the catalogue's";
  if (s.kind != levels::catalogueKind(d, n)) return "kind " + std::to_string(s.kind) + " is not the catalogue's";
  if (s.menu != levels::catalogueMenuPosition(d, n)) return "menu place is not the catalogue's";
  if (s.finish_x <= s.start_x) return "the finish lies behind the start";
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: levelgen <level sources folder> <levels output folder>\n");
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path sources = argv[1], out = argv[2];
  std::error_code ec;
  fs::create_directories(out, ec);
  int written = 0, unchanged = 0, errors = 0;
  for (std::int32_t d = 0; d < 4; ++d) {
    for (std::int32_t n = 1; n <= levels::levelCount(d); ++n) {
      const std::string stem = levels::levelStem(d, n);
      std::string text, error;
      levels::LevelSource level;
      if (!readText(sources / (stem + ".lvl"), text)) {
        error = "no source";
      } else if (levels::parseLevelSource(text, level, error)) {
        error = check(level, d, n);
      }
      if (!error.empty()) {
        std::fprintf(stderr, "levelgen: %s.lvl: %s\n", stem.c_str(), error.c_str());
        ++errors;
        continue;
      }
      std::string xml;
      bool failed = !platform::plistToXml(levels::levelPlist(level), xml);
      const bool changed = !failed && writeIfChanged(out / (stem + ".dat"), xml, failed);
      if (failed) {
        std::fprintf(stderr, "levelgen: could not write %s.dat\n", stem.c_str());
        ++errors;
      }
      changed ? ++written : ++unchanged;
    }
  }
  std::printf("levelgen: %d levels written, %d unchanged, %d errors\n", written, unchanged, errors);
  return errors == 0 ? 0 : 1;
}
