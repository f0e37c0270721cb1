// Riding a shared level by its id: from the disk when it is there, else fetched first.
#include "sharing/OnlineLevelPlay.h"

#include <filesystem>
#include <system_error>

#include "game/state/Alerts.h"
#include "game/state/GameData.h"
#include "game/world/WorldServices.h"
#include "sharing/LevelDownload.h"
#include "xt/base/Log.h"

void playOnlineLevel(GameData& gd, const WorldServices& world, std::int32_t id, bool edit,
                     const sharing::LevelDownloadRoute& route) {
  gameLog("play online level: %d", id);
  gd.setOnline_level_plays(gd.online_level_plays() + 1);
  const std::string level = sharing::downloadedLevelPath(id);
  const std::string archive = sharing::downloadedArchivePath(id);
  std::error_code ec;
  bool onDisk = std::filesystem::is_regular_file(level, ec);
  if (onDisk) {
    gameLog("[INFO] Level already downloaded and unzipped, let's play then..");
    if (!sharing::checkDownloadedLevel(id)) {
      sharing::showDownloadFailureAlert(gd);
      return;
    }
  } else if (std::filesystem::exists(archive, ec) && sharing::isZipValid(archive)) {
    gameLog("[INFO] Level is downloaded, but not unzipped, let's unzip it then..");
    if (!sharing::unpackDownloadedLevel(id)) {
      sharing::showDownloadFailureAlert(gd);
      return;
    }
    onDisk = true;
  } else if (std::filesystem::exists(archive, ec)) {
    // Whatever came instead of an archive is no use: it is fetched again.
    gameLog("deleting file.. %s", archive.c_str());
    std::filesystem::remove(archive, ec);
  }
  if (!onDisk) {
    sharing::startLevelDownload(gd, world, id, route);
    return;
  }

  const std::string name = sharing::registerDownloadedLevel(gd, id);
  gd.setActual_level_name(name);
  gameLog("lname: %s", name.c_str());
  if (edit) {
    // A copy that could not be written must not leave the player waiting on nothing.
    if (!sharing::editDownloadedLevel(gd, world, id, true)) {
      showFailureAlert(gd, "Level Copy Failed",
                       "The level could not be copied. Please check the free disk space and try again.");
    }
  } else {
    sharing::rideDownloadedLevel(gd, id);
  }
}
