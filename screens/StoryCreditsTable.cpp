#include "screens/StoryCreditsTable.h"

#include <cstddef>

namespace {

// The texts in record order. The credit names are what a player looks for in credits:
// the team behind each role and the libraries the game is built on. The team's own tools
// (the level generator, the harness and the like) are no one a player meets.
constexpr const char* kTexts[kStoryCreditsRecordCount] = {
    // 0: the young ace
    "THE HANDSOME DAYS OF RALLYVANE.",
    "LORD OF SKIES, KING OF THE ROADS",
    "AND TREASURE OF THE YOUNG LADIES.",
    "*ALL AMERICAN BIKER",
    // 1: Rallyvane
    "THE FEARLESS DAREDEVIL WHO DEFIES",
    "DEATH AT EVERY TURN. TAKES HIS CAT",
    "FOR THE RIDE TO SHARE THE FUN!",
    "*WEARS A HELMET",
    // 2: Zadodiz
    "OWNER OF THE FAMOUS GROGHOLM",
    "WHO IS VERY ANGRY AFTER TOLVAR",
    "SMASHED THROUGH HIS TAVERN DOOR!",
    "*KIDS ARE SCARED OF HIM",
    // 3: Santa
    "HAVING EXHAUSTED HIS FLYING SLEIGH",
    "AND TRUSTY REINDEERS, SANTA HAS",
    "BECOME A MOTORCYCLE ENTHUSIAST.",
    "",
    // 4: Vazivadu
    "CHRISTMAS SPIRIT OF ALL ZADODIZS",
    "AND GASOLINE. HE IS NOT CERTAIN IF",
    "PEOPLE LAUGH AT HIM OR WITH HIM.",
    "",
    // 5: Mr Cool
    "HE IS COOLER THAN A WINTER BREEZE",
    "OR THE COLDEST WINTERS IN SIBERIA.",
    "WHICH MEANS NOBODY LIKES HIM.",
    "*ALSO WORKS AS A DANCER",
    // 24: between the story and the credits
    "",
    // 25: the credits
    "THE RALLYVANE TEAM",
    "PRESENTS",
    "",
    "PRODUCER TOLVAR",
    "THE RALLYVANE TEAM",
    "",
    "DESIGNER TOLVARS",
    "GAME DESIGN: THE RALLYVANE TEAM",
    "RIDERS AND STORIES: THE RALLYVANE TEAM",
    "",
    "TRACK TOLVAR",
    "LEVEL DESIGN: THE RALLYVANE TEAM",
    "",
    "ASSISTANT TRACK TOLVAR",
    "TEST RIDING: THE RALLYVANE TEAM",
    "",
    "TRACK VASSALS",
    "THE START GATE KEEPERS",
    "THE CHECKPOINT PAINTERS",
    "THE COIN POLISHERS",
    "THE PUMPKIN GROWERS",
    "",
    "PROGRAMMER TOLVAR",
    "PROGRAMMING: THE RALLYVANE TEAM",
    "",
    "ENGINE TOLVARS",
    "SDL2, OPENGL AND OPENAL SOFT",
    "BOX2D BY ERIN CATTO: THE PHYSICS",
    "",
    "ART TOLVAR",
    "MODELS AND PICTURES: THE RALLYVANE TEAM",
    "",
    "PELLINO'S PERSONAL ASSISTANT TOLVAR",
    "RALLYVANE'S CAT",
    "",
    // 60: the audio producer
    "AUDIO BY THE RALLYVANE TEAM",
    "",
    "ORIGINAL SOUNDTRACK TOLVAR",
    "MUSIC: THE RALLYVANE TEAM",
    "",
    "SOUND DESIGN TOLVARS",
    "ENGINES AND CRASHES: THE RALLYVANE TEAM",
    "CROWDS AND COINS: THE RALLYVANE TEAM",
    "",
    "VOICES",
    "THE RIDERS: THE RALLYVANE TEAM",
    "",
    "OFFICE 'TROLOLOLO' TOLVAR",
    "THE WHOLE RALLYVANE TEAM",
    "",
    "THANKS TO",
    "LIBSNDFILE AND GOOGLETEST",
    "LIBPLIST AND EXPAT",
    "OPENSSL AND LIBZIP",
    "STB, DEJAVU SANS AND LEAGUE SPARTAN",
    "MESA AND XVFB",
    "PEOPLE WHO BELIEVE IN THE POWER OF MOUSTACHE",
    "LIBMICROHTTPD AND LIBPQ",
    "ZLIB AND POSTGRESQL",
    "CMAKE AND NINJA",
    "DEBIAN AND ITS PACKAGERS",
    "BOX2D",
    "ALL TOLVARS",
    "",
    "CONTEST WINNER TOLVARS",
    "GOLD: 'SPINE' BY THE RALLYVANE TEAM",
    "SILVER: 'WAY OF SUN' BY THE RALLYVANE TEAM",
    "BRONZE: 'BABY I' BY THE RALLYVANE TEAM",
    "USER LEVEL CREATORS",
    // 94: the builders, several to a record
    "THE RALLYVANE TEAM",
    "THE TEST RIDERS, WHO RODE EVERY LEVEL",
    "YOUNG ACE, RALLYVANE, ZADODIZ",
    "SANTA, VAZIVADU, MR COOL",
    "EVERY RIDER WHO BUILDS A LEVEL",
    "IN THE EDITOR, TEST-RIDES IT",
    "AND SHARES IT BY ITS CODE",
    "THE FRIENDS WHO RODE IT FIRST",
    "THE FRIENDS WHO CRASHED IT FIRST",
    "THE GHOSTS OF EARLIER RUNS",
    "YOU, FOR PLAYING",
    "ALL FANS AROUND THE GLOBE",
    // 106: the roll ends with a gap
    "",
};

constexpr bool fitsRecord(const char* text) {
  std::size_t n = 0;
  while (text[n] != '\0') ++n;
  return n <= static_cast<std::size_t>(FixedString::kCapacity);
}

constexpr bool allFit() {
  for (const char* text : kTexts) {
    if (!fitsRecord(text)) return false;
  }
  return true;
}
// FixedString::assign empties a text that is too long, which would lose a line without a
// word: a text that does not fit must stop the build instead.
static_assert(allFit(), "a story or credits text is longer than its 128-character record");

}  // namespace

