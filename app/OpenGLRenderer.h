#pragma once
// The one object the game loop ticks and draws. It finishes starting the game on its first
// two ticks: the first sets every default, creates the physics world and shows the splash;
// the second loads the resources, registers the element catalogue, starts the music,
// resumes a suspended race and runs the first game update. Every later tick is one game
// update. It also records the keyboard and mouse for the next tick and follows the window
// size.
//
// Everything here runs on the game thread.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "app/FrameDrawing.h"
#include "app/FrameLoop.h"
#include "app/ShellServices.h"
#include "app/ShellWorldResources.h"
#include "render/RenderServices.h"
#include "render/WorldPass.h"
#include "sound/SoundBank.h"
#include "xt/FileSystem.h"

class GameData;
class b2World;
class myContactListener;

class OpenGLRenderer final : public FrameLoop::Target {
 public:
  // Logs the GL renderer and version and drains the GL errors pending on the current
  // context. `defaultFBO` is the frame buffer drawn into (0: the window's own).
  OpenGLRenderer(GameData& gd, ShellServices services, std::uint32_t defaultFBO = 0);
  ~OpenGLRenderer() override;
  OpenGLRenderer(const OpenGLRenderer&) = delete;
  OpenGLRenderer& operator=(const OpenGLRenderer&) = delete;

  // One tick; false only on the very first call (start-up, the splash is drawn at once).
  bool update() override;
  // One frame, as the loop draws it.
  void draw() override { render(); }

  // The defaults of every game field, the physics world, the first picture.
  void initAll();
  // The window's size in points and its position.
  void resizeWithWidth(std::int32_t width, std::int32_t height, std::int32_t originX, std::int32_t originY);
  void render();
  // The game update of one tick (does nothing until start-up has finished).
  void updateGame();
  void setShuttingDown(bool on);

  // Input, recorded for the next tick.
  void keyDown(std::uint16_t code);
  void keyUp(std::uint16_t code);
  // A character typed, or a delete key pressed, for the text fields.
  void keyTyped(std::uint16_t code);
  void mouseDown(float x, float y, std::int32_t clickCount);
  void mouseDragged(float x, float y);
  void mouseUp();

  bool loaded() const { return loaded_; }
  bool firstStageDone() const { return first_stage_done_; }
  // Whether the resource layer still stands as the application object (it is dropped when
  // loading the resources failed).
  bool hasApplicationObject() const { return app_ != nullptr; }
  const GameDirectories& directories() const { return dirs_; }
  std::uint32_t defaultFBO() const { return default_fbo_; }
  std::int64_t gameUpdates() const { return game_updates_; }
  GameData& gameData() { return gd_; }
  // The level world's services the ticks run with (shellWorldServices of the shell's).
  WorldServices worldServices() { return shellWorldServices(services_, world_resources_, render_.context()); }
  // What the frame draws with: the application object's context and the world pass state.
  RenderServices& renderServices() { return render_; }
  // The game's sounds by name, loaded on the second tick with the resources.
  SoundBank& soundBank() { return sounds_; }
  // The game's own frame drawer, when the caller gave none (tools read its overlay metrics).
  GameFrameDrawer* gameFrameDrawer() { return own_drawer_.get(); }

  // The game's folders as this machine has them.
  static GameDirectories gameDirectories();

 private:
  // The first tick: the defaults, the resource context and the splash (firstStageDone).
  void showSplash();
  // The second: the resources, the sounds and music, the suspended race (loaded).
  void loadGame();
  void startWorld();
  void computeProjection();
  // The projection computed and the matrices handed to GameData.
  void connectMatrices();
  // The two clocks, the HUD's messages and the first picture; then the loading screen.
  void startClocksAndSplash();

  // What the tick asks of the drawing side: the resource layer's picture sizes, the
  // camera into the resource context, a frame drawn at once by this renderer.
  class TickShellOfRenderer final : public TickShell {
   public:
    explicit TickShellOfRenderer(OpenGLRenderer& renderer) : renderer_(renderer) {}
    bool spriteSize(const std::string& name, float& width, float& height) override;
    void setCameraView(const CameraView& view) override;
    std::span<const float> cardAngles() const override;
    void drawFrameNow() override { renderer_.render(); }

   private:
    OpenGLRenderer& renderer_;
  };

  GameData& gd_;
  ShellFallbacks fallbacks_;
  ShellServices services_;
  // The machine's files, which the resources and the sounds are read from.
  xt::IOSFileSystem files_;
  // The drawing's services: the application object (the caller's, or our own over the
  // machine's files), the world pass state, and the game's frame drawer over them when the
  // caller gives no drawer.
  std::unique_ptr<Rallyvane> own_app_;
  WorldPassState world_pass_;
  RenderServices render_;
  std::unique_ptr<GameFrameDrawer> own_drawer_;
  // The sounds, over the caller's sound loader; the level world's resources over both.
  SoundBank sounds_{files_, *services_.music};
  ShellWorldResources world_resources_{render_, sounds_};
  TickShellOfRenderer tick_shell_{*this};
  // The services each tick runs with, kept from tick to tick: a context made afresh makes
  // its own stand-ins, which a tick that is given every layer never needs.
  UpdateServices tick_services_;
  Rallyvane* app_ = nullptr;  // the application object; null when loading failed
  std::uint32_t default_fbo_ = 0;
  bool loaded_ = false;
  bool first_stage_done_ = false;
  std::int64_t game_updates_ = 0;
  GameDirectories dirs_;

  std::unique_ptr<b2World> world_;
  std::unique_ptr<myContactListener> contact_listener_;
  // The matrices GameData points at.
  std::array<float, 16> m_projection_{};
  std::array<float, 16> m_unrotated_plane_projection_{};
  std::array<float, 16> m_view_{};
  std::array<float, 16> m_view_unscaled_{};
  std::array<float, 16> m_unrotated_view_{};
};

// Logs "GLError <name> set in File:<file> Line:<line>" for every GL error pending on the
// current context until none is left (at most a bounded number, should a broken driver
// never run out); answers how many were logged.
std::int32_t drainGLErrors(const char* file, std::int32_t line);
// The name of a GL error code; "(ERROR: Unknown Error Enum)" for anything else.
const char* glErrorName(std::uint32_t error);
