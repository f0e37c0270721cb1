/*
 * Writes preferences files byte by byte for a chosen format version, so that tests can put files
 * of older versions, and damaged ones, in front of the loader. PrefsContent holds every value a
 * file can carry, set apart from the first-run values. buildPrefsFile writes the header, then each
 * field only if its version has it, the three counted tables, the achievement and figure blocks of
 * fixed size, the later fields and the trailer. sampleContent fills one record in each table.
 */
#pragma once
// A preferences file written by hand, row by row, in any format version, so that files of
// older versions (and damaged ones) can be put in front of the reader.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "xt/base/DataStream.h"

// What a hand-made preferences file holds. Every value differs from the first-run values,
// so that a test can tell a value read from the file from one filled in.
struct PrefsContent {
  // One save slot, written as used byte, id, uid string with limit 10, approved byte, name with
  // limit 25, editing time and creator best time.
  struct Slot {
    std::uint8_t used = 1;
    std::int32_t save_file_id = 0;
    std::string level_uid;
    std::uint8_t approved = 0;
    std::string level_name;
    float time_spent_editing = 0.0f;
    std::int32_t creator_best_time = 0;
  };
  // One level record: best times and won goals indexed by mode, and two rows of checkpoint times,
  // each written with its own count.
  struct Level {
    std::int32_t luid = 0;
    std::uint8_t unlocked = 1;
    std::int32_t best_time[3][5] = {};
    std::uint8_t goal_unlocked[3][3] = {};
    // The length of each vector becomes its written count, unless checkpoint_count_override
    // replaces the first one.
    std::vector<std::int32_t> checkpoint_times[2];
    std::uint8_t played = 1;
  };
  struct Download {
    std::int32_t id = 0;
    std::string ids;
    std::string name;
    std::int32_t difficulty = 4;
    std::uint32_t date_since_1970 = 0;
  };
  struct Achievement {
    std::string identifier;
    float percent = 0.0f;
    std::uint8_t unlocked = 0;
    std::uint8_t submitted = 0;
  };
  struct Figure {
    std::int32_t luid = 0;
    std::uint8_t unlocked = 0;
  };

  // These defaults differ from the first-run values, so a test can tell a value read from the file
  // from one filled in.
  std::int32_t stars_unlocked = 7;
  std::int32_t stars_bank = 3;
  std::uint8_t slider_on = 1, debug_on = 1, debug_box2d_on = 1;
  std::uint8_t right_handed = 0, ghost_on = 1;
  float sfx_volume = 0.25f, music_volume = 0.75f, controls_position = 0.125f;
  float crowd_volume = 0.375f;
  // coins, time spent, backflips, frontflips, crashed, exploded, games played, time in air
  std::int32_t totals[8] = {11, 12, 13, 14, 15, 16, 17, 18};
  std::int32_t distance_hundreds = 5;
  std::int32_t front_wheelie = 21, back_wheelie = 22;
  std::int32_t times_finished = 23;
  std::uint8_t shadows_copy = 1, shadows_on = 1;
  std::uint8_t le_snap_on = 0;
  std::int32_t character = 2;
  std::int32_t costume = 0;
  std::int32_t checkpoints = 2;
  std::int32_t pumpkins = 24;
  std::vector<Slot> slots;
  std::vector<Level> levels;
  std::vector<Download> downloads;
  std::vector<Achievement> achievements;  // as many as the version keeps are written
  std::vector<Figure> figures;            // likewise
  std::int32_t posted[3] = {31, 32, 33};
  std::uint8_t first_time_run = 0;
  std::uint8_t debug_enviro_on = 1;
  float tuning[9] = {9.5f, 9.5f, 9.5f, 9.5f, 9.5f, 9.5f, 9.5f, 9.5f, 9.5f};
  float accelero_sensitivity = 0.875f;
  std::int32_t accelerometer_on = 1;
  std::uint16_t keys[5] = {'w', 's', 'd', 'a', 'q'};

  // Counts as written, when a test wants them to disagree with the records.
  std::optional<std::int32_t> slot_count, level_count, download_count;
  std::optional<std::int32_t> checkpoint_count_override;  // for the first level's first set
};

