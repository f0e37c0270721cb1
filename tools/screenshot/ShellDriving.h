#pragma once
// What the tools that drive the real game shell share: keys sent as the window system would
// (through SDL's event queue, so the game's own input path handles them), and a scratch
// folder for the game's saved data, so a tool never touches a player's progress.
#include <SDL.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/Paths.h"

namespace shot {

inline void pushKey(SDL_Keycode code, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = code;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(code);
  SDL_PushEvent(&e);
}

// Points the game's saved data (preferences, suspended race, documents) at a fresh folder
// "<temp>/<tool>_<pid>" and its resources at `resources`; answers the folder.
inline std::filesystem::path useScratchGameData(const std::string& tool, const std::string& resources) {
  platform::setResourcesDirOverride(resources);
  const std::filesystem::path data = std::filesystem::temp_directory_path() / (tool + "_" + std::to_string(::getpid()));
  std::filesystem::remove_all(data);
  std::filesystem::create_directories(data);
  platform::setApplicationSupportDirOverride(data.string());
  platform::setDocumentsDirOverride((data / "Documents").string());
  return data;
}

}  // namespace shot
