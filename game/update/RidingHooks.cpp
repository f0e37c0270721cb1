// Riding phases still to come: each stays a no-op until its own file defines it (and the
// empty body here is deleted).
#include "game/update/RidingPhases.h"
