// Feeds arbitrary bytes to the preferences-file reader.
//
// The first byte chooses the form of the rest:
//   odd:  the rest is a whole file, read as it stands (envelope, checksums and all);
//   even: the rest is a version, a seed and a plain body; the file is built around them
//         with a correct envelope, so that the mutations reach the rows behind the checksums.
// A file the reader accepts must survive being written again and read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "game/state/GameData.h"
#include "platform/Paths.h"
#include "xt/base/DataStream.h"
#include "xt/base/Log.h"

namespace {

std::string g_root;

GameData* store() {
  // One store for the whole run: it is tens of megabytes.
  static GameData* const data = [] {
    // The reset after a refused file deletes replay files: keep it in a folder of its own.
    char pattern[] = "/tmp/rv-fuzz-prefs-XXXXXX";
    const char* dir = mkdtemp(pattern);
    g_root = dir ? dir : "/tmp/rv-fuzz-prefs";
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(g_root, ec);
    });
    platform::setApplicationSupportDirOverride(g_root + "/support");
    platform::setDocumentsDirOverride(g_root + "/Documents");
    setGameLogSink([](const std::string&) {});
    auto* d = new GameData();
    d->initAchievements();
    d->initGoldenPellinos();
    return d;
  }();
  return data;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  GameData& g = *store();
  const bool retry = (data[0] & 2) != 0;

  DataWriter file;
  if (data[0] & 1) {
    for (std::size_t i = 1; i < size; ++i) file.writeU8(data[i]);
  } else {
    if (size < 9) return 0;
    const auto word = [&](std::size_t at) {
      return static_cast<std::uint32_t>(data[at] | (data[at + 1] << 8) | (data[at + 2] << 16)) |
             (static_cast<std::uint32_t>(data[at + 3]) << 24);
    };
    writeSaveHeader(file, static_cast<std::int32_t>(word(1)), word(5));
    for (std::size_t i = 9; i < size; ++i) file.writeByte(data[i]);
    writeSaveTrailer(file);
  }

  DataReader reader(file.bytes(), file.size);
  if (g.readUserPrefs(reader, retry) != 0) return 0;

  DataWriter again;
  g.writeUserPrefs(again, 12345);
  DataReader back(again.bytes(), again.size);
  if (g.readUserPrefs(back, false) != 0) __builtin_trap();
  return 0;
}
