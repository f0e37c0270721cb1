#pragma once
// The built-in levels' source form: one small text file per level under assets/levels/,
// read here into the list of elements the level file holds. The form is meant to be read
// and reviewed by people, so it speaks in metres on the level's own axes (x along the
// track, y up, the ground at y = 0), names element kinds, and has a row command for runs
// of the same thing (coins, pumpkins, steps).
//
//   # comment                     anything after '#' is ignored
//   title "BABY I"                the level's display title
//   level easy 1                  difficulty (easy, medium, hard, extreme) and number
//   kind 0                        the card kind the catalogue gives it
//   menu 0                        its place in its difficulty's menu order (from 0)
//   theme green-hills             green-hills, cold-mountains, desert, blue-night,
//                                 hard-rocks or moon
//   weather 0
//   light 0.3 -0.5 -1.0           the shadow light's direction
//   start 0 1.0 [angle]           where the bike stands, metres, degrees
//   finish 96 [y]                 the finish line's x (y only places its gate)
//   <kind> x y [a=deg] [t=tex] [mirror]
//                                 one element, its origin at (x, y)
//   row <kind> x y n dx [dy] [a=deg] [t=tex] [mirror]
//                                 n elements from (x, y), each dx (and dy) on
//
// Textures are 0-4 or wood, rock, stone, ice (shatters under the bike) and loose (the prop
// falls free).
#include <cstdint>
#include <string>
#include <vector>

namespace levels {

struct SourceElement {
  std::int32_t type = 0;
  float x = 0.0f;  // metres
  float y = 0.0f;
  float angle = 0.0f;  // degrees, anticlockwise
  std::int32_t texture = 0;
  bool mirrored = false;
};

struct LevelSource {
  std::string title;
  std::int32_t difficulty = -1;  // 0 easy .. 3 extreme
  std::int32_t number = 0;       // from 1
  std::int32_t kind = 0;
  std::int32_t menu = -1;
  std::int32_t theme = 0;
  std::int32_t weather = 0;
  float light[3] = {0.3f, -0.5f, -1.0f};
  float start_x = 0.0f, start_y = 1.0f, start_angle = 0.0f;
  float finish_x = 0.0f, finish_y = 1.0f;
  bool has_start = false, has_finish = false;
  std::vector<SourceElement> elements;  // in source order, start and finish not included
};

// Parses one source. False with a message naming the line when the text is not a level:
// unknown words, missing or malformed numbers, a row of no elements or of more than 1000,
// a header line given twice, or no title, level, start or finish.
bool parseLevelSource(const std::string& text, LevelSource& out, std::string& error);

// "easy", "medium", "hard", "extreme"; empty outside 0-3.
std::string difficultyName(std::int32_t difficulty);
// The file stem of a built-in level: "easy_01" .. "extreme_10".
std::string levelStem(std::int32_t difficulty, std::int32_t number);

// The element kind of a source word ("coin" gives 15); -1 when there is none.
std::int32_t elementKindOfWord(const std::string& word);
// The source word of an element kind; empty when the source form has none.
std::string wordOfElementKind(std::int32_t type);

}  // namespace levels
