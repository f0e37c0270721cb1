/*
 * Turns the harness's text key scripts into timed key events and maps key names to key codes.
 * parseKeyScript checks each key against the default bindings only to refuse unknown names, and
 * stores the key as written, so keyCode resolves it again at delivery with the bindings of that
 * moment. Events are stably sorted by tick, and length() gives the run length from a ticks line or
 * the last event.
 */
#include "tools/harness/KeyScript.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

namespace {

// Strips spaces, tabs and carriage returns at both ends; a line of blanks only becomes empty.
std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// A whole non-negative number; false for anything else (signs, blanks, overflow).
bool parseTick(const std::string& s, std::int64_t& out) {
  // Twelve digits at most keep the value below 10^12, far under the int64 limit, so strtoll cannot
  // overflow; digits only means no sign or blank reaches it.
  if (s.empty() || s.size() > 12) return false;
  for (char c : s) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  out = std::strtoll(s.c_str(), nullptr, 10);
  return true;
}

}  // namespace

std::int64_t KeyScript::length() const {
  if (ticks) return *ticks;
  // With no events and no ticks line, last stays -1 and the length is 0.
  std::int64_t last = -1;
  for (const KeyEvent& e : events) last = std::max(last, e.tick);
  return last + 1;
}

std::optional<std::uint16_t> keyCode(const std::string& key, const KeyBindings& b) {
  // The five action names follow the bindings passed in; the arrows and delete below are fixed
  // codes.
  if (key == "accelerate") return b.accelerate;
  if (key == "brake") return b.brake;
  if (key == "forward") return b.forward;
  if (key == "back") return b.back;
  if (key == "restart") return b.restart;
  if (key == "up") return 0xF700;
  if (key == "down") return 0xF701;
  if (key == "left") return 0xF702;
  if (key == "right") return 0xF703;
  if (key == "delete") return 127;
  if (key.size() == 1 && std::isprint(static_cast<unsigned char>(key[0]))) return static_cast<std::uint16_t>(key[0]);
  // Hex codes take one to four digits: "0xF700" gives 63232, the up arrow; zero is refused.
  if (key.size() > 2 && key.size() <= 6 && key[0] == '0' && (key[1] == 'x' || key[1] == 'X')) {
    std::uint32_t v = 0;
    for (std::size_t i = 2; i < key.size(); ++i) {
      const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(key[i])));
      if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
      v = v * 16 + static_cast<std::uint32_t>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : c - 'a' + 10);
    }
    if (v == 0 || v > 0xFFFF) return std::nullopt;
    return static_cast<std::uint16_t>(v);
  }
  return std::nullopt;
}

bool parseKeyScript(const std::string& text, KeyScript& out, std::string& error) {
  out = KeyScript{};
  std::string normalised = text;
  // Semicolons become line breaks so an inline script parses like a file; the line numbers in
  // errors then count these pieces.
  std::replace(normalised.begin(), normalised.end(), ';', '\n');
  std::istringstream lines(normalised);
  std::string line;
  int number = 0;
  const KeyBindings defaults;
  while (std::getline(lines, line)) {
    ++number;
    const auto hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    line = trim(line);
    if (line.empty()) continue;
    std::istringstream words(line);
    std::string when, action, key, extra;
    words >> when >> action >> key >> extra;
    auto fail = [&](const std::string& why) {
      error = "line " + std::to_string(number) + " (\"" + line + "\"): " + why;
      return false;
    };
    if (when == "ticks") {
      std::int64_t n = 0;
      if (!parseTick(action, n) || !key.empty()) return fail("expected \"ticks <n>\"");
      out.ticks = n;
      continue;
    }
    if (action.empty() || key.empty() || !extra.empty()) return fail("expected \"<tick> <action> <key>\"");
    if (!keyCode(key, defaults)) return fail("unknown key \"" + key + "\"");
    if (action == "hold") {
      const auto dash = when.find('-');
      std::int64_t from = 0, to = 0;
      if (dash == std::string::npos || !parseTick(when.substr(0, dash), from) ||
          !parseTick(when.substr(dash + 1), to) || to < from) {
        return fail("expected \"<from>-<to> hold <key>\" with from <= to");
      }
      out.events.push_back({from, true, key});
      // The key comes up before to + 1, so "3-5 hold a" keeps it down through ticks 3, 4 and 5.
      out.events.push_back({to + 1, false, key});
      continue;
    }
    std::int64_t tick = 0;
    if (!parseTick(when, tick)) return fail("bad tick \"" + when + "\"");
    if (action == "down") {
      out.events.push_back({tick, true, key});
    } else if (action == "up") {
      out.events.push_back({tick, false, key});
    } else if (action == "tap") {
      out.events.push_back({tick, true, key});
      out.events.push_back({tick + 1, false, key});
    } else {
      return fail("unknown action \"" + action + "\" (down, up, tap, hold)");
    }
  }
  // Stable, so events of one tick keep script order: "4 up a; 2 down a; 4 down b" becomes 2 down
  // a, 4 up a, 4 down b.
  std::stable_sort(out.events.begin(), out.events.end(),
                   [](const KeyEvent& a, const KeyEvent& b) { return a.tick < b.tick; });
  return true;
}
