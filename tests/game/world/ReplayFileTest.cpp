// The replay file: its exact bytes, the reader's answers, and that a refused file changes
// nothing.
#include "game/world/ReplayFile.h"
#include "game/world/WorldServices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "tests/game/state/TestSupport.h"
#include "xt/base/DataStream.h"
#include "xt/base/LcgRandom.h"

namespace {

// Starting values for the four trailer checksums. Each CRC-32 runs over the same bytes from its
// own start value.
constexpr std::uint32_t kCrcSeeds[4] = {0x5A1C3E77u, 0x2B94D0C6u, 0x71E8A53Fu, 0x0C6F19B2u};

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  // The top byte is cast before shifting so the shift by 24 is done unsigned. Example: bytes 24 00
  // 00 00 read as 36.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

void putLe32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  // Lowest byte first. The four bytes at the given offset must already exist.
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The file's body descrambled with the key stream as the format defines it, written out
// here independently of the byte stream's own code.
std::vector<std::uint8_t> descrambled(const std::vector<std::uint8_t>& file) {
  // Bytes 0 to 11 (magic, version, seed) and the 16-byte trailer are kept as stored. Only the body
  // between them is XORed, so applying this twice gives back the input.
  std::vector<std::uint8_t> out = file;
  // The key stream starts from the low 15 bits of the stored seed. Each body byte steps the state
  // once and XORs in bits 16 to 23 of it, mixed with 26.
  std::uint32_t state = le32(file, 8) & 0x7fffu;
  for (std::size_t i = 12; i + 16 < file.size() + 0; ++i) {
    state = state * 22695477u + 1u;
    out[i] ^= static_cast<std::uint8_t>(((state >> 16) ^ 26u) & 0xFFu);
  }
  return out;
}

// Recomputes the four checksums after a test has edited the bytes before them.
void resealTrailer(std::vector<std::uint8_t>& file) {
  // n is where the trailer starts. Each checksum covers bytes 0 to n-1, so an edit made without
  // resealing makes the file fail its check.
  const std::size_t n = file.size() - 16;
  for (int k = 0; k < 4; ++k) {
    std::uint32_t crc = kCrcSeeds[k];
    crc32Update(file.data(), static_cast<std::uint32_t>(n), &crc);
    putLe32(file, n + 4 * k, crc);
  }
}

// Writes a body field in place: descramble, patch, scramble again, reseal.
void patchBody32(std::vector<std::uint8_t>& file, std::size_t at, std::uint32_t value) {
  // Scrambling is an XOR, so file ^ plain recovers each position's key byte. Reusing those bytes
  // after the patch scrambles the new value as the writer would, without touching the seed.
  std::vector<std::uint8_t> plain = descrambled(file);
  std::vector<std::uint8_t> key(file.size());
  for (std::size_t i = 0; i < file.size(); ++i) key[i] = file[i] ^ plain[i];
  putLe32(plain, at, value);
  for (std::size_t i = 12; i + 16 < file.size(); ++i) file[i] = plain[i] ^ key[i];
  resealTrailer(file);
}

// Time shifts the body x and angle so that frames differ. Example: t 3 gives x 4.5 and angle 15.
replay_position_frame positionFrame(std::int32_t t) {
  replay_position_frame f;
  f.frame_time = t;
  f.bike_body_pos = {1.5f + t, -2.0f};
  f.bike_body_angle = 12.0f + t;
  f.bike_fwheel_pos = {3.0f, 4.0f};
  f.bike_bwheel_angle = -90.0f;
  f.driver_head_pos = {0.25f, 0.5f};
  f.driver_llegs2_pos = {7.0f, 8.0f};
  f.driver_llegs2_angle = 179.0f;
  return f;
}

// A small recorded run with every kind of frame.
void recordRun(GameData& gd) {
  // Level 7, 12.9 s, and the counts the layout test reads back from the header: 2 positions, 1
  // sound, 3 moving props, 1 pick-up, 2 controls frames, 1 particle.
  gd.setActual_luid(7);
  gd.setRace_finished_time(12.9f);
  for (int t : {0, 3}) gd.replay_position_append(positionFrame(t));
  gd.replay_sfx_append({2, 14, 0.75f, true});
  for (int i = 0; i < 3; ++i) gd.replay_dynamic_append({i, 40 + i, {1.0f * i, -0.5f}, 0.25f * i});
  gd.replay_pickup_append({3, 41});
  gd.replay_controls_append({0, true, false, true, false, false});
  gd.replay_controls_append({1, false, true, false, true, true});
  replay_particle_frame p;
  p.frame_time = 2;
  p.position = {1, 2, 3};
  p.direction = {-1, 0, 1};
  p.life = 0.5f;
  p.speed = 2.0f;
  p.growth_speed = 0.1f;
  p.size = 3.0f;
  p.texture_id = 9;
  p.type = 2;
  gd.replay_particle_append(p);
}

// Every replay track plus the ghost time. The defaulted == lets a test show in one check that a
// load changed nothing.
struct TrackSnapshot {
  std::vector<replay_position_frame> position, ghost;
  std::vector<replay_sfx_frame> sfx;
  std::vector<replay_dynamic_frame> dynamic;
  std::vector<replay_pickup_frame> pickup;
  std::vector<replay_controls_frame> controls;
  std::vector<replay_particle_frame> particle;
  std::int32_t ghost_time = 0;
  bool operator==(const TrackSnapshot&) const = default;
};

template <typename T, typename SizeFn, typename AtFn>
std::vector<T> copyTrack(SizeFn size, AtFn at) {
  std::vector<T> v;
  // size() is evaluated on each pass, and at(i) must return a frame for every index below it.
  for (std::int32_t i = 0; i < size(); ++i) v.push_back(*at(i));
  return v;
}

TrackSnapshot snapshot(GameData& gd) {
  TrackSnapshot s;
  s.position = copyTrack<replay_position_frame>([&] { return gd.replay_position_size(); },
                                                [&](int i) { return gd.replay_position_at(i); });
  s.ghost = copyTrack<replay_position_frame>([&] { return gd.replay_ghost_position_size(); },
                                             [&](int i) { return gd.replay_ghost_position_at(i); });
  s.sfx = copyTrack<replay_sfx_frame>([&] { return gd.replay_sfx_size(); }, [&](int i) { return gd.replay_sfx_at(i); });
  s.dynamic = copyTrack<replay_dynamic_frame>([&] { return gd.replay_dynamic_size(); },
                                              [&](int i) { return gd.replay_dynamic_at(i); });
  s.pickup = copyTrack<replay_pickup_frame>([&] { return gd.replay_pickup_size(); },
                                            [&](int i) { return gd.replay_pickup_at(i); });
  s.controls = copyTrack<replay_controls_frame>([&] { return gd.replay_controls_size(); },
                                                [&](int i) { return gd.replay_controls_at(i); });
  s.particle = copyTrack<replay_particle_frame>([&] { return gd.replay_particle_size(); },
                                                [&](int i) { return gd.replay_particle_at(i); });
  s.ghost_time = gd.ghost_replay_time();
  return s;
}

// Position frames read back lose the two suspension poses, which the file does not keep.
replay_position_frame withoutSuspension(replay_position_frame f) {
  // Clears both suspension positions and angles so a recorded frame compares equal to one read
  // back.
  f.bike_fsusp_pos = f.bike_bsusp_pos = {};
  f.bike_fsusp_angle = f.bike_bsusp_angle = 0.0f;
  return f;
}

class ReplayFileTest : public ::testing::Test {
 protected:
  // Each test starts with a fixed game random source. The seed test swaps in a counting source to
  // prove it is never called.
  void SetUp() override { gd->setRandomSource(scriptedDraws({0x12345678u, 0x0badf00du})); }

