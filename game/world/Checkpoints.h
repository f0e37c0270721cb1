#pragma once
// Checkpoints: one record per gate prop (element types 11 and 58) of the active level, in
// GameData's `checkpoints` table (at most 200, `checkpoint_count` in use), ordered from
// left to right once the level is read. The riding tick checks them as the bike passes,
// a restart goes back to the last checked one, and the time at each is kept per
// checkpoint mode (`player_checkpoints` 0 and 1; mode 2 rides without checkpoints) in
// `checkpoint_times_queue`, 50 per mode.
//
// Every record also carries an end point: where a line down from the gate meets the
// level's solid props, so the gate's pole is drawn down to the ground.
#include <cstdint>

#include "game/state/GameData.h"

// A checkpoint's animation runs from 0 to this frame once it is checked, then holds.
inline constexpr std::int32_t kCheckpointLastAnimFrame = 14;
// `end_point_distance` of a gate whose line meets nothing.
inline constexpr float kCheckpointNoHitDistance = 100.0f;
// `end_point_distance` of a record whose end point was never computed.
inline constexpr float kCheckpointUnsetDistance = 2147483648.0f;

// Appends a gate at (x, y) (level frame, metres) with its angle in degrees, the uid of its
// element and its element type. False (logged, nothing added) when the table is full.
bool addCheckpoint(GameData& gd, float x, float y, float angle, std::int32_t propId, std::int32_t type);
// Removes the first record of that prop; later records move down one place. False when
// no record has it.
bool removeCheckpointByPropId(GameData& gd, std::int32_t propId);
// Record i by value; an empty record outside the records in use.
checkpoint getCheckpoint(const GameData& gd, std::int32_t index);
// Replaces record i; false (nothing changed) outside the records in use.
bool setCheckpoint(GameData& gd, std::int32_t index, const checkpoint& record);
// The first record of that prop and its index; an empty record and index -1 when none.
checkpoint getCheckpointByPropUid(const GameData& gd, std::int32_t uid, std::int32_t* index);
// Unchecks every gate, then empties the table; no gate is the last checked one.
void clearCheckpoints(GameData& gd);
// Every gate unchecked with its animation back at 0, its time of the current mode
// cleared (not in mode 2), and no gate the last checked one.
void uncheckCheckpoints(GameData& gd);
// Sorts the records by x, left to right; gates at the same x keep their order.
void orderCheckpoints(GameData& gd);
// One tick of the checked gates' animation.
void updateCheckpoints(GameData& gd);
bool isCheckpointCheckedByPropUid(const GameData& gd, std::int32_t uid);
// Animation frame of the first record of that prop; 0 when none.
std::int32_t getCheckpointFrameByPropUid(const GameData& gd, std::int32_t uid);

// The current mode's time at checkpoint i, in milliseconds. In mode 2 (or any mode
// without times) and outside the 50 kept per mode a write does nothing and a read gives 0.
void addCheckpointTimeToQueue(GameData& gd, std::int32_t index, std::int32_t milliseconds);
std::int32_t getCheckpointTimeFromQueue(const GameData& gd, std::int32_t index);
// Stores the current mode's times in the level's progress record (as many as the record
// says the level has, at most 50); nothing in mode 2.
void flushCheckpointTimesQueue(GameData& gd);

// Recomputes every gate's end point against the outlines of the level's solid props:
// the visible ones, or all of them when `allElements` is set.
void recalculateCheckpointsEndPoints(GameData& gd, bool allElements);
