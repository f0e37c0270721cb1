/*
 * Turns the text source of a built-in level into a LevelSource, one line at a time. tokens splits
 * each line into words, and number and integer check each value. A line that starts with an
 * element word goes through elementKindOfWord and then options for its optional tail.
 * parseLevelSource resets its output, refuses any header command given twice, and appends elements
 * in source order, with a row becoming n copies. Only at the end does it check that title, level,
 * start and finish were all given.
 */
#include "tools/levels/LevelSource.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

namespace levels {

namespace {

// Each source word maps to one element type, and no word or type repeats, so the two lookups below
// undo each other.
struct KindWord {
  const char* word;
  std::int32_t type;
};

// The words of the source form for the element kinds the editor offers (and the tavern,
// which only built-in levels place). Sizes are those of the generated models, in metres.
constexpr KindWord kKindWords[] = {
    {"box", 40},           // 1 x 1
    {"wide_box", 41},      // 2 x 1
    {"tall_box", 42},      // 1 x 2
    {"small_box", 43},     // 0.5 x 0.5
    {"plank", 44},         // 4 x 0.25
    {"long_plank", 45},    // 8 x 0.25
    {"ramp", 46},          // 4 long, rising 22.5 degrees to 1.66
    {"steep_ramp", 47},    // 2 long, rising 45 degrees to 2
    {"quarter_pipe", 48},  // radius 2, a 0.25 lip
    {"mild_ramp", 49},     // 4 long, curving up to 1.2
    {"wide_ramp", 9},      // 6 at the foot, 2 on top, 1 high
    {"triangle", 50},      // 2 wide, 1 high
    {"corner", 51},        // quarter disc of radius 1
    {"barrel", 10},        // explodes
    {"bomb", 28},          // rolls, explodes
    {"pumpkin", 56},       // smashes
    {"bombkin", 57},       // smashes and explodes
    {"sheep", 30},
    {"moose", 32},
    {"stool", 31},
    {"checkpoint", 11},        // origin on the ground under the gate
    {"extra_checkpoint", 58},  // only with extra checkpoints
    {"coin", 15},
    {"jetpack", 17},
    {"sign", 16},
    {"pillar", 25},    // scenery
    {"backwall", 52},  // scenery
    {"golden_figure", 59},
    {"giant_pumpkin", 60},
    {"tube", 61},
    {"tavern", 29},
};

// A name's place in these tables is the number that gets stored: theme "desert" is 2, texture
// "ice" is 3, difficulty "hard" is 2.
constexpr const char* kThemes[] = {"green-hills", "cold-mountains", "desert", "blue-night", "hard-rocks", "moon"};
constexpr const char* kTextures[] = {"wood", "rock", "stone", "ice", "loose"};
constexpr const char* kDifficulties[] = {"easy", "medium", "hard", "extreme"};
// Caps a row's count so one line cannot make an unbounded number of elements.
constexpr int kMaxRow = 1000;

// A quoted text stays one word even when it holds spaces or '#', so title "A # B" gives the two
// words title and "A # B". On an unterminated quote, error is set and no words come back, so the
// caller must check error before taking the result as a blank line.
std::vector<std::string> tokens(const std::string& line, std::string& error) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == '#') break;
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    if (c == '"') {
      const std::size_t end = line.find('"', i + 1);
      if (end == std::string::npos) {
        error = "unterminated quoted text";
        return {};
      }
      out.push_back(line.substr(i, end + 1 - i));  // keeps its quotes, so it is known for text
      i = end + 1;
      continue;
    }
    // A bare word also ends at '#': coin#x gives coin, and the rest of the line is dropped as
    // comment.
    std::size_t end = i;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r' && line[end] != '#') ++end;
    out.push_back(line.substr(i, end - i));
    i = end;
  }
  return out;
}

