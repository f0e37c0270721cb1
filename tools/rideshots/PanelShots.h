#pragma once
// The settings, statistics, key set-up, achievements and leaderboard panels over the ride,
// one picture each, from example data put into the scratch game's GameData.
#include <functional>
#include <string>

class GameData;

void photographPanels(GameData& gd, const std::function<void(const std::string&)>& capture);
