// Must build: the level server opens uploads with the game's own level archives.
#include "levelpack/LevelPassword.h"
#include "levelpack/ZipArchive.h"
