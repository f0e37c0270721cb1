// Must build: the game rules see the world, the state and the platform's core.
#include "game/state/GameData.h"
#include "game/world/Replay.h"
#include "platform/Paths.h"
