// The user preferences file "user_prefs.dat" and its copy "user_prefs_backup.dat": the
// player's settings, statistics, level progress, editor slots, downloaded levels,
// achievements, golden figures and keys, in the save-file envelope.
//
// Every format version since the first is still read; rows an older file lacks get fixed
// values. A file is parsed whole into a staging image before anything in the store
// changes, so a damaged file is refused without leaving half of it behind.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/state/GameData.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "xt/base/DataStream.h"
#include "xt/base/FixedString.h"
#include "xt/base/LcgRandom.h"
#include "xt/base/Log.h"

namespace {

constexpr std::int32_t kPrefsVersion = 36;

// Capacities of the names kept in the file; each is followed by its 0 byte.
constexpr int kCodeChars = 10;
constexpr int kNameChars = 25;
constexpr int kIdentifierChars = 60;

// Dates are kept in memory from 1 January 2001 and in the file from 1 January 1970.
constexpr double kSeconds1970To2001 = 978307200.0;

std::int32_t clampToInt(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// ---- Names ---------------------------------------------------------------------------

// A name goes through a fixed text of its capacity: one that does not fit is written
// empty rather than cut.
template <int N>
void writeName(DataWriter& w, const std::string& text) {
  const FixedStringN<N> fixed(text.c_str());
  w.writeString(fixed.c_str(), N);
}

bool isUtf8(const unsigned char* s, std::size_t n) {
  std::size_t i = 0;
  while (i < n) {
    const unsigned char c = s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    int extra;
    std::uint32_t cp;
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
      cp = c & 0x1Fu;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      cp = c & 0x0Fu;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      cp = c & 0x07u;
    } else {
      return false;
    }
    if (n - i <= static_cast<std::size_t>(extra)) return false;
    for (int k = 1; k <= extra; ++k) {
      const unsigned char cc = s[i + static_cast<std::size_t>(k)];
      if ((cc & 0xC0u) != 0x80u) return false;
      cp = (cp << 6) | (cc & 0x3Fu);
    }
    // Overlong forms, surrogates and values past the last code point are not text.
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

struct Name {
  std::string text;
  bool utf8 = true;
};

// ---- The staging image -----------------------------------------------------------------

// Everything the file can set, as the file gives it (with an older file's fixed values
// filled in). Absent optionals leave their field as it was.
struct PrefsImage {
  std::int32_t stars_unlocked = 0;
  std::int32_t stars_bank = 0;
  bool slider_on = false;
  bool debug_on = false;
  bool debug_box2d_on = false;
  bool right_handed = true;
  bool ghost_on = false;
  float sfx_volume = 0.5f;
  float music_volume = 0.5f;
  float controls_position = 0.0f;
  float crowd_volume = 0.5f;
  std::int32_t total_coins_collected = 0;
  std::int32_t total_time_spent = 0;
  std::int32_t total_backflips = 0;
  std::int32_t total_frontflips = 0;
  std::int32_t total_times_crashed = 0;
  std::int32_t total_times_exploded = 0;
  std::int32_t total_games_played = 0;
  std::int32_t total_time_in_air = 0;
  std::int32_t total_distance_driven = 0;
  std::int32_t total_front_wheelie_time = 0;
  std::int32_t total_back_wheelie_time = 0;
  std::int32_t total_times_finished = 0;
  std::optional<bool> shadows_on;
  bool le_snap_on = true;
  std::int32_t player_character = 0;
  std::optional<std::int32_t> player_checkpoints;
  std::optional<std::int32_t> leaderboard_checkpoints;
  std::int32_t total_pumpkins_collected = 0;

  std::vector<save_slot_info> slots;
  std::vector<level_info> levels;
  std::vector<platform::PlistValue> downloads;

  bool has_achievements = false;  // the file has the achievement rows
  std::vector<achievement> achievements;

  std::vector<goldenpellino> figures;
  std::int32_t total_somecheckpoints_score_posted = 0;
  std::int32_t total_extracheckpoints_score_posted = 0;
  std::int32_t total_nocheckpoints_score_posted = 0;
  bool first_time_run = false;
  bool debug_enviro_on = false;
  std::optional<float> accelero_sensitivity;
  std::optional<std::int32_t> accelerometer_on;
  std::optional<std::array<std::uint16_t, 5>> keys;
};

// Reads the body of a file of version v, which ends where the trailer starts. Any count
// that does not fit its table or the bytes left, a full-length name without its
// terminator, or reading past the body makes the file damaged.
class BodyParser {
 public:
  BodyParser(DataReader& reader, std::int32_t version, std::int32_t bodyEnd, bool iPad)
      : r_(reader), v_(version), end_(bodyEnd), iPad_(iPad) {}

  enum class Result { Ok, Damaged, BadAchievementName };

  Result parse(PrefsImage& img);
  const char* problem() const { return problem_; }

 private:
  Result damaged(const char* why) {
    problem_ = why;
    return Result::Damaged;
  }
  std::int64_t remaining() const { return static_cast<std::int64_t>(end_) - r_.position; }
  bool overran() const { return r_.position > end_; }

  // A count of records, each at least minBytes long, for a table of `capacity`.
  bool countFits(std::int32_t count, std::int32_t capacity, std::int64_t minBytes) const {
    return count >= 0 && count <= capacity && count * minBytes <= remaining();
  }

  template <int N>
  bool readName(Name& out) {
    char buffer[N + 1];
    const std::uint32_t n = r_.readString(buffer, N);
    // A name of full length is followed by the 0 the writer put behind it; the reading
    // above stops before it.
    if (n == static_cast<std::uint32_t>(N) && r_.readByte() != 0) return false;
    out.text.assign(buffer, n);
    out.utf8 = isUtf8(reinterpret_cast<const unsigned char*>(buffer), n);
    return true;
  }

  std::int64_t levelRecordBytes() const {
    const std::int64_t timeRows = 1 + (v_ >= 22) + (v_ >= 31);
    const std::int64_t goalRows = 1 + (v_ >= 27) + (v_ >= 31);
    return 4 + 1 + (v_ <= 11 ? 1 : 0) + 5 * 4 * timeRows + 3 * goalRows + (v_ >= 10 ? 4 : 0) + (v_ >= 22 ? 4 : 0) +
           (v_ >= 19 ? 1 : 0);
  }

  bool readLevel(level_info& info);

  DataReader& r_;
  const std::int32_t v_;
  const std::int32_t end_;
  const bool iPad_;
  const char* problem_ = "";
};

bool BodyParser::readLevel(level_info& info) {
  info = GameData::freshLevelInfo(r_.readI32());
  info.unlocked = r_.readBool();
  if (v_ <= 11) r_.readU8();  // a byte the oldest files kept here
  for (int j = 0; j < 5; ++j) {
    info.best_time[0][j] = r_.readI32();
    if (v_ >= 22) info.best_time[1][j] = r_.readI32();
    if (v_ >= 31) info.best_time[2][j] = r_.readI32();
  }
  for (int k = 0; k < 3; ++k) {
    info.goal_unlocked[0][k] = r_.readBool();
    if (v_ >= 27) info.goal_unlocked[1][k] = r_.readBool();
    if (v_ >= 31) info.goal_unlocked[2][k] = r_.readBool();
  }
  for (int row = 0; row < 2; ++row) {
    if (v_ < (row == 0 ? 10 : 22)) break;
    const std::int32_t count = r_.readI32();
    if (!countFits(count, static_cast<std::int32_t>(std::size(info.checkpoint_times[row])), 4)) return false;
    info.checkpoint_count[row] = count;
    for (std::int32_t i = 0; i < count; ++i) info.checkpoint_times[row][i] = r_.readI32();
  }
  if (v_ >= 19) {
    info.played = r_.readBool();
  } else {
    info.played = info.unlocked && (info.best_time[0][0] != kNoTime || info.best_time[1][0] != kNoTime ||
                                    info.best_time[2][0] != kNoTime);
  }
  return true;
}

BodyParser::Result BodyParser::parse(PrefsImage& img) {
  img.stars_unlocked = r_.readI32();
  img.stars_bank = r_.readI32();
  img.slider_on = r_.readBool();
  img.debug_on = r_.readBool();
  img.debug_box2d_on = r_.readBool();
  if (v_ >= 2) {
    img.right_handed = r_.readBool();
    img.ghost_on = r_.readBool();
    img.sfx_volume = r_.readFloat();
    img.music_volume = r_.readFloat();
    img.controls_position = r_.readFloat();
  } else {
    img.controls_position = iPad_ ? 0.5f : 0.0f;
  }
  if (v_ >= 24) img.crowd_volume = r_.readFloat();

  std::int64_t distanceHundreds = 0;
  if (v_ >= 3) {
    img.total_coins_collected = r_.readI32();
    img.total_time_spent = r_.readI32();
    img.total_backflips = r_.readI32();
    img.total_frontflips = r_.readI32();
    img.total_times_crashed = r_.readI32();
    img.total_times_exploded = r_.readI32();
    img.total_games_played = r_.readI32();
    img.total_time_in_air = r_.readI32();
    distanceHundreds = r_.readI32();
  }
  if (v_ >= 26) {
    img.total_front_wheelie_time = r_.readI32();
    img.total_back_wheelie_time = r_.readI32();
  }
  if (v_ >= 4) img.total_times_finished = r_.readI32();
  if (v_ >= 5) r_.readU8();  // a copy of the shadows flag that is not read back
  if (v_ >= 36) img.shadows_on = r_.readBool();
  if (v_ >= 6) img.le_snap_on = r_.readBool();

  std::int32_t character = 0;
  std::int32_t costume = 0;
  if (v_ >= 17) character = r_.readI32();
  if (v_ >= 28) costume = r_.readI32();
  if (v_ >= 29) {
    const std::int32_t mode = r_.readI32();
    img.player_checkpoints = mode;
    img.leaderboard_checkpoints = mode;
  } else if (v_ >= 17) {
    // These files kept the checkpoint choice in the character number.
    if (character == 2) img.player_checkpoints = img.leaderboard_checkpoints = 1;
    if (character == 1) img.player_checkpoints = img.leaderboard_checkpoints = 0;
    if (v_ == 28 && costume == 1) {
      if (character == 2) character = 4;
      if (character == 1) character = 3;
    }
  } else {
    img.player_checkpoints = img.leaderboard_checkpoints = 1;
  }
  // The character and the checkpoint mode index tables: keep them in range.
  img.player_character = std::clamp<std::int32_t>(character, 0, 5);
  if (img.player_checkpoints) img.player_checkpoints = std::clamp<std::int32_t>(*img.player_checkpoints, 0, 2);
  if (img.leaderboard_checkpoints) {
    img.leaderboard_checkpoints = std::clamp<std::int32_t>(*img.leaderboard_checkpoints, 0, 2);
  }

  // The distance is kept in whole hundreds; since the costume word went out of use it
  // carries what the rounding up added, so the exact distance comes back.
  const std::int64_t roundedUp = (v_ >= 29 && costume >= 0 && costume <= 99) ? costume : 0;
  img.total_distance_driven = clampToInt(distanceHundreds * 100 - roundedUp);

  if (v_ >= 18) img.total_pumpkins_collected = r_.readI32();

  // Save slots.
  const std::int32_t slotCount = r_.readI32();
  if (!countFits(slotCount, 1000, 16)) return damaged("save slot count");
  img.slots.resize(static_cast<std::size_t>(slotCount));
  for (save_slot_info& slot : img.slots) {
    Name code, name;
    slot.used = r_.readBool();
    slot.save_file_id = r_.readI32();
    if (!readName<kCodeChars>(code)) return damaged("save slot level code");
    slot.approved = r_.readBool();
    if (!readName<kNameChars>(name)) return damaged("save slot name");
    slot.time_spent_editing = r_.readFloat();
    slot.creator_best_time = r_.readI32();
    slot.level_uid = code.utf8 ? code.text : std::string();
    slot.level_name = name.utf8 ? name.text : std::string();
  }

  // Level records.
  const std::int32_t levelCount = r_.readI32();
  if (!countFits(levelCount, 10000, levelRecordBytes())) return damaged("level count");
  img.levels.resize(static_cast<std::size_t>(levelCount));
  for (level_info& info : img.levels) {
    if (!readLevel(info)) return damaged("checkpoint time count");
  }

  // Downloaded levels.
  const std::int32_t downloadCount = r_.readI32();
  if (!countFits(downloadCount, 1000, 14)) return damaged("downloaded level count");
  img.downloads.reserve(static_cast<std::size_t>(downloadCount));
  for (std::int32_t i = 0; i < downloadCount; ++i) {
    const std::int32_t id = r_.readI32();
    Name code, name;
    if (!readName<kCodeChars>(code)) return damaged("downloaded level code");
    if (!readName<kNameChars>(name)) return damaged("downloaded level name");
    const std::int32_t difficulty = r_.readI32();
    const std::uint32_t since1970 = r_.readU32();
    platform::PlistValue entry = platform::PlistValue::dictionary();
    entry.setObject("id", platform::PlistValue::integer(id));
    entry.setObject("ids", platform::PlistValue::string(code.utf8 ? code.text : std::string()));
    entry.setObject("name", platform::PlistValue::string(name.utf8 ? name.text : std::string()));
    entry.setObject("difficulty", platform::PlistValue::integer(difficulty));
    entry.setObject("date_downloaded", platform::PlistValue::date(static_cast<double>(since1970) - kSeconds1970To2001));
    img.downloads.push_back(std::move(entry));
  }

  // Achievements: three records up to version 24, five since.
  if (v_ >= 7) {
    img.has_achievements = true;
    const int count = v_ <= 24 ? 3 : 5;
    for (int i = 0; i < count; ++i) {
      Name identifier;
      if (!readName<kIdentifierChars>(identifier)) return damaged("achievement name");
      if (!identifier.utf8) {
        if (overran()) return damaged("body runs past its end");
        return Result::BadAchievementName;
      }
      achievement a;
      a.identifier = identifier.text;
      a.percent = r_.readFloat();
      a.unlocked = r_.readBool();
      a.submitted = r_.readBool();
      img.achievements.push_back(std::move(a));
    }
  }

  // Golden figures: five in version 32, six in 33, seven since.
  if (v_ >= 32) {
    const int count = v_ == 32 ? 5 : v_ == 33 ? 6 : 7;
    for (int i = 0; i < count; ++i) {
      goldenpellino figure;
      figure.luid = r_.readI32();
      figure.unlocked = r_.readBool();
      img.figures.push_back(figure);
    }
  }

  if (v_ >= 8) img.total_somecheckpoints_score_posted = r_.readI32();
  if (v_ >= 23) img.total_extracheckpoints_score_posted = r_.readI32();
  if (v_ >= 30) img.total_nocheckpoints_score_posted = r_.readI32();
  if (v_ >= 9) img.first_time_run = r_.readBool();
  if (v_ >= 11) img.debug_enviro_on = r_.readBool();
  if (v_ >= 20) {
    // The vehicle tuning is written for the record but always comes from the game itself.
    for (int i = 0; i < 9; ++i) r_.readFloat();
  }
  if (v_ >= 21) {
    img.accelero_sensitivity = r_.readFloat();
    img.accelerometer_on = r_.readI32();
  }
  if (v_ >= 35) {
    std::array<std::uint16_t, 5> keys{};
    for (std::uint16_t& key : keys) key = r_.readU16();
    img.keys = keys;
  }
  if (overran()) return damaged("body runs past its end");
  return Result::Ok;
}

}  // namespace

// ---- Paths -------------------------------------------------------------------------------

std::string GameData::userPrefsFolder() {
  return platform::applicationSupportDir() + "/" + platform::kBundleFolder + "/Data/";
}

std::string GameData::userPrefsPath() { return userPrefsFolder() + "user_prefs.dat"; }

std::string GameData::userPrefsBackupPath() { return userPrefsFolder() + "user_prefs_backup.dat"; }

// ---- Writing -----------------------------------------------------------------------------

void GameData::writeUserPrefs(DataWriter& w, std::uint32_t seed) const {
  writeSaveHeader(w, kPrefsVersion, seed);

  w.writeI32(static_cast<std::uint32_t>(stars_unlocked()));
  w.writeI32(static_cast<std::uint32_t>(stars_bank()));
  w.writeBool(slider_on());
  w.writeBool(debug_on());
  w.writeBool(debug_box2d_on());
  w.writeBool(right_handed());
  w.writeBool(ghost_on());
  w.writeFloat(sfx_volume());
  w.writeFloat(music_volume());
  w.writeFloat(controls_position());
  w.writeFloat(crowd_volume());
  for (std::int32_t total :
       {total_coins_collected(), total_time_spent(), total_backflips(), total_frontflips(), total_times_crashed(),
        total_times_exploded(), total_games_played(), total_time_in_air()}) {
    w.writeI32(static_cast<std::uint32_t>(total));
  }
  // The distance in whole hundreds, rounded up; what the rounding added goes into the word
  // that once held the costume, so that reading the file back gives the distance exactly.
  const std::int64_t distance = total_distance_driven();
  const std::int64_t hundreds = distance >= 0 ? (distance + 99) / 100 : -((-distance) / 100);
  const std::int64_t roundedUp = hundreds * 100 - distance;
  w.writeI32(static_cast<std::uint32_t>(hundreds));
  w.writeI32(static_cast<std::uint32_t>(total_front_wheelie_time()));
  w.writeI32(static_cast<std::uint32_t>(total_back_wheelie_time()));
  w.writeI32(static_cast<std::uint32_t>(total_times_finished()));
  w.writeBool(shadows_on());
  w.writeBool(shadows_on());
  w.writeBool(le_snap_on());
  w.writeI32(static_cast<std::uint32_t>(player_character()));
  w.writeI32(static_cast<std::uint32_t>(roundedUp));
  w.writeI32(static_cast<std::uint32_t>(player_checkpoints()));
  w.writeI32(static_cast<std::uint32_t>(total_pumpkins_collected()));

  const std::int32_t slots = save_slots_size();
  w.writeI32(static_cast<std::uint32_t>(slots));
  for (std::int32_t i = 0; i < slots; ++i) {
    const save_slot_info& slot = *save_slots_at(i);
    w.writeU8(slot.used & 1);
    w.writeI32(static_cast<std::uint32_t>(slot.save_file_id));
    writeName<kCodeChars>(w, slot.level_uid);
    w.writeU8(slot.approved & 1);
    writeName<kNameChars>(w, slot.level_name);
    w.writeFloat(slot.time_spent_editing);
    w.writeI32(static_cast<std::uint32_t>(slot.creator_best_time));
  }

  const int levelCount = levels_size();
  w.writeI32(static_cast<std::uint32_t>(levelCount));
  for (int i = 0; i < levelCount; ++i) {
    const level_info& info = *levels_at(i);
    w.writeI32(static_cast<std::uint32_t>(info.luid));
    w.writeBool(info.unlocked);
    for (int j = 0; j < 5; ++j) {
      for (int mode = 0; mode < 3; ++mode) w.writeI32(static_cast<std::uint32_t>(info.best_time[mode][j]));
    }
    for (int k = 0; k < 3; ++k) {
      for (int mode = 0; mode < 3; ++mode) w.writeBool(info.goal_unlocked[mode][k]);
    }
    for (int row = 0; row < 2; ++row) {
      const std::int32_t count = entriesInUse(info.checkpoint_count[row], info.checkpoint_times[row]);
      w.writeI32(static_cast<std::uint32_t>(count));
      for (std::int32_t t = 0; t < count; ++t) w.writeI32(static_cast<std::uint32_t>(info.checkpoint_times[row][t]));
    }
    w.writeBool(info.played);
  }

  const std::int32_t downloads = downloaded_levels_size();
  w.writeI32(static_cast<std::uint32_t>(downloads));
  for (std::int32_t i = 0; i < downloads; ++i) {
    const platform::PlistValue& entry = *downloaded_levels_at(i);
    w.writeI32(static_cast<std::uint32_t>(entry.objectForKey("id").intValue()));
    writeName<kCodeChars>(w, entry.objectForKey("ids").stringValue());
    writeName<kNameChars>(w, entry.objectForKey("name").stringValue());
    w.writeI32(static_cast<std::uint32_t>(entry.objectForKey("difficulty").intValue()));
    const platform::PlistValue& date = entry.objectForKey("date_downloaded");
    double since1970 = date.type() == platform::PlistValue::Type::Date ? date.dateValue() + kSeconds1970To2001 : 0.0;
    if (!(since1970 >= 0.0 && since1970 < 4294967296.0)) since1970 = 0.0;  // outside what 32 bits hold
    w.writeI32(static_cast<std::uint32_t>(since1970));
  }

  // The file always has a row for every place of the table, empty past the records in use.
  for (std::int32_t i = 0; i < achievements_capacity; ++i) {
    const achievement a = achievements_at(i) ? *achievements_at(i) : achievement{};
    writeName<kIdentifierChars>(w, a.identifier);
    w.writeFloat(a.percent);
    w.writeBool(a.unlocked);
    w.writeBool(a.submitted);
  }
  for (const goldenpellino& figure : goldenpellinos) {
    w.writeI32(static_cast<std::uint32_t>(figure.luid));
    w.writeBool(figure.unlocked);
  }

  w.writeI32(static_cast<std::uint32_t>(total_somecheckpoints_score_posted()));
  w.writeI32(static_cast<std::uint32_t>(total_extracheckpoints_score_posted()));
  w.writeI32(static_cast<std::uint32_t>(total_nocheckpoints_score_posted()));
  w.writeBool(first_time_run());
  w.writeBool(debug_enviro_on());
  for (float tuning : {phv_damping_ratio(), phv_frequency(), phv_motor_power(), phv_max_speed(), phv_bike_weight(),
                       phv_weight(), phv_friction(), phv_lean_force(), phv_brake_power()}) {
    w.writeFloat(tuning);
  }
  w.writeFloat(accelero_sensitivity());
  w.writeI32(static_cast<std::uint32_t>(accelerometer_on()));
  for (std::uint16_t key : {key_accelerate(), key_brake(), key_lean_forward(), key_lean_backward(), key_restart()}) {
    w.writeU16(key);
  }

  writeSaveTrailer(w);
}

void GameData::saveUserPrefs() {
  gameLog("[INFO] Saving user prefs.");
  setPrefs_saves(prefs_saves() + 1);
  const std::string folder = userPrefsFolder();
  const std::string path = folder + "user_prefs.dat";
  // A folder that cannot be made fails the save below, which says so.
  if (!platform::pathExists(folder)) static_cast<void>(platform::makeDirectories(folder));
  gameLog("[INFO] Saving user prefs into %s", path.c_str());

  DataWriter writer;
  // The file's seed comes from the engine's process-wide generator, not from the game's
  // draws: saving the preferences must not move the sequence a ride from a seed repeats.
  writeUserPrefs(writer, static_cast<std::uint32_t>(randomInt(0, 0x7fffffff)));
  // The backup is only touched once the main file holds the new bytes whole.
  if (writer.saveFile(path.c_str())) {
    const std::string backup = folder + "user_prefs_backup.dat";
    gameLog("[INFO] Backing up user prefs into %s", backup.c_str());
    if (!writer.saveFile(backup.c_str())) gameLog("[ERROR] The user prefs backup %s was not written.", backup.c_str());
  } else {
    gameLog("[ERROR] The user prefs %s were not written; the file holds what it held before.", path.c_str());
  }
  gameLog("[INFO] Done.");
}

// ---- Reading -----------------------------------------------------------------------------

std::int32_t GameData::loadUserPrefs(const std::string& path, bool retry) {
  gameLog("[INFO] Loading user prefs.");
  if (!platform::pathExists(path)) {
    gameLog("[INFO] No user_prefs.dat file found! Must be first run!");
    resetGameProgress(false);
    init_user_prefs();
    return -4;
  }
  gameLog("[INFO] Loading user prefs from %s", path.c_str());
  DataReader reader(path.c_str());
  return readUserPrefs(reader, retry);
}

std::int32_t GameData::readUserPrefs(DataReader& reader, bool /*retry*/) {
  // A failed file leaves progress reset and the first-run values, but writes nothing: the
  // files on disk stay as they are until the caller has tried the backup.
  const auto refuse = [this](std::int32_t result, const char* line) {
    gameLog("%s", line);
    resetGameProgress(false);
    init_user_prefs();
    return result;
  };

  if (!reader.ok) return refuse(-1, "error 1");
  std::int32_t version = 0;
  switch (openSaveFile(reader, kPrefsVersion, &version)) {
    case SaveFileCheck::Ok:
      break;
    case SaveFileCheck::BadMagic:
      return refuse(-2, "error 2");
    case SaveFileCheck::TooNew:
    case SaveFileCheck::TooShort:
    case SaveFileCheck::BadChecksum:
      return refuse(-3, "error 3");
  }
  // The version is unsigned in the file: a "negative" one is newer than any we know.
  if (version < 0) return refuse(-3, "error 3");

  PrefsImage img;
  BodyParser parser(reader, version, reader.size - kSaveTrailerBytes, iPad());
  const BodyParser::Result parsed = parser.parse(img);
  if (parsed == BodyParser::Result::Damaged) {
    gameLog("[ERROR] user prefs file damaged: %s", parser.problem());
    return refuse(-3, "error 3");
  }

  setStars_unlocked(img.stars_unlocked);
  setStars_bank(img.stars_bank);
  setSlider_on(img.slider_on);
  setDebug_on(img.debug_on);
  setDebug_box2d_on(img.debug_box2d_on);
  setRight_handed(img.right_handed);
  setGhost_on(img.ghost_on);
  setSfx_volume(img.sfx_volume);
  setMusic_volume(img.music_volume);
  setControls_position(img.controls_position);
  setCrowd_volume(img.crowd_volume);
  setTotal_coins_collected(img.total_coins_collected);
  setTotal_time_spent(img.total_time_spent);
  setTotal_backflips(img.total_backflips);
  setTotal_frontflips(img.total_frontflips);
  setTotal_times_crashed(img.total_times_crashed);
  setTotal_times_exploded(img.total_times_exploded);
  setTotal_games_played(img.total_games_played);
  setTotal_time_in_air(img.total_time_in_air);
  setTotal_distance_driven(img.total_distance_driven);
  setTotal_front_wheelie_time(img.total_front_wheelie_time);
  setTotal_back_wheelie_time(img.total_back_wheelie_time);
  setTotal_times_finished(img.total_times_finished);
  if (img.shadows_on) setShadows_on(*img.shadows_on);
  setLe_snap_on(img.le_snap_on);
  setPlayer_character(img.player_character);
  if (img.player_checkpoints) setPlayer_checkpoints(*img.player_checkpoints);
  if (img.leaderboard_checkpoints) setLeaderboard_checkpoints(*img.leaderboard_checkpoints);
  setTotal_pumpkins_collected(img.total_pumpkins_collected);

  // The counts were checked against the tables while parsing; the file holds whole lists.
  save_slots_clear();
  for (const save_slot_info& slot : img.slots) save_slots_append(slot);
  levels_clear();
  for (const level_info& info : img.levels) levels_append(info);
  downloaded_levels_clear();
  for (const platform::PlistValue& entry : img.downloads) addLevelToDownloadedList(entry);

  if (img.has_achievements) {
    initAchievements();
    for (const achievement& a : img.achievements) {
      setAchievement(a.identifier, a.percent, a.unlocked, a.submitted);
      gameLog("Loaded achievement %s,percent: %f, unlocked: %d, submitted: %d", a.identifier.c_str(),
              static_cast<double>(a.percent), a.unlocked ? 1 : 0, a.submitted ? 1 : 0);
    }
  }
  if (parsed == BodyParser::Result::BadAchievementName) return -5;

  for (const goldenpellino& figure : img.figures) setGoldenPellino(figure.luid, figure.unlocked);
  setTotal_somecheckpoints_score_posted(img.total_somecheckpoints_score_posted);
  setTotal_extracheckpoints_score_posted(img.total_extracheckpoints_score_posted);
  setTotal_nocheckpoints_score_posted(img.total_nocheckpoints_score_posted);
  setFirst_time_run(img.first_time_run);
  setDebug_enviro_on(img.debug_enviro_on);
  if (img.accelero_sensitivity) setAccelero_sensitivity(*img.accelero_sensitivity);
  if (img.accelerometer_on) setAccelerometer_on(*img.accelerometer_on);
  if (img.keys) {
    setKey_accelerate((*img.keys)[0]);
    setKey_brake((*img.keys)[1]);
    setKey_lean_forward((*img.keys)[2]);
    setKey_lean_backward((*img.keys)[3]);
    setKey_restart((*img.keys)[4]);
  }
  return 0;
}
