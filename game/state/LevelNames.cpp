// The built-in levels' titles and file names, one table each in the same order: the 48 easy
// levels, then the 45 medium, the 36 hard and the 10 extreme levels, each difficulty in
// level-number order.
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>

#include "game/state/GameData.h"
#include "platform/Paths.h"

namespace {

// Where each difficulty starts in the tables below.
constexpr int kFirstOfDifficulty[4] = {0, 48, 93, 129};
constexpr const char* kDifficultyFilePrefix[4] = {"easy", "medium", "hard", "extreme"};

// Titles are shown exactly as stored, spelling included.
constexpr const char* kLevelNames[kBuiltInLevelCount] = {
    // easy
    "BABY I",
    "BABY II",
    "BABY III",
    "SPINNING AROUND",
    "POPCORNIA I",
    "CANDLE HOLDER",
    "JOKER CAT I",
    "POPCORNIA II",
    "STAIRWAY",
    "FREE FALL",
    "GRANNIES",
    "ROLLERCOASTER",
    "BOWTIE-WARRIOR",
    "JOKER TOLVAR I",
    "PUMPKIN ACADEMY",
    "HALLOWEEN ROAD",
    "NIGHT OUT, RAGE IN",
    "PUMPKIN YARD",
    "CONCRETELY COOL",
    "PUMPKIN X-FIGHTERS",
    "SHEEP SHORTCUT",
    "TRAIN HEIST",
    "MEET THE BARRELS",
    "LOOPING ERROR",
    "BARREL ROLL",
    "GIGANTARIDE",
    "AUTOMATA RUN",
    "BOMB-EGG",
    "BABY IV",
    "PRESS GO!",
    "SNOWDONIA",
    "ICE TEETH",
    "ICE CASTLE",
    "TOO LONG",
    "ELEVENTY",
    "THE LONG ROAD AHEAD",
    "PRINTER ESCAPE",
    "DEMONS DUNGEONS",
    "WHEELS OF...",
    "BARREL BRIDGE",
    "SHARPSHOOTER",
    "LET'S RIDE",
    "TAVERN HOP",
    "ROUND IT GOES",
    "WATCH YOUR STEP",
    "ON THIN ICE",
    "ROLLER COSTER",
    "CAN YOU EVEN FLIP?",
    // medium
    "MARATHON",
    "STRIPES",
    "FALLING BRIDGE",
    "GENTLE HILLS",
    "ROCKY START",
    "TUBE LOOP",
    "JOKER CAT II",
    "TEMPLE RUINS",
    "FISHY BUSINESS",
    "DINOSMASH",
    "CITY MAYHEM",
    "UP!",
    "HELL LOOP",
    "PUSH",
    "JOKER TOLVAR II",
    "PUMPSHROOMS",
    "TRICK OR WALL",
    "DEATH HILLS",
    "SLIP TOO FAR",
    "DEATH RACE",
    "EPICATRON",
    "CATAPULT!",
    "ICY TRAINING",
    "SNOWRIDE",
    "SLIDER",
    "THE LAST PUMPKIN",
    "FROZEN WATERS",
    "COLD FEET",
    "EUPHORIA",
    "BUTTER-SMOOTHIE",
    "MACHINE",
    "THE CIRCUIT",
    "SPEEDRUN",
    "WALK IN A PARK",
    "WONDERLAND",
    "PUMPKIN PARADISE",
    "ICE TRICKS",
    "GIANT PUMPKIN",
    "UP, UP AND AWAY",
    "MOVE!",
    "CURRAT",
    "SMOOTH FLAT TRAK",
    "BUSTED BRIDGES",
    "ONE FRONTFLIP",
    "CRAZY DAY",
    // hard
    "WINTER 1901",
    "SEESAW WORLD",
    "SPIKED WIZARD",
    "COIN BLAST",
    "GRAVEL PIT",
    "JOKER CAT III",
    "CARE-FULL OF BEARS",
    "NARROW LEDGE",
    "IRON STAIRS",
    "SAWBONES",
    "BEND OVER",
    "JOKER TOLVAR III",
    "BOMBKIN GRAVITY",
    "BOMBLOSIUM",
    "TOWER OF PUPPYLON",
    "PUMPKIN PANIC",
    "LAST CALL",
    "WAY OF SUN",
    "DON'T STOP",
    "THE VERDICT",
    "THE HIGH ROAD",
    "BLACK ROAD",
    "THE DARK DESTROYER",
    "CRAZY ROCKETS",
    "BROKEN ROAD",
    "HIGH ROAD",
    "NO STRINGS ATTACHED",
    "THE FLOOR IS LAVA!",
    "PLAYGROUND",
    "SPRINT",
    "BY A HAIR'S BREADTH",
    "HIGH IN THE SKY",
    "SKYFALL",
    "TWISTED ROAD",
    "SOLID STATE 3",
    "A SPACE ODYSSEY",
    // extreme
    "KING'S CASTLE",
    "DRAGON'S TEETH",
    "JOKER TOLVAR IV",
    "POSSIBLE MISSION",
    "MOTHERLAND",
    "NO WAY BACK",
    "PUMPKIN MASTER",
    "REDEMPTION",
    "SPINE",
    "SPACED OUT",
};
static_assert(std::size(kLevelNames) == kBuiltInLevelCount);

// Index of level `number` (from 1) of a difficulty in the tables, or -1 when there is none.
int tableIndex(std::int32_t difficulty, std::int32_t number) {
  if (difficulty < 0 || difficulty > 3) return -1;
  if (number < 1 || number > levelCountOfDifficulty(difficulty)) return -1;
  return kFirstOfDifficulty[difficulty] + number - 1;
}

}  // namespace

std::string builtInLevelTitle(int difficulty, int number) {
  const int at = tableIndex(difficulty, number);
  return at < 0 ? std::string() : std::string(kLevelNames[at]);
}

std::string levelTitleName(const std::string& name) {
  return name.find_first_not_of(" \t") == std::string::npos ? std::string("Level") : name;
}

std::string GameData::getLocalLevelName(std::int32_t difficulty, std::int32_t index) const {
  // The index counts from 0; past either end of the difficulty there is no title.
  return index < INT32_MAX ? builtInLevelTitle(difficulty, index + 1) : std::string();
}

std::string GameData::getFullLevelPath(std::int32_t difficulty, std::int32_t number) const {
  if (tableIndex(difficulty, number) < 0) return std::string();
  // The built-in levels ship among the resources, in myResources/Levels/, named after their
  // difficulty and their two-digit number ("medium_01.dat").
  char name[32];
  std::snprintf(name, sizeof name, "%s_%02d.dat", kDifficultyFilePrefix[difficulty], static_cast<int>(number));
  return platform::resourcesDir() + "/myResources/Levels/" + name;
}
