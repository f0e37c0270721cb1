#pragma once
// The settings, statistics, key set-up, achievements, leaderboard and about panels and the
// quit question over the ride, one picture each, from example data put into the scratch
// game's GameData.
#include <functional>
#include <string>

class GameData;
class ResourceContext;

void photographPanels(GameData& gd, const std::function<void(const std::string&)>& capture);

// The user levels (twelve own levels, every other one shared with a thumbnail, and a level
// fetched by its code with one), its reshare and code panels, and the level menu's page
// and sharing panel, over the ride, with the card pictures of `context` loaded as the game
// loads them for the list; the screen's state is put back afterwards. `photograph` writes
// the frame of the ride as it stands, without the overlay, as a thumbnail to a path.
void photographUserLevels(ResourceContext* context, GameData& gd,
                          const std::function<void(const std::string&)>& capture,
                          const std::function<bool(const std::string&)>& photograph);
