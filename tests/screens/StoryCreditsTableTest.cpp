// The story and credits table: the riders' story lines where the character panel looks
// them up, the credits' shape the about panel rolls (gaps, titles after gaps, lines), and
// reads outside the table answered with the empty text.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <set>
#include <string>

#include "screens/StoryCreditsTable.h"

namespace {

TEST(StoryCreditsTable, StoryLinesSitAtFourTimesTheCharacterPlusTheLine) {
  const char* const expected[kStoryCharacterCount][kStoryLinesPerCharacter] = {
      {"THE HANDSOME DAYS OF RALLYVANE.", "LORD OF SKIES, KING OF THE ROADS", "AND TREASURE OF THE YOUNG LADIES.",
       "*ALL AMERICAN BIKER"},
      {"THE FEARLESS DAREDEVIL WHO DEFIES", "DEATH AT EVERY TURN. TAKES HIS CAT", "FOR THE RIDE TO SHARE THE FUN!",
       "*WEARS A HELMET"},
      {"OWNER OF THE FAMOUS GROGHOLM", "WHO IS VERY ANGRY AFTER TOLVAR", "SMASHED THROUGH HIS TAVERN DOOR!",
       "*KIDS ARE SCARED OF HIM"},
      {"HAVING EXHAUSTED HIS FLYING SLEIGH", "AND TRUSTY REINDEERS, SANTA HAS", "BECOME A MOTORCYCLE ENTHUSIAST.", ""},
      {"CHRISTMAS SPIRIT OF ALL ZADODIZS", "AND GASOLINE. HE IS NOT CERTAIN IF", "PEOPLE LAUGH AT HIM OR WITH HIM.",
       ""},
      {"HE IS COOLER THAN A WINTER BREEZE", "OR THE COLDEST WINTERS IN SIBERIA.", "WHICH MEANS NOBODY LIKES HIM.",
       "*ALSO WORKS AS A DANCER"},
  };
  for (int c = 0; c < kStoryCharacterCount; ++c) {
    for (int i = 0; i < kStoryLinesPerCharacter; ++i) {
      SCOPED_TRACE(testing::Message() << "character " << c << " line " << i);
      EXPECT_STREQ(storyCreditsRecord(4 * c + i), expected[c][i]);
      EXPECT_STREQ(storyLine(c, i), expected[c][i]);
    }
    // The fourth line is a footnote or nothing.
    const char* note = storyLine(c, 3);
    EXPECT_TRUE(note[0] == '\0' || note[0] == '*') << c;
  }
}

TEST(StoryCreditsTable, CreditsAreGapsTitlesAfterGapsAndLines) {
  EXPECT_STREQ(storyCreditsRecord(kCreditsFirstRecord), "");  // between the story and the credits
  EXPECT_STREQ(storyCreditsRecord(kCreditsLastRecord), "");   // the roll ends with a gap

  const std::set<int> gaps = {27, 30, 34, 37, 40, 46, 49, 53, 56, 59, 61, 64, 68, 71, 74, 88, 106};
  const std::set<int> titles = {25, 28, 31, 35, 38, 41, 47, 50, 54, 57, 60, 62, 65, 69, 72, 75, 89};
  int lines = 0;
  for (int i = 25; i <= kCreditsLastRecord; ++i) {
    const CreditsRole role = creditsRole(i);
    if (gaps.count(i)) {
      EXPECT_EQ(role, CreditsRole::Gap) << i;
      EXPECT_STREQ(storyCreditsRecord(i), "") << i;
    } else if (titles.count(i)) {
      EXPECT_EQ(role, CreditsRole::Title) << i;
      EXPECT_STREQ(storyCreditsRecord(i - 1), "") << i;
    } else {
      EXPECT_EQ(role, CreditsRole::Line) << i;
      ++lines;
    }
  }
  EXPECT_EQ(lines, 48);
  // Reads like a heading, but follows a name: an ordinary line.
  EXPECT_STREQ(storyCreditsRecord(93), "USER LEVEL CREATORS");
  EXPECT_EQ(creditsRole(93), CreditsRole::Line);

  const struct {
    int index;
    const char* text;
  } fixed[] = {{26, "PRESENTS"},
               {28, "PRODUCER TOLVAR"},
               {31, "DESIGNER TOLVARS"},
               {35, "TRACK TOLVAR"},
               {38, "ASSISTANT TRACK TOLVAR"},
               {41, "TRACK VASSALS"},
               {47, "PROGRAMMER TOLVAR"},
               {50, "ENGINE TOLVARS"},
               {54, "ART TOLVAR"},
               {57, "PELLINO'S PERSONAL ASSISTANT TOLVAR"},
               {62, "ORIGINAL SOUNDTRACK TOLVAR"},
               {65, "SOUND DESIGN TOLVARS"},
               {69, "VOICES"},
               {72, "OFFICE 'TROLOLOLO' TOLVAR"},
               {75, "THANKS TO"},
               {81, "PEOPLE WHO BELIEVE IN THE POWER OF MOUSTACHE"},
               // Our own thanks in place of an old joke about wives doing the housework.
               {82, "LIBMICROHTTPD AND LIBPQ"},
               {83, "ZLIB AND POSTGRESQL"},
               {86, "BOX2D"},
               {87, "ALL TOLVARS"},
               {89, "CONTEST WINNER TOLVARS"},
               {105, "ALL FANS AROUND THE GLOBE"}};
  for (const auto& f : fixed) EXPECT_STREQ(storyCreditsRecord(f.index), f.text) << f.index;
  // The thanks name what the game is built on: libzip packs the levels, not minizip.
  EXPECT_STREQ(storyCreditsRecord(78), "OPENSSL AND LIBZIP");
  for (int r = kCreditsFirstRecord; r <= kCreditsLastRecord; ++r) {
    const std::string line = storyCreditsRecord(r);
    EXPECT_EQ(line.find("MINIZIP"), std::string::npos) << r;
    EXPECT_EQ(line.find("WIVES"), std::string::npos) << r;
  }
}

// The credits name roles and the libraries under the game, as a player reads credits; the
// team's own tools are nobody a player meets, and were once credited by name.
TEST(StoryCreditsTable, CreditsNameTheLibrariesAndNoneOfTheTeamsTools) {
  std::string credits;
  for (int r = kCreditsFirstRecord; r <= kCreditsLastRecord; ++r) credits += std::string(storyCreditsRecord(r)) + "\n";
  for (const char* library :
       {"SDL2", "OPENGL", "BOX2D", "OPENAL SOFT", "LIBSNDFILE", "LIBPLIST", "EXPAT", "OPENSSL", "LIBZIP", "ZLIB"}) {
    EXPECT_NE(credits.find(library), std::string::npos) << library;
  }
  for (const char* tool :
       {"LEVELGEN",    "LEVEL GENERATOR", "AUTORIDER",          "LEVELMAP",   "LEVEL MAP", "LEVELHASH",    "HASHER",
        "HARNESS",     "RIDESHOTS",       "RIDE SHOT",          "ASSETGEN",   "MODELVIEW", "MODEL VIEWER", "SOUNDSHEET",
        "SOUND SHEET", "SYNTHESISER",     "INTEGRATION SCRIPT", "SCREENSHOT", "GAMESHOTS", "EDITORSHOTS"}) {
    EXPECT_EQ(credits.find(tool), std::string::npos) << tool;
  }
}

TEST(StoryCreditsTable, EveryRecordIsWholeAndWithinItsCharacters) {
  // A text too long for its record would be refused whole; the name records must all be
  // there.
  const std::set<int> nameRecords = {25, 29, 32, 33, 36, 39, 42, 43, 44, 45,  48,  51,  52,  55,
                                     58, 60, 63, 66, 67, 70, 73, 76, 77, 78,  79,  80,  84,  85,
                                     90, 91, 92, 94, 95, 96, 97, 98, 99, 100, 101, 102, 103, 104};
  ASSERT_EQ(nameRecords.size(), 42u);
  StoryCreditsTable fresh;
  initStoryCreditsTable(fresh);
  const StoryCreditsTable& table = storyCreditsTable();
  for (int i = 0; i < kStoryCreditsRecordCount; ++i) {
    SCOPED_TRACE(i);
    const FixedString& r = table.records[i];
    EXPECT_LE(r.length, 128);
    EXPECT_EQ(static_cast<std::size_t>(r.length), std::strlen(r.c_str()));
    EXPECT_STREQ(fresh.records[i].c_str(), r.c_str());
    if (nameRecords.count(i)) {
      EXPECT_GT(r.length, 0);
    }
  }
}

TEST(StoryCreditsTable, ReadsOutsideTheTableAnswerTheEmptyText) {
  for (int index : {-1, kStoryCreditsRecordCount, INT_MIN, INT_MAX}) {
    EXPECT_STREQ(storyCreditsRecord(index), "") << index;
    EXPECT_EQ(creditsRole(index), CreditsRole::Gap) << index;
  }
  // Character 6 would reach the credits, line 4 the next rider, a huge character would
  // overflow 4 x character.
  const struct {
    int character, line;
  } outside[] = {{6, 1}, {-1, 3}, {0, 4}, {0, -1}, {INT_MAX, 0}, {INT_MIN, 0}, {INT_MAX / 4 + 1, 2}};
  for (const auto& o : outside) EXPECT_STREQ(storyLine(o.character, o.line), "") << o.character << "/" << o.line;
  EXPECT_STREQ(storyLine(6, 1), "") << "not record 25";
  // Inside the story, the empty footnote reads as empty text, not as a neighbour.
  EXPECT_STREQ(storyLine(3, 3), "");
}

}  // namespace
