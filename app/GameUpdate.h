#pragma once
// The game update of one tick, after start-up has finished. Its phases come with the game
// loop's own code; until then it only closes the tick's input, so the key queues and the
// contact list start every tick empty.
class GameData;

void runGameUpdate(GameData& gd);
