#pragma once
// The values of GameData::game_state: what a tick does and what the overlay draws. A plain
// enum over the field's integer, so stored races and saved preferences keep their numbers.
#include <cstdint>

enum GameState : std::int32_t {
  kStateStartUp = 0,  // the renderer's first tick, before the defaults
  kStateLoading = 1,  // the splash, until the resources are loaded
  kStateMainMenu = 3,
  kStateLevelSelect = 4,
  kStateRiding = 5,
  kStatePaused = 6,
  kStateReplay = 7,
  kStateEditor = 9,
  kStateEditorMenu = 10,  // the editor's level menu
  kStateSharing = 11,     // a level being written and uploaded
  kStateUserLevels = 12,
};
