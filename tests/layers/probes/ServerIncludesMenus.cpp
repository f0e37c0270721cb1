// Must not build: the level server links no pointer handler of the game.
#include "menus/TouchBlocks.h"
