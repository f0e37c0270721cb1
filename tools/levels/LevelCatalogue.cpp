#include "tools/levels/LevelCatalogue.h"

#include "game/state/GameData.h"

namespace levels {

namespace {

constexpr int kFirst[4] = {0, 48, 93, 129};

// Titles, the four difficulties one after another in level-number order; shown exactly as
// they stand, spelling included.
constexpr const char* kTitles[139] = {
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

// Card kinds: 1 joker with the golden-figure cover, 2 joker with the hero cover, 8 contest
// winner, 9 featured user level, 0 for every level not listed.
struct KindRange {
  std::int32_t difficulty, first, last, kind;
};
constexpr KindRange kKinds[] = {
    {0, 7, 7, 1},   {0, 14, 14, 2}, {0, 19, 28, 9}, {0, 34, 41, 9}, {0, 47, 48, 9}, {1, 7, 7, 1},
    {1, 15, 15, 2}, {1, 19, 22, 9}, {1, 41, 45, 9}, {2, 6, 6, 1},   {2, 12, 12, 2}, {2, 19, 21, 8},
    {2, 15, 18, 9}, {2, 34, 36, 9}, {3, 3, 3, 2},   {3, 4, 5, 9},   {3, 9, 10, 9},
};

bool valid(std::int32_t difficulty, std::int32_t number) { return number >= 1 && number <= levelCount(difficulty); }

}  // namespace

std::int32_t levelCount(std::int32_t difficulty) { return levelCountOfDifficulty(difficulty); }

std::string catalogueTitle(std::int32_t difficulty, std::int32_t number) {
  return valid(difficulty, number) ? kTitles[kFirst[difficulty] + number - 1] : "";
}

std::int32_t catalogueKind(std::int32_t difficulty, std::int32_t number) {
  if (!valid(difficulty, number)) return -1;
  for (const KindRange& k : kKinds)
    if (k.difficulty == difficulty && number >= k.first && number <= k.last) return k.kind;
  return 0;
}

std::int32_t catalogueMenuPosition(std::int32_t difficulty, std::int32_t number) {
  if (!valid(difficulty, number)) return -1;
  const std::int32_t* order = levelMenuOrder(difficulty);
  for (std::int32_t p = 0; p < levelCount(difficulty); ++p)
    if (order[p] == number) return p;
  return -1;
}

std::int32_t catalogueLuid(std::int32_t difficulty, std::int32_t number) { return 100 * difficulty + number; }

}  // namespace levels
