#pragma once
// Riding a level from the level server by its id (the number its level code stands for).
#include <cstdint>

#include "sharing/LevelDownload.h"

class GameData;
struct WorldServices;

// Rides shared level `id` or, with `edit`, copies it into a free save slot and opens it in
// the editor. A level already on disk is used as it is; otherwise its archive is fetched
// into "downloaded/<id>/" behind the "Downloading Level" wait box, and the reply
// (LevelDownload) registers and rides it; `route` says where a fetch goes and who hears
// its reply (the game's own by default).
void playOnlineLevel(GameData& gd, const WorldServices& world, std::int32_t id, bool edit,
                     const sharing::LevelDownloadRoute& route = {});
