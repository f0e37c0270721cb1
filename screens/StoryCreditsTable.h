#pragma once
// The one table of texts the menus read: the four story lines of each of the six riders,
// shown under the chosen rider on the character panel, then the credits the about panel
// rolls. 107 records of up to 128 characters, filled once before the first read and never
// changed afterwards.
//
//   records 0..23   story: record 4 x character + line (line 3 a "*" footnote, or empty)
//   record 24       empty: it separates the story from the credits
//   records 25..106 credits: an empty record is a gap between sections, a record after a
//                   gap is a section title, every other record an ordinary line
//
// Reads outside the table (a character, line or record that does not exist) answer the
// empty text; they never reach into a neighbouring record or past the table.
#include <cstdint>

#include "xt/base/FixedString.h"

inline constexpr std::int32_t kStoryCreditsRecordCount = 107;
inline constexpr std::int32_t kStoryCharacterCount = 6;
inline constexpr std::int32_t kStoryLinesPerCharacter = 4;
// The empty record between the story and the credits; the about panel reads from here.
inline constexpr std::int32_t kCreditsFirstRecord = 24;
inline constexpr std::int32_t kCreditsLastRecord = kStoryCreditsRecordCount - 1;

struct StoryCreditsTable {
  FixedString records[kStoryCreditsRecordCount];
};

// Fills the records in index order. Every text of the table fits its 128 characters (the
// build checks it), so none is refused.
void initStoryCreditsTable(StoryCreditsTable& table);

// The game's one table, filled on first use.
const StoryCreditsTable& storyCreditsTable();

// Record `index` as a text; "" outside 0..106.
const char* storyCreditsRecord(std::int32_t index);

// Story line `line` (0..3) of rider `character` (0..5); "" for any other character or line.
const char* storyLine(std::int32_t character, std::int32_t line);

// How the about panel treats a record of the credits.
enum class CreditsRole { Gap, Title, Line };
// Gap for an empty record (and for any index outside the credits 25..106), Title for a
// non-empty record after an empty one, Line otherwise.
CreditsRole creditsRole(std::int32_t index);
