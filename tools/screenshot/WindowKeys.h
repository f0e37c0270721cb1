#pragma once
// Keys sent to the game as the window system would: the tools that ride the real shell press
// and release them through SDL's event queue, so the game's own input path handles them.
#include <SDL.h>

namespace shot {

inline void pushKey(SDL_Keycode code, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = code;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(code);
  SDL_PushEvent(&e);
}

}  // namespace shot
