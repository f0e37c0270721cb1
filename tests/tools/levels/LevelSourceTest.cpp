// The level source form: what a source turns into, what it refuses, and the level file it
// becomes as the game reads it.
#include "tools/levels/LevelSource.h"

#include <gtest/gtest.h>

#include <string>

#include "tools/levels/LevelCatalogue.h"
#include "tools/levels/LevelPlist.h"

namespace {

// A complete header. The tests append element lines to it, so adding one more header line, such as
// finish 100, counts as a second header. The theme word moon reads as 5, and start's third number
// is the angle.
const std::string kHeader =
    "title \"BABY I\"\nlevel easy 1\nkind 0\nmenu 0\ntheme moon\nlight 0.1 -0.2 -0.3\nstart 2 1.5 5\nfinish 90\n";

// The two row lines grow into separate elements: one coin, one ramp, three pumpkins and two boxes,
// seven in all.
TEST(LevelSource, ReadsHeaderElementsRowsAndOptions) {
  levels::LevelSource s;
  std::string error;
  ASSERT_TRUE(levels::parseLevelSource(kHeader + "# a comment line\n"
                                                 "coin 10 0.8   # trailing comment\n"
                                                 "ramp 20 0.83 a=-12.5 t=ice mirror\n"
                                                 "row pumpkin 30 0.26 3 2.5\n"
                                                 "row box 40 0.5 2 1 0.5 t=2\n",
                                       s, error))
      << error;
  EXPECT_EQ(s.title, "BABY I");
  EXPECT_EQ(s.difficulty, 0);
  EXPECT_EQ(s.number, 1);
  EXPECT_EQ(s.theme, 5);
  EXPECT_FLOAT_EQ(s.light[1], -0.2f);
  EXPECT_FLOAT_EQ(s.start_x, 2.0f);
  EXPECT_FLOAT_EQ(s.start_angle, 5.0f);
  EXPECT_FLOAT_EQ(s.finish_x, 90.0f);
  ASSERT_EQ(s.elements.size(), 7u);
  EXPECT_EQ(s.elements[0].type, 15);
  EXPECT_EQ(s.elements[1].type, 46);
  EXPECT_FLOAT_EQ(s.elements[1].angle, -12.5f);
  // The texture word ice reads as 3, and the bare word mirror sets mirrored.
  EXPECT_EQ(s.elements[1].texture, 3);
  EXPECT_TRUE(s.elements[1].mirrored);
  // The pumpkin row "30 0.26 3 2.5" is start x, y, count and x step, so the pumpkins sit at x 30,
  // 32.5 and 35.
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(s.elements[2 + k].type, 56);
    EXPECT_FLOAT_EQ(s.elements[2 + k].x, 30.0f + 2.5f * k);
  }
  // The box row "40 0.5 2 1 0.5" adds a y step too, so its second box is at x 41 and y 1.0, and
  // its t=2 reaches that box as well.
  EXPECT_FLOAT_EQ(s.elements[6].x, 41.0f);
  EXPECT_FLOAT_EQ(s.elements[6].y, 1.0f);
  EXPECT_EQ(s.elements[6].texture, 2);
}

