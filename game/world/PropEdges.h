#pragma once
// PENDING: the prop fixtures (another branch) provide this; remove this file on merging.
#include "game/state/GameData.h"

void addPropEdges(GameData& gd, bool withDynamic);
