#pragma once
// What the settings panel's pointer blocks (SettingsTouches.cpp) tell and open: the channel of
// a volume slider's preview loop (kept in GameData), and the link buttons' addresses.
#include <cstdint>
#include <string>

class GameData;

// The looping preview of the effects or crowd slider while it is held; 0 when none plays.
std::int32_t settingsPreviewChannel(const GameData& gd);

// The address link button `link` (1..3, top to bottom) opens; "" for any other number.
//
// This is the one place the addresses live. The game opens its own pages, shipped in the
// resource folder's "pages/" (written there from assets/pages by the resource generator):
//   1  readme.html   the game: riding, keys, where progress and levels are kept
//   2  credits.html  who and what made the game
//   3  levels.html   building, test-riding and sharing your own levels
std::string settingsLinkAddress(std::int32_t link);
