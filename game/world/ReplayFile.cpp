/*
 * Saves the GameData replay tracks as a versioned, scrambled save file and reads them back.
 * writeReplay writes the save header, the level id, the counts and race time, then each section in
 * a fixed order, then the trailer. Reading goes parseReplay → ParsedReplay → commitReplay, so the
 * whole file (envelope, luid, announced sizes) is checked before any track changes. The section
 * order, the per-frame field order and the byte sizes below must agree between the writer and the
 * readers. forEachStoredPose is shared by both so that pose order cannot drift.
 */
#include "game/world/ReplayFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "game/state/GameData.h"
#include "game/world/WorldResources.h"
#include "xt/base/DataStream.h"
#include "xt/base/LcgRandom.h"
#include "xt/base/Log.h"

namespace {

// Bytes of one frame of each section as stored.
constexpr std::uint64_t kPositionBytes = 160;
// Each size is the sum of the fields written per frame. Position is a 4-byte time plus 13 poses ×
// 3 floats × 4 = 160. Sfx is time, id and volume plus a one-byte flag = 13. Controls is time plus
// five flags = 9. parseReplay multiplies these by the stored counts, so a field change must change
// them too.
constexpr std::uint64_t kSfxBytes = 13;
constexpr std::uint64_t kDynamicBytes = 20;
constexpr std::uint64_t kPickupBytes = 8;
constexpr std::uint64_t kControlsBytes = 9;
constexpr std::uint64_t kParticleBytes = 52;

// First version holding each section.
constexpr std::int32_t kSfxSince = 13;
// A file below version 13 holds only luid, position count, race time and positions. Each later
// section is read only when the version reaches its constant.
constexpr std::int32_t kDynamicSince = 14;
constexpr std::int32_t kPickupControlsSince = 15;
constexpr std::int32_t kParticleSince = 16;

// The poses a position frame stores, in file order (the two suspensions are not kept).
template <typename Fn>
void forEachStoredPose(replay_position_frame& f, Fn fn) {
  // Thirteen poses of three floats each. The suspension poses are neither read nor written.
  fn(f.bike_body_pos, f.bike_body_angle);
  fn(f.bike_fwheel_pos, f.bike_fwheel_angle);
  fn(f.bike_bwheel_pos, f.bike_bwheel_angle);
  fn(f.driver_body_pos, f.driver_body_angle);
  fn(f.driver_head_pos, f.driver_head_angle);
  fn(f.driver_rarms1_pos, f.driver_rarms1_angle);
  fn(f.driver_rarms2_pos, f.driver_rarms2_angle);
  fn(f.driver_larms1_pos, f.driver_larms1_angle);
  fn(f.driver_larms2_pos, f.driver_larms2_angle);
  fn(f.driver_rlegs1_pos, f.driver_rlegs1_angle);
  fn(f.driver_rlegs2_pos, f.driver_rlegs2_angle);
  fn(f.driver_llegs1_pos, f.driver_llegs1_angle);
  fn(f.driver_llegs2_pos, f.driver_llegs2_angle);
}

// Conversion to unsigned is modular, so the bit pattern is kept: -1 becomes 4294967295.
std::uint32_t u32(std::int32_t v) { return static_cast<std::uint32_t>(v); }

// The finish time in whole seconds, truncated; out-of-range values (a race never lasts
// that long) saturate instead of overflowing the conversion.
std::int32_t wholeSeconds(float t) {
  // NaN fails both comparisons below, so it must be caught first or the cast would be undefined.
  if (std::isnan(t)) return 0;
  if (t >= 2147483647.0f) return 2147483647;
  // INT32_MIN is spelt as -2147483647 - 1 because 2147483648 alone does not fit an int.
  if (t <= -2147483648.0f) return -2147483647 - 1;
  return static_cast<std::int32_t>(t);
}

// A seed in [0, 2147483647] from the engine's process-wide generator (only its low 15 bits
// key the scrambling). Not from the game's draws: a saved replay must not move the sequence
// a ride from a seed repeats.
std::uint32_t drawSeed() { return static_cast<std::uint32_t>(randomInt(0, 0x7fffffff)); }

// A file's tracks, parsed and checked before any of them replaces what the store holds.
struct ParsedReplay {
  std::int32_t version = 0;
  std::int32_t position_count = 0;  // as stored (all were read; the first 10000 kept)
  std::int32_t race_time = 0;
  std::vector<replay_position_frame> positions;
  std::vector<replay_sfx_frame> sfx;
  std::vector<replay_dynamic_frame> dynamics;
  std::vector<replay_pickup_frame> pickups;
  std::vector<replay_controls_frame> controls;
  std::vector<replay_particle_frame> particles;
};

// Reads `count` frames with `read`, keeping the first `capacity`.
template <typename Frame, typename ReadFn>
void readSection(DataReader& r, std::uint32_t count, std::int32_t capacity, std::vector<Frame>& out, ReadFn read) {
  // The reserve is capped by capacity, so a large count cannot make it allocate past what the
  // track keeps.
  out.reserve(std::min<std::uint32_t>(count, static_cast<std::uint32_t>(capacity)));
  for (std::uint32_t i = 0; i < count; ++i) {
    Frame f = read(r);
    // Frames past capacity are still read so that the reader ends at the next section's start.
    // With 12000 positions, 10000 are kept but all 12000 × 160 bytes are consumed.
    if (i < static_cast<std::uint32_t>(capacity)) out.push_back(f);
  }
}

// Answers a kReplay code. On failure `out` may be partly filled; the caller then discards it.
std::int32_t parseReplay(const std::uint8_t* bytes, std::int32_t n, std::int32_t actualLuid, ParsedReplay& out) {
  DataReader r(bytes, n);
  std::int32_t version = 0;
  switch (openSaveFile(r, kReplayFileVersion, &version)) {
    case SaveFileCheck::Ok:
      break;
    case SaveFileCheck::BadMagic:
      return kReplayNotAReplay;
    case SaveFileCheck::TooNew:
    case SaveFileCheck::TooShort:
    case SaveFileCheck::BadChecksum:
      return kReplayDamaged;
  }
  // The version is unsigned in the file: one above 2^31 is too new, not old.
  if (version < 0) return kReplayDamaged;
  out.version = version;

  // The luid is the first scrambled field, so a file from another level is refused before any
  // count is trusted.
  if (r.readI32() != actualLuid) return kReplayOtherLevel;
  const std::uint32_t np = r.readU32();
  out.race_time = r.readI32();
  std::uint32_t ns = 0, nd = 0, nk = 0, nc = 0, nq = 0;
  // A version 14 file reads ns and nd only. nk, nc and nq stay 0, so those sections are neither
  // expected nor read.
  if (version >= kSfxSince) ns = r.readU32();
  if (version >= kDynamicSince) nd = r.readU32();
  if (version >= kPickupControlsSince) {
    nk = r.readU32();
    nc = r.readU32();
  }
  if (version >= kParticleSince) nq = r.readU32();

  // Counts come from the file: refuse one that announces more frames than it holds
  // rather than reading zeros (or looping) past its end.
  const std::uint64_t payload = static_cast<std::uint64_t>(n - kSaveTrailerBytes);
  // The sum is 64-bit, so a count near 2^32 times 160 cannot wrap. Example: version 13 with np = 2
  // and ns = 1 needs the header position plus 320 + 13 = 333 bytes.
  const std::uint64_t needed = static_cast<std::uint64_t>(r.position) + kPositionBytes * np + kSfxBytes * ns +
                               kDynamicBytes * nd + kPickupBytes * nk + kControlsBytes * nc + kParticleBytes * nq;
  if (needed > payload) return kReplayDamaged;

  // After the size check, np is at most n / 160, so it fits an int32.
  out.position_count = static_cast<std::int32_t>(np);
  readSection(r, np, GameData::replay_position_capacity, out.positions, [](DataReader& in) {
    replay_position_frame f;
    f.frame_time = in.readI32();
    forEachStoredPose(f, [&](GamePoint& p, float& angle) {
      p.x = in.readFloat();
      p.y = in.readFloat();
      angle = in.readFloat();
    });
    return f;
  });
  readSection(r, ns, GameData::replay_sfx_capacity, out.sfx, [](DataReader& in) {
    replay_sfx_frame f;
    f.frame_time = in.readI32();
    f.sfx_id = in.readI32();
    f.sfx_volume = in.readFloat();
    f.sfx_loop = in.readBool();
    return f;
  });
  readSection(r, nd, GameData::replay_dynamic_capacity, out.dynamics, [](DataReader& in) {
    replay_dynamic_frame f;
    f.frame_time = in.readI32();
    f.prop_id = in.readI32();
    f.position.x = in.readFloat();
    f.position.y = in.readFloat();
    f.angle = in.readFloat();
    return f;
  });
  readSection(r, nk, GameData::replay_pickup_capacity, out.pickups, [](DataReader& in) {
    replay_pickup_frame f;
    f.frame_time = in.readI32();
    f.prop_id = in.readI32();
    return f;
  });
  readSection(r, nc, GameData::replay_controls_capacity, out.controls, [](DataReader& in) {
    replay_controls_frame f;
    f.frame_time = in.readI32();
    f.acc_down = in.readBool();
    f.brake_down = in.readBool();
    f.left_down = in.readBool();
    f.right_down = in.readBool();
    f.reset_game = in.readBool();
    return f;
  });
  readSection(r, nq, GameData::replay_particle_capacity, out.particles, [](DataReader& in) {
    replay_particle_frame f;
    f.frame_time = in.readI32();
    f.position = {in.readFloat(), in.readFloat(), in.readFloat()};
    f.direction = {in.readFloat(), in.readFloat(), in.readFloat()};
    f.life = in.readFloat();
    f.speed = in.readFloat();
    f.growth_speed = in.readFloat();
    f.size = in.readFloat();
    f.texture_id = in.readI32();
    f.type = in.readI32();
    return f;
  });
  return kReplayLoaded;
}

// Replaces a track with the parsed frames (already at most its capacity).
template <typename Frame, typename ClearFn, typename AppendFn>
void replaceTrack(const std::vector<Frame>& frames, ClearFn clear, AppendFn append) {
  // The track is cleared first so that it ends up holding exactly the file's frames.
  clear();
  for (const Frame& f : frames) append(f);
}

// With ghost set, only the ghost position track and the sections below change; the live position
// track is kept.
void commitReplay(GameData& gd, const ParsedReplay& p, bool ghost) {
  replaceTrack(
      p.positions, [&] { gd.replay_ghost_position_clear(); },
      [&](const replay_position_frame& f) { gd.replay_ghost_position_append(f); });
  if (!ghost) {
    replaceTrack(
        p.positions, [&] { gd.replay_position_clear(); },
        [&](const replay_position_frame& f) { gd.replay_position_append(f); });
  }
  gd.setGhost_replay_time(p.race_time);
  // Sections the file's version lacks are not cleared. An older file leaves the current sfx,
  // moving-prop, pick-up, controls or particle tracks as they were.
  if (p.version >= kSfxSince) {
    replaceTrack(
        p.sfx, [&] { gd.replay_sfx_clear(); }, [&](const replay_sfx_frame& f) { gd.replay_sfx_append(f); });
  }
  if (p.version >= kDynamicSince) {
    replaceTrack(
        p.dynamics, [&] { gd.replay_dynamic_clear(); },
        [&](const replay_dynamic_frame& f) { gd.replay_dynamic_append(f); });
  }
  if (p.version >= kPickupControlsSince) {
    replaceTrack(
        p.pickups, [&] { gd.replay_pickup_clear(); },
        [&](const replay_pickup_frame& f) { gd.replay_pickup_append(f); });
    replaceTrack(
        p.controls, [&] { gd.replay_controls_clear(); },
        [&](const replay_controls_frame& f) { gd.replay_controls_append(f); });
  }
  if (p.version >= kParticleSince) {
    replaceTrack(
        p.particles, [&] { gd.replay_particle_clear(); },
        [&](const replay_particle_frame& f) { gd.replay_particle_append(f); });
  }
}

}  // namespace

