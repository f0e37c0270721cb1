#include "app/GameShell.h"

#include "render/ToolGLBridge.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/AppDelegate.h"
#include "app/FrameLoop.h"
#include "app/GameAudio.h"
#include "app/OpenGLRenderer.h"
#include "app/StillFrames.h"
#include "app/TestChannel.h"
#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "net/Client.h"
#include "net/HTTPRequest.h"
#include "platform/Crypto.h"
#include "platform/Heap.h"
#include "platform/Input.h"
#include "platform/LocalGameService.h"
#include "platform/MainQueue.h"
#include "platform/SystemShell.h"
#include "xt/base/Log.h"
#include "xt/gl/GLFunctions.h"

namespace {

// What the player sees, in one line: the screen (the game state), its tab and the panels open
// over it.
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

// What the frame loop drives: the renderer's tick, and a drawing shown in the window.
class GameShell::View final : public FrameLoop::Target {
 public:
  View(GameData& gd, OpenGLRenderer& renderer, platform::Window& window, const LayoutFit& fit,
       ScaledLayoutFrame& scaled)
      : gd_(gd), renderer_(renderer), window_(window), fit_(fit), scaled_(scaled) {}
  bool update() override {
    if (beforeTick) beforeTick();
    return renderer_.update();
  }
  // Run right before each tick (the input it is to see).
  std::function<void()> beforeTick;
  // With a test's channel (or a driver's say): whether the frame now ending is looked at. On a software
  // rasteriser a drawing is most of a frame's time, and a test runs hundreds of frames
  // through to the one it waits for; the drawing has no say in what the ticks do. In a
  // player's game: whether it shows anything the last drawing did not (StillFrames).
  std::function<bool()> lookedAt;
  // Frames drawn into the window so far.
  std::int64_t drawings() const { return drawings_; }
  void draw() override {
    if (lookedAt && renderer_.loaded()) {
      // What the window shows is what the channel's waits read: kept at every frame's
      // end, drawn or not; the frame a wait ends on is drawn before its answer goes out.
      logWhatIsShown();
      if (lookedAt()) drawNow();
      return;
    }
    drawNow();
    logWhatIsShown();
  }

 private:
  void drawNow() {
    ++drawings_;
    window_.makeCurrent();
    const bool scaled = scaled_.begin(fit_);
    renderer_.render();
    if (scaled) scaled_.end(fit_, window_.size());
    window_.swap();
  }

  // Whoever drives the game from outside (the whole-game scripts, a player's bug report)
  // can tell from the log when a screen, a fade's end or an alert has reached the window,
  // rather than guess how long a loaded machine takes to draw it. Two lines, each written
  // when it changes: "Screen shown" names the screen, its tab and its open panels; "Shown"
  // the state with its fades, the finish screen at rest and an alert's title.
  void logWhatIsShown() {
    std::string screen = screenShown(gd_);
    if (screen != screen_) {
      screen_ = std::move(screen);
      gameLog("[INFO] Screen shown: %s.", screen_.c_str());
    }
    if (!renderer_.loaded()) return;
    Shown now;
    now.state = gd_.game_state();
    now.fading = gd_.fade_in() || gd_.fade_out();
    // The race's finish flag outlives the race (the level list behind it still has it).
    now.finished =
        now.state == kStateRiding && gd_.isFinished() && gd_.game_finished_timer() >= kFinishedScreenAtRestTick;
    now.settings = gd_.settings_menu_on();
    now.sharing = (now.state == kStateEditorMenu || now.state == kStateSharing) && gd_.le_sharing_menu_on();
    now.alert = gd_.ui_alert_on();
    if (shown_ && *shown_ == now) return;
    shown_ = now;
    shown_text_ = "game_state " + std::to_string(now.state) + (now.fading ? ", fading" : "") +
                  (now.finished ? ", finished" : "") + (now.settings ? ", settings" : "") +
                  (now.sharing ? ", sharing" : "") + (now.alert ? ", alert " + gd_.ui_alert_title() : "") + ".";
    gameLog("[INFO] Shown: %s", shown_text_.c_str());
  }