// Numbers must parse whole, with no suffix and no infinity. A texture above the allowed range is
// refused, and a row count must be a whole number, at least 1 and below a cap smaller than 100000.
TEST(LevelSource, RefusesWhatIsNotALevel) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"unknown word", kHeader + "spaceship 1 2\n"},
      {"missing y", kHeader + "coin 1\n"},
      {"not a number", kHeader + "coin 1 two\n"},
      {"number with junk", kHeader + "coin 1 2m\n"},
      {"infinite", kHeader + "coin 1 inf\n"},
      {"texture out of range", kHeader + "box 1 2 t=5\n"},
      {"unknown option", kHeader + "box 1 2 big\n"},
      {"empty row", kHeader + "row coin 1 2 0 1\n"},
      {"huge row", kHeader + "row coin 1 2 100000 1\n"},
      {"row count not whole", kHeader + "row coin 1 2 2.5 1\n"},
      {"header twice", kHeader + "finish 100\n"},
      {"open quote", "title \"BABY I\nlevel easy 1\nstart 0 1\nfinish 9\n"},
      {"unknown theme", "title \"A\"\nlevel easy 1\ntheme mars\nstart 0 1\nfinish 9\n"},
      {"unknown difficulty", "title \"A\"\nlevel insane 1\nstart 0 1\nfinish 9\n"},
      {"no title", "level easy 1\nstart 0 1\nfinish 9\n"},
      {"no start", "title \"A\"\nlevel easy 1\nfinish 9\n"},
      {"no finish", "title \"A\"\nlevel easy 1\nstart 0 1\n"},
  };
  // Each refusal must also explain itself: a false return with an empty error fails the case.
  for (const auto& c : cases) {
    levels::LevelSource s;
    std::string error;
    EXPECT_FALSE(levels::parseLevelSource(c.text, s, error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

// An empty word means the type has no word, and every type below 100 that has one must map back to
// itself.
TEST(LevelSource, EveryKindWordRoundTrips) {
  for (std::int32_t type = 0; type < 100; ++type) {
    const std::string word = levels::wordOfElementKind(type);
    if (!word.empty()) {
      EXPECT_EQ(levels::elementKindOfWord(word), type) << word;
    }
  }
  EXPECT_EQ(levels::elementKindOfWord("start"), -1);  // the start and finish have lines of their own
  // A stem is the difficulty's name plus the level number padded to two digits.
  EXPECT_EQ(levels::levelStem(1, 5), "medium_05");
  EXPECT_EQ(levels::levelStem(3, 10), "extreme_10");
}

// The start and finish become elements 0 and 1 (types 7 and 8), so the single coin is element 2
// and the count is 3. Element coordinates are scaled by 100 (start x 2 gives 200, finish 90 gives
// 9000), while the level_start and level_finish keys stay in metres.
TEST(LevelSource, PlistHasTheEditorsKeysWithStartAndFinishFirst) {
  levels::LevelSource s;
  std::string error;
  ASSERT_TRUE(levels::parseLevelSource(kHeader + "coin 10 0.8\n", s, error)) << error;
  const platform::PlistValue p = levels::levelPlist(s);
  EXPECT_EQ(p.objectForKey("level_editor_version").integerValue(), 6);
  EXPECT_EQ(p.objectForKey("elements_count").integerValue(), 3);
  EXPECT_EQ(p.objectForKey("0_type").integerValue(), 7);
  EXPECT_DOUBLE_EQ(p.objectForKey("0_x").doubleValue(), 200.0);
  EXPECT_DOUBLE_EQ(p.objectForKey("0_a").doubleValue(), 5.0);
  EXPECT_EQ(p.objectForKey("1_type").integerValue(), 8);
  EXPECT_DOUBLE_EQ(p.objectForKey("1_x").doubleValue(), 9000.0);
  EXPECT_EQ(p.objectForKey("2_type").integerValue(), 15);
  // The scaling is done in single precision, so 0.8 m becomes 100.0f * 0.8f rather than exactly
  // 80.0.
  EXPECT_DOUBLE_EQ(p.objectForKey("2_y").doubleValue(), static_cast<double>(100.0f * 0.8f));
  EXPECT_DOUBLE_EQ(p.objectForKey("level_start_x").doubleValue(), 2.0);
  EXPECT_DOUBLE_EQ(p.objectForKey("level_start_y").doubleValue(), 1.5);
  EXPECT_DOUBLE_EQ(p.objectForKey("level_finish_x").doubleValue(), 90.0);
  EXPECT_EQ(p.objectForKey("level_theme").integerValue(), 5);
  EXPECT_EQ(p.objectForKey("levelDifficulty").integerValue(), 0);
  EXPECT_EQ(p.objectForKey("levelName").stringValue(), "BABY I");
  EXPECT_DOUBLE_EQ(p.objectForKey("best_time").doubleValue(), 2147483648.0);
  // These keys only need to be present; their values are not checked.
  for (const char* key : {"levelCreator", "levelEditor", "light_dir_x", "light_dir_y", "light_dir_z", "levelWeather",
                          "level_finish_y", "level_start_angle"})
    EXPECT_FALSE(p.objectForKey(key).isNone()) << key;
}

// Menu places differ from level numbers: easy level 29 sits at place 3 and level 14 at place 47.
// Extreme has no eleventh level, so its title is empty, and difficulty 4 has no place at all, so
// it gives -1.
TEST(LevelCatalogue, TitlesKindsAndMenuPlaces) {
  EXPECT_EQ(levels::catalogueTitle(0, 1), "BABY I");
  EXPECT_EQ(levels::catalogueTitle(0, 47), "ROLLER COSTER");
  EXPECT_EQ(levels::catalogueTitle(1, 42), "SMOOTH FLAT TRAK");
  EXPECT_EQ(levels::catalogueTitle(2, 36), "A SPACE ODYSSEY");
  EXPECT_EQ(levels::catalogueTitle(3, 10), "SPACED OUT");
  EXPECT_EQ(levels::catalogueTitle(3, 11), "");
  EXPECT_EQ(levels::catalogueKind(0, 7), 1);
  EXPECT_EQ(levels::catalogueKind(0, 14), 2);
  EXPECT_EQ(levels::catalogueKind(2, 20), 8);
  EXPECT_EQ(levels::catalogueKind(3, 3), 2);
  EXPECT_EQ(levels::catalogueKind(3, 9), 9);
  EXPECT_EQ(levels::catalogueKind(1, 1), 0);
  EXPECT_EQ(levels::catalogueMenuPosition(0, 29), 3);
  EXPECT_EQ(levels::catalogueMenuPosition(0, 14), 47);
  EXPECT_EQ(levels::catalogueMenuPosition(3, 3), 9);
  EXPECT_EQ(levels::catalogueMenuPosition(4, 1), -1);
}

}  // namespace
