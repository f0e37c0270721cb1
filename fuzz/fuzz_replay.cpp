// Feeds arbitrary bytes to the replay-file reader.
//
// The first byte chooses the form of the rest:
//   odd:  the rest is a whole file, read as it stands (envelope, checksums and all);
//   even: the rest is a version (u32), a seed (u32) and a plain body; the file is built
//         around them with a correct envelope, so that mutations reach the frame sections.
// The level being ridden is set to the luid the file carries, so the sections are reached.
// A file the reader accepts must give the same bytes when written again, read back and
// written once more.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "game/state/GameData.h"
#include "game/world/ReplayFile.h"
#include "xt/base/DataStream.h"
#include "xt/base/Log.h"

namespace {

GameData& store(int which) {
  // Two stores for the whole run: each is tens of megabytes.
  static GameData* const stores[2] = {[] {
                                        setGameLogSink([](const std::string&) {});
                                        return new GameData();
                                      }(),
                                      new GameData()};
  return *stores[which];
}

void emptyTracks(GameData& gd) {
  gd.replay_position_clear();
  gd.replay_ghost_position_clear();
  gd.replay_sfx_clear();
  gd.replay_dynamic_clear();
  gd.replay_pickup_clear();
  gd.replay_controls_clear();
  gd.replay_particle_clear();
}

// The luid stored in a file, read the way the reader does (0 when the file is too short).
std::int32_t storedLuid(const std::uint8_t* bytes, std::int32_t n) {
  if (n < 16) return 0;
  DataReader r(bytes, n);
  r.position = 8;
  r.setSeed(r.readU32());
  return r.readI32();
}

std::string image(GameData& gd) {
  gd.setRace_finished_time(static_cast<float>(gd.ghost_replay_time()));
  DataWriter w;
  writeReplay(gd, w, 1234);
  return std::string(reinterpret_cast<const char*>(w.bytes()), static_cast<std::size_t>(w.size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > (1u << 22)) return 0;
  const std::uint8_t mode = data[0];
  ++data;
  --size;

  DataWriter built;
  const std::uint8_t* file = data;
  std::int32_t n = static_cast<std::int32_t>(size);
  if ((mode & 1) == 0) {
    if (size < 8) return 0;
    std::uint32_t version, seed;
    std::memcpy(&version, data, 4);
    std::memcpy(&seed, data + 4, 4);
    writeSaveHeader(built, static_cast<std::int32_t>(version), seed);
    for (std::size_t i = 8; i < size; ++i) built.writeU8(data[i]);
    writeSaveTrailer(built);
    file = built.bytes();
    n = built.size;
  }

  GameData& first = store(0);
  emptyTracks(first);
  first.setActual_luid(storedLuid(file, n));
  const std::int32_t result = loadReplayFromBytes(first, file, n, (mode & 2) != 0, "fuzz");
  if (result != kReplayLoaded) {
    if (result < -4 || result > -2) std::abort();  // -1 is for files that cannot be opened
    return 0;
  }
  if ((mode & 2) != 0) {
    // Loaded as a ghost: the poses are in the ghost track; write them as the run.
    for (std::int32_t i = 0; i < first.replay_ghost_position_size(); ++i)
      first.replay_position_append(*first.replay_ghost_position_at(i));
  }
  const std::string once = image(first);

  GameData& second = store(1);
  emptyTracks(second);
  second.setActual_luid(first.actual_luid());
  if (loadReplayFromBytes(second, reinterpret_cast<const std::uint8_t*>(once.data()),
                          static_cast<std::int32_t>(once.size()), false, "again") != kReplayLoaded)
    std::abort();
  if (image(second) != once) std::abort();
  return 0;
}