  std::vector<std::uint8_t> savedBytes(std::int32_t luid) {
    // A failed save is reported but the method still goes on to read the file.
    EXPECT_TRUE(saveReplay(*gd, services.resources(), luid));
    return readBytes(replayFilePath(services.resources(), luid));
  }

  // Declared first, so the temporary folders outlive the store and the services that use them.
  // resources comes before services, which keeps a pointer to it.
  TempFolders folders;
  WorldResources resources;
  WorldServices services{nullptr, &resources};
  std::unique_ptr<GameData> gd = newStore();
};

TEST_F(ReplayFileTest, PathsLiveInTheSaveFolder) {
  EXPECT_EQ(replayFilePath(services.resources(), 12),
            folders.root + "/support/qd.games.mac.Rallyvane/Data/level_replay_12.dat");
  // luid -1 maps to the "latest" file name instead of a number.
  EXPECT_EQ(replayFilePath(services.resources(), -1),
            folders.root + "/support/qd.games.mac.Rallyvane/Data/level_replay_latest.dat");
}

// A progress reset takes the ghosts with it: it deletes where the replays are saved.
TEST_F(ReplayFileTest, ProgressResetDeletesTheSavedReplays) {
  recordRun(*gd);
  gd->unlockLevel(7);
  ASSERT_TRUE(saveReplay(*gd, services.resources(), 7));
  ASSERT_TRUE(std::filesystem::exists(replayFilePath(services.resources(), 7)));
  gd->resetLevelInfos();
  EXPECT_FALSE(std::filesystem::exists(replayFilePath(services.resources(), 7)));
}

TEST_F(ReplayFileTest, BytesFollowTheLayout) {
  recordRun(*gd);
  LogCapture log;
  const std::vector<std::uint8_t> file = savedBytes(7);
  EXPECT_TRUE(log.contains("[INFO] Saving replay into " + replayFilePath(services.resources(), 7)));

  // 44-byte header, 160 per position, 13 per sound, 20 per moving prop, 8 per pick-up, 9 per
  // controls frame, 52 per particle, 16 of trailer. Here 44 + 320 + 13 + 60 + 8 + 18 + 52 + 16 =
  // 531.
  ASSERT_EQ(file.size(), 44u + 160 * 2 + 13 * 1 + 20 * 3 + 8 * 1 + 9 * 2 + 52 * 1 + 16);
  EXPECT_EQ(0, std::memcmp(file.data(), "RVRS", 4));
  // Bytes 4 to 7 hold the format version, 36 for files written by saveReplay.
  EXPECT_EQ(le32(file, 4), 36u);
  const std::uint32_t seed = le32(file, 8);
  // The seed stays within the non-negative 31-bit range.
  EXPECT_LE(seed, 2147483647u);

  const std::vector<std::uint8_t> plain = descrambled(file);
  EXPECT_EQ(le32(plain, 12), 7u);   // luid
  EXPECT_EQ(le32(plain, 16), 2u);   // Np
  EXPECT_EQ(le32(plain, 20), 12u);  // 12.9 s truncated
  EXPECT_EQ(le32(plain, 24), 1u);   // Ns
  EXPECT_EQ(le32(plain, 28), 3u);   // Nd
  EXPECT_EQ(le32(plain, 32), 1u);   // Nk
  EXPECT_EQ(le32(plain, 36), 2u);   // Nc
  EXPECT_EQ(le32(plain, 40), 1u);   // Nq
  // First position frame: time, then bike body x, y, angle; the front wheel follows.
  EXPECT_EQ(le32(plain, 44), 0u);
  float x;
  std::memcpy(&x, &plain[48], 4);
  EXPECT_EQ(x, 1.5f);
  std::memcpy(&x, &plain[56], 4);
  EXPECT_EQ(x, 12.0f);
  std::memcpy(&x, &plain[60], 4);
  EXPECT_EQ(x, 3.0f);
  // The last pose of the frame is the left lower leg (no suspensions stored).
  std::memcpy(&x, &plain[44 + 160 - 4], 4);
  EXPECT_EQ(x, 179.0f);
  // The sfx frame: time, id, volume, loop byte.
  const std::size_t sfx = 44 + 320;
  EXPECT_EQ(le32(plain, sfx), 2u);
  EXPECT_EQ(le32(plain, sfx + 4), 14u);
  EXPECT_EQ(plain[sfx + 12], 1);
  // The controls frames come after moving props and pick-ups: 9 bytes each.
  const std::size_t controls = sfx + 13 + 60 + 8;
  EXPECT_EQ(le32(plain, controls + 9), 1u);
  EXPECT_EQ(std::vector<std::uint8_t>(plain.begin() + controls + 13, plain.begin() + controls + 18),
            (std::vector<std::uint8_t>{0, 1, 0, 1, 1}));

  // The trailer: four CRC-32s over everything before it, as stored.
  const std::size_t n = file.size() - 16;
  for (int k = 0; k < 4; ++k) {
    std::uint32_t crc = kCrcSeeds[k];
    EXPECT_EQ(le32(file, n + 4 * k), crc32Update(file.data(), static_cast<std::uint32_t>(n), &crc)) << k;
  }
}

TEST_F(ReplayFileTest, RoundTripRestoresEveryTrack) {
  recordRun(*gd);
  ASSERT_TRUE(saveReplay(*gd, services.resources(), 7));
  TrackSnapshot recorded = snapshot(*gd);
  // The expectation drops suspensions because the file never stores them.
  for (auto& f : recorded.position) f = withoutSuspension(f);

  auto loaded = newStore();
  // The loading store must be on the file's level. A different luid is refused as another level.
  loaded->setActual_luid(7);
  LogCapture log;
  ASSERT_EQ(loadReplay(*loaded, services.resources(), 7, false), kReplayLoaded);
  EXPECT_TRUE(
      log.contains("[INFO] Replay loaded from " + replayFilePath(services.resources(), 7) + " OK. (2 frames)."));
  TrackSnapshot got = snapshot(*loaded);
  EXPECT_EQ(got.position, recorded.position);
  // A normal load fills the position and ghost tracks with the same frames. ghost_time is the 12
  // from the whole-second time field.
  EXPECT_EQ(got.ghost, recorded.position);
  EXPECT_EQ(got.sfx, recorded.sfx);
  EXPECT_EQ(got.dynamic, recorded.dynamic);
  EXPECT_EQ(got.pickup, recorded.pickup);
  EXPECT_EQ(got.controls, recorded.controls);
  EXPECT_EQ(got.particle, recorded.particle);
  EXPECT_EQ(got.ghost_time, 12);

  // As a ghost the positions go to the ghost track only.
  auto ghost = newStore();
  ghost->setActual_luid(7);
  ghost->replay_position_append(positionFrame(99));
  // Loaded as a ghost, the store keeps its existing position track (one frame at 99) while the
  // ghost and event tracks are filled.
  ASSERT_EQ(loadReplay(*ghost, services.resources(), 7, true), kReplayLoaded);
  ASSERT_EQ(ghost->replay_position_size(), 1);
  EXPECT_EQ(ghost->replay_position_at(0)->frame_time, 99);
  EXPECT_EQ(snapshot(*ghost).ghost, recorded.position);
  EXPECT_EQ(snapshot(*ghost).controls, recorded.controls);
}

TEST_F(ReplayFileTest, TwoSavesOfOneRunDifferInBytesAndLoadAlike) {
  recordRun(*gd);
  // The seed comes from the process-wide generator, so two states give two seeds and, through the
  // key stream, different body bytes, yet the loaded tracks match.
  setRandomGlobalState(100);
  const std::vector<std::uint8_t> first = savedBytes(7);
  setRandomGlobalState(2000);
  const std::vector<std::uint8_t> second = savedBytes(7);
  ASSERT_EQ(first.size(), second.size());
  EXPECT_NE(le32(first, 8), le32(second, 8));
  EXPECT_NE(std::vector<std::uint8_t>(first.begin() + 12, first.end()),
            std::vector<std::uint8_t>(second.begin() + 12, second.end()));

  auto a = newStore(), b = newStore();
  a->setActual_luid(7);
  b->setActual_luid(7);
  ASSERT_EQ(loadReplayFromBytes(*a, first.data(), static_cast<std::int32_t>(first.size()), false, "a"), 1);
  ASSERT_EQ(loadReplayFromBytes(*b, second.data(), static_cast<std::int32_t>(second.size()), false, "b"), 1);
  EXPECT_EQ(snapshot(*a), snapshot(*b));
}

// The seed is drawn with the engine's randomInt over 0 .. 2147483647, not from the game's
// draws: saving the ghost at the finish leaves the sequence of a seeded ride alone.
TEST_F(ReplayFileTest, TheSeedIsTheEngineGeneratorsDrawNotTheGames) {
  recordRun(*gd);
  int gameDraws = 0;
  gd->setRandomSource([&gameDraws]() {
    ++gameDraws;
    return 0x12345678u;
  });
  // Each state, its one step (state x 22695477 + 1), and the seed its 15-bit output
  // (bits 16-30 of the step) gives: 2^31 x output / 32767, rounded, in single precision.
  const struct {
    std::uint32_t state, stepped, seed;
  } draws[] = {
      {7u, 0x09782374u, 158864112u},           // output 2424
      {0xdeadbeefu, 0x192b597cu, 422261344u},  // output 6443
  };
  for (const auto& d : draws) {
    setRandomGlobalState(d.state);
    EXPECT_EQ(le32(savedBytes(7), 8), d.seed) << d.state;
    // Each save steps the process-wide state exactly once.
    EXPECT_EQ(randomGlobalState(), d.stepped) << "one step of the process-wide state";
  }
  // The game's random source is never drawn from while saving.
  EXPECT_EQ(gameDraws, 0);
}

TEST_F(ReplayFileTest, RefusedFilesLeaveEveryTrackAsItWas) {
  recordRun(*gd);
  const std::vector<std::uint8_t> good = savedBytes(7);

  struct Case {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> damage;
    std::int32_t expected;
  };
  // Each case damages a fresh copy of the good bytes. patchBody32, resealTrailer and the resize
  // cases reseal, so those files pass the checksums and are refused by the field checks; the
  // unsealed edits fail on the trailer or the magic.
  const Case cases[] = {
      {"last byte changed", [](auto& f) { f.back() ^= 0x01; }, kReplayDamaged},
      {"first byte changed", [](auto& f) { f[0] ^= 0x01; }, kReplayNotAReplay},
      {"other level", [](auto& f) { patchBody32(f, 12, 8); }, kReplayOtherLevel},
      {"version 37",
       [](auto& f) {
         putLe32(f, 4, 37);
         resealTrailer(f);
       },
       kReplayDamaged},
      {"version above 2^31",
       [](auto& f) {
         putLe32(f, 4, 0x80000001u);
         resealTrailer(f);
       },
       kReplayDamaged},
      {"position count past the end", [](auto& f) { patchBody32(f, 16, 3); }, kReplayDamaged},
      {"particle count of billions", [](auto& f) { patchBody32(f, 40, 0xFFFFFFF0u); }, kReplayDamaged},
      {"cut short",
       [](auto& f) {
         f.resize(f.size() - 30);
         resealTrailer(f);
       },
       kReplayDamaged},
      {"header only", [](auto& f) { f.resize(12); }, kReplayDamaged},
      {"empty", [](auto& f) { f.clear(); }, kReplayNotAReplay},
  };

  // The target starts with one ghost frame, one sound and ghost time 33. After each refusal its
  // snapshot must be unchanged and nothing logged.
  auto target = newStore();
  target->setActual_luid(7);
  target->replay_ghost_position_append(positionFrame(50));
  target->replay_sfx_append({5, 1, 1.0f, false});
  target->setGhost_replay_time(33);
  const TrackSnapshot before = snapshot(*target);
  for (const Case& c : cases) {
    std::vector<std::uint8_t> file = good;
    c.damage(file);
    LogCapture log;
    EXPECT_EQ(loadReplayFromBytes(*target, file.data(), static_cast<std::int32_t>(file.size()), false, "x"), c.expected)
        << c.name;
    EXPECT_EQ(snapshot(*target), before) << c.name;
    EXPECT_TRUE(log.lines.empty()) << c.name;
  }
  EXPECT_EQ(loadReplay(*target, services.resources(), 3, false), kReplayUnreadable);  // no such file
  EXPECT_EQ(snapshot(*target), before);
}

// A file written by an older version of the game, built with the byte stream.
std::vector<std::uint8_t> oldReplay(std::int32_t version, std::int32_t luid, std::int32_t np,
                                    const std::function<void(DataWriter&)>& sections) {
  DataWriter w;
  // The header comes from writeSaveHeader with the given version and 4242. Then come luid,
  // position count and the time 20; sections writes the rest, and writeSaveTrailer ends the file.
  writeSaveHeader(w, version, 4242);
  w.writeI32(static_cast<std::uint32_t>(luid));
  w.writeI32(static_cast<std::uint32_t>(np));
  w.writeI32(20);
  if (sections) sections(w);
  writeSaveTrailer(w);
  return std::vector<std::uint8_t>(w.bytes(), w.bytes() + w.size);
}

void writePositions(DataWriter& w, std::int32_t np) {
  // Frame i has time i, then floats 0 to 38. The fourth float sits at offset 60, the front wheel
  // x, and so reads 3.
  for (std::int32_t i = 0; i < np; ++i) {
    w.writeI32(static_cast<std::uint32_t>(i));
    for (int k = 0; k < 39; ++k) w.writeFloat(static_cast<float>(k));
  }
}

TEST_F(ReplayFileTest, VersionTwelveFileLoadsPositionsOnly) {
  // Version 12 carries positions only. The store's sound and controls frames are kept, and ghost
  // time takes the header's 20.
  const auto file = oldReplay(12, 7, 3, [](DataWriter& w) { writePositions(w, 3); });
  gd->setActual_luid(7);
  gd->replay_sfx_append({1, 2, 0.5f, false});
  gd->replay_controls_append({1, true, true, true, true, true});
  const TrackSnapshot before = snapshot(*gd);
  ASSERT_EQ(loadReplayFromBytes(*gd, file.data(), static_cast<std::int32_t>(file.size()), false, "old"), 1);
  const TrackSnapshot after = snapshot(*gd);
  ASSERT_EQ(after.position.size(), 3u);
  EXPECT_EQ(after.position[2].frame_time, 2);
  EXPECT_EQ(after.position[0].bike_fwheel_pos.x, 3.0f);
  EXPECT_EQ(after.ghost, after.position);
  EXPECT_EQ(after.ghost_time, 20);
  EXPECT_EQ(after.sfx, before.sfx);
  EXPECT_EQ(after.controls, before.controls);
}

TEST_F(ReplayFileTest, SectionsLongerThanTheirTracksKeepTheFirstFrames) {
  // Version 13: positions and sounds. 10001 positions and 5001 sounds, all in the file.
  const auto file = oldReplay(13, 7, 10001, [](DataWriter& w) {
    w.writeI32(5001);
    writePositions(w, 10001);
    for (int i = 0; i < 5001; ++i) {
      w.writeI32(static_cast<std::uint32_t>(i));
      w.writeI32(3);
      w.writeFloat(1.0f);
      w.writeBool(0);
    }
  });
  gd->setActual_luid(7);
  gd->replay_dynamic_append({1, 1, {}, 0.0f});
  ASSERT_EQ(loadReplayFromBytes(*gd, file.data(), static_cast<std::int32_t>(file.size()), false, "long"), 1);
  EXPECT_EQ(gd->replay_position_frames_count(), 10000);
  EXPECT_EQ(gd->replay_ghost_position_size(), 10000);
  EXPECT_EQ(gd->replay_position_at(9999)->frame_time, 9999);
  EXPECT_EQ(gd->replay_sfx_frames_count(), 5000);
  EXPECT_EQ(gd->replay_sfx_at(4999)->frame_time, 4999);
  EXPECT_EQ(gd->replay_dynamic_frames_count(), 1);  // moving props start at version 14
}

TEST_F(ReplayFileTest, SaveWritesAtMostTenThousandFrames) {
  gd->setActual_luid(7);
  for (int i = 0; i < 10000; ++i) gd->replay_position_append(positionFrame(i));
  // Out-of-range counts are clamped before writing, 10001 to 10000 and -4 to 0, so the file holds
  // 10000 frames and no sounds: 44 + 1600000 + 16 bytes.
  gd->setReplay_position_frames_count(10001);  // a count gone past the table
  gd->setReplay_sfx_frames_count(-4);
  const std::vector<std::uint8_t> file = savedBytes(7);
  EXPECT_EQ(gd->replay_position_frames_count(), 10000);
  EXPECT_EQ(gd->replay_sfx_frames_count(), 0);
  EXPECT_EQ(file.size(), 44u + 160u * 10000 + 16);
  EXPECT_EQ(le32(descrambled(file), 16), 10000u);
}

TEST_F(ReplayFileTest, RaceTimesAreStoredAsWholeSeconds) {
  const struct {
    float time;
    std::uint32_t stored;
  } cases[] = {{12.9f, 12}, {0.99f, 0}, {-1.5f, 0xFFFFFFFFu}, {1e20f, 2147483647u}};
  gd->setActual_luid(7);
  for (const auto& c : cases) {
    gd->setRace_finished_time(c.time);
    EXPECT_EQ(le32(descrambled(savedBytes(7)), 20), c.stored) << c.time;
  }
}

TEST_F(ReplayFileTest, LevelGhostComesFromTheFileOrIsCleared) {
  recordRun(*gd);
  ASSERT_TRUE(saveReplay(*gd, services.resources(), 7));

  // A good file: the ghost is loaded and the run is not saved as the next ghost.
  auto loading = newStore();
  loading->setActual_luid(7);
  // Set before the load, this flag must be cleared by a successful ghost load.
  loading->setSave_ghost_replay(true);
  {
    LogCapture log;
    EXPECT_EQ(loadLevelGhost(*loading, services.resources()), kReplayLoaded);
    EXPECT_TRUE(log.contains("[INFO] Loading replay for 7 (" + replayFilePath(services.resources(), 7) + ")"));
  }
  EXPECT_EQ(loading->replay_ghost_position_size(), 2);
  EXPECT_FALSE(loading->save_ghost_replay());

  // A level without a file, and one whose file is damaged, both ride without a ghost.
  std::vector<std::uint8_t> damaged = readBytes(replayFilePath(services.resources(), 7));
  // Flipping byte 30, inside the body, breaks the checksums. The damaged copy becomes level 8's
  // file, and level 9 has none.
  damaged[30] ^= 0xFF;
  writeBytes(replayFilePath(services.resources(), 8), damaged);
  for (std::int32_t luid : {9, 8}) {
    loading->setActual_luid(luid);
    // recordRun sets luid 7, so the luid is set again after it. Each refused load must leave every
    // track empty.
    recordRun(*loading);
    loading->setActual_luid(luid);
    EXPECT_NE(loadLevelGhost(*loading, services.resources()), kReplayLoaded) << luid;
    const TrackSnapshot s = snapshot(*loading);
    EXPECT_TRUE(s.ghost.empty() && s.position.empty() && s.sfx.empty() && s.dynamic.empty() && s.pickup.empty() &&
                s.controls.empty() && s.particle.empty())
        << luid;
  }
}

}  // namespace
