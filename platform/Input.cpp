#include "platform/Input.h"

#include <SDL.h>

#include <utility>

namespace platform {

namespace {

bool isLatin1Letter(std::int32_t c) { return c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7; }

bool isDeleteKey(std::uint16_t code) { return code == kKeyDelete || code == kKeyForwardDelete; }

}  // namespace

std::vector<std::uint16_t> typedCharacters(std::string_view utf8) {
  std::vector<std::uint16_t> out;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    std::size_t length = 0;
    char32_t c = 0;
    if (lead < 0x80) {
      length = 1;
      c = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      c = lead & 0x07;
    } else {
      ++i;  // a stray continuation byte, or one no character begins with
      continue;
    }
    bool whole = i + length <= utf8.size();
    for (std::size_t k = 1; whole && k < length; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      if ((next & 0xC0) != 0x80) {
        whole = false;
      } else {
        c = (c << 6) | (next & 0x3F);
      }
    }
    // Overlong forms, surrogates and values past U+10FFFF are no characters.
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (!whole || c < least[length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
      ++i;
      continue;
    }
    i += length;
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) continue;  // control characters type nothing
    out.push_back(c > 0xFFFF ? std::uint16_t{0xFFFD} : static_cast<std::uint16_t>(c));
  }
  return out;
}

std::optional<std::uint16_t> translateKey(std::int32_t sdlKeycode, std::uint16_t sdlModifiers) {
  // The arrows and the delete keys count whatever modifiers are held.
  switch (sdlKeycode) {
    case SDLK_UP:
      return kKeyUpArrow;
    case SDLK_DOWN:
      return kKeyDownArrow;
    case SDLK_LEFT:
      return kKeyLeftArrow;
    case SDLK_RIGHT:
      return kKeyRightArrow;
    case SDLK_BACKSPACE:
      return kKeyDelete;
    case SDLK_DELETE:
      return kKeyForwardDelete;
    default:
      break;
  }
  if (sdlModifiers & (KMOD_CTRL | KMOD_ALT | KMOD_GUI | KMOD_MODE)) return std::nullopt;
  const bool shift = (sdlModifiers & KMOD_SHIFT) != 0;
  const bool capitals = shift != ((sdlModifiers & KMOD_CAPS) != 0);

  // A level's name may hold spaces; Shift does not change what the bar types.
  if (sdlKeycode == SDLK_SPACE) return static_cast<std::uint16_t>(' ');
  if (sdlKeycode >= 'a' && sdlKeycode <= 'z') {
    return static_cast<std::uint16_t>(capitals ? sdlKeycode - 'a' + 'A' : sdlKeycode);
  }
  if (sdlKeycode >= '0' && sdlKeycode <= '9') {
    if (shift) return std::nullopt;
    return static_cast<std::uint16_t>(sdlKeycode);
  }
  if (sdlKeycode >= SDLK_KP_1 && sdlKeycode <= SDLK_KP_0 && (sdlModifiers & KMOD_NUM)) {
    return static_cast<std::uint16_t>(sdlKeycode == SDLK_KP_0 ? '0' : '1' + (sdlKeycode - SDLK_KP_1));
  }
  if (isLatin1Letter(sdlKeycode)) {
    // Small letters 0xE0-0xFE have their capitals 0x20 below (0xDF and 0xFF have none here).
    if (capitals && sdlKeycode >= 0xE0 && sdlKeycode <= 0xFE) return static_cast<std::uint16_t>(sdlKeycode - 0x20);
    return static_cast<std::uint16_t>(sdlKeycode);
  }
  return std::nullopt;
}

bool Input::typesText(const Pressed& key, const std::vector<std::uint16_t>& text) const {
  const std::uint16_t mod = key.modifiers;
  if (mod & (KMOD_LALT | KMOD_GUI)) return false;
  if (mod & (KMOD_RALT | KMOD_MODE)) {
    // AltGr's characters are typed; the right Alt of a layout without AltGr types the key's
    // own letter (or its capital), a shortcut.
    if (text.size() != 1) return true;
    const std::optional<std::uint16_t> capital = translateKey(key.sym, KMOD_LSHIFT);
    return text[0] != key.sym && !(capital && text[0] == *capital);
  }
  return !(mod & KMOD_CTRL);
}

void Input::translate(const SDL_Event& event, std::int32_t windowHeight, std::vector<InputEvent>& out) {
  switch (event.type) {
    case SDL_KEYDOWN: {
      pressed_ = Pressed{event.key.keysym.sym, event.key.keysym.mod};
      const std::int32_t scancode = event.key.keysym.scancode;
      auto it = held_.find(scancode);
      std::uint16_t code = 0;
      if (it != held_.end()) {
        // Auto-repeat: the same code again, as the key still means what it meant. On X this
        // is also a key released and pressed again close together (SDL takes the pair for
        // a repeat), so each one is a delete of its own.
        code = it->second;
      } else {
        const auto translated = translateKey(event.key.keysym.sym, event.key.keysym.mod);
        if (!translated) return;
        code = *translated;
        held_[scancode] = code;
      }
      out.push_back({InputEvent::Kind::KeyDown, code});
      // The delete keys edit what is typed: they go with the characters, in their order.
      if (isDeleteKey(code)) out.push_back({InputEvent::Kind::Typed, code});
      return;
    }
    case SDL_TEXTINPUT: {
      const std::vector<std::uint16_t> text = typedCharacters(event.text.text);
      const std::optional<Pressed> key = std::exchange(pressed_, std::nullopt);
      if (key && !typesText(*key, text)) return;
      for (const std::uint16_t c : text) out.push_back({InputEvent::Kind::Typed, c});
      return;
    }
    case SDL_KEYUP: {
      pressed_.reset();
      const std::int32_t scancode = event.key.keysym.scancode;
      auto it = held_.find(scancode);
      if (it != held_.end()) {
        out.push_back({InputEvent::Kind::KeyUp, it->second});
        held_.erase(it);
        return;
      }
      // Pressed before the window had the focus: the key as it is now, without modifiers.
      const auto code = translateKey(event.key.keysym.sym, 0);
      if (code) out.push_back({InputEvent::Kind::KeyUp, *code});
      return;
    }
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button != SDL_BUTTON_LEFT) return;
      mouse_down_ = true;
      out.push_back({InputEvent::Kind::MouseDown, 0, static_cast<float>(event.button.x),
                     static_cast<float>(windowHeight - event.button.y), event.button.clicks});
      return;
    case SDL_MOUSEBUTTONUP:
      if (event.button.button != SDL_BUTTON_LEFT) return;
      mouse_down_ = false;
      out.push_back({InputEvent::Kind::MouseUp, 0, static_cast<float>(event.button.x),
                     static_cast<float>(windowHeight - event.button.y), 0});
      return;
    case SDL_MOUSEMOTION:
      if (!(event.motion.state & SDL_BUTTON_LMASK)) return;
      out.push_back({InputEvent::Kind::MouseDragged, 0, static_cast<float>(event.motion.x),
                     static_cast<float>(windowHeight - event.motion.y), 1});
      return;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) releaseAll(out);
      return;
    default:
      return;
  }
}

void Input::releaseAll(std::vector<InputEvent>& out) {
  for (const auto& [scancode, code] : held_) out.push_back({InputEvent::Kind::KeyUp, code});
  held_.clear();
  pressed_.reset();  // its text, if any still comes, is no longer a shortcut's
  if (mouse_down_) {
    mouse_down_ = false;
    out.push_back({InputEvent::Kind::MouseUp});
  }
}

}  // namespace platform
