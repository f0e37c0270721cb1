#pragma once
// The level world's resources as the shell hands them down: the pictures from the renderer's
// resource context, the sounds from the sound bank. The world sees one WorldResources; the
// drawing and the sound never see each other. The sounds follow the pictures: with no
// resource context (no resource layer, or before start-up made one) the world gets the
// stand-in's folders and light and nothing is loaded or played.
#include "game/world/WorldResources.h"

class ResourceContext;
class SoundBank;
struct RenderServices;

class ShellWorldResources final : public WorldResources {
 public:
  // Neither is owned; the context is asked for at each call, as start-up may make it late.
  ShellWorldResources(const RenderServices& render, SoundBank& sounds) : render_(render), sounds_(sounds) {}

  std::string dataPath() const override { return pictures().dataPath(); }
  void setDataPath(const std::string& path) override { pictures().setDataPath(path); }
  std::string savePath() const override { return pictures().savePath(); }
  GameVec3 shadowLightDir() const override { return pictures().shadowLightDir(); }
  void setShadowLightDir(const GameVec3& dir) override { pictures().setShadowLightDir(dir); }
  GameVec3 defaultShadowLightDir() const override { return pictures().defaultShadowLightDir(); }
  void prepareLevelShadows(GameData& gd) override { pictures().prepareLevelShadows(gd); }
  void markElementShadowsStale() override { pictures().markElementShadowsStale(); }
  void setLevelShadows(bool on) override { pictures().setLevelShadows(on); }
  // The music stops, the theme's pictures load, then the rider's voices, then the theme's
  // track starts. A theme outside the table is refused before anything stops.
  [[nodiscard]] bool loadThemeResources(int theme, int character) override;
  // The music stops first, whatever the theme.
  bool unloadThemeResources(int theme) override;
  void refillRandomTables(GameData& gd) override { pictures().refillRandomTables(gd); }
  void loadTutorialAtlas() override { pictures().loadTutorialAtlas(); }
  void unloadTutorialAtlas() override { pictures().unloadTutorialAtlas(); }
  void loadScreenshotTexture(const char* path) override { pictures().loadScreenshotTexture(path); }
  void loadMainMenuScene(GameData& gd) override { pictures().loadMainMenuScene(gd); }
  void unloadMainMenuScene() override { pictures().unloadMainMenuScene(); }
  void loadCardsAtlas() override { pictures().loadCardsAtlas(); }
  void unloadCardsAtlas() override { pictures().unloadCardsAtlas(); }
  void loadLevelEditorAtlas() override { pictures().loadLevelEditorAtlas(); }
  void startMenuMusic() override;

 private:
  // The resource context, or the stand-in when there is none yet.
  WorldResources& pictures() const;
  ResourceContext* context() const;

  const RenderServices& render_;
  SoundBank& sounds_;
  mutable WorldResources none_;
};