std::string replayFilePath(const WorldResources& resources, std::int32_t luid) {
  // The longest name is "level_replay_" plus an 11-character luid plus ".dat", well within 48
  // bytes.
  char name[48];
  if (luid >= 0) {
    std::snprintf(name, sizeof name, "level_replay_%d.dat", luid);
  } else {
    std::snprintf(name, sizeof name, "level_replay_latest.dat");
  }
  return resources.savePath() + name;
}

void writeReplay(GameData& gd, DataWriter& w, std::uint32_t seed) {
  // The file never holds more than the tracks can take back.
  gd.setReplay_position_frames_count(gd.replay_position_size());
  gd.setReplay_dynamic_frames_count(gd.replay_dynamic_size());
  gd.setReplay_controls_frames_count(gd.replay_controls_size());
  gd.setReplay_particle_frames_count(gd.replay_particle_size());
  gd.setReplay_sfx_frames_count(gd.replay_sfx_size());
  gd.setReplay_pickup_frames_count(gd.replay_pickup_size());

  const std::int32_t np = gd.replay_position_size();
  const std::int32_t ns = gd.replay_sfx_size();
  const std::int32_t nd = gd.replay_dynamic_size();
  const std::int32_t nk = gd.replay_pickup_size();
  const std::int32_t nc = gd.replay_controls_size();
  const std::int32_t nq = gd.replay_particle_size();

  writeSaveHeader(w, kReplayFileVersion, seed);
  w.writeI32(u32(gd.actual_luid()));
  w.writeI32(u32(np));
  w.writeI32(u32(wholeSeconds(gd.race_finished_time())));
  // The five counts go out as sfx, moving props, pick-ups, controls, particles, the order
  // parseReplay reads them.
  for (std::int32_t count : {ns, nd, nk, nc, nq}) w.writeI32(u32(count));

  for (std::int32_t i = 0; i < np; ++i) {
    // This is a copy because forEachStoredPose takes mutable references.
    replay_position_frame f = *gd.replay_position_at(i);
    w.writeI32(u32(f.frame_time));
    forEachStoredPose(f, [&](GamePoint& p, float& angle) {
      w.writeFloat(p.x);
      w.writeFloat(p.y);
      w.writeFloat(angle);
    });
  }
  for (std::int32_t i = 0; i < ns; ++i) {
    const replay_sfx_frame& f = *gd.replay_sfx_at(i);
    w.writeI32(u32(f.frame_time));
    w.writeI32(u32(f.sfx_id));
    w.writeFloat(f.sfx_volume);
    w.writeBool(f.sfx_loop ? 1 : 0);
  }
  for (std::int32_t i = 0; i < nd; ++i) {
    const replay_dynamic_frame& f = *gd.replay_dynamic_at(i);
    w.writeI32(u32(f.frame_time));
    w.writeI32(u32(f.prop_id));
    w.writeFloat(f.position.x);
    w.writeFloat(f.position.y);
    w.writeFloat(f.angle);
  }
  for (std::int32_t i = 0; i < nk; ++i) {
    const replay_pickup_frame& f = *gd.replay_pickup_at(i);
    w.writeI32(u32(f.frame_time));
    w.writeI32(u32(f.prop_id));
  }
  for (std::int32_t i = 0; i < nc; ++i) {
    const replay_controls_frame& f = *gd.replay_controls_at(i);
    w.writeI32(u32(f.frame_time));
    // The flags go out in the same order the reader assigns them.
    for (bool b : {f.acc_down, f.brake_down, f.left_down, f.right_down, f.reset_game}) w.writeBool(b ? 1 : 0);
  }
  for (std::int32_t i = 0; i < nq; ++i) {
    const replay_particle_frame& f = *gd.replay_particle_at(i);
    w.writeI32(u32(f.frame_time));
    for (float v : {f.position.x, f.position.y, f.position.z, f.direction.x, f.direction.y, f.direction.z, f.life,
                    f.speed, f.growth_speed, f.size})
      w.writeFloat(v);
    w.writeI32(u32(f.texture_id));
    w.writeI32(u32(f.type));
  }
  writeSaveTrailer(w);
}

