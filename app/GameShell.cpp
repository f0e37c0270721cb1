#include "app/GameShell.h"

#include "render/ToolGLBridge.h"

#include <malloc.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/AppDelegate.h"
#include "app/GameAudio.h"
#include "app/OpenGLRenderer.h"
#include "game/state/GameData.h"
#include "game/state/GameLog.h"
#include "net/HTTPRequest.h"
#include "platform/Input.h"
#include "platform/LocalGameService.h"
#include "platform/MainQueue.h"
#include "platform/SystemShell.h"
#include "xt/gl/GLFunctions.h"

// What the frame loop drives: the renderer's tick, and a drawing shown in the window.
class GameShell::View final : public FrameLoop::Target {
 public:
  View(OpenGLRenderer& renderer, platform::Window& window) : renderer_(renderer), window_(window) {}
  bool update() override { return renderer_.update(); }
  void draw() override {
    window_.makeCurrent();
    renderer_.render();
    window_.swap();
  }

 private:
  OpenGLRenderer& renderer_;
  platform::Window& window_;
};

GameShell::GameShell(GameData& gd, Options options) : gd_(gd), options_(std::move(options)) {}

GameShell::~GameShell() = default;

void GameShell::reshape() {
  renderer_->resizeWithWidth(window_->width(), window_->height(), window_->originX(), window_->originY());
}

void GameShell::myToggleFullScreen() {
  renderer_->setShuttingDown(true);
  const bool goFullscreen = !window_->isFullscreen();
  if (!window_->setFullscreen(goFullscreen)) {
    gameLog(goFullscreen ? "Error: could not create fullscreen window!" : "Error: could not leave full screen!");
  }
  renderer_->setShuttingDown(false);
}

void GameShell::handleInput(const std::vector<platform::InputEvent>& events) {
  using Kind = platform::InputEvent::Kind;
  for (const auto& e : events) {
    switch (e.kind) {
      case Kind::KeyDown:
        renderer_->keyDown(e.key);
        break;
      case Kind::KeyUp:
        renderer_->keyUp(e.key);
        break;
      case Kind::MouseDown:
        renderer_->mouseDown(e.x, e.y, e.clickCount);
        break;
      case Kind::MouseDragged:
        renderer_->mouseDragged(e.x, e.y);
        break;
      case Kind::MouseUp:
        renderer_->mouseUp();
        break;
    }
  }
}

