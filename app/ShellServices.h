#pragma once
// What the application shell asks of the layers that load resources, play music, draw
// frames and keep the suspended race. Each is an interface with a null version, so the
// game starts, ticks and quits before those layers exist, and tests run the shell with
// recording stand-ins. The null versions log what they leave out and let start-up go on.
#include <cstdint>
#include <string>

#include "render/Rallyvane.h"
#include "render/SoundLoader.h"

class GameData;

// The resource singleton (`Rallyvane`, with `GameDirectories`) and the sound system's
// loading and music calls (`SoundLoader`) are the renderer's: one interface each for the
// game, its tests and the shell.

// The drawing of a frame and the drawing state that follows the screen size.
class FrameDrawer {
 public:
  virtual ~FrameDrawer() = default;
  // The splash, over a cleared screen.
  virtual void drawSplash(GameData& gd) = 0;
  // A game frame: the 3D world and the overlay, over a screen cleared to clearColor.
  virtual void drawFrame(GameData& gd) = 0;
  virtual void clearColor(float rgba[4]) const = 0;
  // The overlay's metrics and the 3D drawing globals, after the screen size changed.
  virtual void initUiMetrics(GameData& gd) = 0;
  virtual void init3dGlobals(GameData& gd) = 0;
};

// The race or editor visit carried across a quit (signed entries in the user defaults).
class SuspendedGame {
 public:
  virtual ~SuspendedGame() = default;
  virtual void saveGameState(GameData& gd) = 0;
  virtual void loadGameState(GameData& gd) = 0;
};

// The layers the shell runs with; a null member stands for the null version.
struct ShellServices {
  Rallyvane* resources = nullptr;
  SoundLoader* music = nullptr;
  FrameDrawer* drawer = nullptr;
  SuspendedGame* suspended = nullptr;
};

// The null versions (the null resource layer is `NullRallyvane`, the silent sound
// `NullSoundLoader`).
class NullFrameDrawer final : public FrameDrawer {
 public:
  void drawSplash(GameData&) override {}
  void drawFrame(GameData&) override {}
  // A dark slate, so a running game is told from a black, stopped one.
  void clearColor(float rgba[4]) const override;
  void initUiMetrics(GameData&) override {}
  void init3dGlobals(GameData&) override {}
};

class NullSuspendedGame final : public SuspendedGame {
 public:
  void saveGameState(GameData& gd) override;
  void loadGameState(GameData& gd) override;
};

// `services` with every null member replaced: the resources by the game's own resource
// singleton (the real loading), the music by the installed sound system (silent until
// one is installed), the rest by process-wide null versions.
ShellServices withNullFallbacks(ShellServices services);