bool saveReplay(GameData& gd, const WorldResources& resources, std::int32_t luid) {
  const std::string path = replayFilePath(resources, luid);
  gameLog("[INFO] Saving replay into %s", path.c_str());
  DataWriter w;
  writeReplay(gd, w, drawSeed());
  std::error_code ec;
  // A failure here is not reported by itself; it shows up as saveFile failing below.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  // The saved luid and the save counter advance before the write, so they change even when false
  // is returned.
  gd.setReplay_saved_luid(luid);
  gd.setReplays_saved(gd.replays_saved() + 1);
  if (!w.saveFile(path.c_str())) {
    gameLog("[ERROR] could not write replay file %s", path.c_str());
    return false;
  }
  return true;
}

std::int32_t loadReplayFromBytes(GameData& gd, const std::uint8_t* bytes, std::int32_t n, bool ghost,
                                 const std::string& path) {
  ParsedReplay parsed;
  // Parsing fills a local ParsedReplay, so a refused file leaves every track and count in GameData
  // as it was.
  const std::int32_t result = parseReplay(bytes, n, gd.actual_luid(), parsed);
  if (result != kReplayLoaded) return result;
  commitReplay(gd, parsed, ghost);
  gameLog("[INFO] Replay loaded from %s OK. (%d frames).", path.c_str(),
          std::min(parsed.position_count, GameData::replay_position_capacity));
  return kReplayLoaded;
}