 public:
  // The last "Shown" line's text ("game_state 5, finished."); empty before start-up ends.
  const std::string& shownText() const { return shown_text_; }

 private:
  // The level-finished screen has faded in by its 16th tick and awarded its last star by its
  // 45th: from here on it stands still.
  static constexpr std::int32_t kFinishedScreenAtRestTick = 60;

  struct Shown {
    int state = 0;
    bool fading = false;
    bool finished = false;  // the level-finished screen at rest
    bool settings = false;
    bool sharing = false;  // the level menu's sharing steps
    bool alert = false;
    bool operator==(const Shown&) const = default;
  };

  GameData& gd_;
  OpenGLRenderer& renderer_;
  platform::Window& window_;
  const LayoutFit& fit_;
  ScaledLayoutFrame& scaled_;
  std::optional<Shown> shown_;
  std::string shown_text_;
  std::string screen_;
  std::int64_t drawings_ = 0;
};

GameShell::GameShell(GameData& gd, Options options) : gd_(gd), options_(std::move(options)) {}

GameShell::~GameShell() = default;

void GameShell::reshape() {
  fit_ = layoutForWindow(window_->size());
  if (fit_.scale != 1.0f) {
    gameLog(
        "[INFO] The window is %dx%d, below the smallest the screens are whole in: they are laid out at %dx%d "
        "and scaled down.",
        window_->width(), window_->height(), fit_.layout.width, fit_.layout.height);
  }
  renderer_->resizeWithWidth(fit_.layout.width, fit_.layout.height, window_->originX(), window_->originY());
}

void GameShell::myToggleFullScreen() {
  renderer_->setShuttingDown(true);
  const bool goFullscreen = !window_->isFullscreen();
  if (!window_->setFullscreen(goFullscreen)) {
    gameLog(goFullscreen ? "Error: could not create fullscreen window!" : "Error: could not leave full screen!");
  }
  renderer_->setShuttingDown(false);
}

void GameShell::queueInput(std::vector<platform::InputEvent> events) {
  for (auto& e : events) {
    e.x = fit_.layoutX(e.x);
    e.y = fit_.layoutY(e.y);
  }
  input_.add(events);
}

void GameShell::recordInputForTick() {
  std::vector<platform::InputEvent> share;
  input_.takeForTick(share);
  recordInput(*renderer_, share);
}

// What one run of the game holds from the window's opening to the quit, and the policies
// of its loop, each a step of its own: the quit with its save, the window's requests, the
// work other threads hand back, the frame with its pacing and its still frames, and the
// test channel's hold.
class GameShell::Running {
 public:
  explicit Running(GameShell& shell) : shell_(shell), gd_(shell.gd_), options_(shell.options_) {}

  // The run's parts, in the order they depend on each other; false when a test asked for
  // its channel and it could not be opened.
  bool start();
  // One time round the loop; false when the game is to quit.
  bool round();
  // Ticking has stopped: the quit, then the parts go in the reverse order.
  void finish();

 private:
  platform::Clock& chooseClock();
  ShellServices servicesForTheRun();
  bool openTestChannel();
  void drawOnlyWhatChanged();
  void paceTheLoop();
  // The window asked to quit: saves the game; true when it may quit now (saved, or not
  // saved a second time, the first failure having been told in the alert box).
  bool saveAndMayQuit();
  void followTheWindow(const platform::WindowRequests& requests);
  void runWorkHandedBack();
  void runOneFrame();
  // Nothing may post to the main queue or reach the window once the run's parts go.
  void disconnect();

