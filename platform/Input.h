#pragma once
// Keyboard and mouse, as the game expects them: key presses become the game's UTF-16 key
// codes (letters, digits and the space bar as themselves, the arrows and the two delete
// keys as the codes saved key bindings rely on) and mouse positions are window points with
// the origin at the bottom left. Everything else a keyboard can do as a key (Return,
// Escape, punctuation, function keys, shortcuts with Control, Alt or the Super key) never
// reaches the game.
//
// Typing is apart from the keys. The text fields (a level's name, a level code) take what
// the keyboard typed: the characters of SDL's text input, which the window system made of
// each key with the layout and the modifiers that key came with, and the two delete keys,
// one for every press SDL reports (its repeats included). The key codes cannot stand in for
// that: on X, SDL's record of the modifiers lags behind keys typed close together (a capital
// comes out small, or the other way round), a release and a press of one key close
// together come as one press and its auto-repeat, and a key's code is the letter of a US
// keyboard, not what another layout types.
//
// A shortcut types nothing. The window system makes text of a letter held with Alt or the
// Super key as of any other ("b" for Alt+b), where a desktop takes such keys for its own
// and the game keeps them out of its keys as well; Control makes control characters of most
// keys, but not of all. So the text that comes with a key pressed with Control, the left Alt
// or Super is dropped. The right Alt is AltGr on many layouts, whose characters ("@" with
// AltGr+Q on a German keyboard) are typed; on a layout without it, it is Alt, and the text
// that comes with it is the key's own letter: that is dropped.
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

union SDL_Event;

namespace platform {

inline constexpr std::uint16_t kKeyUpArrow = 0xF700;
inline constexpr std::uint16_t kKeyDownArrow = 0xF701;
inline constexpr std::uint16_t kKeyLeftArrow = 0xF702;
inline constexpr std::uint16_t kKeyRightArrow = 0xF703;
inline constexpr std::uint16_t kKeyDelete = 127;  // the Backspace key
inline constexpr std::uint16_t kKeyForwardDelete = 0xF728;

// The game's code of a key (an SDL key code with the modifier state of the event);
// nothing for a key the game ignores. Letters come in capitals when Shift or Caps Lock
// (not both) is on; a shifted digit types a symbol on common layouts and is ignored.
std::optional<std::uint16_t> translateKey(std::int32_t sdlKeycode, std::uint16_t sdlModifiers);

// The characters of a piece of SDL's text input (UTF-8), as UTF-16 code units the game
// keeps: control characters and malformed bytes left out, a character beyond the 16-bit
// range as U+FFFD (no field takes it, and the code field says so).
std::vector<std::uint16_t> typedCharacters(std::string_view utf8);

struct InputEvent {
  // Typed: a character typed, or one of the two delete keys pressed, for the text fields.
  enum class Kind { KeyDown, KeyUp, MouseDown, MouseUp, MouseDragged, Typed };
  Kind kind = Kind::KeyDown;
  std::uint16_t key = 0;  // keys: the game's code; typed: the character, or kKeyDelete / kKeyForwardDelete
  float x = 0.0f;         // mouse: window points, origin at the bottom left
  float y = 0.0f;
  std::int32_t clickCount = 0;  // mouse down: 1 single, 2 double, ...; dragged: 1
  bool operator==(const InputEvent&) const = default;
};

// Turns SDL's keyboard, mouse and focus events into the game's input events.
class Input {
 public:
  // Appends what `event` means to the game (often nothing). `windowHeight` is the height
  // of the window in points, for turning SDL's top-left origin into the bottom-left one.
  void translate(const SDL_Event& event, std::int32_t windowHeight, std::vector<InputEvent>& out);

  // The window lost the keyboard focus: the releases that now go elsewhere would never
  // arrive, so every key still down is released, and the mouse button too.
  void releaseAll(std::vector<InputEvent>& out);

  std::size_t keysDown() const { return held_.size(); }

 private:
  // The code each physical key (by scan code) reported when it went down. Its release
  // reports the same code, so Shift let go before the letter still releases the capital
  // the game was told about and no key stays held in the game.
  std::map<std::int32_t, std::uint16_t> held_;
  bool mouse_down_ = false;
  // The key last pressed, until its text has come (SDL sends it right after the press) or
  // a key is let go: the text an input method sends on its own follows no press.
  struct Pressed {
    std::int32_t sym;
    std::uint16_t modifiers;
  };
  std::optional<Pressed> pressed_;
  bool typesText(const Pressed& key, const std::vector<std::uint16_t>& text) const;
};

}  // namespace platform
