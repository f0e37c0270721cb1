#include "platform/SystemShell.h"

#include <SDL.h>

#include <cstdio>

namespace platform {

bool SystemUrlOpener::openUrl(const std::string& url) {
  if (SDL_OpenURL(url.c_str()) == 0) return true;
  std::fprintf(stderr, "[ERROR] Could not open %s: %s\n", url.c_str(), SDL_GetError());
  return false;
}

bool SystemUrlOpener::copyToClipboard(const std::string& text) {
  if (SDL_SetClipboardText(text.c_str()) == 0) return true;
  std::fprintf(stderr, "[ERROR] Could not put a text on the clipboard: %s\n", SDL_GetError());
  return false;
}

}  // namespace platform
