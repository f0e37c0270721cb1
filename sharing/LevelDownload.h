#pragma once
// Levels fetched by their code: where they live on disk, how an archive is unpacked and
// registered, and how the fetched level is ridden or copied for editing. Shared by
// playOnlineLevel (a level already on disk) and the download's reply.
#include <cstdint>
#include <string>

#include "sharing/Sharing.h"

class GameData;
class WorldResources;
struct WorldServices;
namespace net {
class HTTPRequestDelegate;
}

namespace sharing {

// A level archive is a level file of a few hundred kilobytes at most: a download that
// announces or sends more than this is refused before it fills the disk.
inline constexpr std::uint64_t kMaxLevelArchiveBytes = 16u << 20;

// A downloaded level's thumbnail is kept when it is a JPEG picture of at most this many
// bytes and this many pixels a side.
inline constexpr std::uint64_t kMaxThumbnailBytes = 1u << 20;
inline constexpr int kMaxThumbnailPixels = 2048;

// Documents + "/downloaded/<id>/", and the archive and level file in it (the thumbnail's
// path is downloadedLevelThumbnailPath, where the cards look for it).
std::string downloadedLevelFolder(std::int32_t id);
std::string downloadedArchivePath(std::int32_t id);
std::string downloadedLevelPath(std::int32_t id);

// Whether the file has at least 3 bytes and begins with "PK", as every zip archive does.
bool isZipValid(const std::string& path);

// Unpacks the level's archive into its folder with the level password and makes its first
// entry the level file "<id>.dat"; the archive and that entry go afterwards. False, with
// the archive, its folder and everything unpacked removed (so the next attempt downloads
// again), when it cannot be opened, holds nothing, refuses to unpack (hostile names, sizes
// beyond the bounds) or its first entry is no level file.
[[nodiscard]] bool unpackDownloadedLevel(std::int32_t id);

// A level already on disk passes the checks of a fresh download before it is ridden or
// copied (a file that once crashed the game must not do it again at every attempt): true
// when it reads as a level file, with anything else in its folder removed; false, with the
// folder removed, when it does not.
[[nodiscard]] bool checkDownloadedLevel(std::int32_t id);

// Registers the level file of `id` in the downloaded list (from online_id, online_ids,
// menu_levels_tab and the file's name) and saves the preferences; the level's name.
std::string registerDownloadedLevel(GameData& gd, std::int32_t id);
// Fetches the thumbnail of a downloaded level from `url` into its folder, in the
// background, through the client of the level's `download`: kept only when it is a picture within the bounds above,
// nothing said either way. Game thread only (its answer comes there).
void fetchDownloadedThumbnail(const net::HTTPRequest& download, std::int32_t id, const std::string& url);
// Sets up the ride of a registered level through the fade.
void rideDownloadedLevel(GameData& gd, std::int32_t id);
// Copies it into the first free save slot with its creator kept and opens the editor
// through the fade; false when it could not be copied (nothing changes when no slot is
// free, beyond the alert saying so).
[[nodiscard]] bool editDownloadedLevel(GameData& gd, const WorldServices& world, std::int32_t id, bool logCreator);

// "Level Download Failed": "Please, check the code and try again later." for a level
// fetched by its code, else "Please, try again later.".
void showDownloadFailureAlert(GameData& gd);

// Where a download goes and who hears its reply. The game's is the default: the level server
// setting, and replies handed to sharingRequestFinished / sharingRequestFailed with the
// resources the download was started with. Tools and tests that run a server of their own
// name it ("http://host:port") and may listen themselves (not owned).
struct LevelDownloadRoute {
  std::string server;
  net::HTTPRequestDelegate* delegate = nullptr;
  // How long the whole download may take (tests shorten it).
  double deadlineSeconds = kTransferDeadlineSeconds;
};
// Fetches the archive of `id` through `world`'s network into its folder behind the wait box;
// the reply goes where `route` says.
void startLevelDownload(GameData& gd, const WorldServices& world, std::int32_t id,
                        const LevelDownloadRoute& route = {});

}  // namespace sharing
