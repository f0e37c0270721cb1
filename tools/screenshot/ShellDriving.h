#pragma once
// What the tools that drive the real game shell share: keys sent as the window system would
// (through SDL's event queue, so the game's own input path handles them), and a scratch
// folder for the game's saved data, so a tool never touches a player's progress.
#include <SDL.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "game/state/GameData.h"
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

// True once start-up has finished and its own opening (a first run's first level, a
// resumed race) has run behind its fade: a level a tool loads earlier would be replaced.
inline bool startUpSettled(const GameData& gd) { return gd.gameStarted() && !gd.fade_in() && !gd.fade_out(); }

// Makes `path` the level the game thinks it is playing, as the menus do before a load: a
// built-in level file gets its own luid, so the built-in check compares it with its own
// hash (with the luid of another level it is refused as altered); any other file gets 0.
inline void chooseLevel(GameData& gd, const std::string& path) {
  const std::filesystem::path wanted = std::filesystem::weakly_canonical(path);
  std::int32_t luid = 0;
  for (std::int32_t d = 0; d < 4 && luid == 0; ++d) {
    for (std::int32_t n = 1; n <= levelCountOfDifficulty(d); ++n) {
      if (std::filesystem::weakly_canonical(gd.getFullLevelPath(d, n)) == wanted) {
        luid = 100 * d + n;
        break;
      }
    }
  }
  gd.setActual_luid(luid);
}

}  // namespace shot
