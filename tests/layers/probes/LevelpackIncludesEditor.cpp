// Must not build: the level archives sit below the editor, whose saves use them.
#include "editor/LevelSave.h"
