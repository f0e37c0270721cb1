/*
 * Tests how GameData writes its user preferences file, saves it to a main and a backup path, and
 * reads it back through readUserPrefs and loadUserPrefs. buildPrefsFile writes the rows one by one
 * for a given version, and tests compare the store's bytes with it or load it after damaging one
 * count or byte. storeContent puts a PrefsContent into a store. startupStore prepares a store as
 * start-up does before any load. The UserPrefsFile fixture points the save folders at a temporary
 * root and captures log lines for the whole test. Older versions are checked row by row, and two
 * stored files must be written and read back byte for byte.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "PrefsTestSupport.h"
#include "TestSupport.h"
#include "xt/base/DataStream.h"
#include "xt/base/LcgRandom.h"

namespace {

// Puts a hand-made file's contents into a store, as the game would hold them.
void storeContent(GameData& g, const PrefsContent& c) {
  g.setStars_unlocked(c.stars_unlocked);
  g.setStars_bank(c.stars_bank);
  g.setSlider_on(c.slider_on);
  g.setDebug_on(c.debug_on);
  g.setDebug_box2d_on(c.debug_box2d_on);
  g.setRight_handed(c.right_handed);
  g.setGhost_on(c.ghost_on);
  g.setSfx_volume(c.sfx_volume);
  g.setMusic_volume(c.music_volume);
  g.setControls_position(c.controls_position);
  g.setCrowd_volume(c.crowd_volume);
  // c.totals holds the eight total rows in the file's order, so each index feeds one setter. The
  // distance row is kept apart as hundreds.
  g.setTotal_coins_collected(c.totals[0]);
  g.setTotal_time_spent(c.totals[1]);
  g.setTotal_backflips(c.totals[2]);
  g.setTotal_frontflips(c.totals[3]);
  g.setTotal_times_crashed(c.totals[4]);
  g.setTotal_times_exploded(c.totals[5]);
  g.setTotal_games_played(c.totals[6]);
  g.setTotal_time_in_air(c.totals[7]);
  // The file keeps distance as whole hundreds, so the store gets hundreds x 100. A content value
  // of 5 gives 500, which is the value the "totals" row check in the older-version test expects.
  g.setTotal_distance_driven(c.distance_hundreds * 100);
  g.setTotal_front_wheelie_time(c.front_wheelie);
  g.setTotal_back_wheelie_time(c.back_wheelie);
  g.setTotal_times_finished(c.times_finished);
  g.setShadows_on(c.shadows_on);
  g.setLe_snap_on(c.le_snap_on);
  g.setPlayer_character(c.character);
  g.setPlayer_checkpoints(c.checkpoints);
  g.setTotal_pumpkins_collected(c.pumpkins);
  // Each table is cleared first so the store holds exactly the content's entries and nothing
  // start-up left behind. An append that is refused stops the test at once.
  g.save_slots_clear();
  for (const auto& s : c.slots) {
    ASSERT_TRUE(g.save_slots_append(save_slot_info{s.used != 0, s.save_file_id, s.level_uid, s.level_name,
                                                   s.approved != 0, s.time_spent_editing, s.creator_best_time}));
  }
  g.levels_clear();
  for (const auto& l : c.levels) {
    // freshLevelInfo gives the defaults for that luid, and then each stored field is overwritten.
    // Stored bytes become bools with != 0, so any non-zero byte counts as set.
    level_info info = GameData::freshLevelInfo(l.luid);
    info.unlocked = l.unlocked != 0;
    // best_time is copied as raw bytes of the size of info.best_time, so the content's array must
    // hold at least that many bytes.
    std::memcpy(info.best_time, l.best_time, sizeof info.best_time);
    for (int m = 0; m < 3; ++m) {
      for (int k = 0; k < 3; ++k) info.goal_unlocked[m][k] = l.goal_unlocked[m][k] != 0;
    }
    for (int r = 0; r < 2; ++r) {
      // The count follows the vector's length, and std::copy writes that many times into the fixed
      // row. The tests keep each vector at 50 entries or fewer.
      info.checkpoint_count[r] = static_cast<std::int32_t>(l.checkpoint_times[r].size());
      std::copy(l.checkpoint_times[r].begin(), l.checkpoint_times[r].end(), info.checkpoint_times[r]);
    }
    info.played = l.played != 0;
    ASSERT_TRUE(g.levels_append(info));
  }
  g.downloaded_levels_clear();
  for (const auto& d : c.downloads) {
    // Downloaded levels go in as plist dictionaries with the keys id, ids, name, difficulty and
    // date_downloaded, through the same call the game uses to add one.
    platform::PlistValue e = platform::PlistValue::dictionary();
    e.setObject("id", platform::PlistValue::integer(d.id));
    e.setObject("ids", platform::PlistValue::string(d.ids));
    e.setObject("name", platform::PlistValue::string(d.name));
    e.setObject("difficulty", platform::PlistValue::integer(d.difficulty));
    e.setObject("date_downloaded", platform::PlistValue::date(static_cast<double>(d.date_since_1970) - 978307200.0));
    g.addLevelToDownloadedList(e);
  }
  g.achievements_clear();
  for (const auto& a : c.achievements) {
    ASSERT_TRUE(g.achievements_append(achievement{a.identifier, a.unlocked != 0, a.submitted != 0, a.percent}));
  }
  // Figures are assigned by index straight into goldenpellinos rather than appended, so c.figures
  // indexes that array directly.
  for (std::size_t i = 0; i < c.figures.size(); ++i) {
    g.goldenpellinos[i] = goldenpellino{c.figures[i].luid, c.figures[i].unlocked != 0};
  }
  g.setTotal_somecheckpoints_score_posted(c.posted[0]);
  g.setTotal_extracheckpoints_score_posted(c.posted[1]);
  g.setTotal_nocheckpoints_score_posted(c.posted[2]);
  g.setFirst_time_run(c.first_time_run);
  g.setDebug_enviro_on(c.debug_enviro_on);
  // The nine tuning values go into the phv fields only so that the writer puts them in the file.
  // Loading never takes them back, as later tests check.
  g.setPhv_damping_ratio(c.tuning[0]);
  g.setPhv_frequency(c.tuning[1]);
  g.setPhv_motor_power(c.tuning[2]);
  g.setPhv_max_speed(c.tuning[3]);
  g.setPhv_bike_weight(c.tuning[4]);
  g.setPhv_weight(c.tuning[5]);
  g.setPhv_friction(c.tuning[6]);
  g.setPhv_lean_force(c.tuning[7]);
  g.setPhv_brake_power(c.tuning[8]);
  g.setAccelero_sensitivity(c.accelero_sensitivity);
  g.setAccelerometer_on(c.accelerometer_on);
  g.setKey_accelerate(c.keys[0]);
  g.setKey_brake(c.keys[1]);
  g.setKey_lean_forward(c.keys[2]);
  g.setKey_lean_backward(c.keys[3]);
  g.setKey_restart(c.keys[4]);
}

// Serialises into memory only, with the given seed, and touches no file. The result is the
// writer's first w.size bytes.
std::vector<std::uint8_t> written(const GameData& g, std::uint32_t seed) {
  DataWriter w;
  g.writeUserPrefs(w, seed);
  return std::vector<std::uint8_t>(w.bytes(), w.bytes() + w.size);
}

// A store as the start-up prepares it before reading the file.
std::unique_ptr<GameData> startupStore() {
  // Start-up fills the achievement and figure tables before the file is read, so a load updates
  // entries that are already in place.
  auto g = newStore();
  g->initAchievements();
  g->initGoldenPellinos();
  return g;
}

// Reads straight from memory through readUserPrefs, skipping the path and backup handling of
// loadUserPrefs. It returns the reader's result code, which is 0 when the load succeeds.
std::int32_t loadBytes(GameData& g, const std::vector<std::uint8_t>& bytes, bool retry = false) {
  DataReader r(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  return g.readUserPrefs(r, retry);
}

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  // Little-endian: the byte at `at` is the lowest. The top byte is cast to uint32 before the shift
  // by 24, so a byte of 0x80 or more does not land in an int's sign bit. The lower three bytes fit
  // an int after promotion.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// Bytes the rows of a version-36 file take besides the level records.
std::size_t fixedBytes(const GameData& g, std::size_t slots, std::size_t downloads) {
  // Each place adds seven bytes plus its identifier's length. An empty place adds the seven bytes
  // alone.
  std::size_t achievementBytes = 0;
  // A row for every place of the table, empty ones included.
  for (std::int32_t i = 0; i < g.achievements_capacity; ++i) {
    achievementBytes += (g.achievements_at(i) ? g.achievements_at(i)->identifier.size() : 0) + 1 + 4 + 1 + 1;
  }
  // Slots and downloads are not sized here, so these checks fail any call made for a store that
  // has either.
  EXPECT_EQ(slots, 0u);
  EXPECT_EQ(downloads, 0u);
  // envelope 12 + 16; rows 4-20: 96; three counts; figures 7 x 5; rows 26-34: 68
  return 12 + 96 + 12 + achievementBytes + 35 + 68 + 16;
}

// Each test gets its own redirected folders and log capture. Both are undone when the fixture is
// destroyed, so saves stay under the temporary root and one test's log lines never reach another.
class UserPrefsFile : public ::testing::Test {
 protected:
  TempFolders folders;
  LogCapture log;
};

TEST_F(UserPrefsFile, WriterLaysOutTheRowsByteForByte) {
  const std::uint32_t seed = 0x1234ABCDu;
  const PrefsContent c = sampleContent();
  auto g = newStore();
  storeContent(*g, c);

  // First the whole file must equal buildPrefsFile. Then the envelope is checked by hand: the
  // magic at 0, version 36 at 4, the seed at 8, the scrambled body from 12, and four checksums at
  // the end.
  const std::vector<std::uint8_t> bytes = written(*g, seed);
  // The same rows written one by one with the same seed.
  EXPECT_EQ(bytes, buildPrefsFile(36, c, seed));

  ASSERT_GE(bytes.size(), 28u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RVRS");
  EXPECT_EQ(le32(bytes, 4), 36u);
  EXPECT_EQ(le32(bytes, 8), seed);
  // The body is scrambled from the seed on: stars_unlocked reads back only through it.
  DataReader r(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  // Read without a seed, the first body word differs from stars_unlocked. Read again from the same
  // place after setSeed, it matches, which shows the body depends on the seed.
  r.position = 12;
  EXPECT_NE(r.readI32(), c.stars_unlocked);
  r.position = 12;
  r.setSeed(seed);
  EXPECT_EQ(r.readI32(), c.stars_unlocked);
  // The trailer: the four checksums over everything before it.
  const std::size_t n = bytes.size() - 16;
  for (int i = 0; i < 4; ++i) {
    std::uint32_t crc = kSaveCrcSeeds[i];
    crc32Update(bytes.data(), static_cast<std::uint32_t>(n), &crc);
    EXPECT_EQ(le32(bytes, n + 4 * i), crc) << "checksum " << i;
  }
}

TEST_F(UserPrefsFile, EmptyAndResetFilesHaveTheSizesTheRowsGive) {
  auto g = newStore();
  // An empty store's size comes from fixedBytes alone. The literal 274 pins that sum, so a change
  // made to the formula and the writer alike still shows.
  EXPECT_EQ(written(*g, 1).size(), fixedBytes(*g, 0, 0));
  EXPECT_EQ(written(*g, 1).size(), 274u);

  // After a reset, each level record adds 83 bytes plus 4 for each checkpoint time in either set.
  // The reset builds 139 levels.
  auto r = startupStore();
  r->resetGameProgress(false);
  std::size_t levelBytes = 0;
  for (int i = 0; i < r->levels_count; ++i) {
    levelBytes += 83 + 4 * ((*r->levels_at(i)).checkpoint_count[0] + (*r->levels_at(i)).checkpoint_count[1]);
  }
  EXPECT_EQ(r->levels_count, 139);
  EXPECT_EQ(written(*r, 1).size(), fixedBytes(*r, 0, 0) + levelBytes);
}

// Every field the file keeps, compared between two stores.
// clang-format off
#define RV_STORED_SCALARS(X)                                                                     \
  X(stars_unlocked) X(stars_bank) X(slider_on) X(debug_on) X(debug_box2d_on) X(right_handed)     \
  X(ghost_on) X(sfx_volume) X(music_volume) X(controls_position) X(crowd_volume)                 \
  X(total_coins_collected) X(total_time_spent) X(total_backflips) X(total_frontflips)            \
  X(total_times_crashed) X(total_times_exploded) X(total_games_played) X(total_time_in_air)      \
  X(total_distance_driven) X(total_front_wheelie_time) X(total_back_wheelie_time)                \
  X(total_times_finished) X(shadows_on) X(le_snap_on) X(player_character) X(player_checkpoints)  \
  X(leaderboard_checkpoints) X(total_pumpkins_collected) X(save_slots_count)                     \
  X(downloaded_levels_count) X(total_somecheckpoints_score_posted)                               \
  X(total_extracheckpoints_score_posted) X(total_nocheckpoints_score_posted) X(first_time_run)   \
  X(debug_enviro_on) X(accelero_sensitivity) X(accelerometer_on) X(key_accelerate) X(key_brake)  \
  X(key_lean_forward) X(key_lean_backward) X(key_restart)
// clang-format on

TEST_F(UserPrefsFile, SaveThenLoadRestoresEveryStoredField) {
  PrefsContent c = sampleContent();
  // Names of exactly their capacity keep the fields after them in step.
  c.slots[0].level_name = std::string(25, 'n');
  c.slots[0].level_uid = std::string(10, 'C');
  c.downloads[0].name = "Twenty-five characters!!!";
  c.downloads[0].ids = "0123456789";
  // The second slot's 26-character name is saved empty. Its creator_best_time must still come
  // back, which holds only if the rows after the name still line up.
  PrefsContent::Slot tooLong = c.slots[0];
  tooLong.level_name = std::string(26, 'x');  // does not fit: saved empty
  c.slots.push_back(tooLong);
  // A second level with 50 times in its first set uses the largest set the reader accepts. 51 is
  // refused in CountsBeyondTheTablesOrTheBytesAreRefused.
  PrefsContent::Level second = c.levels[0];
  second.luid = 229;
  second.checkpoint_times[0] = std::vector<std::int32_t>(50, 777);
  c.levels.push_back(second);

  auto a = startupStore();
  storeContent(*a, c);
  // 12345 must load back as 12345 and not 12400, so the file holds more than the rounded hundreds
  // row.
  a->setTotal_distance_driven(12345);  // not whole hundreds
  a->setLeaderboard_checkpoints(2);
  a->setShadows_on(true);
  // saveUserPrefs writes the main file and then a backup, logging a line for each, and the two
  // must be identical.
  a->saveUserPrefs();

  const auto mainBytes = readBytes(GameData::userPrefsPath());
  ASSERT_FALSE(mainBytes.empty());
  EXPECT_EQ(readBytes(GameData::userPrefsBackupPath()), mainBytes);
  EXPECT_EQ(GameData::userPrefsPath(), folders.root + "/support/qd.games.mac.Rallyvane/Data/user_prefs.dat");
  EXPECT_TRUE(log.contains("[INFO] Saving user prefs into " + GameData::userPrefsPath()));
  EXPECT_TRUE(log.contains("[INFO] Backing up user prefs into " + GameData::userPrefsBackupPath()));

  // The normal load and the retry load must restore the same fields from the same file.
  for (bool retry : {false, true}) {
    auto b = startupStore();
    b->setPhv_motor_power(2.35f);  // the tuning comes from the game, never from the file
    b->setPhv_brake_power(1.0f);
    ASSERT_EQ(b->loadUserPrefs(GameData::userPrefsPath(), retry), 0);

// RV_SAME turns each name in RV_STORED_SCALARS into an equality check on its getter, with the name
// in any failure message.
#define RV_SAME(field) EXPECT_EQ(b->field(), a->field()) << #field;
    RV_STORED_SCALARS(RV_SAME)
#undef RV_SAME
    EXPECT_EQ(b->total_distance_driven(), 12345);
    EXPECT_EQ(b->phv_motor_power(), 2.35f);
    EXPECT_EQ(b->phv_brake_power(), 1.0f);

    // Table entries are compared whole, through their own == operators.
    EXPECT_EQ((*b->save_slots_at(0)), (*a->save_slots_at(0)));
    EXPECT_EQ((*b->save_slots_at(0)).level_name, std::string(25, 'n'));
    EXPECT_EQ((*b->save_slots_at(1)).level_name, "");
    EXPECT_EQ((*b->save_slots_at(1)).creator_best_time, (*a->save_slots_at(1)).creator_best_time);
    ASSERT_EQ(b->levels_count, 2);
    EXPECT_EQ((*b->levels_at(0)), (*a->levels_at(0)));
    EXPECT_EQ((*b->levels_at(1)), (*a->levels_at(1)));
    ASSERT_EQ(b->downloaded_levels_count(), 1);
    EXPECT_EQ((*b->downloaded_levels_at(0)), (*a->downloaded_levels_at(0)));
    for (int i = 0; i < 5; ++i) EXPECT_EQ((*b->achievements_at(i)), (*a->achievements_at(i))) << i;
    for (int i = 0; i < 7; ++i) EXPECT_EQ(b->goldenpellinos[i], a->goldenpellinos[i]) << i;
  }
  // The tuning values did go into the file, from the fields of the saving store.
  EXPECT_EQ(mainBytes.size(), written(*a, 1).size());
}

// The file's seed is drawn with the engine's randomInt over 0 .. 2147483647; the game's own
// draws are not touched, so a save in the middle of a seeded ride leaves its sequence alone.
TEST_F(UserPrefsFile, TheSeedIsTheEngineGeneratorsDrawNotTheGames) {
  // The store's own random source counts its calls. Saving must not call it at all.
  auto g = startupStore();
  int gameDraws = 0;
  g->setRandomSource([&gameDraws]() {
    ++gameDraws;
    return 0x12345678u;
  });
  // Each state, its one step (state x 22695477 + 1), and the seed its 15-bit output
  // (bits 16-30 of the step) gives: 2^31 x output / 32767, rounded, in single precision.
  const struct {
    std::uint32_t state, stepped, seed;
  } draws[] = {
      {1u, 0x015a4e36u, 22676148u},             // output 346
      {0x0badf00du, 0xdbb8a8b2u, 1538832256u},  // output 23480
      {0xfffffff0u, 0xea5b1cb1u, 1784403072u},  // output 27227
  };
  // Each state is set on the engine's process-wide generator before a save. Example for state 1: 1
  // x 22695477 + 1 = 0x015A4E36. Bits 16-30 of that give 0x15A = 346, and 2^31 x 346 / 32767
  // rounds to 22676148, the seed expected at offset 8.
  for (const auto& d : draws) {
    setRandomGlobalState(d.state);
    g->saveUserPrefs();
    EXPECT_EQ(le32(readBytes(GameData::userPrefsPath()), 8), d.seed) << d.state;
    EXPECT_EQ(randomGlobalState(), d.stepped) << "one step of the process-wide state";
  }
  EXPECT_EQ(gameDraws, 0);
}

// A folder is put where the main file goes, so the second save cannot write it. The backup must
// still hold the first save's bytes.
TEST_F(UserPrefsFile, AFailedMainWriteLeavesTheBackupAlone) {
  auto g = startupStore();
  g->setStars_bank(5);
  g->saveUserPrefs();
  const auto backup = readBytes(GameData::userPrefsBackupPath());
  // Something that is not a file now stands where the main file goes.
  std::filesystem::remove(GameData::userPrefsPath());
  std::filesystem::create_directories(GameData::userPrefsPath() + "/blocker");

  g->setStars_bank(9);
  g->saveUserPrefs();
  EXPECT_EQ(readBytes(GameData::userPrefsBackupPath()), backup);
  EXPECT_TRUE(std::filesystem::is_directory(GameData::userPrefsPath()));
  EXPECT_TRUE(log.contains("[INFO] Done."));
}

TEST_F(UserPrefsFile, RefusedFilesGiveTheirResultResetAndWriteNothing) {
  const std::string path = folders.root + "/prefs.dat";
  auto good = buildPrefsFile(36, sampleContent());
  std::vector<std::uint8_t> tooNew = buildPrefsFile(37, sampleContent());
  // Version -1 is stored as 0xFFFFFFFF. The reader must refuse it as too new instead of taking it
  // as a small signed number.
  std::vector<std::uint8_t> unsignedTooNew = buildPrefsFile(-1, sampleContent());
  // A flipped last byte breaks a checksum, and a flipped byte at offset 40 changes the scrambled
  // body. Both must be refused with -3, the same result as a newer version.
  std::vector<std::uint8_t> lastByte = good;
  lastByte.at(lastByte.size() - 1) ^= 0x01;
  std::vector<std::uint8_t> bodyByte = good;
  bodyByte[40] ^= 0x80;
  std::vector<std::uint8_t> badMagic = good;
  badMagic[0] = 'X';
  // 12 bytes hold the envelope with no body or trailer, and 15 bytes fall short of even the
  // trailer: both give -3. Three bytes are shorter than the magic and give -2 instead.
  const std::vector<std::uint8_t> headerOnly(good.begin(), good.begin() + 12);
  const std::vector<std::uint8_t> fifteen(good.begin(), good.begin() + 15);
  const std::vector<std::uint8_t> three(good.begin(), good.begin() + 3);

  struct Case {
    const char* what;
    const std::vector<std::uint8_t>* bytes;  // null: a folder stands at the path
    std::int32_t result;
    const char* line;
  };
  const Case cases[] = {
      {"a folder", nullptr, -1, "error 1"},
      {"bad magic", &badMagic, -2, "error 2"},
      {"three bytes", &three, -2, "error 2"},
      {"version 37", &tooNew, -3, "error 3"},
      {"version 0xFFFFFFFF", &unsignedTooNew, -3, "error 3"},
      {"last byte changed", &lastByte, -3, "error 3"},
      {"body byte changed", &bodyByte, -3, "error 3"},
      {"header only", &headerOnly, -3, "error 3"},
      {"fifteen bytes", &fifteen, -3, "error 3"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // remove_all clears whatever the previous case left at the path, whether a file or a folder.
    std::filesystem::remove_all(path);
    if (k.bytes) {
      writeBytes(path, *k.bytes);
    } else {
      std::filesystem::create_directories(path);
    }
    // The log is cleared for each case, so contains and the "Loaded achievement" scan look only at
    // this load.
    log.lines.clear();
    auto g = startupStore();
    // stars_bank 99 must drop to 0 through the reset, and shadows_on must not be taken from the
    // file.
    g->setStars_bank(99);
    g->setShadows_on(false);
    EXPECT_EQ(g->loadUserPrefs(path, false), k.result);
    EXPECT_TRUE(log.contains(k.line));
    // Nothing of the file was taken (no achievement was restored), progress is reset ...
    for (const auto& line : log.lines) EXPECT_EQ(line.find("Loaded achievement"), std::string::npos);
    EXPECT_EQ(g->stars_bank(), 0);
    EXPECT_FALSE(g->shadows_on());
    EXPECT_TRUE(g->first_time_run());
    EXPECT_EQ(g->levels_count, 0);  // the start-up rebuilds the level table
    // ... and neither file was written, so the backup can still be tried.
    EXPECT_FALSE(platform::pathExists(GameData::userPrefsPath()));
    EXPECT_FALSE(platform::pathExists(GameData::userPrefsBackupPath()));
    if (k.bytes) {
      // The refused file itself is left exactly as it was.
      EXPECT_EQ(readBytes(path), *k.bytes);
    }
  }
}

TEST_F(UserPrefsFile, NoFileIsAFirstRun) {
  auto g = startupStore();
  // A missing file has its own result, -4, apart from the -1 to -3 given for a file that is there
  // but refused.
  EXPECT_EQ(g->loadUserPrefs(GameData::userPrefsPath(), false), -4);
  EXPECT_TRUE(log.contains("[INFO] No user_prefs.dat file found! Must be first run!"));
  EXPECT_TRUE(g->first_time_run());
  EXPECT_FALSE(platform::pathExists(GameData::userPrefsPath()));
}

// Each case changes one count in an otherwise valid version-36 file. The limits tried are 1000
// save slots, 10000 levels, 1000 downloads, 50 checkpoint times and any negative count. 5000
// levels is within the table but fails because the bytes run out first.
TEST_F(UserPrefsFile, CountsBeyondTheTablesOrTheBytesAreRefused) {
  struct Case {
    const char* what;
    void (*damage)(PrefsContent&);
  };
  const Case cases[] = {
      {"1001 save slots", [](PrefsContent& c) { c.slot_count = 1001; }},
      {"negative save slots", [](PrefsContent& c) { c.slot_count = -1; }},
      {"10001 levels", [](PrefsContent& c) { c.level_count = 10001; }},
      {"negative levels", [](PrefsContent& c) { c.level_count = INT_MIN; }},
      {"more levels than bytes", [](PrefsContent& c) { c.level_count = 5000; }},
      {"1001 downloads", [](PrefsContent& c) { c.download_count = 1001; }},
      {"negative downloads", [](PrefsContent& c) { c.download_count = -7; }},
      {"51 checkpoint times", [](PrefsContent& c) { c.checkpoint_count_override = 51; }},
      {"negative checkpoint times", [](PrefsContent& c) { c.checkpoint_count_override = -1; }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    PrefsContent c = sampleContent();
    k.damage(c);
    auto g = startupStore();
    g->setShadows_on(false);
    EXPECT_EQ(loadBytes(*g, buildPrefsFile(36, c)), -3);
    EXPECT_TRUE(log.contains("error 3"));
    // Refused whole: not even the rows before the bad count were taken.
    EXPECT_FALSE(g->shadows_on());
    EXPECT_EQ(g->stars_bank(), 0);
    EXPECT_EQ(g->save_slots_count(), 0);
    EXPECT_EQ(g->downloaded_levels_count(), 0);
  }
  // Exactly full tables are fine.
  PrefsContent full = sampleContent();
  // 1000 copies of one download are accepted, so the bound is on the count alone, duplicates
  // included.
  full.downloads.assign(1000, full.downloads[0]);
  full.levels[0].checkpoint_times[0].assign(50, 5);
  auto g = startupStore();
  EXPECT_EQ(loadBytes(*g, buildPrefsFile(36, full)), 0);
  EXPECT_EQ(g->downloaded_levels_count(), 1000);
  EXPECT_EQ((*g->levels_at(0)).checkpoint_count[0], 50);
}

TEST_F(UserPrefsFile, DistanceComesBackAsItWas) {
  // The file's row is rounded up to whole hundreds, computed in 64 bits so that INT_MAX + 99
  // cannot overflow. For example 150 gives 2, 100 gives 1 and 12345 gives 124. Each value must
  // still load back exactly.
  for (std::int32_t d : {0, 150, 100, 12345, INT_MAX}) {
    auto a = newStore();
    a->setTotal_distance_driven(d);
    const auto bytes = written(*a, 77);
    // The file keeps whole hundreds, rounded up ...
    DataReader r(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    // Reading starts at 12 with the file's seed, as in WriterLaysOutTheRowsByteForByte, and then
    // skips to the distance row.
    r.position = 12;
    r.setSeed(77);
    for (int i = 0; i < 61; ++i) r.readByte();  // rows 4 to 10
    EXPECT_EQ(r.readI32(), static_cast<std::int32_t>((static_cast<std::int64_t>(d) + 99) / 100)) << d;
    // ... and the value read back is the one saved.
    auto b = newStore();
    ASSERT_EQ(loadBytes(*b, bytes), 0);
    EXPECT_EQ(b->total_distance_driven(), d);
  }
  // Files that left the word after the character at 0 mean whole hundreds; values that
  // do not fit an int stop at its largest.
  const std::pair<std::int32_t, std::int32_t> stored[] = {{2, 200}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MIN}};
  // These files carry only the hundreds row. 2 gives 200, while INT_MAX and INT_MIN come back
  // unchanged instead of being multiplied out of range.
  for (auto [hundreds, expected] : stored) {
    PrefsContent c = sampleContent();
    c.distance_hundreds = hundreds;
    auto g = newStore();
    ASSERT_EQ(loadBytes(*g, buildPrefsFile(36, c)), 0);
    EXPECT_EQ(g->total_distance_driven(), expected);
  }
}

TEST_F(UserPrefsFile, CharacterAndCheckpointModeStayInTheirRanges) {
  struct Case {
    std::int32_t character, mode, wantCharacter, wantMode;
  };
  // Values out of range are clamped: character 9 to 5, mode 7 to 2, and negatives up to 0. The
  // leaderboard mode follows the player's mode in each case.
  for (const Case& k : {Case{9, 7, 5, 2}, Case{-3, -1, 0, 0}, Case{4, 0, 4, 0}}) {
    PrefsContent c = sampleContent();
    c.character = k.character;
    c.checkpoints = k.mode;
    auto g = newStore();
    ASSERT_EQ(loadBytes(*g, buildPrefsFile(36, c)), 0);
    EXPECT_EQ(g->player_character(), k.wantCharacter);
    EXPECT_EQ(g->player_checkpoints(), k.wantMode);
    EXPECT_EQ(g->leaderboard_checkpoints(), k.wantMode);
  }
}

TEST_F(UserPrefsFile, AnAchievementNameThatIsNotTextStopsTheReading) {
  PrefsContent c = sampleContent();
  c.achievements[1].identifier = "achievement.\xff\xfe";
  auto g = startupStore();
  g->setKey_restart('z');
  // -5 differs from the refusals: rows read before the bad identifier are kept and nothing is
  // reset.
  EXPECT_EQ(loadBytes(*g, buildPrefsFile(36, c)), -5);
  // What came before stays, with no reset ...
  EXPECT_EQ(g->stars_bank(), c.stars_bank);
  EXPECT_EQ(g->levels_count, 1);
  EXPECT_EQ(g->downloaded_levels_count(), 1);
  EXPECT_EQ((*g->achievements_at(0)).percent, 100.0f);
  EXPECT_TRUE(
      log.contains("Loaded achievement achievement.mac.all_stars,percent: 100.000000, unlocked: 1, submitted: 1"));
  // ... and nothing after it is read.
  EXPECT_EQ((*g->achievements_at(2)).percent, 0.0f);
  EXPECT_FALSE(g->isGoldenPellinoUnlocked(6));
  EXPECT_EQ(g->key_restart(), 'z');
  EXPECT_EQ(g->total_somecheckpoints_score_posted(), 0);
}

// ---- Older versions ------------------------------------------------------------------------

class OlderPrefsFile : public UserPrefsFile {
 protected:
  // A store with start-up values the older files must leave alone.
  std::unique_ptr<GameData> load(std::int32_t version, const PrefsContent& c) {
    // The values set here differ from what a version-36 file would give, so the checks after the
    // load show which rows these versions did not read.
    auto g = startupStore();
    g->setShadows_on(false);
    g->setAccelero_sensitivity(0.5f);
    g->setAccelerometer_on(0);
    g->setKey_restart(0x72);
    g->setPhv_motor_power(2.35f);
    EXPECT_EQ(loadBytes(*g, buildPrefsFile(version, c)), 0) << "version " << version;
    EXPECT_FALSE(g->shadows_on());      // only version 36 keeps it
    EXPECT_EQ(g->key_restart(), 0x72);  // keys from version 35
    EXPECT_EQ(g->phv_motor_power(), 2.35f);
    return g;
  }
};

// Every version from the first to ours: each row is read from the version that has it
// and given its fixed value (or left as it was) before, and every row after it stays in
// step. The file's values all differ from what an absent row gets.
TEST_F(OlderPrefsFile, EachRowIsReadFromTheVersionThatAddedIt) {
  // first_time_run is 1 in the file and played is 0, so a present row and an absent row give
  // different results for both flags.
  PrefsContent c = sampleContent();
  c.first_time_run = 1;
  c.levels[0].played = 0;  // files that lack the flag derive true from the times
  using Check = bool (*)(const GameData&, bool present);
  // from is the first version that has the row. check is told whether the loaded version reaches
  // it, and must hold for either answer.
  struct Row {
    std::int32_t from;
    const char* what;
    Check check;
  };
  const Row rows[] = {
      {1, "stars bank", [](const GameData& g, bool) { return g.stars_bank() == 3; }},
      {2, "hand and ghost", [](const GameData& g, bool p) { return g.right_handed() == !p && g.ghost_on() == p; }},
      {2, "volumes and controls",
       [](const GameData& g, bool p) {
         return g.sfx_volume() == (p ? 0.25f : 0.5f) && g.music_volume() == (p ? 0.75f : 0.5f) &&
                g.controls_position() == (p ? 0.125f : 0.0f);
       }},
      {24, "crowd volume", [](const GameData& g, bool p) { return g.crowd_volume() == (p ? 0.375f : 0.5f); }},
      {3, "totals",
       [](const GameData& g, bool p) {
         // Distance 500 is the content's hundreds row times 100. Without the row, every total
         // stays 0.
         return g.total_coins_collected() == (p ? 11 : 0) && g.total_time_in_air() == (p ? 18 : 0) &&
                g.total_distance_driven() == (p ? 500 : 0);
       }},
      {26, "wheelies",
       [](const GameData& g, bool p) {
         return g.total_front_wheelie_time() == (p ? 21 : 0) && g.total_back_wheelie_time() == (p ? 22 : 0);
       }},
      {4, "times finished", [](const GameData& g, bool p) { return g.total_times_finished() == (p ? 23 : 0); }},
      {36, "shadows", [](const GameData& g, bool p) { return g.shadows_on() == p; }},
      {6, "editor snap", [](const GameData& g, bool p) { return g.le_snap_on() == !p; }},
      {17, "character", [](const GameData& g, bool p) { return g.player_character() == (p ? 2 : 0); }},
      // Character 2 meant extra checkpoints until the mode got its own row.
      {29, "checkpoint mode",
       [](const GameData& g, bool p) {
         // Before 29 the answer is 1 either way: the content's character 2 maps to mode 1, and
         // without a character row the start-up value 1 stays.
         return g.player_checkpoints() == (p ? 2 : 1) && g.leaderboard_checkpoints() == (p ? 2 : 1);
       }},
      {18, "pumpkins", [](const GameData& g, bool p) { return g.total_pumpkins_collected() == (p ? 24 : 0); }},
      {1, "save slot", [](const GameData& g, bool) { return (*g.save_slots_at(0)).creator_best_time == 45678; }},
      {22, "mode 1 times",
       [](const GameData& g, bool p) { return (*g.levels_at(0)).best_time[1][4] == (p ? 20004 : kNoTime); }},
      {31, "mode 2 times",
       [](const GameData& g, bool p) { return (*g.levels_at(0)).best_time[2][0] == (p ? 30000 : kNoTime); }},
      {27, "mode 1 goals", [](const GameData& g, bool p) { return (*g.levels_at(0)).goal_unlocked[1][1] == p; }},
      {31, "mode 2 goals", [](const GameData& g, bool p) { return (*g.levels_at(0)).goal_unlocked[2][2] == p; }},
      {10, "checkpoint times",
       [](const GameData& g, bool p) {
         // Before version 10 no times are read and the count stays 0. From 10 the first set holds
         // two times, the second of them 2000.
         return (*g.levels_at(0)).checkpoint_count[0] == (p ? 2 : 0) &&
                (*g.levels_at(0)).checkpoint_times[0][1] == (p ? 2000 : 0);
       }},
      {22, "second checkpoint set",
       [](const GameData& g, bool p) { return (*g.levels_at(0)).checkpoint_count[1] == (p ? 1 : 0); }},
      {19, "played", [](const GameData& g, bool p) { return (*g.levels_at(0)).played == !p; }},
      {1, "downloads",
       [](const GameData& g, bool) {
         return g.downloaded_levels_count() == 1 && (*g.downloaded_levels_at(0)).objectForKey("id").intValue() == 321;
       }},
      {7, "first three achievements",
       [](const GameData& g, bool p) { return (*g.achievements_at(2)).percent == (p ? 40.0f : 0.0f); }},
      {25, "last two achievements",
       [](const GameData& g, bool p) { return (*g.achievements_at(3)).percent == (p ? 12.5f : 0.0f); }},
      {32, "first five figures", [](const GameData& g, bool p) { return g.isGoldenPellinoUnlocked(123) == p; }},
      {33, "sixth figure", [](const GameData& g, bool p) { return g.isGoldenPellinoUnlocked(303) == p; }},
      {34, "seventh figure", [](const GameData& g, bool p) { return g.isGoldenPellinoUnlocked(305) == p; }},
      {8, "mode 0 score posted",
       [](const GameData& g, bool p) { return g.total_somecheckpoints_score_posted() == (p ? 31 : 0); }},
      {23, "mode 1 score posted",
       [](const GameData& g, bool p) { return g.total_extracheckpoints_score_posted() == (p ? 32 : 0); }},
      {30, "mode 2 score posted",
       [](const GameData& g, bool p) { return g.total_nocheckpoints_score_posted() == (p ? 33 : 0); }},
      {9, "first run", [](const GameData& g, bool p) { return g.first_time_run() == p; }},
      {11, "environment debug", [](const GameData& g, bool p) { return g.debug_enviro_on() == p; }},
      {21, "tilt",
       [](const GameData& g, bool p) {
         return g.accelero_sensitivity() == (p ? 0.875f : 0.5f) && g.accelerometer_on() == (p ? 1 : 0);
       }},
      {35, "keys",
       [](const GameData& g, bool p) {
         // Before 35 the keys set before the load stay: 0xF700 and 0x72.
         return g.key_accelerate() == (p ? 'w' : 0xF700) && g.key_restart() == (p ? 'q' : 0x72);
       }},
  };
  // Every version from 1 to 36 loads the same content into a store that starts from the values an
  // absent row must leave. Every row check then runs with whether the version has reached that
  // row.
  for (std::int32_t v = 1; v <= 36; ++v) {
    auto g = startupStore();
    g->setShadows_on(false);
    g->setAccelero_sensitivity(0.5f);
    g->setAccelerometer_on(0);
    g->setKey_accelerate(0xF700);
    g->setKey_restart(0x72);
    g->setPlayer_checkpoints(1);
    g->setLeaderboard_checkpoints(1);
    g->setPhv_motor_power(2.35f);
    ASSERT_EQ(loadBytes(*g, buildPrefsFile(v, c)), 0) << "version " << v;
    for (const Row& row : rows) EXPECT_TRUE(row.check(*g, v >= row.from)) << row.what << ", version " << v;
    EXPECT_EQ(g->phv_motor_power(), 2.35f) << "version " << v;  // the tuning is never read
  }
}

TEST_F(OlderPrefsFile, Version21HasOneTimeRowAndOneCheckpointSet) {
  const PrefsContent c = sampleContent();
  // Version 21 carries mode 0 times and the first checkpoint set only. Modes 1 and 2 keep kNoTime,
  // and the second set stays empty.
  auto g = load(21, c);
  const level_info& l = (*g->levels_at(0));
  for (int j = 0; j < 5; ++j) {
    EXPECT_EQ(l.best_time[0][j], c.levels[0].best_time[0][j]);
    EXPECT_EQ(l.best_time[1][j], kNoTime);
    EXPECT_EQ(l.best_time[2][j], kNoTime);
  }
  EXPECT_TRUE(l.goal_unlocked[0][0]);
  EXPECT_FALSE(l.goal_unlocked[1][1]);  // mode 1 goals from version 27
  EXPECT_EQ(l.checkpoint_count[0], 2);
  EXPECT_EQ(l.checkpoint_count[1], 0);
  EXPECT_TRUE(l.played);
  // Character 2 meant the extra checkpoints.
  EXPECT_EQ(g->player_character(), 2);
  EXPECT_EQ(g->player_checkpoints(), 1);
  EXPECT_EQ(g->leaderboard_checkpoints(), 1);
  EXPECT_EQ(g->crowd_volume(), 0.5f);
  EXPECT_EQ(g->total_front_wheelie_time(), 0);
  EXPECT_EQ(g->total_extracheckpoints_score_posted(), 0);
  EXPECT_EQ(g->total_somecheckpoints_score_posted(), c.posted[0]);
  EXPECT_EQ(g->accelero_sensitivity(), c.accelero_sensitivity);
  // Three achievements up to version 24, no figures before 32.
  EXPECT_EQ((*g->achievements_at(2)).percent, 40.0f);
  EXPECT_EQ((*g->achievements_at(4)).percent, 0.0f);
  EXPECT_FALSE(g->isGoldenPellinoUnlocked(6));
}

TEST_F(OlderPrefsFile, Version18WithCharacter1MeansSomeCheckpoints) {
  PrefsContent c = sampleContent();
  c.character = 1;
  c.levels[0].played = 0;
  // With no mode row yet, character 1 maps to mode 0, and the tilt rows keep the start-up values.
  auto g = load(18, c);
  EXPECT_EQ(g->player_character(), 1);
  EXPECT_EQ(g->player_checkpoints(), 0);
  EXPECT_EQ(g->leaderboard_checkpoints(), 0);
  EXPECT_EQ(g->total_pumpkins_collected(), c.pumpkins);
  // Before version 19 "played" follows from an unlocked level with a time.
  EXPECT_TRUE((*g->levels_at(0)).played);
  EXPECT_EQ(g->accelero_sensitivity(), 0.5f);  // from version 21
}

TEST_F(OlderPrefsFile, Version28CostumeTurnsTheCharacter) {
  // A version-28 costume raises the character by 2, so 1 becomes 3 and 2 becomes 4. The mode still
  // comes from the written character: 1 gives 0 and 2 gives 1.
  for (auto [character, wantCharacter, wantMode] : {std::tuple{1, 3, 0}, std::tuple{2, 4, 1}}) {
    PrefsContent c = sampleContent();
    c.character = character;
    c.costume = 1;
    c.distance_hundreds = 7;
    auto g = load(28, c);
    EXPECT_EQ(g->player_character(), wantCharacter);
    EXPECT_EQ(g->player_checkpoints(), wantMode);
    EXPECT_EQ(g->leaderboard_checkpoints(), wantMode);
    EXPECT_EQ(g->total_distance_driven(), 700);  // the costume word is no distance
    EXPECT_EQ(g->total_nocheckpoints_score_posted(), 0);
  }
}

// Version 11 level records each carry an extra byte. The second level's luid, last time and count
// come out right only if that byte is skipped in every record.
TEST_F(OlderPrefsFile, Version11KeepsAnExtraLevelByte) {
  PrefsContent c = sampleContent();
  c.levels.push_back(c.levels[0]);
  c.levels[1].luid = 6;
  auto g = load(11, c);
  ASSERT_EQ(g->levels_count, 2);
  EXPECT_EQ((*g->levels_at(1)).luid, 6);
  EXPECT_EQ((*g->levels_at(1)).best_time[0][4], c.levels[0].best_time[0][4]);
  EXPECT_EQ((*g->levels_at(1)).checkpoint_count[0], 2);
  // Before version 17 the character is 0 and the mode keeps its start-up value 1. Pumpkins stay 0
  // before 18, while the environment debug row from 11 is read.
  EXPECT_EQ(g->player_character(), 0);
  EXPECT_EQ(g->player_checkpoints(), 1);
  EXPECT_EQ(g->total_pumpkins_collected(), 0);
  EXPECT_TRUE(g->debug_enviro_on());
  EXPECT_EQ(g->downloaded_levels_count(), 1);
}

TEST_F(OlderPrefsFile, Version1FillsEveryLaterRow) {
  // Version 1 has only the first rows, and the rest get fixed values. controls_position depends on
  // the iPad flag set before the load: 0.5 on iPad, 0 otherwise. first_time_run, set true before
  // the load, comes back false.
  for (bool iPad : {false, true}) {
    auto g = startupStore();
    g->setIPad(iPad);
    g->setFirst_time_run(true);
    ASSERT_EQ(loadBytes(*g, buildPrefsFile(1, sampleContent())), 0);
    EXPECT_EQ(g->stars_bank(), 3);
    EXPECT_TRUE(g->right_handed());
    EXPECT_FALSE(g->ghost_on());
    EXPECT_EQ(g->sfx_volume(), 0.5f);
    EXPECT_EQ(g->music_volume(), 0.5f);
    EXPECT_EQ(g->controls_position(), iPad ? 0.5f : 0.0f);
    EXPECT_EQ(g->total_coins_collected(), 0);
    EXPECT_EQ(g->total_distance_driven(), 0);
    EXPECT_TRUE(g->le_snap_on());
    EXPECT_FALSE(g->first_time_run());
    EXPECT_FALSE(g->debug_enviro_on());
    EXPECT_EQ((*g->levels_at(0)).checkpoint_count[0], 0);
    EXPECT_EQ((*g->achievements_at(0)).percent, 0.0f);  // none before version 7
    EXPECT_EQ((*g->save_slots_at(0)).level_name, "Quarry run");
  }
}

}  // namespace

// ---- Files written before the table API ----------------------------------------------------

namespace {

// Preferences files written by the game before the tables moved behind their bounded API,
// kept byte for byte: the writer must still produce them, and reading one and writing it
// again must give the same bytes back.
struct GoldenFile {
  const char* name;
  std::uint32_t seed;
  // make builds a fresh store in the state the stored file was written from.
  std::unique_ptr<GameData> (*make)();
};

// Two files: the sample content written with seed 0x1234ABCD, and a reset game written with seed
// 7.
const GoldenFile kGoldenFiles[] = {
    {"prefs_sample_v36.bin", 0x1234ABCDu,
     [] {
       auto g = startupStore();
       storeContent(*g, sampleContent());
       return g;
     }},
    {"prefs_reset_v36.bin", 7u,
     [] {
       auto g = startupStore();
       g->resetGameProgress(false);
       return g;
     }},
};

std::string goldenPath(const char* name) { return std::string(RV_TEST_DATA_DIR) + "/data/" + name; }

TEST_F(UserPrefsFile, FilesWrittenBeforeReadAndWriteBackByteForByte) {
  for (const GoldenFile& f : kGoldenFiles) {
    SCOPED_TRACE(f.name);
    const std::vector<std::uint8_t> now = written(*f.make(), f.seed);
    // With RV_WRITE_GOLDEN set in the environment, the current bytes overwrite the stored file
    // before the comparison. Without it, the stored file must already exist and match.
    if (std::getenv("RV_WRITE_GOLDEN")) writeBytes(goldenPath(f.name), now);
    const std::vector<std::uint8_t> golden = readBytes(goldenPath(f.name));
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(now, golden);

    // The vehicle tuning goes into the file but always comes from the game, never from it.
    auto original = f.make();
    // The reloading store gets the source store's tuning first, because loading never takes tuning
    // from the file. Only then can writing it again reproduce the stored bytes.
    auto back = startupStore();
    back->setPhv_damping_ratio(original->phv_damping_ratio());
    back->setPhv_frequency(original->phv_frequency());
    back->setPhv_motor_power(original->phv_motor_power());
    back->setPhv_max_speed(original->phv_max_speed());
    back->setPhv_bike_weight(original->phv_bike_weight());
    back->setPhv_weight(original->phv_weight());
    back->setPhv_friction(original->phv_friction());
    back->setPhv_lean_force(original->phv_lean_force());
    back->setPhv_brake_power(original->phv_brake_power());
    ASSERT_EQ(loadBytes(*back, golden), 0);
    EXPECT_EQ(written(*back, f.seed), golden);
  }
}

}  // namespace