void initStoryCreditsTable(StoryCreditsTable& table) {
  for (std::int32_t i = 0; i < kStoryCreditsRecordCount; ++i) table.records[i].assign(kTexts[i]);
}

const StoryCreditsTable& storyCreditsTable() {
  static const StoryCreditsTable table = [] {
    StoryCreditsTable t;
    initStoryCreditsTable(t);
    return t;
  }();
  return table;
}

const char* storyCreditsRecord(std::int32_t index) {
  if (index < 0 || index >= kStoryCreditsRecordCount) return "";
  return storyCreditsTable().records[index].c_str();
}

const char* storyLine(std::int32_t character, std::int32_t line) {
  // Both bounds before the arithmetic: character 6 would otherwise read the credits, and a
  // large one would overflow 4 x character.
  if (character < 0 || character >= kStoryCharacterCount) return "";
  if (line < 0 || line >= kStoryLinesPerCharacter) return "";
  return storyCreditsRecord(kStoryLinesPerCharacter * character + line);
}

CreditsRole creditsRole(std::int32_t index) {
  if (index <= kCreditsFirstRecord || index > kCreditsLastRecord) return CreditsRole::Gap;
  if (storyCreditsTable().records[index].empty()) return CreditsRole::Gap;
  return storyCreditsTable().records[index - 1].empty() ? CreditsRole::Title : CreditsRole::Line;
}
