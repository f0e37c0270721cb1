#pragma once
// Pictures of the level selection in the running shell: rideshots sets example progress
// and lists in its scratch game, draws the screen and hands each frame to `capture`.
#include <functional>
#include <string>

class GameData;
class ResourceContext;

// Writes levelselect-easy.png (the first easy cards with stars, icons, a golden figure and
// a featured tag), levelselect-joker.png (a joker's cover with its share of stars),
// levelselect-unlock.png (the hard row at its contest winners with the unlock star on its
// way) and levelselect-user.png (the extreme row's end: online levels, a long title, the
// "more" card). Leaves game_state and the lists as it found them.
void photographLevelSelect(ResourceContext* context, GameData& gd,
                           const std::function<void(const std::string&)>& capture);
