#pragma once
// The game update of one tick: its phases and their order are in app/GamePhases.h. This
// header is kept for the callers that only run a tick.
#include "app/GamePhases.h"
