/*
 * Maps a level file kind to the extension of its stored file.
 */
#include "server/LevelStore.h"

namespace levelserver {

// Every kind other than Archive, which here is only Thumbnail, gets "jpg".
const char* extensionOf(LevelFileKind kind) { return kind == LevelFileKind::Archive ? "zip" : "jpg"; }

}  // namespace levelserver