namespace {

// glibc raises its mmap threshold each time a large block is freed, so after the first
// texture atlases are decoded every later decoding buffer (8 MB for an atlas) comes from
// the heap, and the heap keeps the pages once they are freed: some 70 MB of resident
// memory held for nothing while riding. A fixed threshold keeps such buffers mapped on
// their own and gives them back when they are freed.
void keepLargeBuffersMapped() {
#ifdef M_MMAP_THRESHOLD
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

// What the player sees, in one line: the screen (the game state), its tab and the panels open
// over it. Logged each time a new one has been drawn, so that whoever drives the game from
// outside (the whole-game tests) waits for the screen itself rather than a guessed while.
std::string screenShown(const GameData& gd) {
  std::string s = "game state " + std::to_string(gd.game_state()) + ", tab " + std::to_string(gd.menu_levels_tab());
  const std::pair<bool, const char*> panels[] = {
      {gd.settings_menu_on(), "settings"},  {gd.configuration_on(), "keys"},       {gd.statistics_on(), "statistics"},
      {gd.about_on(), "credits"},           {gd.ui_alert_on(), "alert"},           {gd.character_menu_on(), "riders"},
      {gd.le_sharing_menu_on(), "sharing"}, {gd.le_download_menu_on(), "download"}};
  for (const auto& [on, name] : panels) {
    if (on) s += std::string(", ") + name;
  }
  return s;
}

}  // namespace

int GameShell::run() {
  keepLargeBuffersMapped();
  std::string error;
  window_ = platform::Window::open(options_.window, &error);
  if (!window_) {
    gameLog("[ERROR] No OpenGL pixel format: %s", error.c_str());
    return 1;
  }
  const char* missing = nullptr;
  if (xt::loadGLFunctions(&platform::Window::glProcAddress, &missing) != 0) {
    gameLog("[ERROR] The GL driver lacks %s; what needs it will not draw.", missing ? missing : "an entry point");
  }
  // The model toolkit's texture loader reaches GL through the engine's table too.
  connectToolGL();
  const platform::GLSurfaceInfo& s = window_->surface();
  gameLog("[INFO] GL surface: colour %d/%d/%d, depth %d, stencil %d, %d samples, swap interval %s", s.red, s.green,
          s.blue, s.depth, s.stencil, s.samples, s.swapIntervalSet ? "1" : "not set (paced by the game)");

  platform::MonotonicClock monotonic;
  platform::Clock& clock = options_.clock ? *options_.clock : monotonic;
  platform::MainQueue mainQueue;
  platform::LocalGameService gameService(mainQueue);
  // Every reply of the HTTP client (the level sharing's) reaches the game through this
  // queue, on this thread, between ticks.
  net::HTTPRequest::setMainQueue(&mainQueue);
  // The settings panel's link buttons hand their pages to the desktop.
  platform::SystemUrlOpener urlOpener;
  platform::setUrlOpener(&urlOpener);

  // Before the renderer: its start-up load and music go to the installed sound.
  ShellServices services = options_.services;
  if (!services.world.levelFileWriter) services.world.levelFileWriter = &levelFiles_;
  if (options_.sound) {
    // The game's sound calls play from the handles the renderer's sound bank loaded.
    audio_ = std::make_unique<GameAudio>(
        [this]() -> SoundHandles* { return renderer_ ? &renderer_->soundBank().handles() : nullptr; });
    if (!services.music) services.music = &audio_->loader();
    // The level world plays through the game's sound unless the caller brought its own.
    if (!services.world.soundSink) services.world.soundSink = &audio_->sound();
  }
  renderer_ = std::make_unique<OpenGLRenderer>(gd_, services, 0);
  // The first tick computes the projection from the screen size: it must be known first.
  reshape();
  AppDelegate delegate(gd_, services, [this] { return renderer_->worldServices(); });
  delegate.applicationDidFinishLaunching(window_, &gameService);
  // The game's own quit (its confirmation box) goes the way closing the window does.
  gd_.setQuitHandler([] { platform::Window::requestQuit(); });

  view_ = std::make_unique<View>(*renderer_, *window_);
  loop_ = std::make_unique<FrameLoop>(clock, *view_);
  // The display paces the loop through the swap interval when it can; otherwise the game
  // does. A caller's virtual clock is stepped by the caller, who is its own pace.
  std::unique_ptr<FramePacer> pacer;
  if (!s.swapIntervalSet && !options_.clock) pacer = std::make_unique<FramePacer>(clock, &platform::sleepSeconds);
  platform::Input input;
  std::vector<platform::InputEvent> events;
  std::string shown;
  for (;;) {
    events.clear();
    platform::WindowRequests requests;
    window_->pumpEvents(input, events, requests);
    handleInput(events);
    if (requests.quit) break;
    if (requests.toggleFullscreen) myToggleFullScreen();
    if (requests.resized) reshape();
    mainQueue.drain();
    // The music stream is refilled once per iteration, on this thread like every sound call.
    if (audio_) audio_->update();
    const std::int64_t draws = loop_->draws();
    loop_->frame();
    if (loop_->draws() > draws) {
      std::string now = screenShown(gd_);
      if (now != shown) {
        shown = std::move(now);
        gameLog("[INFO] Screen shown: %s.", shown.c_str());
      }
    }
    if (options_.afterFrame) options_.afterFrame(*this);
    if (pacer) pacer->wait();
  }

  // Ticking has stopped: nothing changes the game while it is saved.
  delegate.applicationWillTerminate();
  gameLog("[INFO] Quit after %lld ticks and %lld frames.", static_cast<long long>(loop_->ticks()),
          static_cast<long long>(loop_->draws()));

  gd_.setQuitHandler(nullptr);
  // A reply still on its way is dropped rather than posted to a queue that is gone.
  net::HTTPRequest::setMainQueue(nullptr);
  platform::setUrlOpener(nullptr);
  gd_.setGameService(nullptr);
  gd_.setMac_window(nullptr);
  loop_.reset();
  view_.reset();
  renderer_.reset();
  audio_.reset();
  window_.reset();
  return 0;
}

int runGame() {
  GameShell shell(GameData::instance(), GameShell::Options{});
  return shell.run();
}
