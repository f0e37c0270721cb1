#pragma once
// What the level world needs from the resource and sound side of the game, behind one
// interface so that the world runs in tests and tools with nothing loaded and no sound
// device. The renderer installs its own implementation at start-up; until then (and in
// tests) the null services answer: folders from platform/Paths, everything else does
// nothing.
#include <cstdint>
#include <string>

class WorldServices {
 public:
  WorldServices();
  virtual ~WorldServices();

  // The folder the game keeps its own saves in (replays), ending in "/":
  // application support + "/qd.games.mac.Rallyvane/Data/".
  virtual std::string savePath() const;
  // The resource folder every loader prefixes to its file names, ending in "/":
  // the resources folder + "/myResources/" until someone sets another one.
  virtual std::string dataPath() const;
  virtual void setDataPath(const std::string& path);

  // Resource hooks of the level loader and the screenshot hook.
  virtual void loadThemeResources(std::int32_t /*theme*/, std::int32_t /*character*/) {}
  virtual void loadTutorialAtlas() {}
  virtual void unloadTutorialAtlas() {}
  virtual void loadScreenshotTexture(const std::string& /*path*/) {}

  // Sound hooks of the level loader.
  virtual void playSound(std::int32_t /*id*/, float /*volume*/, bool /*loop*/) {}
  virtual void startEngineIdle(float /*volume*/) {}
  // Engine loops for idling, without the engine-down sound.
  virtual void setEngineLoopsIdle() {}

 private:
  std::string data_path_;  // empty: the default folder
};

// The services the world calls; the null services when none were installed.
WorldServices& worldServices();
// Installs services (not owned; they must outlive their use). Null goes back to the null
// services.
void setWorldServices(WorldServices* services);
