#pragma once
// The game update of one tick: its phases and their order are in game/update/GamePhases.h. This
// header is kept for the callers that only run a tick.
#include "game/update/GamePhases.h"
