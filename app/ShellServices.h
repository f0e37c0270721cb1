#pragma once
// What the application shell asks of the layers that load resources, play music, draw
// frames and keep the suspended race. Each is an interface, so tests run the shell with
// recording stand-ins. Resources, music and drawing have null versions that log what they
// leave out and let start-up go on, so a test starts, ticks and quits the game without
// them; the suspended race falls back to the one kept in the user defaults.
#include <cstdint>
#include <memory>
#include <string>

#include "game/update/UpdateServices.h"
#include "render/Rallyvane.h"
#include "sound/SoundLoader.h"

class GameData;

// The application object (`Rallyvane`, with `GameDirectories`) is the drawing's, the sound
// system's loading and music calls (`SoundLoader`) the sound's: one interface each for the
// game, its tests and the shell.

// The drawing of a frame and the drawing state that follows the screen size.
class FrameDrawer {
 public:
  virtual ~FrameDrawer() = default;
  // The splash, over a cleared screen.
  virtual void drawSplash(GameData& gd) = 0;
  // A game frame: the 3D world and the overlay, over a screen cleared to clearColor; the
  // overlay's screens play through `sound` as they draw.
  virtual void drawFrame(GameData& gd, SoundSink& sound) = 0;
  virtual void clearColor(float rgba[4]) const = 0;
  // Whether drawFrame clears colour, depth and stencil (to 128) itself before it draws
  // anything, so the shell's own clear would only be painted over.
  virtual bool clearsItsFrame(const GameData&) const { return false; }
  // The overlay's metrics and the 3D drawing globals, after the screen size changed.
  virtual void initUiMetrics(GameData& gd) = 0;
  virtual void init3dGlobals(GameData& gd) = 0;
};

// The race or editor visit carried across a quit (signed entries in the user defaults).
class SuspendedGame {
 public:
  virtual ~SuspendedGame() = default;
  // False when there was something to keep and it could not be written.
  [[nodiscard]] virtual bool saveGameState(GameData& gd, const WorldServices& world) = 0;
  virtual void loadGameState(GameData& gd, const WorldServices& world) = 0;
};

// The layers the shell runs with; a null member stands for the null version.
struct ShellServices {
  Rallyvane* resources = nullptr;
  SoundLoader* music = nullptr;
  FrameDrawer* drawer = nullptr;
  SuspendedGame* suspended = nullptr;
  LevelEditorStore* editor = nullptr;
  TouchHandlers* touch = nullptr;
  // The desktop's opener of the settings panel's links; none only logs them.
  platform::UrlOpener* urlOpener = nullptr;
  // The level world's sound, resources and shadow link. Resources and link left empty are
  // the shell's: its pictures-and-sounds resources and the resource context's shadow link
  // (shellWorldServices).
  WorldServices world;
};

// The null versions (the null resource layer is `NullRallyvane`, the silent sound
// `NullSoundLoader`).
class NullFrameDrawer final : public FrameDrawer {
 public:
  void drawSplash(GameData&) override {}
  void drawFrame(GameData&, SoundSink&) override {}
  // A dark slate, so a running game is told from a black, stopped one.
  void clearColor(float rgba[4]) const override;
  void initUiMetrics(GameData&) override {}
  void init3dGlobals(GameData&) override {}
};

// The suspended race in the user defaults, through the level world's saveGameState and
// loadGameState. A downloaded level that was being ridden starts again through
// playOnlineLevel.
class StoredSuspendedGame final : public SuspendedGame {
 public:
  [[nodiscard]] bool saveGameState(GameData& gd, const WorldServices& world) override;
  void loadGameState(GameData& gd, const WorldServices& world) override;
};

// The objects that stand in for the services a caller leaves null, owned by whoever fills
// them in (the renderer, the quit): each game has its own, so nothing one run leaves in them
// (the silent loader's slots, the screen a held press began on) reaches the next.
class ShellFallbacks {
 public:
  ShellFallbacks();
  ~ShellFallbacks();
  ShellFallbacks(const ShellFallbacks&) = delete;
  ShellFallbacks& operator=(const ShellFallbacks&) = delete;

 private:
  friend ShellServices withGameServices(ShellServices services, ShellFallbacks& fallbacks);
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

// `services` with the game's own services, kept in `fallbacks`, where a member was left
// null: the music by a silent loader, the suspended race by the one kept in the user
// defaults, the level editor's store by the editor's own (sharing/EditorStore.h), the
// pointer by the game's own handlers. The resources and the drawing stay null: the renderer makes its own application
// object (the real loading, over its file system) and the game's own frame (GameFrameDrawer
// of app/FrameDrawing.h) over the services it hands down.
ShellServices withGameServices(ShellServices services, ShellFallbacks& fallbacks);

// The world services a tick, the quit and the suspended race run with: the shell's own, with
// `resources` (the shell's ShellWorldResources) and the element shadow link of `context`
// (when there is one) standing in for resources not given.
WorldServices shellWorldServices(const ShellServices& services, WorldResources& resources, ResourceContext* context);