// The file of `version` holding `c`, with its trailer.
inline std::vector<std::uint8_t> buildPrefsFile(std::int32_t v, const PrefsContent& c, std::uint32_t seed = 4321) {
  // The header carries the version and the seed.
  DataWriter w;
  writeSaveHeader(w, v, seed);
  // A signed value is written as its unsigned bit pattern, so negative values such as kNoTime keep
  // their bits.
  const auto i32 = [&](std::int32_t x) { w.writeI32(static_cast<std::uint32_t>(x)); };
  const auto str = [&](const std::string& s, std::uint32_t limit) { w.writeString(s.c_str(), limit); };

  i32(c.stars_unlocked);
  i32(c.stars_bank);
  w.writeU8(c.slider_on);
  w.writeU8(c.debug_on);
  w.writeU8(c.debug_box2d_on);
  // A field is written only from the version that has it. A version 1 file stops the opening block
  // after debug_box2d_on.
  if (v >= 2) {
    w.writeU8(c.right_handed);
    w.writeU8(c.ghost_on);
    w.writeFloat(c.sfx_volume);
    w.writeFloat(c.music_volume);
    w.writeFloat(c.controls_position);
  }
  // Fields keep their place in the file whatever version brought them: crowd_volume, from 24,
  // comes before the totals, from 3.
  if (v >= 24) w.writeFloat(c.crowd_volume);
  if (v >= 3) {
    for (std::int32_t t : c.totals) i32(t);
    i32(c.distance_hundreds);
  }
  if (v >= 26) {
    i32(c.front_wheelie);
    i32(c.back_wheelie);
  }
  if (v >= 4) i32(c.times_finished);
  if (v >= 5) w.writeU8(c.shadows_copy);
  if (v >= 36) w.writeU8(c.shadows_on);
  if (v >= 6) w.writeU8(c.le_snap_on);
  if (v >= 17) i32(c.character);
  if (v >= 28) i32(c.costume);
  if (v >= 29) i32(c.checkpoints);
  if (v >= 18) i32(c.pumpkins);

  // The table counts come before their records and may differ from how many records follow.
  i32(c.slot_count.value_or(static_cast<std::int32_t>(c.slots.size())));
  for (const auto& s : c.slots) {
    w.writeU8(s.used);
    i32(s.save_file_id);
    str(s.level_uid, 10);
    w.writeU8(s.approved);
    str(s.level_name, 25);
    w.writeFloat(s.time_spent_editing);
    i32(s.creator_best_time);
  }

  i32(c.level_count.value_or(static_cast<std::int32_t>(c.levels.size())));
  bool first = true;
  for (const auto& l : c.levels) {
    i32(l.luid);
    w.writeU8(l.unlocked);
    // Versions up to 11 carry one more byte after unlocked, which later versions do not have.
    if (v <= 11) w.writeU8(0x5A);
    // Best times are written place by place, with the modes of that place together. Version 22
    // writes mode 0 then mode 1 for each of the five places, ten values, and leaves mode 2 out.
    for (int j = 0; j < 5; ++j) {
      i32(l.best_time[0][j]);
      if (v >= 22) i32(l.best_time[1][j]);
      if (v >= 31) i32(l.best_time[2][j]);
    }
    // Won goals are interleaved the same way, goal by goal.
    for (int k = 0; k < 3; ++k) {
      w.writeU8(l.goal_unlocked[0][k]);
      if (v >= 27) w.writeU8(l.goal_unlocked[1][k]);
      if (v >= 31) w.writeU8(l.goal_unlocked[2][k]);
    }
    // Row 0 of checkpoint times exists from version 10, row 1 from 22; each row is its count
    // followed by its times.
    for (int row = 0; row < 2; ++row) {
      if (v < (row == 0 ? 10 : 22)) continue;
      const auto& times = l.checkpoint_times[row];
      // The override affects only the count of row 0 of the first level; the times written are
      // still the vector's, so count and times can disagree.
      const bool overridden = first && row == 0 && c.checkpoint_count_override;
      i32(overridden ? *c.checkpoint_count_override : static_cast<std::int32_t>(times.size()));
      for (std::int32_t t : times) i32(t);
    }
    if (v >= 19) w.writeU8(l.played);
    first = false;
  }

  i32(c.download_count.value_or(static_cast<std::int32_t>(c.downloads.size())));
  for (const auto& d : c.downloads) {
    i32(d.id);
    str(d.ids, 10);
    str(d.name, 25);
    i32(d.difficulty);
    w.writeU32(d.date_since_1970);
  }

  if (v >= 7) {
    // The achievement block has a fixed size: 3 entries up to version 24, then 5. Missing entries
    // are written as blank ones and extra ones are dropped.
    const std::size_t count = v <= 24 ? 3 : 5;
    for (std::size_t i = 0; i < count; ++i) {
      const PrefsContent::Achievement a = i < c.achievements.size() ? c.achievements[i] : PrefsContent::Achievement{};
      str(a.identifier, 60);
      w.writeFloat(a.percent);
      w.writeU8(a.unlocked);
      w.writeU8(a.submitted);
    }
  }
  if (v >= 32) {
    // The figure block is 5 entries at version 32, 6 at 33 and 7 from 34, padded or cut like the
    // achievements.
    const std::size_t count = v == 32 ? 5 : v == 33 ? 6 : 7;
    for (std::size_t i = 0; i < count; ++i) {
      const PrefsContent::Figure f = i < c.figures.size() ? c.figures[i] : PrefsContent::Figure{};
      i32(f.luid);
      w.writeU8(f.unlocked);
    }
  }
  // One posted score per checkpoint mode, from versions 8, 23 and 30.
  if (v >= 8) i32(c.posted[0]);
  if (v >= 23) i32(c.posted[1]);
  if (v >= 30) i32(c.posted[2]);
  if (v >= 9) w.writeU8(c.first_time_run);
  if (v >= 11) w.writeU8(c.debug_enviro_on);
  if (v >= 20) {
    for (float f : c.tuning) w.writeFloat(f);
  }
  if (v >= 21) {
    w.writeFloat(c.accelero_sensitivity);
    i32(c.accelerometer_on);
  }
  if (v >= 35) {
    for (std::uint16_t k : c.keys) w.writeU16(k);
  }
  writeSaveTrailer(w);
  // Copies the writer's bytes out, trailer included.
  return std::vector<std::uint8_t>(w.bytes(), w.bytes() + w.size);
}

