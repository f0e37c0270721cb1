#pragma once
// The key script of the headless harness: which keys go down and up before which tick.
//
// One event per line (or per ";" in a script given on the command line); "#" starts a
// comment. Ticks count from 0, the first tick after the level is loaded; the events of a
// tick are delivered in script order just before that tick runs, the way the window
// records keys between two frames.
//
//   <tick> down <key>          the key goes down
//   <tick> up <key>            the key comes up
//   <tick> tap <key>           down before tick, up before tick + 1
//   <from>-<to> hold <key>     down before `from`, up before `to` + 1
//   ticks <n>                  run n ticks (default: one past the last event)
//
// Keys: accelerate, brake, forward, back, restart (the keys configured at that moment,
// the defaults being the arrows and "r"), up, down, left, right (the arrows themselves),
// delete, a single printable character, or a code written 0xF700.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct KeyEvent {
  std::int64_t tick = 0;
  bool down = true;
  std::string key;  // as written: a name, a character or a code
};

struct KeyScript {
  std::vector<KeyEvent> events;  // in delivery order (stable by tick)
  std::optional<std::int64_t> ticks;
  // The number of ticks to run: `ticks` when given, else one past the last event.
  std::int64_t length() const;
};

// Parses a script; on a bad line, false with the reason (and the line number) in `error`.
bool parseKeyScript(const std::string& text, KeyScript& out, std::string& error);

// The configured keys, for the names that follow the configuration.
struct KeyBindings {
  std::uint16_t accelerate = 0xF700;
  std::uint16_t brake = 0xF701;
  std::uint16_t forward = 0xF703;
  std::uint16_t back = 0xF702;
  std::uint16_t restart = 'r';
};

// The key code of a key as written in a script; nullopt for an unknown key.
std::optional<std::uint16_t> keyCode(const std::string& key, const KeyBindings& bindings);
