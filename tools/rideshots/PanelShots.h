#pragma once
// The settings, statistics, key set-up, achievements, leaderboard and about panels and the
// quit question over the ride, one picture each, from example data put into the scratch
// game's GameData.
#include <functional>
#include <string>

class GameData;
class ResourceContext;

void photographPanels(GameData& gd, const std::function<void(const std::string&)>& capture);

// The user levels (twelve own levels), its reshare and code panels, and the level menu's page
// and sharing panel, over the ride, with the card pictures of `context` loaded as the game
// loads them for the list; the screen's state is put back afterwards.
void photographUserLevels(ResourceContext* context, GameData& gd,
                          const std::function<void(const std::string&)>& capture);
