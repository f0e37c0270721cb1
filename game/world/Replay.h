#pragma once
// The recorded run: time-stamped tracks in GameData (bike and rider poses, controls,
// sounds, moving props, pick-ups, particles and the unsaved speech bubbles), and the ghost
// track the best run of a level becomes. Frame times are game_frame_count values.
//
// Poses are level-frame metres, (x, y) = (-body.y, body.x), with angles in degrees;
// moving-prop frames keep the body's physics-frame position and its angle in radians.
//
// Every track is bounded: appends beyond its capacity are dropped without a word (a long
// ride would otherwise log on every tick).
#include <cstdint>
#include <string>

#include "game/state/GameData.h"

// When save_ghost_replay is set the recorded poses become the ghost ("Saved %d ghost
// frames"); then every recorded track but the bubbles is emptied.
void resetReplay(GameData& gd);
// Records the bike and rider poses at time t, and the pose of every moving prop in play.
void addReplayFrame(GameData& gd, std::int32_t t);
void addSfxReplayFrame(GameData& gd, std::int32_t t, std::int32_t sfx_id, float volume, bool loop);
void addPickupReplayFrame(GameData& gd, std::int32_t t, std::int32_t prop_uid);
void addControlsReplayFrame(GameData& gd, std::int32_t t, bool accelerate, bool brake, bool left, bool right,
                            bool reset);
void addParticleReplayFrame(GameData& gd, std::int32_t t, GameVec3 position, GameVec3 direction, float life,
                            float speed, float growth_speed, float size, std::int32_t texture_id, std::int32_t type);
void addBubbleReplayFrame(GameData& gd, std::int32_t t, const std::string& s1, const std::string& s2,
                          GamePoint position);

// Time of the last recorded pose; 0 when there is none.
std::int32_t replayLength(const GameData& gd);
// Whether the ghost still runs at t (with no ghost frames: whether t <= 0).
bool isGhostForFrame(const GameData& gd, std::int32_t t);
// The ghost pose for the tick after t, interpolated between the two ghost frames around
// it. False (out untouched) when the ghost has fewer than two frames or has ended. The
// suspension poses of `out` are left as they were.
bool getReplayFrame(const GameData& gd, std::int32_t t, replay_position_frame& out);
// The pose of moving prop `prop_uid` for the tick after t, interpolated between its own
// frames. Before its first frame it stands at that frame. False (out untouched) when it
// has no frame after that tick.
bool getDynamicReplayFrame(const GameData& gd, std::int32_t t, std::int32_t prop_uid, replay_dynamic_frame& out);

// How many frames of a track have frame_time t, and the k-th of them (from 0, in track
// order); when there is none, a record with frame_time -1 (and prop_id 0).
std::int32_t getSfxReplayFrameCount(const GameData& gd, std::int32_t t);
std::int32_t getPickupReplayFrameCount(const GameData& gd, std::int32_t t);
std::int32_t getControlsReplayFrameCount(const GameData& gd, std::int32_t t);
std::int32_t getParticleReplayFrameCount(const GameData& gd, std::int32_t t);
replay_sfx_frame getSfxReplayFrame(const GameData& gd, std::int32_t t, std::int32_t k);
replay_pickup_frame getPickupReplayFrame(const GameData& gd, std::int32_t t, std::int32_t k);
replay_controls_frame getControlsReplayFrame(const GameData& gd, std::int32_t t, std::int32_t k);
replay_particle_frame getParticleReplayFrame(const GameData& gd, std::int32_t t, std::int32_t k);
