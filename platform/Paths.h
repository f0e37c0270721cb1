#pragma once
// Where the game keeps its files on Linux.
//
// The game was designed around a desktop OS with an "application support" folder, a
// "Documents" folder and a resource folder inside the application. Here they map to:
//   application support -> $XDG_DATA_HOME (default ~/.local/share)
//   Documents           -> <application support>/qd.games.mac.Rallyvane/Documents/
//   resources           -> <directory of the executable>/Resources/
// Tests point each of them somewhere else with the set...Override functions; an empty
// override goes back to the default.
#include <string>

namespace platform {

// The application-support folder (no trailing slash). The game's own files live in
// "/qd.games.mac.Rallyvane/..." below it.
std::string applicationSupportDir();
// The game's Documents folder (no trailing slash).
std::string documentsDir();
// The folder holding the game's resources (no trailing slash).
std::string resourcesDir();
// The folder of the running executable (no trailing slash); empty when unknown.
std::string executableDir();

void setApplicationSupportDirOverride(const std::string& dir);
void setDocumentsDirOverride(const std::string& dir);
void setResourcesDirOverride(const std::string& dir);

// The name of the game's own folder under application support and in Documents' path.
inline constexpr const char* kBundleFolder = "qd.games.mac.Rallyvane";

}  // namespace platform
