#pragma once
// Sharing levels through a level server: where the server is, the tags that tell its
// requests apart, and the reply handlers. Requests are started on the game thread and their
// replies come back to it through the main queue, so every handler here writes GameData
// without a lock and never while a tick runs.
#include <cstdint>
#include <memory>
#include <string>

class GameData;
class WorldResources;
struct WorldServices;
namespace net {
class HTTPRequest;
}
namespace platform {
class UserDefaults;
}

namespace sharing {

// The tag each request of the game carries, read back when its reply arrives.
enum SharingTag : int {
  kLevelListTag = 1,      // an XML list of levels (no request of ours asks for one)
  kLevelDownloadTag = 2,  // GET "<id>.zip"
  kLevelUploadTag = 10,   // POST "/rvlup"
};

// The user-defaults key that names the level server ("http://host:port", optionally with
// a path prefix), and the server the game uses when the player named none: one on this
// machine, where `scripts/levelserver` starts it.
inline constexpr const char* kLevelServerKey = "level_server";
inline constexpr const char* kDefaultLevelServer = "http://127.0.0.1:8733";

// The level server's address without a trailing slash: the setting, or the default when
// it is missing or not an http(s) address. Read from the game's user defaults (GameData's
// `prefs`), or from the store given; the forms without a store read those of
// GameData::instance().
std::string levelServerAddress(const platform::UserDefaults* defaults);
std::string levelServerAddress(const GameData& gd);
std::string levelServerAddress();
// `path` ("/rvlup", "/1234.zip") on the level server.
std::string levelServerURL(const GameData& gd, const std::string& path);
std::string levelServerURL(const std::string& path);

// How long an upload may go without progress before it fails.
inline constexpr double kUploadTimeOutSeconds = 20.0;
// How long a whole upload or download may take, however steadily bytes trickle in: past it
// the transfer fails as timed out and its temporary files go.
inline constexpr double kTransferDeadlineSeconds = 120.0;
// The upload's answer is a line of text with the level's code: a longer one, or one that
// inflates past this, is refused before it takes the game's memory.
inline constexpr std::uint64_t kMaxUploadReplyBytes = 64u << 10;

// Posts the level of save slot `slot`, whose file number is `fileId`, to the level server
// (tag 10); the answer is bound to that file number, not to the slot's place in the list.
// A slot that is not in use or has another file number is refused with the "Upload Failed"
// alert, so nothing is ever posted under a file number no slot has. The level file is read
// once `world`'s level file writer has written it.
void uploadLevel(GameData& gd, const WorldServices& world, std::int32_t fileId, std::int32_t slot,
                 double timeOutSeconds = kUploadTimeOutSeconds, double deadlineSeconds = kTransferDeadlineSeconds);

// Starts a sharing request made by the caller (its tag set): its reply goes to
// sharingRequestFinished / sharingRequestFailed with `gd`, on the game thread, and its
// progress (upload for tag 10, download for the others) to the wait box's bar.
void startSharingRequest(GameData& gd, const std::shared_ptr<net::HTTPRequest>& request);

// The wait box's progress bar: shown from 0 (showWaitBoxProgress), moved on (a fraction
// of the work, held to 0..1), hidden again when the wait box closes.
void showWaitBoxProgress(GameData& gd);
void setWaitBoxProgress(GameData& gd, double fraction);

// Whether a failed request reached no server at all: its address refused the connection or
// could not be reached, or its name was not found. Through a proxy such a failure may be
// the proxy's, so only a request that went straight to the server counts.
bool reachedNoServer(const net::HTTPRequest& request);
// What a share or a download that reached no level server tells the player: the address
// it tried (the level server address the game is set to, which is what the player, or
// whoever set "level_server", has to look at) and what to do.
std::string noLevelServerMessage(const std::string& address);

// The replies of every sharing request, dispatched on the request's tag (upload and level
// list here, the download in LevelDownload, which is handed `resources`). Called on the
// game thread.
void sharingRequestFinished(GameData& gd, net::HTTPRequest& request, WorldResources* resources = nullptr);
void sharingRequestFailed(GameData& gd, net::HTTPRequest& request, WorldResources* resources = nullptr);
// What a failed request's error says, down to the cause under it ("A connection failure
// occurred: The answer grew past ..."), as the log gives it; "no error" for none.
std::string requestFailureText(const net::HTTPRequest& request);

// The download's own reply handlers (tag 2), called by the two above after their common
// start (the wait box closed). A failed fetch of a level to be run leaves for the list,
// putting the cards' pictures back through `resources` (none: nothing to load).
void levelDownloadFinished(GameData& gd, net::HTTPRequest& request, WorldResources* resources = nullptr);
void levelDownloadFailed(GameData& gd, net::HTTPRequest& request, WorldResources* resources = nullptr);

}  // namespace sharing
