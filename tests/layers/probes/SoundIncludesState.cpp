// Must not build: the sound knows nothing of the game's state.
#include "game/state/GameData.h"
