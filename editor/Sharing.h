#pragma once
// Sharing levels through a level server: where the server is, the tags that tell its
// requests apart, and the reply handlers. Requests are started on the game thread and their
// replies come back to it through the main queue, so every handler here writes GameData
// without a lock and never while a tick runs.
#include <cstdint>
#include <string>

class GameData;
namespace net {
class HTTPRequest;
}

namespace editor {

// The tag each request of the game carries, read back when its reply arrives.
enum SharingTag : int {
  kLevelListTag = 1,       // an XML list of levels (no request of ours asks for one)
  kLevelDownloadTag = 2,   // GET "<id>.zip"
  kLevelUploadTag = 10,    // POST "/rvlup"
};

// The user-defaults key that names the level server ("http://host:port", optionally with
// a path prefix), and the server the game uses when the player named none: one on this
// machine, where `scripts/levelserver` starts it.
inline constexpr const char* kLevelServerKey = "level_server";
inline constexpr const char* kDefaultLevelServer = "http://127.0.0.1:8733";

// The level server's address without a trailing slash: the setting, or the default when
// it is missing or not an http(s) address.
std::string levelServerAddress();
// `path` ("/rvlup", "/1234.zip") on the level server.
std::string levelServerURL(const std::string& path);

// The replies of every sharing request, dispatched on the request's tag (upload and level
// list here, the download in LevelDownload). Called on the game thread.
void sharingRequestFinished(GameData& gd, net::HTTPRequest& request);
void sharingRequestFailed(GameData& gd, net::HTTPRequest& request);

// The download's own reply handlers (tag 2), called by the two above after their common
// start (the wait box closed).
void levelDownloadFinished(GameData& gd, net::HTTPRequest& request);
void levelDownloadFailed(GameData& gd, net::HTTPRequest& request);

}  // namespace editor
