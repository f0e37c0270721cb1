#pragma once
// What the application shell asks of the layers that load resources, play music, draw
// frames and keep the suspended race. Each is an interface with a null version, so the
// game starts, ticks and quits before those layers exist, and tests run the shell with
// recording stand-ins. The null versions log what they leave out and let start-up go on.
#include <cstdint>
#include <string>

class GameData;

// The game's folders, each ending in "/".
struct GameDirectories {
  std::string applicationSupport;  // no trailing "/": the platform's folder as it is
  std::string save;                // <application support>/qd.games.mac.Rallyvane/Data/
  std::string resource;            // <resources>/myResources/
  std::string platformResource;    // <resources>/myResourcesMAC/
};

// The resource singleton and its resource context.
class ResourceLayer {
 public:
  virtual ~ResourceLayer() = default;
  // The context with its copies of the folders and its two resource managers (the first
  // over the resource folder, the second over the platform resource folder).
  virtual void createContext(const GameDirectories& dirs, bool shadowsOn) = 0;
  // The splash atlas "MacSplashScreenAtlas" and its sprite "SplashScreen.png" from the
  // second manager; true when the splash is ready to draw.
  virtual bool loadSplash() = 0;
  // Every model, atlas, sound and voice of the game; false when the game cannot run with
  // what it got.
  virtual bool loadResources(const std::string& resourceDir, const std::string& saveDir, bool shadowsOn) = 0;
  // The model of a palette kind into the model cache, under its uid.
  virtual void addLeObject(std::int32_t uid, const std::string& modelPath) = 0;
  // The start and finish models into their cache slots.
  virtual void loadStartFinish() = 0;
  // A debris model (slots 0-5) for the particles of broken props.
  virtual void addParticleObject(std::int32_t slot, const std::string& modelPath) = 0;
  // The size in points of a sprite of the interface atlases ("button_restart.tga"); false
  // when there is no such picture (nothing is drawn, so there is nothing to press).
  virtual bool spriteSize(const std::string& /*name*/, float& /*width*/, float& /*height*/) { return false; }
};

// The level editor's save slots, as the game update reaches them.
class LevelEditorStore {
 public:
  virtual ~LevelEditorStore() = default;
  // Marks save slot `slot` approved or not (not approved: it must be test-ridden and
  // shared again).
  virtual void setLevelApproved(GameData& gd, std::int32_t slot, bool approved) = 0;
  // Writes the edited level of the open save slot, with a thumbnail and a zip when asked.
  virtual void saveLevel(GameData& gd, bool thumbnail, bool zip) = 0;
};

class MusicPlayer {
 public:
  virtual ~MusicPlayer() = default;
  // Opens a music track; its id, or -1 when it cannot be played.
  virtual std::int32_t loadMusic(const std::string& path) = 0;
  virtual void playMusic(std::int32_t track, bool stopOthers, bool rewind) = 0;
  virtual void setMusicVolume(float volume) = 0;
};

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
  ResourceLayer* resources = nullptr;
  MusicPlayer* music = nullptr;
  FrameDrawer* drawer = nullptr;
  SuspendedGame* suspended = nullptr;
  LevelEditorStore* editor = nullptr;
};

// The null versions.
class NullResourceLayer final : public ResourceLayer {
 public:
  void createContext(const GameDirectories& dirs, bool shadowsOn) override;
  bool loadSplash() override;
  // Logs that nothing was loaded and answers true: the game runs on without pictures.
  bool loadResources(const std::string& resourceDir, const std::string& saveDir, bool shadowsOn) override;
  void addLeObject(std::int32_t, const std::string&) override {}
  void loadStartFinish() override {}
  void addParticleObject(std::int32_t, const std::string&) override {}
};

class NullMusicPlayer final : public MusicPlayer {
 public:
  std::int32_t loadMusic(const std::string& path) override;
  void playMusic(std::int32_t, bool, bool) override {}
  void setMusicVolume(float) override {}
};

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

class NullLevelEditorStore final : public LevelEditorStore {
 public:
  void setLevelApproved(GameData& gd, std::int32_t slot, bool approved) override;
  void saveLevel(GameData& gd, bool thumbnail, bool zip) override;
};

// `services` with every null member replaced by a process-wide null version.
ShellServices withNullFallbacks(ShellServices services);
