#pragma once
// What the level world asks of the renderer's resource context: the folders models, levels
// and replays live in, the level's shadow light, and the resources a race, the menus and
// the editor load and release as the game moves between them. The world cannot see the
// renderer, so it talks to this one interface. The renderer's resource context implements
// it and the shell passes it down (WorldServices); without one (and in tests) this base
// class stands in: it keeps the folders and the light direction and loads nothing.
#include <string>

#include "game/state/GameRecords.h"

class GameData;

// The light direction every level starts from, and falls back to.
inline constexpr GameVec3 kDefaultShadowLightDir{-0.442525f, -0.990755f, -0.728824f};

class WorldResources {
 public:
  virtual ~WorldResources() = default;

  // Folders and light.
  // The folder models and levels are read from, ending in "/": "myResources/" in the
  // resource folder.
  virtual std::string dataPath() const;
  // Points the folder elsewhere for a while (the screenshot hook reads from Documents);
  // empty goes back to the default.
  virtual void setDataPath(const std::string& path) { data_path_ = path; }
  // The folder the game's own saves (replays) go to, ending in "/": the application-support
  // folder + "/qd.games.mac.Rallyvane/Data/".
  virtual std::string savePath() const;
  virtual GameVec3 shadowLightDir() const { return shadow_light_dir_; }
  virtual void setShadowLightDir(const GameVec3& dir) { shadow_light_dir_ = dir; }
  virtual GameVec3 defaultShadowLightDir() const { return kDefaultShadowLightDir; }

  // Shadows.
  // A level was read while stencil shadows are on: its shadow volumes are to be built.
  virtual void prepareLevelShadows(GameData& gd) { (void)gd; }
  // The element shadow volumes must be rebuilt by the next world pass.
  virtual void markElementShadowsStale() {}
  // The player switched the level's stencil shadows on or off (the settings panel).
  virtual void setLevelShadows(bool on) { (void)on; }

  // Races. Theme and character numbers come from level and preferences files made
  // anywhere: an implementation refuses those outside 0..5 (false) and keeps what it has.
  // The theme's atlas, sky, models and music for the rider's character.
  [[nodiscard]] virtual bool loadThemeResources(int theme, int character) {
    (void)character;
    return theme >= 0 && theme <= 5;
  }
  // Stops the music and releases the theme's atlas and models.
  virtual bool unloadThemeResources(int theme) { return theme >= 0 && theme <= 5; }
  // The cards' tilts and the scenery's offsets, drawn afresh from the game's generator.
  virtual void refillRandomTables(GameData& gd) { (void)gd; }
  virtual void loadTutorialAtlas() {}
  virtual void unloadTutorialAtlas() {}
  // The screenshot texture hook; `path` is the picture's full path.
  virtual void loadScreenshotTexture(const char* /*path*/) {}

  // Menus and editor.
  // A level failed to load and the game goes back to the main menu: its scene is needed.
  virtual void loadMainMenuScene(GameData& gd) { (void)gd; }
  virtual void unloadMainMenuScene() {}
  virtual void loadCardsAtlas() {}
  virtual void unloadCardsAtlas() {}
  virtual void loadLevelEditorAtlas() {}
  // The menu track again, from where it stopped.
  virtual void startMenuMusic() {}

 private:
  GameVec3 shadow_light_dir_ = kDefaultShadowLightDir;
  std::string data_path_;  // empty: the default folder
};
