#pragma once
// What the level world needs of the renderer's resource context: the folder the models and
// built-in levels are read from, and the level's shadow light direction. The renderer
// installs its own; until then (and in tests) this base class stands in with the
// resource folder beside the executable and a light direction kept here.
#include <string>

#include "game/state/GameRecords.h"

class GameData;

// The light direction every level starts from, and falls back to.
inline constexpr GameVec3 kDefaultShadowLightDir{-0.442525f, -0.990755f, -0.728824f};

class WorldResources {
 public:
  virtual ~WorldResources() = default;

  // The folder models and levels are read from, ending in "/": "myResources/" in the
  // resource folder.
  virtual std::string dataPath() const;
  // Points the folder elsewhere for a while (the screenshot hook reads from Documents).
  virtual void setDataPath(const std::string& path) { data_path_ = path; }
  // The folder the game's own saves (replays) go to, ending in "/": the application-support
  // folder + "/qd.games.mac.Rallyvane/Data/".
  virtual std::string savePath() const;
  virtual GameVec3 shadowLightDir() const { return shadow_light_dir_; }
  virtual void setShadowLightDir(const GameVec3& dir) { shadow_light_dir_ = dir; }
  virtual GameVec3 defaultShadowLightDir() const { return kDefaultShadowLightDir; }
  // A level was read while stencil shadows are on: its shadow volumes are to be built.
  virtual void prepareLevelShadows(GameData& gd) { (void)gd; }
  // A level failed to load and the game goes back to the main menu: its scene is needed.
  virtual void loadMainMenuScene(GameData& gd) { (void)gd; }

 private:
  GameVec3 shadow_light_dir_ = kDefaultShadowLightDir;
  std::string data_path_;  // empty: the default folder
};

// The installed context (not owned); null goes back to the stand-in.
void setWorldResources(WorldResources* resources);
WorldResources& worldResources();