// One record of each table, with values no default has.
inline PrefsContent sampleContent() {
  PrefsContent c;
  PrefsContent::Slot slot;
  slot.save_file_id = 4;
  slot.level_uid = "AB12";
  slot.approved = 1;
  slot.level_name = "Quarry run";
  slot.time_spent_editing = 61.5f;
  slot.creator_best_time = 45678;
  c.slots.push_back(slot);

  PrefsContent::Level level;
  level.luid = 5;
  for (int m = 0; m < 3; ++m) {
    // Each best time is 10000 times (mode + 1) plus its place: mode 2, place 3 is 30003. Every
    // value differs, so a time read into the wrong place shows.
    for (int j = 0; j < 5; ++j) level.best_time[m][j] = 10000 * (m + 1) + j;
  }
  // One won goal per mode, each in a different place.
  level.goal_unlocked[0][0] = level.goal_unlocked[1][1] = level.goal_unlocked[2][2] = 1;
  // The two rows have different lengths, so a count read from the wrong row misreads what follows.
  level.checkpoint_times[0] = {1000, 2000};
  level.checkpoint_times[1] = {1500};
  level.played = 1;
  c.levels.push_back(level);

  PrefsContent::Download d;
  d.id = 321;
  d.ids = "K3X9";
  d.name = "Downhill";
  d.difficulty = 4;
  d.date_since_1970 = 1700000000u;
  c.downloads.push_back(d);

  c.achievements = {{"achievement.mac.all_stars", 100.0f, 1, 1},
                    {"achievement.mac.build_a_level", 0.0f, 0, 0},
                    {"achievement.mac.collect_5000_coins", 40.0f, 0, 1},
                    {"achievement.mac.all_easy_stars", 12.5f, 0, 0},
                    {"achievement.mac.zadodiz_restart", 100.0f, 1, 0}};
  // Seven figures, as many as the largest block writes.
  c.figures = {{6, 1}, {28, 0}, {123, 1}, {135, 0}, {218, 0}, {303, 1}, {305, 1}};
  return c;
}
