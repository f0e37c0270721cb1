#pragma once
// The phases of one game tick, in the order runGameUpdate calls them, and the cases of the
// switch on game_state. Every phase is a free function over GameData and the tick's shared
// values; none keeps state of its own between ticks.
//
// runGameUpdate tests each phase's run condition (noted beside it) before calling it, so a
// phase may take its condition as given; a phase noted "always" is called every tick and
// tests whatever finer conditions it has itself.
#include <cstdint>
#include <functional>
#include <vector>

#include "game/update/UpdateServices.h"

class GameData;

// Values computed once at the top of a tick and shared by its phases, and the seams the
// phases reach the rest of the game through.
struct GameTick {
  // The layers above the update, as the shell fills them in (null members stand for the
  // versions that do nothing).
  UpdateServices services;

  // screen_max_x and screen_max_y as floats, and the interface scale screen_max_y / 768.
  float screenMaxX = 0.0f;
  float screenMaxY = 0.0f;
  float uiScale = 1.0f;

  // Set by the touch emulation: a touch began in this tick, the held touch ended in it.
  bool touchBegan = false;
  bool touchEnded = false;

  // When set, runGameUpdate appends the name (a string literal) of every phase, case and
  // touch handler it calls, in calling order.
  std::vector<const char*>* trace = nullptr;
  // When set, runGameUpdate calls this just before each of those, with the same name: a
  // harness or a test can look at, or stand in for, what a phase is about to do.
  std::function<void(const char* name, GameData& gd)> beforePhase;
};

// The editor camera raised to the lowest height of its zoom level: the camera pan, the
// edge scrolling of a drag and a zoom step all stop there.
float lowestEditorCameraHeight(const GameData& gd);
void keepEditorCameraAboveLowest(GameData& gd);

// Fills the shared values of a new tick from the screen fields.
void beginGameTick(const GameData& gd, GameTick& tick);

// One tick after start-up has finished (the gate is the caller's: OpenGLRenderer::updateGame
// returns before calling this until the resources are loaded).
void runGameUpdate(GameData& gd, GameTick& tick);

// ---- The phases, in tick order ----
// 1 (always): the game clocks.
void advanceGameClocks(GameData& gd, GameTick& tick);
// 2 (always): the latched mouse becomes the one emulated touch; calls handleTouchBegan.
void emulateTouchFromMouse(GameData& gd, GameTick& tick);
// 3 (state 9): the level editor's camera follows a mouse drag.
void panEditorCamera(GameData& gd, GameTick& tick);
// 4 (always): handleTouchMoved while a drag is held, handleTouchEnded when the touch ended.
void dispatchTouchMovedEnded(GameData& gd, GameTick& tick);
// 5 (always; the finished-race, new-key, level-code and level-name tests are its own).
void handleStartAndTextKeys(GameData& gd, GameTick& tick);
// 6 (state 5, controls_enabled, not camera_mode).
void applyRidingKeys(GameData& gd, GameTick& tick);
// 7 (key_down_count > 0).
void handleHotKeys(GameData& gd, GameTick& tick);
// 8 (state 3, configuration_on, configuration_capture_key != 0, key_down_count > 0).
void captureConfiguredKey(GameData& gd, GameTick& tick);
// 9 (state 9, le_selected_element >= 0, was_key_down, key_down_count > 0).
void handleEditorDeleteKey(GameData& gd, GameTick& tick);
// 10 (always): the rolling finish, the queues cleared, a released touch forgotten.
void finishInputTick(GameData& gd, GameTick& tick);
// 11 (always).
void updateDashboardAndPushCamera(GameData& gd, GameTick& tick);
// 12, 13 (states 5, 6, 7, 9, 10).
void emitElementParticles(GameData& gd, GameTick& tick);
void emitBikeParticles(GameData& gd, GameTick& tick);
// 14 (states 3, 5, 6, 7, 9, 10): updateParticles of the world, called directly.
// 15 (always; its steps test their own states).
void updateMenuTimersAndMusic(GameData& gd, GameTick& tick);
// 16 (always).
void updateRaceTimers(GameData& gd, GameTick& tick);
// 17 (state 5).
void trackAirTimeAndFlips(GameData& gd, GameTick& tick);
// 18 (states 3, 5, 6, 7, 9, 10, 12).
void updateCamera(GameData& gd, GameTick& tick);
// 19 (states 5, 6, 7, 9, 10, 11).
void updateCheckpointsAndCounters(GameData& gd, GameTick& tick);
// 20: the case of the current game_state (read afresh), see below.
void runStateCase(GameData& gd, GameTick& tick);
// 21 (always).
void runFades(GameData& gd, GameTick& tick);
// 22 (always): culling and contact clearing, unless shutting down.
void closeGameTick(GameData& gd, GameTick& tick);

// ---- The cases of the switch (states 6, 8 and 10 and anything outside 3..12 have none) ----
void slideDifficultyButtons(GameData& gd, GameTick& tick);  // state 3
void animateLevelList(GameData& gd, GameTick& tick);        // state 4
void updateRidingTick(GameData& gd, GameTick& tick);        // state 5
void playReplayTick(GameData& gd, GameTick& tick);          // state 7
void addEditorTime(GameData& gd, GameTick& tick);           // state 9
void shareLevelTick(GameData& gd, GameTick& tick);          // state 11
void slideUserLevelLists(GameData& gd, GameTick& tick);     // state 12

// ---- The touch handlers the touch emulation calls ----
// The touch is in menu_touch_start_x/_y (began), menu_touch_prev_x/_y (moved) and
// menu_touch_end_x/_y (ended).
void handleTouchBegan(GameData& gd, GameTick& tick);
void handleTouchMoved(GameData& gd, GameTick& tick);
void handleTouchEnded(GameData& gd, GameTick& tick);
