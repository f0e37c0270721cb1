#pragma once
// A player's Documents and preferences in a folder of the test's own, a store and world
// resources for the level download, the game's log collected, and level files and
// archives made to order.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/state/GameData.h"
#include "game/world/WorldServices.h"
#include "levelpack/LevelPassword.h"
#include "platform/Paths.h"
#include "platform/Plist.h"
#include "platform/PlistFile.h"
#include "tests/TempFolder.h"
#include "tests/levelpack/ZipTestSupport.h"
#include "xt/base/FileIO.h"
#include "xt/base/Log.h"

// A level file as the editor writes it, with a name and, when given, a creator.
inline std::string downloadLevelXml(const std::string& name, const std::string& creator = "") {
  using platform::PlistValue;
  PlistValue level = PlistValue::dictionary();
  level.setObject("level_editor_version", PlistValue::integer(6));
  level.setObject("levelName", PlistValue::string(name));
  if (!creator.empty()) level.setObject("levelCreator", PlistValue::string(creator));
  level.setObject("levelEditor", PlistValue::string("editor-" + name));
  level.setObject("elements_count", PlistValue::integer(0));
  std::string xml;
  EXPECT_TRUE(platform::plistToXml(level, xml));
  return xml;
}

struct DownloadPlayer {
  DownloadPlayer() {
    platform::setApplicationSupportDirOverride(folder.path() + "/support");
    platform::setDocumentsDirOverride(documents());
    setGameLogSink([this](const std::string& line) { log.push_back(line); });
    gd->setLes_max_count(1000);
    gd->setMenu_levels_tab(4);
  }
  ~DownloadPlayer() {
    platform::setApplicationSupportDirOverride("");
    platform::setDocumentsDirOverride("");
    setGameLogSink({});
  }
  DownloadPlayer(const DownloadPlayer&) = delete;
  DownloadPlayer& operator=(const DownloadPlayer&) = delete;

  std::string documents() const { return folder.path() + "/Documents"; }
  std::string levelFolder(std::int32_t id) const { return documents() + "/downloaded/" + std::to_string(id) + "/"; }

  // The code overlay's choice: level `id` fetched by its code.
  void askFor(std::int32_t id, const std::string& code) {
    gd->setOnline_unofficial_level(1);
    gd->setOnline_id(id);
    gd->setOnline_ids(code);
    gd->setOnline_name("");
  }

  bool logged(const std::string& text) const {
    for (const auto& line : log)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  // Every file under the test's folder that is not below `allowed` (the preferences
  // excepted): what a hostile download must never leave.
  std::vector<std::string> filesOutside(const std::string& allowed) const {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder.path(), ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      const std::string p = it->path().string();
      if (it->is_directory(ec)) continue;
      if (p.rfind(folder.path() + "/support/", 0) == 0) continue;
      if (p.rfind(allowed, 0) != 0) out.push_back(p);
    }
    return out;
  }

  TempFolder folder{"download"};
  std::unique_ptr<GameData> gd = std::make_unique<GameData>();
  WorldResources resources;
  WorldServices world{nullptr, &resources};
  std::vector<std::string> log;
};

// An archive of (name, bytes) entries with the level password, as its bytes.
inline std::string levelArchiveBytes(const std::vector<TestEntry>& entries) {
  TempFolder scratch("download-zip");
  const std::string path = scratch.file("a.zip");
  if (!makeTestArchive(path, entries, levelpack::kLevelZipPassword, true)) return "";
  std::vector<std::uint8_t> bytes;
  if (!readWholeFile(path, bytes)) return "";
  return std::string(bytes.begin(), bytes.end());
}
