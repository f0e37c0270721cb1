#pragma once
// The replay file: a recorded run (the replay tracks of GameData) saved so that it can be
// the ghost of the next ride of its level, or be watched again.
//
// Layout, little-endian, inside the save-file envelope of xt/base/DataStream.h:
//   "RVRS", u32 version 36, u32 seed (plain); then scrambled: u32 luid, u32 Np, u32 race
//   time (whole seconds of the finish time, truncated), u32 Ns, Nd, Nk, Nc, Nq; the
//   position (160 bytes), sfx (13), moving-prop (20), pick-up (8), controls (9) and particle
//   (52) frames; then four CRC-32 values (plain). Speech bubbles are not kept.
// Older files hold fewer sections: sfx from version 13, moving props from 14, pick-ups and
// controls from 15, particles from 16; below 13 only luid, Np, race time and positions.
#include <cstdint>
#include <string>

class DataWriter;
class GameData;
class WorldResources;

inline constexpr std::int32_t kReplayFileVersion = 36;

// loadReplay's answers.
inline constexpr std::int32_t kReplayLoaded = 1;
inline constexpr std::int32_t kReplayUnreadable = -1;
inline constexpr std::int32_t kReplayNotAReplay = -2;  // magic differs
inline constexpr std::int32_t kReplayDamaged = -3;     // too new, checksum, or cut short
inline constexpr std::int32_t kReplayOtherLevel = -4;  // stored luid is not actual_luid

// Path of the replay file of a level: the save folder + "level_replay_<luid>.dat", or
// "level_replay_latest.dat" for a negative luid; the save folder is `resources`'.
std::string replayFilePath(const WorldResources& resources, std::int32_t luid);

// Brings the track counts into what the file can hold (positions, moving props, controls
// and particles 10000; sfx and pick-ups 5000) and writes the file image of the current
// tracks into w, scrambled with seed.
void writeReplay(GameData& gd, DataWriter& w, std::uint32_t seed);

// Saves the current tracks to the replay file of luid with a fresh seed. Logs
// "[INFO] Saving replay into <path>"; false (logged) when the file could not be written.
[[nodiscard]] bool saveReplay(GameData& gd, const WorldResources& resources, std::int32_t luid);

// Reads the replay file of luid. With ghost the positions become the ghost track only;
// without, both the ghost and the position track. The other tracks the file holds are
// replaced in both modes and ghost_replay_time becomes the stored race time.
// Answers kReplayLoaded, or a negative code with every track and count left as it was.
std::int32_t loadReplay(GameData& gd, const WorldResources& resources, std::int32_t luid, bool ghost);

// The same from bytes in memory; `path` only names the file in the log line.
std::int32_t loadReplayFromBytes(GameData& gd, const std::uint8_t* bytes, std::int32_t n, bool ghost,
                                 const std::string& path);

// The ghost of the level being loaded: when the level's replay file exists it is read
// into the ghost track (logged "[INFO] Loading replay for <luid> (<path>)") and
// save_ghost_replay is cleared. When there is no file, or the file does not load, every
// replay track is emptied (ghost included), so no earlier level's ghost rides along.
// Answers loadReplay's code, or kReplayUnreadable when there is no file.
std::int32_t loadLevelGhost(GameData& gd, const WorldResources& resources);
