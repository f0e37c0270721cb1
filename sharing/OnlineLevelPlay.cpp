// Riding a shared level by its id: from the disk when it is there, else fetched first.
#include "sharing/OnlineLevelPlay.h"

#include <filesystem>
#include <system_error>

#include "game/state/GameData.h"
#include "game/world/WorldServices.h"
#include "sharing/LevelDownload.h"
#include "xt/base/Log.h"

void playOnlineLevel(GameData& gd, const WorldServices& world, std::int32_t id, bool edit,
                     const editor::LevelDownloadRoute& route) {
  gameLog("play online level: %d", id);
  gd.setOnline_level_plays(gd.online_level_plays() + 1);
  const std::string level = editor::downloadedLevelPath(id);
  const std::string archive = editor::downloadedArchivePath(id);
  std::error_code ec;
  bool onDisk = std::filesystem::is_regular_file(level, ec);
  if (onDisk) {
    gameLog("[INFO] Level already downloaded and unzipped, let's play then..");
    if (!editor::checkDownloadedLevel(id)) {
      editor::showDownloadFailureAlert(gd);
      return;
    }
  } else if (std::filesystem::exists(archive, ec) && editor::isZipValid(archive)) {
    gameLog("[INFO] Level is downloaded, but not unzipped, let's unzip it then..");
    if (!editor::unpackDownloadedLevel(id)) {
      editor::showDownloadFailureAlert(gd);
      return;
    }
    onDisk = true;
  } else if (std::filesystem::exists(archive, ec)) {
    // Whatever came instead of an archive is no use: it is fetched again.
    gameLog("deleting file.. %s", archive.c_str());
    std::filesystem::remove(archive, ec);
  }
  if (!onDisk) {
    editor::startLevelDownload(gd, world, id, route);
    return;
  }

  const std::string name = editor::registerDownloadedLevel(gd, id);
  gd.setActual_level_name(name);
  gameLog("lname: %s", name.c_str());
  if (edit) {
    editor::editDownloadedLevel(gd, world, id, true);
  } else {
    editor::rideDownloadedLevel(gd, id);
  }
}