// The whole word must parse and give a finite value that is in range: "1.5" passes, while "1.5m",
// "inf" and a quoted word fail. out is written only on success.
bool number(const std::string& word, float& out) {
  if (word.empty() || word[0] == '"') return false;
  errno = 0;
  char* end = nullptr;
  const float v = std::strtof(word.c_str(), &end);
  if (errno != 0 || end != word.c_str() + word.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

bool integer(const std::string& word, std::int32_t& out) {
  float v = 0.0f;
  // Only whole numbers up to a million in size pass, so "3", "-2" and "1e3" (1000) are accepted
  // and "2.5" is not. The bound keeps the cast to int32 in range.
  if (!number(word, v) || v != std::floor(v) || std::fabs(v) > 1e6f) return false;
  out = static_cast<std::int32_t>(v);
  return true;
}

int indexOf(const std::string& word, const char* const* names, int count) {
  for (int i = 0; i < count; ++i)
    if (word == names[i]) return i;
  return -1;
}

// The optional tail of an element: a=, t=, mirror.
bool options(const std::vector<std::string>& t, std::size_t from, SourceElement& e, std::string& error) {
  // Tail words may come in any order and may repeat, and the last a= or t= wins. Any other word
  // fails, and that is also how a stray extra number is caught.
  for (std::size_t i = from; i < t.size(); ++i) {
    const std::string& w = t[i];
    if (w == "mirror") {
      e.mirrored = true;
    } else if (w.rfind("a=", 0) == 0) {
      if (!number(w.substr(2), e.angle)) return error = "bad angle '" + w + "'", false;
    } else if (w.rfind("t=", 0) == 0) {
      const std::string v = w.substr(2);
      // A texture name is tried first, then a whole number from 0 to 4, so t=ice and t=3 both
      // store 3.
      const int named = indexOf(v, kTextures, 5);
      if (named >= 0) {
        e.texture = named;
      } else if (!integer(v, e.texture) || e.texture < 0 || e.texture > 4) {
        return error = "bad texture '" + w + "'", false;
      }
    } else {
      return error = "unexpected '" + w + "'", false;
    }
  }
  return true;
}

}  // namespace

// Only indices 0 to 3 read the table; any other value gives the empty string.
std::string difficultyName(std::int32_t difficulty) {
  return difficulty >= 0 && difficulty < 4 ? kDifficulties[difficulty] : "";
}

std::string levelStem(std::int32_t difficulty, std::int32_t number) {
  char buf[32];
  // The number is padded to two digits: (1, 7) gives "medium_07", and a difficulty outside 0-3
  // leaves just "_07".
  std::snprintf(buf, sizeof buf, "%s_%02d", difficultyName(difficulty).c_str(), static_cast<int>(number));
  return buf;
}

std::int32_t elementKindOfWord(const std::string& word) {
  for (const KindWord& k : kKindWords)
    if (word == k.word) return k.type;
  return -1;
}

std::string wordOfElementKind(std::int32_t type) {
  for (const KindWord& k : kKindWords)
    if (type == k.type) return k.word;
  return "";
}

bool parseLevelSource(const std::string& text, LevelSource& out, std::string& error) {
  // Because out is reset first, anything a source leaves out keeps its default; for example,
  // finish without y keeps finish_y at 1.
  out = LevelSource{};
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  // The first use of a header reads 0 before the increment; a second use reads 1 and fails.
  std::map<std::string, int> seen;
  auto fail = [&](const std::string& message) {
    error = "line " + std::to_string(lineNo) + ": " + message;
    return false;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    std::string tokenError;
    const std::vector<std::string> t = tokens(line, tokenError);
    if (!tokenError.empty()) return fail(tokenError);
    if (t.empty()) continue;
    const std::string& cmd = t[0];
    auto args = [&](std::size_t lo, std::size_t hi) { return t.size() - 1 >= lo && t.size() - 1 <= hi; };
    const bool header = cmd == "title" || cmd == "level" || cmd == "kind" || cmd == "menu" || cmd == "theme" ||
                        cmd == "weather" || cmd == "light" || cmd == "start" || cmd == "finish";
    if (header && seen[cmd]++ > 0) return fail("'" + cmd + "' given twice");

    if (cmd == "title") {
      // tokens only makes a word that starts with a quote when its closing quote exists, so
      // stripping one character at each end leaves the text. title "" gives an empty title, which
      // the end check reports as no title.
      if (!args(1, 1) || t[1].size() < 2 || t[1][0] != '"') return fail("title wants one quoted text");
      out.title = t[1].substr(1, t[1].size() - 2);
    } else if (cmd == "level") {
      if (!args(2, 2)) return fail("level wants a difficulty and a number");
      out.difficulty = indexOf(t[1], kDifficulties, 4);
      if (out.difficulty < 0) return fail("unknown difficulty '" + t[1] + "'");
      if (!integer(t[2], out.number) || out.number < 1 || out.number > 99) return fail("bad level number");
    } else if (cmd == "kind" || cmd == "menu" || cmd == "weather") {
      std::int32_t v = 0;
      if (!args(1, 1) || !integer(t[1], v)) return fail(cmd + " wants one whole number");
      (cmd == "kind" ? out.kind : cmd == "menu" ? out.menu : out.weather) = v;
    } else if (cmd == "theme") {
      if (!args(1, 1)) return fail("theme wants one name");
      out.theme = indexOf(t[1], kThemes, 6);
      if (out.theme < 0) return fail("unknown theme '" + t[1] + "'");
    } else if (cmd == "light") {
      if (!args(3, 3) || !number(t[1], out.light[0]) || !number(t[2], out.light[1]) || !number(t[3], out.light[2]))
        return fail("light wants three numbers");
    } else if (cmd == "start") {
      if (!args(2, 3) || !number(t[1], out.start_x) || !number(t[2], out.start_y) ||
          (t.size() == 4 && !number(t[3], out.start_angle)))
        return fail("start wants x, y and an optional angle");
      out.has_start = true;
    } else if (cmd == "finish") {
      if (!args(1, 2) || !number(t[1], out.finish_x) || (t.size() == 3 && !number(t[2], out.finish_y)))
        return fail("finish wants x and an optional y");
      out.has_finish = true;
    } else if (cmd == "row") {
      if (t.size() < 6) return fail("row wants a kind, x, y, a count and a step");
      SourceElement e;
      e.type = elementKindOfWord(t[1]);
      if (e.type < 0) return fail("unknown element kind '" + t[1] + "'");
      std::int32_t n = 0;
      float dx = 0.0f, dy = 0.0f;
      if (!number(t[2], e.x) || !number(t[3], e.y) || !integer(t[4], n) || !number(t[5], dx))
        return fail("row wants numbers for x, y, count and step");
      if (n < 1 || n > kMaxRow) return fail("a row holds 1 to " + std::to_string(kMaxRow) + " elements");
      std::size_t rest = 6;
      // A seventh word that reads as a number becomes dy; otherwise the options start there. So
      // row coin 0 1 3 2 a=10 has dy 0.
      if (t.size() > 6 && number(t[6], dy)) rest = 7;
      if (!options(t, rest, e, error)) return fail(error);
      // Every copy shares the options and is stepped on from the first: row coin 10 2 3 1.5 gives
      // coins at x 10, 11.5 and 13, all at y 2.
      for (std::int32_t k = 0; k < n; ++k) {
        SourceElement c = e;
        c.x = e.x + static_cast<float>(k) * dx;
        c.y = e.y + static_cast<float>(k) * dy;
        out.elements.push_back(c);
      }
    } else {
      SourceElement e;
      e.type = elementKindOfWord(cmd);
      if (e.type < 0) return fail("unknown word '" + cmd + "'");
      if (t.size() < 3 || !number(t[1], e.x) || !number(t[2], e.y)) return fail(cmd + " wants x and y");
      if (!options(t, 3, e, error)) return fail(error);
      out.elements.push_back(e);
    }
  }
  lineNo = 0;
  if (out.title.empty()) return fail("no title");
  // difficulty starts at -1 and only a valid level line sets it, so -1 here means no level line
  // was given.
  if (out.difficulty < 0) return fail("no level line");
  if (!out.has_start) return fail("no start");
  if (!out.has_finish) return fail("no finish");
  return true;
}

}  // namespace levels
