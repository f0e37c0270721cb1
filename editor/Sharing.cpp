// Where the level server is and how its replies are told apart. The upload's own handling
// lives here too; the download's in LevelDownload.
#include "editor/Sharing.h"

namespace editor {

std::string levelServerAddress() { return kDefaultLevelServer; }

std::string levelServerURL(const std::string& path) { return levelServerAddress() + path; }

void sharingRequestFinished(GameData&, net::HTTPRequest&) {}

void sharingRequestFailed(GameData&, net::HTTPRequest&) {}

}  // namespace editor
