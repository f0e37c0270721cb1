#pragma once
// The folders the level world reads and writes: the game's save folder (replays) and the
// resource folder every loader prefixes to its file names. The resource side owns them once
// it exists; until then, and in tests and tools, they come from platform/Paths.
#include <string>

// application support + "/qd.games.mac.Rallyvane/Data/".
std::string worldSavePath();
// The resource folder, ending in "/": resources + "/myResources/" unless set.
std::string worldDataPath();
// Points the resource folder elsewhere; "" goes back to the default.
void setWorldDataPath(const std::string& path);
// What setWorldDataPath last set ("" = the default), to put it back exactly.
const std::string& worldDataPathSetting();
