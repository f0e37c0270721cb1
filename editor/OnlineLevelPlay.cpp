// Riding a level fetched from the level server. Sharing is not in the game yet: a card of a
// downloaded level says so in the log rather than doing something half-way.
#include "editor/OnlineLevelPlay.h"

#include "game/state/GameData.h"
#include "game/state/GameLog.h"

void playOnlineLevel(GameData&, std::int32_t id, bool edit) {
  gameLog("[INFO] playOnlineLevel: level %d%s is not fetched: sharing is not in this build", id,
          edit ? " (to edit)" : "");
}
