// Keyboard and mouse translation: the game's key codes, the keys it never sees, what the
// keyboard typed for the text fields, the bottom-left mouse origin, click counts, and
// releases when the focus goes.
#include "platform/Input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::Input;
using platform::InputEvent;
using Kind = platform::InputEvent::Kind;

SDL_Event keyEvent(Uint32 type, SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = scancode;
  e.key.keysym.mod = mod;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

SDL_Event buttonEvent(Uint32 type, int x, int y, Uint8 clicks, Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  e.button.clicks = clicks;
  return e;
}

TEST(InputTest, KeyTranslationTable) {
  struct Case {
    SDL_Keycode sym;
    Uint16 mod;
    std::optional<std::uint16_t> code;
  };
  const Case cases[] = {
      {SDLK_UP, KMOD_NONE, 0xF700},
      {SDLK_DOWN, KMOD_NONE, 0xF701},
      {SDLK_LEFT, KMOD_NONE, 0xF702},
      {SDLK_RIGHT, KMOD_NONE, 0xF703},
      {SDLK_UP, KMOD_LCTRL, 0xF700},  // arrows whatever the modifiers
      {SDLK_BACKSPACE, KMOD_NONE, 127},
      {SDLK_DELETE, KMOD_NONE, 0xF728},
      {SDLK_DELETE, KMOD_LGUI, 0xF728},
      {SDLK_r, KMOD_NONE, 'r'},
      {SDLK_r, KMOD_LSHIFT, 'R'},
      {SDLK_r, KMOD_CAPS, 'R'},
      {SDLK_r, KMOD_CAPS | KMOD_RSHIFT, 'r'},
      {SDLK_7, KMOD_NONE, '7'},
      {SDLK_7, KMOD_LSHIFT, std::nullopt},  // types a symbol
      {SDLK_KP_7, KMOD_NUM, '7'},
      {SDLK_KP_7, KMOD_NONE, std::nullopt},  // Home, with Num Lock off
      {SDLK_KP_0, KMOD_NUM, '0'},
      {0xE9, KMOD_NONE, 0xE9},    // é
      {0xE9, KMOD_LSHIFT, 0xC9},  // É
      {SDLK_q, KMOD_LCTRL, std::nullopt},
      {SDLK_a, KMOD_RALT, std::nullopt},
      {SDLK_a, KMOD_LGUI, std::nullopt},
      {SDLK_a, KMOD_MODE, std::nullopt},
      {SDLK_SPACE, KMOD_NONE, ' '},  // a level's name may hold spaces
      {SDLK_SPACE, KMOD_LSHIFT, ' '},
      {SDLK_SPACE, KMOD_CAPS, ' '},
      {SDLK_SPACE, KMOD_LCTRL, std::nullopt},
      {SDLK_RETURN, KMOD_NONE, std::nullopt},
      {SDLK_ESCAPE, KMOD_NONE, std::nullopt},
      {SDLK_COMMA, KMOD_NONE, std::nullopt},
      {SDLK_F1, KMOD_NONE, std::nullopt},
      {SDLK_LSHIFT, KMOD_LSHIFT, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::translateKey(c.sym, c.mod), c.code) << "key " << c.sym << " mod " << c.mod;
  }
}

// A level name typed key by key, Shift for the capital, reaches the game with its space.
TEST(InputTest, ANameWithASpaceTypesThrough) {
  struct Stroke {
    SDL_Keycode sym;
    SDL_Scancode scan;
    Uint16 mod;
  };
  const Stroke strokes[] = {{SDLK_m, SDL_SCANCODE_M, KMOD_LSHIFT},       {SDLK_y, SDL_SCANCODE_Y, KMOD_NONE},
                            {SDLK_SPACE, SDL_SCANCODE_SPACE, KMOD_NONE}, {SDLK_SPACE, SDL_SCANCODE_SPACE, KMOD_LSHIFT},
                            {SDLK_r, SDL_SCANCODE_R, KMOD_NONE},         {SDLK_1, SDL_SCANCODE_1, KMOD_NONE}};
  Input input;
  std::vector<InputEvent> out;
  for (const Stroke& s : strokes) {
    input.translate(keyEvent(SDL_KEYDOWN, s.sym, s.scan, s.mod), 800, out);
    input.translate(keyEvent(SDL_KEYUP, s.sym, s.scan, s.mod), 800, out);
  }
  std::string typed;
  for (const InputEvent& e : out) {
    if (e.kind == Kind::KeyDown) typed += static_cast<char>(e.key);
  }
  EXPECT_EQ(typed, "My  r1");
  EXPECT_EQ(input.keysDown(), 0u);
}

SDL_Event textEvent(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  std::snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
  return e;
}

TEST(InputTest, TypedCharactersFromUtf8) {
  struct Case {
    const char* utf8;
    std::vector<std::uint16_t> typed;
  };
  const Case cases[] = {
      {"Dune Run", {'D', 'u', 'n', 'e', ' ', 'R', 'u', 'n'}},
      {"?!", {'?', '!'}},
      {"\xc3\xa9\xc3\x9f", {0xE9, 0xDF}},  // é ß
      {"\xe2\x82\xac", {0x20AC}},          // €
      {"\xf0\x9f\x98\x80"
       "a",
       {0xFFFD, 'a'}},  // past 16 bits: no field takes it
      {"a\x01\x7f\xc2\x85"
       "b",
       {'a', 'b'}},                      // control characters type nothing
      {"\xc3", {}},                      // cut short
      {"\xc3z", {'z'}},                  // no continuation
      {"\xc0\xaf\xe0\x80\xafx", {'x'}},  // overlong forms
      {"\xed\xa0\x80y", {'y'}},          // a lone surrogate
      {"\xf4\x90\x80\x80", {}},          // past U+10FFFF
      {"\x80\xbf\xff", {}},              // bytes no character begins with
  };
  for (const Case& c : cases) EXPECT_EQ(platform::typedCharacters(c.utf8), c.typed) << c.utf8;
}

// What the text fields are given: the text SDL's input made of each key, as the keyboard's
// layout and the modifiers that key came with typed it, and a delete for every press of a
// delete key SDL reports. On X, keys typed close together come with SDL's modifiers of
// another moment (Shift still on for the u of "Du"), and one key released and pressed again
// at once comes as a press and its repeat: neither may change what was typed.
TEST(InputTest, TypingIsTheTextInputAndEveryDeletePress) {
  Input input;
  std::vector<InputEvent> out;
  input.translate(keyEvent(SDL_KEYDOWN, SDLK_d, SDL_SCANCODE_D, KMOD_LSHIFT), 800, out);
  input.translate(textEvent("D"), 800, out);
  input.translate(keyEvent(SDL_KEYUP, SDLK_d, SDL_SCANCODE_D, KMOD_LSHIFT), 800, out);
  input.translate(keyEvent(SDL_KEYDOWN, SDLK_u, SDL_SCANCODE_U, KMOD_LSHIFT), 800, out);  // Shift long gone
  input.translate(textEvent("u"), 800, out);
  input.translate(keyEvent(SDL_KEYUP, SDLK_u, SDL_SCANCODE_U, KMOD_LSHIFT), 800, out);
  // Three Backspaces in a burst: SDL reports a press and two repeats, one release.
  input.translate(keyEvent(SDL_KEYDOWN, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_NONE), 800, out);
  input.translate(keyEvent(SDL_KEYDOWN, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_NONE, true), 800, out);
  input.translate(keyEvent(SDL_KEYDOWN, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_NONE, true), 800, out);
  input.translate(keyEvent(SDL_KEYUP, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_NONE), 800, out);
  input.translate(keyEvent(SDL_KEYDOWN, SDLK_DELETE, SDL_SCANCODE_DELETE, KMOD_LCTRL), 800, out);
  // The arrows and a key the game does not know type nothing; a German keyboard's "?" is
  // text, whatever its key's code.
  input.translate(keyEvent(SDL_KEYDOWN, SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_NONE), 800, out);
  input.translate(keyEvent(SDL_KEYDOWN, 0xDF, SDL_SCANCODE_MINUS, KMOD_LSHIFT), 800, out);
  input.translate(textEvent("?"), 800, out);

  std::vector<std::uint16_t> typed, pressed;
  for (const InputEvent& e : out) {
    if (e.kind == Kind::Typed) typed.push_back(e.key);
    if (e.kind == Kind::KeyDown) pressed.push_back(e.key);
  }
  const std::vector<std::uint16_t> wantTyped = {'D', 'u', 127, 127, 127, 0xF728, '?'};
  EXPECT_EQ(typed, wantTyped);
  // The keys themselves keep their codes, for the riding keys and the key set-up.
  const std::vector<std::uint16_t> wantPressed = {'D', 'U', 127, 127, 127, 0xF728, 0xF702, 0xDF};
  EXPECT_EQ(pressed, wantPressed);
  // Each delete is typed right after its own press, so deletes and letters keep their order.
  const auto firstDelete = std::find(out.begin(), out.end(), InputEvent{Kind::KeyDown, 127});
  ASSERT_NE(firstDelete, out.end());
  EXPECT_EQ(*(firstDelete + 1), (InputEvent{Kind::Typed, 127}));
}

// What a key pressed with its modifiers types: each row presses the key (its modifiers as
// SDL reports them with it), gives the text the window system made of it, and lets go. A
// shortcut types nothing, though X makes text of it; AltGr's characters are typed.
TEST(InputTest, ShortcutsTypeNothingAndAltGrCharactersAreTyped) {
  struct Case {
    const char* what;
    SDL_Keycode sym;
    SDL_Scancode scan;
    Uint16 mod;
    const char* text;  // null: SDL sends no text for it
    std::vector<std::uint16_t> typed;
  };
  const Case cases[] = {
      {"b", SDLK_b, SDL_SCANCODE_B, KMOD_NONE, "b", {'b'}},
      {"Shift+b", SDLK_b, SDL_SCANCODE_B, KMOD_LSHIFT, "B", {'B'}},
      {"Caps Lock, Num Lock and b", SDLK_b, SDL_SCANCODE_B, KMOD_CAPS | KMOD_NUM, "B", {'B'}},
      {"Alt+b", SDLK_b, SDL_SCANCODE_B, KMOD_LALT, "b", {}},
      {"Alt+Shift+b", SDLK_b, SDL_SCANCODE_B, KMOD_LALT | KMOD_LSHIFT, "B", {}},
      {"Alt+Shift+7, which X makes a sign", SDLK_7, SDL_SCANCODE_7, KMOD_LALT | KMOD_LSHIFT, "&", {}},
      {"Super+d", SDLK_d, SDL_SCANCODE_D, KMOD_LGUI, "d", {}},
      {"the right Super+d", SDLK_d, SDL_SCANCODE_D, KMOD_RGUI, "d", {}},
      {"Ctrl+c, which X makes a control character", SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL, "\x03", {}},
      {"Ctrl+1, which X leaves a digit", SDLK_1, SDL_SCANCODE_1, KMOD_RCTRL, "1", {}},
      {"Ctrl+Alt+b", SDLK_b, SDL_SCANCODE_B, KMOD_LCTRL | KMOD_LALT, "b", {}},
      // A US keyboard's right Alt is Alt: X makes the key's own letter of it.
      {"the right Alt+b without AltGr", SDLK_b, SDL_SCANCODE_B, KMOD_RALT, "b", {}},
      {"the right Alt+Shift+b without AltGr", SDLK_b, SDL_SCANCODE_B, KMOD_RALT | KMOD_LSHIFT, "B", {}},
      {"the right Alt+7 without AltGr", SDLK_7, SDL_SCANCODE_7, KMOD_RALT, "7", {}},
      // A German keyboard's AltGr (SDL on X reports it as the right Alt).
      {"AltGr+q", SDLK_q, SDL_SCANCODE_Q, KMOD_RALT, "@", {'@'}},
      {"AltGr+e", SDLK_e, SDL_SCANCODE_E, KMOD_RALT, "\xe2\x82\xac", {0x20AC}},
      {"AltGr+7", SDLK_7, SDL_SCANCODE_7, KMOD_RALT, "{", {'{'}},
      {"AltGr+Shift+m", SDLK_m, SDL_SCANCODE_M, KMOD_RALT | KMOD_LSHIFT, "\xc2\xba", {0xBA}},
      {"Mode_switch+q", SDLK_q, SDL_SCANCODE_Q, KMOD_MODE, "@", {'@'}},
      // Control with AltGr is AltGr where Control and Alt stand for it.
      {"Ctrl+AltGr+q", SDLK_q, SDL_SCANCODE_Q, KMOD_LCTRL | KMOD_RALT, "@", {'@'}},
      {"Ctrl alone", SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LCTRL, nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Input input;
    std::vector<InputEvent> out;
    input.translate(keyEvent(SDL_KEYDOWN, c.sym, c.scan, c.mod), 800, out);
    if (c.text) input.translate(textEvent(c.text), 800, out);
    input.translate(keyEvent(SDL_KEYUP, c.sym, c.scan, c.mod), 800, out);
    // A plain key after it types as ever: nothing of the shortcut stays behind.
    input.translate(keyEvent(SDL_KEYDOWN, SDLK_x, SDL_SCANCODE_X, KMOD_NONE), 800, out);
    input.translate(textEvent("x"), 800, out);
    std::vector<std::uint16_t> typed;
    for (const InputEvent& e : out) {
      if (e.kind == Kind::Typed) typed.push_back(e.key);
    }
    std::vector<std::uint16_t> want = c.typed;
    want.push_back('x');
    EXPECT_EQ(typed, want);
  }

  // Text that follows no press (an input method's) is typed, even after a shortcut whose
  // key has been let go.
  Input input;
  std::vector<InputEvent> out;
  input.translate(keyEvent(SDL_KEYDOWN, SDLK_b, SDL_SCANCODE_B, KMOD_LALT), 800, out);
  input.translate(keyEvent(SDL_KEYUP, SDLK_b, SDL_SCANCODE_B, KMOD_LALT), 800, out);
  out.clear();
  input.translate(textEvent("\xc3\xa9"), 800, out);
  const std::vector<InputEvent> composed = {{Kind::Typed, 0xE9}};
  EXPECT_EQ(out, composed);
}

TEST(InputTest, KeyReleaseReportsWhatItsPressReported) {
  Input input;
  std::vector<InputEvent> out;
  // Shift down, R down (capital), Shift up, R up: the release is of the capital, so the
  // game's held set does not keep it.
  input.translate(keyEvent(SDL_KEYDOWN, SDLK_r, SDL_SCANCODE_R, KMOD_LSHIFT), 800, out);
  input.translate(keyEvent(SDL_KEYDOWN, SDLK_r, SDL_SCANCODE_R, KMOD_NONE, true), 800, out);  // auto-repeat
  input.translate(keyEvent(SDL_KEYUP, SDLK_r, SDL_SCANCODE_R, KMOD_NONE), 800, out);
  const std::vector<InputEvent> expected = {{Kind::KeyDown, 'R'}, {Kind::KeyDown, 'R'}, {Kind::KeyUp, 'R'}};
  EXPECT_EQ(out, expected);
  EXPECT_EQ(input.keysDown(), 0u);

  // A release whose press went to another window: the key without modifiers.
  out.clear();
  input.translate(keyEvent(SDL_KEYUP, SDLK_r, SDL_SCANCODE_R, KMOD_LSHIFT), 800, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].key, 'r');

  // Ignored keys leave nothing, down or up.
  out.clear();
  input.translate(keyEvent(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE), 800, out);
  input.translate(keyEvent(SDL_KEYUP, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE), 800, out);
  input.translate(keyEvent(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL), 800, out);
  EXPECT_TRUE(out.empty());
}

TEST(InputTest, MouseHasItsOriginBottomLeftAndKeepsClickCounts) {
  Input input;
  std::vector<InputEvent> out;
  input.translate(buttonEvent(SDL_MOUSEBUTTONDOWN, 1439, 0, 2), 900, out);
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = 10;
  motion.motion.y = 890;
  motion.motion.state = SDL_BUTTON_LMASK;
  input.translate(motion, 900, out);
  motion.motion.state = 0;  // moving without the button is not a drag
  input.translate(motion, 900, out);
  input.translate(buttonEvent(SDL_MOUSEBUTTONUP, 10, 890, 2), 900, out);
  input.translate(buttonEvent(SDL_MOUSEBUTTONDOWN, 5, 5, 1, SDL_BUTTON_RIGHT), 900, out);  // only the left button
  const std::vector<InputEvent> expected = {
      {Kind::MouseDown, 0, 1439.0f, 900.0f, 2},
      {Kind::MouseDragged, 0, 10.0f, 10.0f, 1},
      {Kind::MouseUp, 0, 10.0f, 10.0f, 0},
  };
  EXPECT_EQ(out, expected);
}

TEST(InputTest, FocusLossReleasesEveryHeldKeyAndTheMouse) {
  Input input;
  std::vector<InputEvent> out;
  input.translate(keyEvent(SDL_KEYDOWN, SDLK_UP, SDL_SCANCODE_UP, KMOD_NONE), 800, out);
  input.translate(keyEvent(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, KMOD_NONE), 800, out);
  input.translate(buttonEvent(SDL_MOUSEBUTTONDOWN, 1, 1, 1), 800, out);
  out.clear();
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  input.translate(focus, 800, out);
  ASSERT_EQ(out.size(), 3u);
  std::vector<std::uint16_t> released;
  for (const auto& e : out) {
    if (e.kind == Kind::KeyUp) released.push_back(e.key);
  }
  EXPECT_EQ(released.size(), 2u);
  EXPECT_NE(std::find(released.begin(), released.end(), 0xF700), released.end());
  EXPECT_NE(std::find(released.begin(), released.end(), 'a'), released.end());
  EXPECT_EQ(out.back().kind, Kind::MouseUp);
  EXPECT_EQ(input.keysDown(), 0u);

  // Nothing left to release the second time.
  out.clear();
  input.translate(focus, 800, out);
  EXPECT_TRUE(out.empty());

  // A shortcut pressed as the focus goes is forgotten with it: text that comes after (an
  // input method's, once the window is back) is typed, not taken for the shortcut's.
  input.translate(keyEvent(SDL_KEYDOWN, SDLK_b, SDL_SCANCODE_B, KMOD_LALT), 800, out);
  input.translate(focus, 800, out);
  out.clear();
  input.translate(textEvent("b"), 800, out);
  const std::vector<InputEvent> typed = {{Kind::Typed, 'b'}};
  EXPECT_EQ(out, typed);
}

}  // namespace