  GameShell& shell_;
  GameData& gd_;
  const Options& options_;
  platform::MonotonicClock monotonic_;
  TickClock tickClock_;
  platform::Clock* clock_ = nullptr;
  bool channelled_ = false;
  platform::MainQueue mainQueue_;
  platform::LocalGameService gameService_{mainQueue_};
  // The game's HTTP client, unless the caller gave one: every reply of it (the level
  // sharing's) reaches the game through the main queue, on this thread, between ticks.
  net::Client ownClient_;
  net::Client* network_ = nullptr;
  // The settings panel's link buttons hand their pages to the desktop.
  platform::SystemUrlOpener urlOpener_;
  ShellServices services_;
  std::unique_ptr<AppDelegate> delegate_;
  platform::Input input_;
  std::vector<platform::InputEvent> events_;
  std::unique_ptr<TestChannel> channel_;
  StillFrames still_;
  bool drawsOnlyChanges_ = false;
  std::unique_ptr<FramePacer> pacer_;
  bool pacesEveryFrame_ = false;
  // A quit keeps the game before the window goes. When it cannot, the game stays up with the
  // player told so in its alert box; a second quit leaves all the same, the game not kept.
  AppDelegate::QuitSave quitSave_ = AppDelegate::QuitSave::NotTried;
};

platform::Clock& GameShell::Running::chooseClock() {
  channelled_ = !options_.testChannel.empty();
  if (options_.clock) return *options_.clock;
  if (channelled_) return tickClock_;
  return monotonic_;
}

ShellServices GameShell::Running::servicesForTheRun() {
  network_ = options_.services.world.network ? options_.services.world.network : &ownClient_;
  network_->setMainQueue(&mainQueue_);
  ShellServices services = options_.services;
  if (!services.urlOpener) services.urlOpener = &urlOpener_;
  if (!services.world.levelFileWriter) services.world.levelFileWriter = &shell_.levelFiles_;
  services.world.network = network_;
  if (options_.sound) {
    // The game's sound calls play from the handles the renderer's sound bank loaded.
    // Its picks come from GameData's seeded generator, as the game's own draws do.
    GameShell& shell = shell_;
    shell.audio_ = std::make_unique<GameAudio>(
        [&shell]() -> SoundHandles* { return shell.renderer_ ? &shell.renderer_->soundBank().handles() : nullptr; },
        [&shell] { return static_cast<std::uint32_t>(shell.gd_.rand_Int()); });
    if (!services.music) services.music = &shell.audio_->loader();
    // The level world plays through the game's sound unless the caller brought its own.
    if (!services.world.soundSink) services.world.soundSink = &shell.audio_->sound();
  }
  return services;
}

bool GameShell::Running::start() {
  clock_ = &chooseClock();
  // Before the renderer: its start-up load and music go to the installed sound.
  services_ = servicesForTheRun();
  GameShell& shell = shell_;
  shell.renderer_ = std::make_unique<OpenGLRenderer>(gd_, services_, 0);
  // The first tick computes the projection from the screen size: it must be known first.
  shell.reshape();
  delegate_ = std::make_unique<AppDelegate>(gd_, services_, [&shell] { return shell.renderer_->worldServices(); });
  delegate_->applicationDidFinishLaunching(shell.window_, &gameService_);
  // The game's own quit (its confirmation box) goes the way closing the window does.
  gd_.setQuitHandler([] { platform::Window::requestQuit(); });

  shell.view_ = std::make_unique<View>(gd_, *shell.renderer_, *shell.window_, shell.fit_, shell.scaled_frame_);
  shell.loop_ = std::make_unique<FrameLoop>(*clock_, *shell.view_);
  if (channelled_) {
    if (!openTestChannel()) {
      disconnect();
      return false;
    }
  } else {
    shell.view_->beforeTick = [&shell] { shell.recordInputForTick(); };
    if (options_.drawsFrame) shell.view_->lookedAt = options_.drawsFrame;
  }
  drawOnlyWhatChanged();
  paceTheLoop();
  return true;
}

bool GameShell::Running::openTestChannel() {
  GameShell& shell = shell_;
  TestChannel::Shell hooks;
  hooks.ticks = [&shell] { return shell.loop_->ticks(); };
  hooks.loaded = [&shell] { return shell.renderer_->loaded(); };
  hooks.windowHeight = [&shell] { return shell.window_->height(); };
  hooks.deliver = [&shell](const std::vector<platform::InputEvent>& events) { shell.queueInput(events); };
  hooks.layoutFit = [&shell] { return shell.fit_; };
  hooks.screen = [&shell] { return screenShown(shell.gd_) + "."; };
  hooks.shown = [&shell] { return shell.view_->shownText(); };
  hooks.musicGain = [&shell] {
    if (!shell.audio_ || !shell.audio_->system().hasMusicStream()) return std::string("none");
    char gain[16];
    std::snprintf(gain, sizeof gain, "%.2f", static_cast<double>(shell.audio_->system().musicStreamGain()));
    return std::string(gain);
  };
  hooks.requestQuit = [] { platform::Window::requestQuit(); };
  hooks.networkBusy = [network = network_] {
    return network->runningRequestCount() + network->waitingRequestCount() > 0;
  };
  channel_ = std::make_unique<TestChannel>(gd_, tickClock_, std::move(hooks));
  std::string error;
  if (!channel_->open(options_.testChannel, &error)) {
    gameLog("[ERROR] No test channel: %s", error.c_str());
    return false;
  }
  shell.view_->beforeTick = [&shell, c = channel_.get(), &input = input_] {
    c->beforeTick(shell.loop_->ticks(), input);
    shell.recordInputForTick();
  };
  shell.view_->lookedAt = [c = channel_.get()] { return c->looksAtThisFrame(); };
  gameLog("[INFO] Test channel open: the game runs its ticks as the test says.");
  return true;
}

// A player's game draws a frame only when it shows something new (or now and then).
void GameShell::Running::drawOnlyWhatChanged() {
  drawsOnlyChanges_ = !options_.clock && !channelled_ && !options_.drawsFrame;
  if (!drawsOnlyChanges_) return;
  shell_.view_->lookedAt = [this] {
    const double now = clock_->now();
    if (!still_.mustDraw(gd_, now)) return false;
    still_.drawing(gd_, now);
    return true;
  };
}

// The display paces the loop through the swap interval when it can; otherwise the game
// does. A caller's virtual clock is stepped by the caller, who is its own pace. A frame
// rate limit holds the loop to it on either. A frame left undrawn waits for no swap: the
// game holds it to the display's rate itself.
void GameShell::Running::paceTheLoop() {
  const int maxFps = options_.maxFramesPerSecond;
  pacesEveryFrame_ = maxFps > 0 || !shell_.window_->surface().swapIntervalSet;
  if (options_.clock || channelled_ || !(pacesEveryFrame_ || drawsOnlyChanges_)) return;
  const double frameSeconds =
      maxFps > 0 ? std::max(FramePacer::kFrameSeconds, 1.0 / maxFps) : FramePacer::kFrameSeconds;
  pacer_ = std::make_unique<FramePacer>(*clock_, &platform::sleepSeconds, frameSeconds);
  if (maxFps > 0) gameLog("[INFO] Frames held to %d a second.", maxFps);
}

bool GameShell::Running::round() {
  // A test's channel holds the game here, drawn and still, until it is told to run on;
  // a test that has gone leaves the game to quit.
  if (channel_ && !channel_->betweenFrames()) return false;
  events_.clear();
  platform::WindowRequests requests;
  shell_.window_->pumpEvents(input_, events_, requests);
  if (!events_.empty() || requests.redraw) still_.somethingHappened();
  shell_.queueInput(events_);
  if (requests.quit && saveAndMayQuit()) return false;
  followTheWindow(requests);
  runWorkHandedBack();
  runOneFrame();
  return true;
}

bool GameShell::Running::saveAndMayQuit() {
  if (delegate_->save_app_state()) {
    quitSave_ = AppDelegate::QuitSave::Kept;
    return true;
  }
  // The first failure is told in the alert box and the game goes on; the second quits.
  const bool told = quitSave_ == AppDelegate::QuitSave::NotKept;
  quitSave_ = AppDelegate::QuitSave::NotKept;
  return told;
}

void GameShell::Running::followTheWindow(const platform::WindowRequests& requests) {
  if (requests.toggleFullscreen) shell_.myToggleFullScreen();
  // The drawable as the window system has it, every time round: a full-screen request it
  // refused sends no event, and SDL's own record of the size is wrong then.
  if (requests.resized || layoutForWindow(shell_.window_->size()) != shell_.fit_) shell_.reshape();
}

void GameShell::Running::runWorkHandedBack() {
  // What other threads hand back (a transfer's progress) may show without a field of its own.
  if (mainQueue_.drain() > 0) still_.somethingHappened();
  // The music stream is refilled once per iteration, on this thread like every sound call.
  if (shell_.audio_) shell_.audio_->update();
}

void GameShell::Running::runOneFrame() {
  const std::int64_t drawings = shell_.view_->drawings();
  shell_.loop_->frame();
  if (options_.afterFrame) options_.afterFrame(shell_);
  if (pacer_ && (pacesEveryFrame_ || shell_.view_->drawings() == drawings)) pacer_->wait();
}

void GameShell::Running::finish() {
  GameShell& shell = shell_;
  // Ticking has stopped: nothing changes the game while it is saved.
  delegate_->applicationWillTerminate(quitSave_);
  gameLog("[INFO] Quit after %lld ticks and %lld frames, %lld of them drawn.",
          static_cast<long long>(shell.loop_->ticks()), static_cast<long long>(shell.loop_->draws()),
          static_cast<long long>(shell.view_->drawings()));
  shell.view_->lookedAt = nullptr;
  shell.view_->beforeTick = nullptr;
  // The network goes before the queue its replies come through: every request still on its
  // way (a download or an upload the player quit from) is cancelled with nobody left to
  // tell, and once the network thread has done that nothing more is posted here.
  if (!network_->stop()) {
    gameLog("[ERROR] The network thread did not stop its requests in time.");
  }
  disconnect();
}

void GameShell::Running::disconnect() {
  gd_.setQuitHandler(nullptr);
  network_->setMainQueue(nullptr);
  gd_.setGameService(nullptr);
  gd_.setMac_window(nullptr);
}

bool GameShell::openWindow() {
  std::string error;
  window_ = platform::Window::open(options_.window, &error);
  if (!window_) {
    gameLog("[ERROR] %s", error.c_str());
    return false;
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
  return true;
}

void GameShell::seedTheGame() {
  // GameData's generator, the one the game's own draws (the world's, the sound's picks) take
  // from, is seeded once, here; the draws of a run differ from the last run's, and nothing
  // else seeds it. The save files' seeds come from the engine's generator (`randomInt`).
  std::uint32_t seed = 0;
  if (!platform::randomBytes(&seed, sizeof seed))
    gameLog("[ERROR] No random bytes: the game's draws start from a fixed seed.");
  gd_.seedRandom(seed);
}

void GameShell::closeDown() {
  loop_.reset();
  view_.reset();
  renderer_.reset();
  audio_.reset();
  window_->makeCurrent();
  scaled_frame_.release();
  window_.reset();
}

int GameShell::run() {
  platform::tuneHeapForTheGame();
  seedTheGame();
  if (!openWindow()) return 1;
  Running running(*this);
  if (!running.start()) return 1;
  while (running.round()) {
  }
  running.finish();
  closeDown();
  return 0;
}

int runGame(const std::string& testChannel) {
  GameShell::Options options;
  options.testChannel = testChannel;
  options.maxFramesPerSecond = maxFramesPerSecondFromEnvironment(std::getenv("RALLYVANE_MAX_FPS"));
  GameShell shell(GameData::instance(), std::move(options));
  return shell.run();
}
