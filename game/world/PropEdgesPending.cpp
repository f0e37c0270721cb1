// PENDING: stands in for the prop fixtures until they are merged; delete on merging.
#include "game/world/PropEdges.h"

void addPropEdges(GameData&, bool) {}
