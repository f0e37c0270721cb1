#pragma once
// The game's sounds by name: the bank loads the effect table, the rider's voice set, the
// theme tracks and the menu track of sound/SoundNames.h through a SoundLoader, owns the
// handles they were given (the SoundHandles the game's sound calls play from), and starts
// and stops the music. The shell owns one for the run; tests make their own over a
// recording loader.
//
// Every file is looked for in the folder the caller names, through the file layer the bank
// was made with. A file that is not there is logged ("[ERROR] Missing resource file ...")
// and listed in `failedResources`; loading goes on with handle 0, which plays nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "sound/SoundLoader.h"

namespace xt {
class FileSystem;
}

class SoundBank {
 public:
  // Neither is owned; both must outlive the bank.
  SoundBank(xt::FileSystem& files, SoundLoader& loader) : files_(files), loader_(loader) {}
  SoundBank(const SoundBank&) = delete;
  SoundBank& operator=(const SoundBank&) = delete;

  // The rider's voice set from `folder` (ending in "/"): characters 0, 1, 3 human, 2, 4
  // zadodiz; the other set's slots go back. Character 5 and numbers out of range keep what
  // is loaded.
  void loadCharacterVoices(int32_t character, const std::string& folder);
  // The start-up load after the first rider's voices: the theme tracks, then the 74 effects
  // (slots held before are given back first); the engine loops start out stopped.
  void loadSounds(const std::string& folder);
  // The menu track's number (0 when it cannot be opened); a second load replaces the first.
  int32_t loadMenuMusic(const std::string& folder);

  // The menu track again, from where it stopped.
  void startMenuMusic();
  // A level theme's track from its start, silent until the game update raises the volume.
  // Themes outside 0..5 play nothing.
  void playThemeMusic(int32_t theme);
  // Stops every track and the streaming queue.
  void stopMusic();

  SoundHandles& handles() { return handles_; }
  const SoundHandles& handles() const { return handles_; }
  SoundLoader& loader() const { return loader_; }

  // Every sound file that was not there or that the loader refused, in the order met.
  std::vector<std::string> failedResources;

 private:
  // Whether the file is there; logged and listed when not.
  bool present(const std::string& path);
  int32_t loadFile(const std::string& folder, const char* file);
  void unload(int32_t* handles, int32_t count);
  void load(const std::string& folder, const char* const* files, int32_t* handles, int32_t count);

  xt::FileSystem& files_;
  SoundLoader& loader_;
  SoundHandles handles_;
};