std::int32_t loadReplay(GameData& gd, const WorldResources& resources, std::int32_t luid, bool ghost) {
  const std::string path = replayFilePath(resources, luid);
  DataReader file(path.c_str());
  if (!file.ok) return kReplayUnreadable;
  return loadReplayFromBytes(gd, file.data, file.size, ghost, path);
}

std::int32_t loadLevelGhost(GameData& gd, const WorldResources& resources) {
  const std::string path = replayFilePath(resources, gd.actual_luid());
  std::int32_t result = kReplayUnreadable;
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) {
    gameLog("[INFO] Loading replay for %d (%s)", gd.actual_luid(), path.c_str());
    result = loadReplay(gd, resources, gd.actual_luid(), true);
    // The flag is cleared whenever the file exists, whether or not it loaded.
    gd.setSave_ghost_replay(false);
  }
  // This also covers no file at all, since result starts as kReplayUnreadable.
  if (result != kReplayLoaded) {
    // A damaged or foreign file counts as no file: the previous level's ghost must not
    // ride in this one.
    gd.replay_ghost_position_clear();
    gd.replay_position_clear();
    gd.replay_controls_clear();
    gd.replay_sfx_clear();
    gd.replay_dynamic_clear();
    gd.replay_pickup_clear();
    gd.replay_particle_clear();
  }
  return result;
}
