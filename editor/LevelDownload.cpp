// Levels fetched from the level server by their code: the download's reply.
#include "editor/Sharing.h"

namespace editor {

void levelDownloadFinished(GameData&, net::HTTPRequest&) {}

void levelDownloadFailed(GameData&, net::HTTPRequest&) {}

}  // namespace editor
